/*
 * Walks a variant and appends its compact JSON text to one output string. The value writer picks a
 * writer by type, and those for arrays and objects call it again for what they hold, so the
 * recursion is as deep as the nesting. Strings and member names share one escaping routine.
 */
#include "base/json/json_writer.h"

#include <algorithm>
#include <utility>

#include "base/format/number_writer.h"
#include "base/json/json_escapes.h"

namespace {

// The slash is in the table of escapes for the reader's sake, but is not listed here and so is
// written bare.
bool NeedsEscape(wchar_t character) { return character < L' ' || character == L'"' || character == L'\\'; }

KivBasResult WriteEscape(wchar_t character, KivBasString& out) {
  KIV_TRY(out.PushBack(L'\\'));
  for (const KivBasJsonEscape& escape : kJsonEscapes) {
    if (escape.character == character) return out.PushBack(escape.letter);
  }
  KIV_TRY(out.PushBack(L'u'));
  return KivBasJsonWriteHex(character, {.zero_pad = true, .width = 4}, out);
}

}  // namespace

KivBasResult KivBasJsonWriteValue(const KivBasVariant& value, KivBasString& out) {
  switch (value.type()) {
    case KivBasVariantType::kNull:
      return out.Append(L"null");
    case KivBasVariantType::kBool:
      return KivBasJsonWriteBool(value.IsTrue(), out);
    case KivBasVariantType::kNumber:
      // Numbers are held as text and go out unchanged, without quotes.
      return out.Append(value.Text());
    case KivBasVariantType::kString:
      return KivBasJsonWriteString(value.Text(), out);
    case KivBasVariantType::kArray:
      return KivBasJsonWriteArray(*value.AsArray(), out);
    case KivBasVariantType::kObject:
      return KivBasJsonWriteObject(*value.AsObject(), out);
  }
  // Reached when the tag matches none of the types above.
  return BAS_E_NOT_SUPPORTED;
}

KivBasResult KivBasJsonWriteObject(const KivBasVariantObject& object, KivBasString& out) {
  KIV_TRY(out.PushBack(L'{'));
  bool first = true;
  for (const auto& [name, value] : object) {
    // The exchange yields true just once, so a comma precedes every member but the first.
    if (!std::exchange(first, false)) KIV_TRY(out.PushBack(L','));
    KIV_TRY(KivBasJsonWriteString(name, out));
    KIV_TRY(out.PushBack(L':'));
    KIV_TRY(KivBasJsonWriteValue(value, out));
  }
  return out.PushBack(L'}');
}

KivBasResult KivBasJsonWriteArray(const KivBasVariantArray& array, KivBasString& out) {
  KIV_TRY(out.PushBack(L'['));
  for (const KivBasVariant& element : array) {
    // The element's address tells whether it is the first, which relies on begin() being a
    // pointer.
    if (&element != array.begin()) KIV_TRY(out.PushBack(L','));
    KIV_TRY(KivBasJsonWriteValue(element, out));
  }
  return out.PushBack(L']');
}

KivBasResult KivBasJsonWriteString(KivBasStringView text, KivBasString& out) {
  KIV_TRY(out.PushBack(L'"'));
  // Copies runs that need no escape in one piece: for a"b it appends a, then the escaped quote,
  // then b. The end test comes before the character is read, so an empty text gives just two
  // quotes.
  for (const wchar_t* run = text.begin();;) {
    const wchar_t* const run_end = std::find_if(run, text.end(), NeedsEscape);
    KIV_TRY(out.Append(KivBasStringView(run, run_end - run)));
    if (run_end == text.end()) return out.PushBack(L'"');
    KIV_TRY(WriteEscape(*run_end, out));
    run = run_end + 1;
  }
}

KivBasResult KivBasJsonWriteBool(bool flag, KivBasString& out) { return out.Append(flag ? L"true" : L"false"); }

KivBasResult KivBasJsonWriteHex(uint16_t value, const KivBasFormatSpec& spec, KivBasString& out) {
  return KivBasFormatUnsigned(KivBasFormatTarget(out), value, 16, spec);
}
