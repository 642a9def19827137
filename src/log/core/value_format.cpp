/*
 * Turns typed values into a comma-separated list of quoted items. LogFormatValues adds the quotes
 * and separators, while AppendValue chooses the form by tag: fixed-width hex from a table, or text
 * that goes through LogAppendEscapedText, so a quote inside a value cannot pass for its end.
 * Output is appended piece by piece, so a failure midway can leave part of the list behind.
 */
#include "log/core/value_format.h"

namespace {

using Tag = KivLogValueTag;

struct HexForm {
  Tag tag;
  KivBasStringView prefix;
  uint32_t digits;
};

// Sizes the digit buffer in AppendHex, so no form in the table may ask for more.
constexpr uint32_t kMostHexDigits = 16;

constexpr HexForm kHexForms[] = {
    {Tag::kErrorCode, L"ERRORCODE:0x", 8}, {Tag::kSize, L"SIZE:0x", 8},          {Tag::kInt8, L"INT8:0x", 2},
    {Tag::kByte, L"BYTE:0x", 2},           {Tag::kInt16, L"INT16:0x", 4},        {Tag::kWord, L"WORD:0x", 4},
    {Tag::kInt32, L"INT32:0x", 8},         {Tag::kDword, L"DWORD:0x", 8},        {Tag::kInt64, L"INT64:0x", 16},
    {Tag::kQword, L"QWORD:0x", 16},        {Tag::kFileSize, L"FILESIZE:0x", 16}, {Tag::kChar, L"CHAR:0x", 4},
};

KivBasResult AppendHex(const KivLogValue& value, KivBasString& out) {
  for (const HexForm& form : kHexForms) {
    if (form.tag != value.tag) continue;
    wchar_t digits[kMostHexDigits];
    uint64_t bits = value.bits;
    // Fills from the right, which pads with zeros and drops higher digits. An int8_t of -1 is
    // stored sign-extended to 64 bits, yet its two digits print as ff.
    for (uint32_t i = form.digits; i-- > 0; bits /= 16) digits[i] = L"0123456789abcdef"[bits % 16];
    return out.Append(form.prefix, KivBasStringView(digits, form.digits));
  }
  return BAS_E_INVALIDARG;
}

KivBasResult AppendText(KivBasStringView prefix, const KivLogValue& value, KivBasString& out) {
  KIV_TRY(out.Append(prefix));
  // Only a counted text carries a real size. The others store 0, and using that would print
  // nothing.
  const size_t count = value.tag == Tag::kCountedText ? value.text.size : kKivBasToEnd;
  if (!value.is_utf8) return LogAppendEscapedText({static_cast<const wchar_t*>(value.text.data), count}, out);

  // Narrow text often comes from outside, and a malformed one is worth seeing too.
  const KivBasStringViewA narrow(static_cast<const char*>(value.text.data), count);
  KivBasString wide;
  if (Failed(wide.AssignUtf8(narrow))) KIV_TRY(wide.AssignAnsi(narrow));
  return LogAppendEscapedText(wide, out);
}

KivBasResult AppendValue(const KivLogValue& value, KivBasString& out) {
  switch (value.tag) {
    case Tag::kBool:
      return out.Append(L"BOOL:", static_cast<uint8_t>(value.bits) != 0 ? L"TRUE" : L"FALSE");
    case Tag::kDouble:
      return out.AppendFormat(L"DOUBLE:%.20e", value.real);
    case Tag::kText:
    case Tag::kCountedText:
      return AppendText(L"STR:", value, out);
    case Tag::kTimeText:
      return AppendText(L"TIME:", value, out);
    default:
      return AppendHex(value, out);
  }
}

// Empty for a character that stands for itself.
KivBasStringView EscapeOf(wchar_t character) {
  switch (character) {
    case L'\'':
      return L"''";
    case L'\r':
    case L'\n':
      // The view refers to a namespace-scope constant, so it stays valid after the return.
      return {&kLogLineBreakMark, 1};
    case L'\0':
      return L"\\0";
    default:
      return {};
  }
}

}  // namespace

KivBasResult LogFormatValues(std::initializer_list<KivLogValue> values, KivBasString& out) {
  for (const KivLogValue& value : values) {
    if (value.tag == Tag::kEnd) break;
    // Comparing addresses finds the first value, which gets no comma: true and then L"a" give
    // 'BOOL:TRUE', 'STR:a'.
    KIV_TRY(out.Append(&value == values.begin() ? L"'" : L", '"));
    KIV_TRY(AppendValue(value, out));
    KIV_TRY(out.PushBack(L'\''));
  }
  return BAS_OK;
}

KivBasResult LogAppendEscapedText(KivBasStringView text, KivBasString& out) {
  // Characters that need no escape are copied in runs. For "it's", the quote at index 2 appends
  // "it" and two quotes, run_start becomes 3, and the final append adds "s".
  size_t run_start = 0;
  for (size_t i = 0; i < text.Length(); ++i) {
    const KivBasStringView escape = EscapeOf(text[i]);
    if (escape.IsEmpty()) continue;
    KIV_TRY(out.Append(text.Mid(run_start, i - run_start), escape));
    run_start = i + 1;
  }
  return out.Append(text.Mid(run_start));
}
