#pragma once

#include <cstdint>
#include <utility>

#include "base/containers/memory.h"
#include "base/result.h"
#include "base/text/string_view.h"

// Text in one block of exactly its size, for the names and texts of JSON values, of which one document may hold
// millions: a string's inline buffer and growth room would take many times the text. The empty text takes no block.
// It moves; copying can fail, so it is Assign. For one thread at a time.
class KivBasPackedText {
 public:
  struct Block {
    uint32_t length;
    // The characters and a NUL follow.
    wchar_t text[1];
  };

  constexpr KivBasPackedText() = default;
  KivBasPackedText(KivBasPackedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  KivBasPackedText& operator=(KivBasPackedText&& other) noexcept {
    KivBasPackedText(std::move(other)).Swap(*this);
    return *this;
  }
  ~KivBasPackedText() { KivBasFree(block_); }

  // The text may be a part of this one.
  KivBasResult Assign(KivBasStringView text);
  KivBasResult Assign(const KivBasPackedText& other) { return Assign(other.View()); }
  void Swap(KivBasPackedText& other) { std::swap(block_, other.block_); }

  // Ends in a NUL.
  KivBasStringView View() const { return ViewOf(block_); }
  operator KivBasStringView() const { return View(); }
  const wchar_t* CStr() const { return View().Data(); }
  size_t Length() const { return View().Length(); }
  bool IsEmpty() const { return block_ == nullptr; }

  // For a holder that keeps the block in a word of its own, as a variant does.
  Block* Release() { return std::exchange(block_, nullptr); }
  static KivBasPackedText Adopt(Block* block) {
    KivBasPackedText text;
    text.block_ = block;
    return text;
  }
  static KivBasStringView ViewOf(const Block* block) {
    return block ? KivBasStringView(block->text, block->length) : KivBasStringView(L"");
  }

 private:
  Block* block_ = nullptr;
};
