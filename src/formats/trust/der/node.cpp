#include "formats/trust/der/node.h"

#include <algorithm>

#include "base/containers/byte_reader.h"
#include "base/hash/sha1.h"
#include "formats/trust/der/source.h"

KivFmwAsn1Node::KivFmwAsn1Node(const KivFmwAsn1Class& node_class) : class_(node_class) {}

KivFmwAsn1Node::KivFmwAsn1Node(const KivFmwAsn1Class& node_class, KivBasSeekableStream& stream, uint64_t offset)
    : class_(node_class), stream_(&stream), base_offset_(offset) {}

KivFmwAsn1Node::~KivFmwAsn1Node() = default;

KivBasResult KivFmwAsn1Node::ParseAtView() {
  if (!valid_) return BAS_E_NOT_INITIALIZED;
  if (!source_) KIV_TRY(OpenSource());
  KIV_TRY(source_->DecodeHeaderAt(base_offset_, header_));
  return Parse();
}

KivBasResult KivFmwAsn1Node::ParseAllChildren() { return HoldChildren(SIZE_MAX); }

KivBasResult KivFmwAsn1Node::NextChild(const KivFmwAsn1ChildEntry*& entry) {
  if (entry && (entry->index >= children_.Size() || children_[entry->index] != entry)) return BAS_E_INVALIDARG;
  const size_t index = entry ? entry->index + 1 : 0;
  KIV_TRY(HoldChildren(index + 1));
  entry = index < children_.Size() ? children_[index].Get() : nullptr;
  return entry || !HasChildren() ? BAS_OK : BAS_E_NOT_FOUND;
}

KivFmwAsn1Node* KivFmwAsn1Node::CastTo(KivFmwAsn1Type type) {
  return type == KivFmwAsn1Type::kPlain || type == class_.type || type == class_.base ? this : nullptr;
}

KivBasResult KivFmwAsn1Node::GetEncoding(KivBasByteView& encoding) const {
  KIV_TRY(CheckReadable());
  if (!source_->IsCopy()) return BAS_E_NOT_SUPPORTED;
  return KivBasByteReader(source_->copy(), FMW_W_MALFORMED_SIGNATURE).Slice(base_offset_, GetTotalLength(), encoding);
}

KivBasResult KivFmwAsn1Node::GetContent(KivBasByteView& content) const {
  KIV_TRY(GetEncoding(content));
  content = content.Mid(header_.HeaderLength());
  return BAS_OK;
}

KivBasResult KivFmwAsn1Node::EqualsNode(const KivFmwAsn1Node& other, bool& equal) const {
  equal = this == &other;
  if (equal || GetContentLength() != other.GetContentLength()) return BAS_OK;
  KivBasByteView mine;
  KivBasByteView theirs;
  KIV_TRY(GetContent(mine));
  KIV_TRY(other.GetContent(theirs));
  equal = mine == theirs;
  return BAS_OK;
}

KivBasResult KivFmwAsn1Node::GetContentSha1(KivBasByteView& digest) {
  if (content_sha1_.IsEmpty()) {
    KivBasByteView content;
    KIV_TRY(GetContent(content));
    KivBasSha1Hash hash;
    uint8_t value[KivBasSha1Hash::kDigestSize];
    KIV_TRY(hash.Update(content));
    KIV_TRY(hash.Final(value, sizeof(value)));
    KIV_TRY(content_sha1_.Assign(value, sizeof(value)));
  }
  digest = content_sha1_;
  return BAS_OK;
}

KivBasResult KivFmwAsn1Node::ChooseChildFactory(uint64_t /*key*/, uint32_t /*index*/,
                                                KivFmwAsn1NodeFactory& /*factory*/) {
  return BAS_OK;
}

KivBasResult KivFmwAsn1Node::ApplyRules(std::span<const KivFmwAsn1ChildRule> rules, uint64_t key, uint32_t index,
                                        KivFmwAsn1NodeFactory& factory, KivBasResult otherwise) {
  for (const KivFmwAsn1ChildRule& rule : rules) {
    if (rule.key != key || (rule.index != index && rule.index != kAsn1AnyIndex)) continue;
    factory = rule.factory;
    return BAS_OK;
  }
  return otherwise;
}

KivBasResult KivFmwAsn1Node::FindChild(uint32_t index, KivFmwAsn1Node*& child) {
  KIV_TRY(HoldChildren(size_t{index} + 1));
  child = index < children_.Size() ? children_[index]->node.Get() : nullptr;
  return BAS_OK;
}

KivBasResult KivFmwAsn1Node::PeekContent(KivBasByteView& content) {
  KIV_TRY(CheckReadable());
  KIV_TRY(source_->MapRange(base_offset_, static_cast<uint32_t>(GetTotalLength())));
  content = source_->window().Mid(header_.HeaderLength(), static_cast<size_t>(GetContentLength()));
  return BAS_OK;
}

uint32_t KivFmwAsn1Node::CountAncestors(KivFmwAsn1Type type) const {
  uint32_t count = 0;
  for (const KivFmwAsn1Node* node = parent_; node; node = node->parent_) {
    if (node->class_.type == type) ++count;
  }
  return count;
}

void KivFmwAsn1Node::Close() {
  children_.Clear();
  own_source_.Reset();
  source_ = nullptr;
  stream_ = nullptr;
}

KivBasResult KivFmwAsn1Node::CheckReadable() const {
  if (!valid_) return BAS_E_NOT_INITIALIZED;
  return source_ && header_.decoded ? BAS_OK : BAS_E_INVALID_DATA;
}

KivBasResult KivFmwAsn1Node::OpenSource() {
  if (!stream_) return BAS_E_INVALID_DATA;
  KIV_TRY(own_source_.Create(*stream_));
  source_ = own_source_.Get();
  return BAS_OK;
}

KivBasResult KivFmwAsn1Node::Parse() {
  if (header_.indefinite) {
    valid_ = false;
    return FMW_W_UNSUPPORTED_DER;
  }
  KIV_TRY(source_->CheckFits(base_offset_, GetTotalLength()));
  if (class_.key != kAsn1AnyKey && class_.key != header_.key) return FMW_W_MALFORMED_SIGNATURE;
  if (class_.keeps_own_copy && !source_->IsCopy()) KIV_TRY(DetachToMemory());
  return Validate();
}

KivBasResult KivFmwAsn1Node::DetachToMemory() {
  KivBasOwnerPtr<KivFmwAsn1Source> copy;
  KIV_TRY(copy.Create());
  KIV_TRY(copy->CopyFrom(*source_, base_offset_, static_cast<uint32_t>(GetTotalLength())));
  Close();
  own_source_ = std::move(copy);
  source_ = own_source_.Get();
  base_offset_ = 0;
  return BAS_OK;
}

KivBasResult KivFmwAsn1Node::MapContent(uint64_t offset, KivBasByteView& piece) {
  KIV_TRY(CheckReadable());
  KIV_TRY(source_->MapAt(base_offset_ + GetHeaderLength() + offset));
  piece = source_->window().Left(static_cast<size_t>(std::min<uint64_t>(GetContentLength() - offset, SIZE_MAX)));
  return BAS_OK;
}

KivBasResult KivFmwAsn1Node::HoldChildren(size_t count) {
  KIV_TRY(CheckReadable());
  while (HasChildren() && children_.Size() < count) {
    const uint64_t offset =
        children_.IsEmpty() ? GetHeaderLength() : children_.Back()->offset + children_.Back()->total_length;
    if (offset == GetTotalLength()) break;
    if (offset > GetTotalLength()) return BAS_E_INVALID_DATA;
    KIV_TRY(DecodeChild(offset));
  }
  return BAS_OK;
}

KivBasResult KivFmwAsn1Node::DecodeChild(uint64_t offset) {
  KivFmwAsn1Header header;
  KIV_TRY(source_->DecodeHeaderAt(base_offset_ + offset, header));
  const uint32_t index = children_.Size();
  KivFmwAsn1NodeFactory factory = KivFmwAsn1Make<KivFmwAsn1Node>;
  KIV_TRY(ChooseChildFactory(header.key, index, factory));

  KivBasOwnerPtr<KivFmwAsn1Node> child;
  KIV_TRY(factory(child));
  child->header_ = header;
  child->parent_ = this;
  child->source_ = source_;
  child->base_offset_ = base_offset_ + offset;
  KIV_TRY(child->Parse());

  KivBasOwnerPtr<KivFmwAsn1ChildEntry> entry;
  KIV_TRY(entry.Create(KivFmwAsn1ChildEntry{offset, header.TotalLength(), index, std::move(child)}));
  return children_.PushBack(std::move(entry));
}
