/*
 * Recognizes a catalog by walking the first elements of its DER encoding, and checks what follows
 * the signature in the file. IsCatalog needs no reader object, so DetectType can call it before
 * one exists.
 */
#include "formats/trust/readers/catalog_reader.h"

#include <algorithm>

#include "formats/trust/der/source.h"
#include "formats/trust/signature/oids.h"

bool KivFmwPkcs7FileReader::IsCatalog(KivBasSeekableStream& source) {
  // kInto skips just the header, so the next element is the first child. kOver skips the content
  // too, which leads to the next sibling.
  enum class Move { kInto, kOver };
  struct Element {
    KivFmwAsn1Key key;
    Move move;
    KivBasByteView content{};
  };
  static constexpr Element kStart[] = {
      {kAsn1Sequence, Move::kInto}, {kAsn1Oid, Move::kOver, kOidSignedData},
      {kAsn1Context0, Move::kInto}, {kAsn1Sequence, Move::kInto},
      {kAsn1Integer, Move::kOver},  {kAsn1Set, Move::kOver},
      {kAsn1Sequence, Move::kInto}, {kAsn1Oid, Move::kOver, kOidTrustList},
  };

  KivFmwAsn1Source der(source);
  uint64_t offset = 0;
  for (const auto& [key, move, content] : kStart) {
    KivFmwAsn1Header header;
    if (Failed(der.DecodeHeaderAt(offset, header)) || header.key != key || header.content_length == 0) return false;
    offset += header.HeaderLength();
    if (move == Move::kInto) continue;
    if (Failed(der.CheckFits(offset, header.content_length))) return false;
    // The lengths are compared first, so a longer identifier that merely starts with the wanted
    // one does not match.
    if (!content.IsEmpty() && (header.content_length != content.Size() ||
                               Failed(der.MapRange(offset, content.Size())) || !der.window().StartsWith(content))) {
      return false;
    }
    offset += header.content_length;
  }
  return true;
}

// Whatever followed the signature would pass as signed without being so. Zeros are padding.
KivBasResult KivFmwPkcs7FileReader::CheckContent() {
  uint64_t size = 0;
  KIV_TRY(source().GetSize(size));
  KivFmwMappedView view(source());
  // The signature starts at offset 0, so its length is also where the rest of the file begins.
  for (uint64_t offset = SignatureLength(); offset < size; offset += view.available()) {
    KIV_TRY(view.Map(offset, KivFmwMappedView::kSmallestWindow));
    if (std::ranges::any_of(view.bytes(), [](uint8_t byte) { return byte != 0; })) return BAS_E_INVALID_DATA;
  }
  return BAS_OK;
}
