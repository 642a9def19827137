/*
 * Turns JSON text into a variant in two passes. The first counts the elements of each array, and
 * the second is a recursive descent that reserves that room as it meets the arrays in the same
 * order. One cursor moves through the text, and the parsing methods leave it just past what they
 * took. Values are built in locals and moved outwards, so the caller's variant changes after the
 * whole text has been accepted.
 */
#include "base/json/json_reader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/format/number_parser.h"
#include "base/json/json_escapes.h"
#include "base/streams/seekable_stream.h"
#include "settings.h"

namespace {

constexpr uint32_t kUnicodeEscapeDigits = 4;

// The range from tab to carriage return also takes in the vertical tab and the form feed, which
// standard JSON does not count as white space.
bool IsWhiteSpace(wchar_t character) { return character == L' ' || (character >= L'\t' && character <= L'\r'); }
// The digit values go on past nine for hexadecimal letters, so the bound keeps those out.
bool IsDigit(wchar_t character) { return KivBasDigitValue(character) < 10; }

// Answers the closing quote of the string whose first character is at `next`, or the end of the text.
const wchar_t* SkipString(const wchar_t* next, const wchar_t* end) {
  while (next != end && *next != L'"') next += *next == L'\\' && end - next > 1 ? 2 : 1;
  // A backslash takes the next character with it, so an escaped quote does not end the string. The
  // length test keeps a backslash at the very end from stepping past the text.
  return next;
}

// The number of elements of each array, in the order in which the arrays open, so that the reader gives each exactly
// its room and a document takes no growth room. It follows only brackets, commas and strings: for a text that the
// reader refuses the counts may be wrong, but none is larger than the text.
KivBasResult CountArrayElements(KivBasStringView text, KivBasVector<uint32_t>& counts) {
  // One bracket that is still open. For [1,[2,3],] the counts become 2 and 2: an element is
  // counted at its first character, so the comma before the closing bracket adds nothing.
  struct Open {
    size_t array;  // kKivBasNotFound for an object
    bool awaiting_element;
  };
  std::array<Open, kSettingJsonMaxDepth + 1> open;
  size_t depth = 0;
  for (const wchar_t* next = text.begin(); next != text.end(); ++next) {
    const wchar_t character = *next;
    if (IsWhiteSpace(character)) continue;
    if (depth != 0 && open[depth - 1].awaiting_element && character != L']') {
      ++counts[open[depth - 1].array];
      open[depth - 1].awaiting_element = false;
    }
    switch (character) {
      case L'"':
        // This stops on the closing quote, which the loop's own increment then passes. At the end
        // of the text that increment would go too far, hence the return.
        next = SkipString(next + 1, text.end());
        if (next == text.end()) return BAS_OK;
        break;
      case L'[':
      case L'{':
        // Deeper than this the reader refuses the text.
        if (depth == open.size()) return BAS_OK;
        // The new counter must exist before the next line takes its index.
        if (character == L'[') KIV_TRY(counts.PushBack(0));
        open[depth++] = {character == L'[' ? counts.Size() - 1 : kKivBasNotFound, character == L'['};
        break;
      // Either bracket closes the innermost level. A mismatched pair is left for the reader to
      // refuse.
      case L']':
      case L'}':
        if (depth != 0) --depth;
        break;
      case L',':
        // In an object a comma separates members, which are not counted.
        if (depth != 0) open[depth - 1].awaiting_element = open[depth - 1].array != kKivBasNotFound;
        break;
      default:
        break;
    }
  }
  return BAS_OK;
}

// Reads one document per instance, because the array counts and their index are not reset. It
// keeps pointers into the text, which must outlive it.
class JsonReader {
 public:
  explicit JsonReader(KivBasStringView text) : text_(text), next_(text.begin()), end_(text.end()) {}

  KivBasResult ParseDocument(KivBasVariant& out) {
    KIV_TRY(CountArrayElements(text_, element_counts_));
    if (!TakeToken(L'{')) return BAS_E_INVALID_DATA;
    KIV_TRY(ParseObjectBody(1, out));
    SkipWhiteSpace();
    return next_ == end_ ? BAS_OK : BAS_E_INVALID_DATA;
  }

 private:
  void SkipWhiteSpace() { next_ = std::find_if_not(next_, end_, IsWhiteSpace); }

  // Skips no white space, so it suits the inside of numbers and strings.
  bool Take(wchar_t expected) {
    if (next_ == end_ || *next_ != expected) return false;
    ++next_;
    return true;
  }

  // White space stays skipped even when the answer is false, so callers can follow a failed try
  // with a plain Take.
  bool TakeToken(wchar_t expected) {
    SkipWhiteSpace();
    return Take(expected);
  }

  // Stops at the shorter of the two ranges, so a text that ends early is not overrun. The cursor
  // moves just on a full match.
  bool TakeLiteral(KivBasStringView literal) {
    const auto [literal_end, text_end] = std::mismatch(literal.begin(), literal.end(), next_, end_);
    if (literal_end != literal.end()) return false;
    next_ = text_end;
    return true;
  }

  bool TakeDigits() {
    const wchar_t* const first = next_;
    next_ = std::find_if_not(next_, end_, IsDigit);
    return next_ != first;
  }

  KivBasStringView TextFrom(const wchar_t* first) const { return {first, static_cast<uint32_t>(next_ - first)}; }

  // `depth` counts the objects and arrays that the value lies in.
  KivBasResult ParseValue(uint32_t depth, KivBasVariant& out) {
    if (TakeToken(L'{')) return ParseObjectBody(depth + 1, out);
    if (Take(L'[')) return ParseArrayBody(depth + 1, out);
    if (Take(L'"')) {
      KIV_TRY(ParseStringBody());
      return out.SetString(scratch_);
    }
    // Leaves `out` alone, so callers must pass a fresh variant, which is null already.
    if (TakeLiteral(L"null")) return BAS_OK;
    if (TakeLiteral(L"false")) return out.Set(false);
    if (TakeLiteral(L"true")) return out.Set(true);
    return ParseNumber(out);
  }

  // The items of an object or array, and its closing bracket.
  KivBasResult ParseItems(uint32_t depth, wchar_t closing, auto parse_item) {
    // Tested before any item is parsed, which bounds the recursion.
    if (depth > kSettingJsonMaxDepth) return BAS_E_INVALID_DATA;
    // Testing for the bracket at the top accepts both [] and [1,]. In [,] the item itself fails.
    while (!TakeToken(closing)) {
      KIV_TRY(parse_item());
      if (!TakeToken(L',')) return Take(closing) ? BAS_OK : BAS_E_INVALID_DATA;
    }
    return BAS_OK;
  }

  KivBasResult ParseObjectBody(uint32_t depth, KivBasVariant& out) {
    KivBasVariantObject object;
    KIV_TRY(ParseItems(depth, L'}', [&] { return ParseMember(depth, object); }));
    return out.Set(std::move(object));
  }

  KivBasResult ParseMember(uint32_t depth, KivBasVariantObject& object) {
    KivBasPackedText name;
    KivBasVariant value;
    // The search for the closing bracket has already skipped the white space before the name.
    if (!Take(L'"')) return BAS_E_INVALID_DATA;
    KIV_TRY(ParseStringBody());
    // The name is copied now, because parsing the value may reuse `scratch_`.
    KIV_TRY(name.Assign(scratch_));
    if (!TakeToken(L':')) return BAS_E_INVALID_DATA;
    KIV_TRY(ParseValue(depth, value));
    const KivBasResult result = object.Insert(std::move(name), std::move(value));
    // Insert reports a replaced member as a success, which is turned into a failure here.
    return result == BAS_S_ALREADY_PRESENT ? BAS_E_ALREADY_EXISTS : result;
  }

  KivBasResult ParseArrayBody(uint32_t depth, KivBasVariant& out) {
    KivBasVariantArray array;
    // The test covers a counting pass that stopped early, at an unclosed string or too deep a
    // nesting.
    if (arrays_opened_ < element_counts_.Size()) KIV_TRY(array.Reserve(element_counts_[arrays_opened_]));
    // Must advance before the items are parsed, as nested arrays take the counts that follow.
    ++arrays_opened_;
    KIV_TRY(ParseItems(depth, L']', [&] {
      KivBasVariant element;
      KIV_TRY(ParseValue(depth, element));
      return array.AppendMoved(element);
    }));
    return out.Set(std::move(array));
  }

  // Checks the form and keeps the text without converting it. For 01 it takes the 0 and stops, and
  // the caller then refuses the 1, which is neither a comma nor a bracket.
  KivBasResult ParseNumber(KivBasVariant& out) {
    const wchar_t* const first = next_;
    Take(L'-');
    if (!Take(L'0') && !TakeDigits()) return BAS_E_INVALID_DATA;
    if (Take(L'.') && !TakeDigits()) return BAS_E_INVALID_DATA;
    if (Take(L'e') || Take(L'E')) {
      if (!Take(L'+')) Take(L'-');
      if (!TakeDigits()) return BAS_E_INVALID_DATA;
    }
    return out.SetNumberText(TextFrom(first));
  }

  // Into `scratch_`, which keeps its room from one string to the next.
  KivBasResult ParseStringBody() {
    // The opening quote is already taken. Runs without escapes are appended whole, and a run that
    // ends at neither a quote nor a backslash has met the end of the text.
    scratch_.Clear();
    while (true) {
      const wchar_t* const run = next_;
      next_ = std::find_if(next_, end_, [](wchar_t character) { return character == L'"' || character == L'\\'; });
      KIV_TRY(scratch_.Append(TextFrom(run)));
      if (Take(L'"')) return BAS_OK;
      if (!Take(L'\\')) return BAS_E_INVALID_DATA;
      KIV_TRY(ParseEscape(scratch_));
    }
  }

  KivBasResult ParseEscape(KivBasString& out) {
    for (const KivBasJsonEscape& escape : kJsonEscapes) {
      if (Take(escape.letter)) return out.PushBack(escape.character);
    }
    if (!Take(L'u')) return BAS_E_INVALID_DATA;
    uint32_t unit = 0;
    // Four digits make one UTF-16 unit: 00e9 gives 14 * 16 + 9 = 233. A character beyond 16 bits
    // comes as two escapes, each appended as its own unit.
    for (uint32_t count = 0; count < kUnicodeEscapeDigits; ++count, ++next_) {
      if (next_ == end_ || KivBasDigitValue(*next_) >= 16) return BAS_E_INVALID_DATA;
      unit = unit * 16 + KivBasDigitValue(*next_);
    }
    return out.PushBack(static_cast<wchar_t>(unit));
  }

  const KivBasStringView text_;
  const wchar_t* next_;
  const wchar_t* end_;
  KivBasString scratch_;
  KivBasVector<uint32_t> element_counts_;
  // Index into `element_counts_` of the next array to open.
  size_t arrays_opened_ = 0;
};

}  // namespace

KivBasResult KivBasJsonParseObject(KivBasStringView text, KivBasVariant& out) {
  KivBasVariant document;
  KIV_TRY(JsonReader(text).ParseDocument(document));
  // Parsing is over by now, so the text may be a view into the old value of `out`.
  out = std::move(document);
  return BAS_OK;
}

KivBasResult KivBasJsonParseStream(KivBasSeekableStream& stream, KivBasVariant& out) {
  uint64_t size;
  KIV_TRY(stream.GetSize(size));
  // Tested before the buffer is sized, so an oversized stream costs no allocation.
  if (size > UINT32_MAX) return BAS_E_INVALID_DATA;
  KivBasString text;
  {
    // Gone before the text is parsed.
    KivBasVector<char> bytes;
    KIV_TRY(bytes.Resize(size));
    if (size != 0) KIV_TRY(stream.ReadAt(0, bytes.Data(), bytes.Size()));
    KIV_TRY(text.AssignUtf8({bytes.Data(), bytes.Size()}));
  }
  return KivBasJsonParseObject(text, out);
}
