/*
 * Builds the new block in full before swapping it in, so a failure keeps the old text and the
 * source may lie inside it.
 */
#include "base/json/packed_text.h"

#include <cstddef>

KivBasResult KivBasPackedText::Assign(KivBasStringView text) {
  if (text.IsEmpty()) {
    KivBasPackedText().Swap(*this);
    return BAS_OK;
  }
  if (text.Length() > UINT32_MAX) return BAS_E_OUTOFMEMORY;
  constexpr size_t kHeadUnits = offsetof(Block, text) / sizeof(wchar_t);
  // Counted in wchar_t units: header, characters and NUL. The saturating sum cannot wrap round to
  // a small size.
  auto* const block =
      static_cast<Block*>(KivBasAllocate(KivBasSaturatingAdd(text.Length(), kHeadUnits + 1), sizeof(wchar_t)));
  if (!block) return BAS_E_OUTOFMEMORY;
  block->length = static_cast<uint32_t>(text.Length());
  KivBasCopyElements(block->text, text.Data(), text.Length());
  block->text[text.Length()] = L'\0';
  // The temporary leaves with the old block and frees it.
  Adopt(block).Swap(*this);
  return BAS_OK;
}
