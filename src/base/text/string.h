#pragma once

#include "base/containers/vector.h"
#include "base/encoding/encoding.h"
#include "base/format/format_argument.h"
#include "base/text/string_buffer.h"
#include "base/text/string_view.h"

// Owned text that always ends in a NUL, for one thread at a time. Short text lives in the object. A string moves;
// copying can fail, so it is Assign. A failure leaves the string as it was, and any text handed to an operation may be
// part of the string itself.
template <typename Char>
class KivBasBasicString {
 public:
  using Text = KivBasBasicStringView<Char>;
  static constexpr size_t kInlineCapacity = 16;

  constexpr KivBasBasicString() = default;
  KivBasBasicString(KivBasBasicString&& other) noexcept { TakeFrom(other); }
  KivBasBasicString& operator=(KivBasBasicString&& other) noexcept;
  ~KivBasBasicString() { FreeBlock(); }

  const Char* CStr() const { return heap_ ? heap_ : inline_; }
  const Char* Data() const { return CStr(); }
  Char* Data() { return heap_ ? heap_ : inline_; }
  size_t Length() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  // Counts the place of the NUL, as Reserve does.
  size_t Capacity() const { return capacity_; }
  Text View() const { return {CStr(), length_}; }
  operator Text() const { return View(); }
  KivBasBasicStringBuffer<Char> AsStringBuffer();

  Char operator[](size_t index) const { return CStr()[index]; }
  Char& operator[](size_t index) { return Data()[index]; }
  const Char* begin() const { return CStr(); }
  const Char* end() const { return CStr() + length_; }
  Char* begin() { return Data(); }
  Char* end() { return Data() + length_; }

  KivBasResult Reserve(size_t capacity, KivBasGrowth growth = KivBasGrowth::kExact);
  // Added characters are left for the caller to fill. kKivBasToEnd ends the text at the first NUL in the storage.
  KivBasResult SetLength(size_t count);
  // Both keep the storage.
  void Truncate(size_t length);
  void Clear() { Truncate(0); }

  KivBasResult Assign(Text text);
  KivBasResult Assign(const Char* text, size_t count) { return Assign(Text(text, count)); }
  KivBasResult AssignView(Text text) { return Assign(text); }
  KivBasResult AssignRange(const Char* first, const Char* last) { return Assign(first, last - first); }

  // The string becomes the parts, joined. A part is any text or one character: path.Concat(folder, L'\\', name).
  template <KivBasTextPart<Char>... Parts>
  KivBasResult Concat(const Parts&... parts) {
    const Text views[] = {KivBasViewOfPart<Char>(parts)...};
    return Splice(0, length_, views, sizeof...(parts), KivBasGrowth::kExact);
  }
  template <KivBasTextPart<Char>... Parts>
  KivBasResult Append(const Parts&... parts) {
    const Text views[] = {KivBasViewOfPart<Char>(parts)...};
    return Splice(length_, 0, views, sizeof...(parts), KivBasGrowth::kAmortised);
  }
  KivBasResult Append(const Char* text, size_t count) { return Append(Text(text, count)); }
  KivBasResult AppendView(Text text) { return Append(text); }
  KivBasResult PushBack(Char ch);

  // Indexes and counts past the end are cut to the text.
  KivBasResult Insert(size_t index, Text text) { return Replace(index, 0, text); }
  KivBasResult Replace(size_t index, size_t count, Text text);
  void Erase(size_t index, size_t count = kKivBasToEnd);
  KivBasResult Substr(size_t index, size_t count, KivBasBasicString& out) const {
    return out.Assign(Mid(index, count));
  }
  KivBasResult SubstrFrom(size_t index, KivBasBasicString& out) const { return out.Assign(Mid(index)); }
  // BAS_S_NOT_FOUND when nothing was replaced. A replacement is not searched again.
  KivBasResult ReplaceAll(Text find, Text replacement);

  void Trim() { KeepOnly(View().Trimmed()); }
  void TrimLeftOf(Text set) { KeepOnly(View().TrimmedLeft(set)); }
  void TrimRight(Text set) { KeepOnly(View().TrimmedRight(set)); }
  void Swap(KivBasBasicString& other);

  // View() offers more of these.
  Text Mid(size_t index, size_t count = kKivBasToEnd) const { return View().Mid(index, count); }
  size_t Find(Text text, size_t start = 0) const { return View().Find(text, start); }
  size_t FindChar(Char ch, size_t start = 0) const { return View().FindChar(ch, start); }
  size_t FindLastSeparator() const { return View().FindLastSeparator(); }
  bool StartsWith(Text text) const { return View().StartsWith(text); }
  bool EndsWith(Text text) const { return View().EndsWith(text); }
  int Compare(Text text) const { return View().Compare(text); }

 private:
  KivBasResult Splice(size_t index, size_t removed, const Text* parts, size_t count, KivBasGrowth growth);
  void KeepOnly(Text part);
  void EndAt(size_t length);
  void TakeFrom(KivBasBasicString& other);
  void FreeBlock() {
    if (heap_) KivBasFree(heap_);
  }

  Char inline_[kInlineCapacity] = {};
  Char* heap_ = nullptr;
  size_t length_ = 0;
  size_t capacity_ = kInlineCapacity;
};

enum class KivBasSplit : uint32_t { kKeepAll = 0, kDropEmpty = 1, kTrim = 2, kTrimAndDropEmpty = 3 };

// UTF-16 text.
class KivBasString : public KivBasBasicString<wchar_t> {
 public:
  // printf-like, with typed arguments: see base/format/format.h.
  template <typename... Args>
  KivBasResult Format(KivBasStringView format, const Args&... args) {
    return FormatV(format, {args...});
  }
  template <typename... Args>
  KivBasResult AppendFormat(KivBasStringView format, const Args&... args) {
    return AppendFormatV(format, {args...});
  }
  KivBasResult FormatV(KivBasStringView format, KivBasFormatArgs args);
  KivBasResult AppendFormatV(KivBasStringView format, KivBasFormatArgs args);

  KivBasResult AssignMultiByte(KivBasEncoding encoding, KivBasStringViewA text);
  KivBasResult AssignAnsi(KivBasStringViewA text);
  KivBasResult AssignUtf8(KivBasStringViewA text);

  // By the system's Unicode case tables.
  KivBasResult ToUpperInPlace();
  KivBasResult ToLowerInPlace();
  // KivBasCompareTextNoCaseAscii: only a to z are folded.
  int CompareNoCase(KivBasStringView text) const;

  // Cuts at each of the separator characters.
  KivBasResult Split(KivBasStringView separators, KivBasSplit mode, KivBasVector<KivBasString>& parts) const;
};

// UTF-8 and other narrow text.
class KivBasStringA : public KivBasBasicString<char> {
 public:
  // To the ANSI code page.
  KivBasResult AssignFromWide(KivBasStringView text);
  KivBasResult AssignUtf8FromWide(KivBasStringView text);
};

// A name and its value.
struct KivBasStringPair {
  KivBasResult Assign(KivBasStringView new_first, KivBasStringView new_second);
  KivBasResult Assign(const KivBasStringPair& other) { return Assign(other.first, other.second); }

  KivBasString first;
  KivBasString second;
};

using KivBasStringVector = KivBasVector<KivBasString>;
using KivBasStringPairList = KivBasVector<KivBasStringPair>;

KivBasResult KivBasSplitText(KivBasStringView text, KivBasStringView separators, KivBasSplit mode,
                             KivBasStringVector& parts);
KivBasResult KivBasAppendPair(KivBasStringPairList& list, KivBasStringView name, KivBasStringView value);
