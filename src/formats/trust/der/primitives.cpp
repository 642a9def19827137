#include "formats/trust/der/primitives.h"

#include "base/streams/memory_stream.h"

KivBasResult KivFmwAsn1Oid::MakeWithOwnCopy(KivBasOwnerPtr<KivFmwAsn1Node>& node) {
  return node.Create<KivFmwAsn1Oid>(KivFmwAsn1Class{.type = kClass.type, .key = kClass.key, .keeps_own_copy = true});
}

KivBasResult KivFmwAsn1Oid::EqualsBytes(KivBasByteView bytes, bool& equal) {
  equal = false;
  if (GetContentLength() != bytes.Size()) return BAS_OK;
  KivBasByteView content;
  KIV_TRY(PeekContent(content));
  equal = content == bytes;
  return BAS_OK;
}

KivBasResult KivFmwAsn1Oid::CopyContent(KivBasMemoryStream& out) { return KivFmwAsn1CopyContent(*this, out); }

KivBasResult KivFmwAsn1AlgorithmIdentifier::ChooseChildFactory(uint64_t key, uint32_t index,
                                                               KivFmwAsn1NodeFactory& factory) {
  static constexpr KivFmwAsn1ChildRule kRules[] = {{kAsn1Oid, 0, KivFmwAsn1Make<KivFmwAsn1Oid>}};
  return ApplyRules(kRules, key, index, factory, BAS_OK);
}

KivBasResult KivFmwAsn1CopyContent(KivFmwAsn1Node& node, KivBasMemoryStream& out) {
  KIV_TRY(out.SetSize(node.GetContentLength()));
  int64_t done = 0;
  return node.ReadContent([&](KivBasByteView piece) {
    return out.WriteAt(std::exchange(done, done + piece.Size()), piece.Data(), piece.Size());
  });
}
