#pragma once

#include <span>

#include "base/containers/vector.h"
#include "base/object/owner_ptr.h"
#include "formats/trust/der/node_class.h"
#include "formats/trust/results.h"

class KivBasSeekableStream;
class KivFmwAsn1Node;
class KivFmwAsn1Source;

using KivFmwAsn1NodeFactory = KivBasResult (*)(KivBasOwnerPtr<KivFmwAsn1Node>& node);

template <typename Node>
KivBasResult KivFmwAsn1Make(KivBasOwnerPtr<KivFmwAsn1Node>& node) {
  return node.Create<Node>(Node::kClass);
}

inline constexpr uint32_t kAsn1AnyIndex = UINT32_MAX;

// One line of a schema: the class of a child with this identifier at this position. The first rule that fits holds.
struct KivFmwAsn1ChildRule {
  KivFmwAsn1Key key;
  uint32_t index;
  KivFmwAsn1NodeFactory factory;
};

struct KivFmwAsn1ChildEntry {
  // From the parent's first identifier octet.
  uint64_t offset = 0;
  uint64_t total_length = 0;
  uint32_t index = 0;
  KivBasOwnerPtr<KivFmwAsn1Node> node;
};

// One DER element of a stream. Its children are decoded when they are first asked for and then kept; a subclass picks
// their classes and checks its own content. A child that is handed out has passed that check and lives as long as its
// parent. A tree belongs to whoever made its top node, and serves one thread at a time.
class KivFmwAsn1Node {
 public:
  static constexpr KivFmwAsn1Class kClass{};

  explicit KivFmwAsn1Node(const KivFmwAsn1Class& node_class);
  // A top node. The stream must outlive it.
  KivFmwAsn1Node(const KivFmwAsn1Class& node_class, KivBasSeekableStream& stream, uint64_t offset);
  KivFmwAsn1Node(const KivFmwAsn1Node&) = delete;
  KivFmwAsn1Node& operator=(const KivFmwAsn1Node&) = delete;
  virtual ~KivFmwAsn1Node();

  // Decodes and checks a top node.
  KivBasResult ParseAtView();
  KivBasResult ParseAllChildren();

  // Steps from `entry`, or from null to the first child. BAS_E_NOT_FOUND follows the last one; a primitive element
  // succeeds with null.
  KivBasResult NextChild(const KivFmwAsn1ChildEntry*& entry);
  KivBasResult FirstChild(const KivFmwAsn1ChildEntry*& entry) { return NextChild(entry = nullptr); }

  // Answers `missing` when there is no such child, and FMW_W_MALFORMED_SIGNATURE when it is of another class.
  template <typename Node>
  KivBasResult GetChild(uint32_t index, Node*& child, KivBasResult missing = BAS_E_NOT_FOUND) {
    KivFmwAsn1Node* node = nullptr;
    KIV_TRY(FindChild(index, node));
    if (!node) return missing;
    child = node->As<Node>();
    return child ? BAS_OK : FMW_W_MALFORMED_SIGNATURE;
  }

  // This node if it is of that class or derives from it, else null.
  KivFmwAsn1Node* CastTo(KivFmwAsn1Type type);
  template <typename Node>
  Node* As() {
    return static_cast<Node*>(CastTo(Node::kClass.type));
  }
  template <typename Node>
  bool StoreIfOfClass(Node*& place) {
    if (As<Node>()) place = As<Node>();
    return place == this;
  }

  uint64_t GetKey() const { return header_.key; }
  uint64_t GetHeaderLength() const { return header_.HeaderLength(); }
  uint64_t GetContentLength() const { return header_.content_length; }
  uint64_t GetTotalLength() const { return header_.TotalLength(); }

  // The whole element and its content octets, valid as long as the node. BAS_E_NOT_SUPPORTED unless the node or one
  // above it keeps its own copy.
  KivBasResult GetEncoding(KivBasByteView& encoding) const;
  KivBasResult GetContent(KivBasByteView& content) const;
  // These two need the same. Identifiers are not compared.
  KivBasResult EqualsNode(const KivFmwAsn1Node& other, bool& equal) const;
  KivBasResult GetContentSha1(KivBasByteView& digest);

  // Hands the content octets to `take` piece by piece, wherever they lie. `take` must not use the tree.
  template <typename Take>
  KivBasResult ReadContent(Take take) {
    KivBasByteView piece;
    for (uint64_t done = 0; done < GetContentLength(); done += piece.Size()) {
      KIV_TRY(MapContent(done, piece));
      KIV_TRY(take(piece));
    }
    return BAS_OK;
  }

 protected:
  // The factory starts as that of the plain node.
  virtual KivBasResult ChooseChildFactory(uint64_t key, uint32_t index, KivFmwAsn1NodeFactory& factory);
  virtual KivBasResult Validate() { return BAS_OK; }
  // True for a primitive element too, if its content is DER again.
  virtual bool HasChildren() const { return header_.constructed; }

  // Answers `otherwise`, and leaves the factory alone, when no rule fits.
  static KivBasResult ApplyRules(std::span<const KivFmwAsn1ChildRule> rules, uint64_t key, uint32_t index,
                                 KivFmwAsn1NodeFactory& factory, KivBasResult otherwise = FMW_W_MALFORMED_SIGNATURE);

  // Null when the element ends before that child.
  KivBasResult FindChild(uint32_t index, KivFmwAsn1Node*& child);

  template <typename Visit>
  KivBasResult ForEachChild(uint32_t first, Visit visit) {
    for (uint32_t index = first;; ++index) {
      KivFmwAsn1Node* child = nullptr;
      KIV_TRY(FindChild(index, child));
      if (!child) return BAS_OK;
      KIV_TRY(visit(*child));
    }
  }

  // The content of a short element, wherever it lies. Valid until the tree is next used.
  KivBasResult PeekContent(KivBasByteView& content);
  uint32_t CountAncestors(KivFmwAsn1Type type) const;

  // Drops the children and the source. Pointers to children are void afterwards.
  void Close();

 private:
  KivBasResult CheckReadable() const;
  KivBasResult OpenSource();
  KivBasResult Parse();
  KivBasResult DetachToMemory();
  KivBasResult MapContent(uint64_t offset, KivBasByteView& piece);
  KivBasResult HoldChildren(size_t count);
  KivBasResult DecodeChild(uint64_t offset);

  const KivFmwAsn1Class class_;
  KivFmwAsn1Header header_;
  bool valid_ = true;
  KivFmwAsn1Node* parent_ = nullptr;
  KivBasSeekableStream* stream_ = nullptr;
  KivBasOwnerPtr<KivFmwAsn1Source> own_source_;
  KivFmwAsn1Source* source_ = nullptr;
  uint64_t base_offset_ = 0;
  KivBasVector<KivBasOwnerPtr<KivFmwAsn1ChildEntry>> children_;
  KivBasByteVector content_sha1_;
};
