#include "ui/resources/url.h"

#include "base/format/number_parser.h"

namespace {

constexpr uint32_t kDecimal = 10;
constexpr uint32_t kHexadecimal = 16;
constexpr uint32_t kLettersAndDigits = 36;
constexpr size_t kEscapeLength = 3;

// What may stand in a component, besides letters, digits and escapes.
constexpr KivBasStringView kEverywhere = L"-._~!$&'()*+,;=";
constexpr KivBasStringView kAlsoInUserInformation = L":";
constexpr KivBasStringView kAlsoInSegment = L":@";
constexpr KivBasStringView kAlsoInPath = L":@/";
constexpr KivBasStringView kAlsoInQuery = L":@/?";

bool IsDigit(wchar_t ch, uint32_t radix) { return KivBasDigitValue(ch) < radix; }

// Each Read answers false, or stops, at the first character that does not fit.
class Scanner {
 public:
  explicit Scanner(KivBasStringView text) : text_(text) {}

  size_t position() const { return position_; }

  bool ReadUrl(KivUiUrl::Components& url) {
    if (!ReadScheme(url)) return false;
    if (!(Accept(L"//") ? ReadAuthority(url) : ReadPathAlone(url))) return false;
    if (Accept(L"?")) url.query = ReadComponent(kAlsoInQuery);
    if (Accept(L"#")) url.fragment = ReadComponent(kAlsoInQuery);
    return Rest().IsEmpty();
  }

 private:
  KivBasStringView Rest() const { return text_.Mid(position_); }
  KivBasStringView Since(size_t start) const { return text_.Mid(start, position_ - start); }
  wchar_t Peek(size_t ahead = 0) const { return ahead < Rest().Length() ? Rest()[ahead] : L'\0'; }
  bool AtEndOr(KivBasStringView set) const { return Rest().IsEmpty() || set.Contains(Peek()); }

  bool Accept(KivBasStringView expected) {
    if (!Rest().StartsWith(expected)) return false;
    position_ += expected.Length();
    return true;
  }

  KivBasStringView ReadDigits(uint32_t radix, KivBasStringView others = {}) {
    const size_t start = position_;
    while (IsDigit(Peek(), radix) || others.Contains(Peek())) ++position_;
    return Since(start);
  }

  KivBasStringView ReadComponent(KivBasStringView others) {
    for (const size_t start = position_;;) {
      if (Peek() == L'%' && IsDigit(Peek(1), kHexadecimal) && IsDigit(Peek(2), kHexadecimal)) {
        position_ += kEscapeLength;
      } else if (IsDigit(Peek(), kLettersAndDigits) || kEverywhere.Contains(Peek()) || others.Contains(Peek())) {
        ++position_;
      } else {
        return Since(start);
      }
    }
  }

  bool ReadScheme(KivUiUrl::Components& url) {
    if (IsDigit(Peek(), kDecimal) || !IsDigit(Peek(), kLettersAndDigits)) return false;
    url.scheme = ReadDigits(kLettersAndDigits, L"+-.");
    return Accept(L":");
  }

  // With the path that follows it.
  bool ReadAuthority(KivUiUrl::Components& url) {
    if (Rest().Left(Rest().FindFirstOf(L"/?#")).Contains(L'@')) {
      url.user_information = ReadComponent(kAlsoInUserInformation);
      if (!Accept(L"@")) return false;
    }
    if (Accept(L"[")) {
      url.host = ReadDigits(kHexadecimal, L":");
      if (!Accept(L"]")) return false;
    } else if (!ReadDottedAddress(url)) {
      url.host = ReadComponent({});
    }
    if (Accept(L":")) url.port = ReadDigits(kDecimal);
    if (!AtEndOr(L"/?#")) return false;
    if (Accept(L"/")) {
      url.has_path = true;
      url.path = ReadComponent(kAlsoInPath);
    }
    return true;
  }

  // A host that begins with a digit and reads as an IPv4 address ends with that address. Anything else that begins
  // with a digit, 1.2.3 or 256.1.1.1, is a name.
  bool ReadDottedAddress(KivUiUrl::Components& url) {
    if (!IsDigit(Peek(), kDecimal)) return false;
    const size_t start = position_;
    const KivBasStringView address = ReadDigits(kDecimal, L".");
    if (IsDottedAddress(address)) {
      url.host = address;
      return true;
    }
    position_ = start;
    return false;
  }

  // Four parts of at most 255; only the last must not be empty.
  static bool IsDottedAddress(KivBasStringView text) {
    constexpr uint32_t kLargestPart = 255;
    constexpr size_t kDots = 3;
    size_t dots = 0;
    uint32_t part = 0;
    for (const wchar_t ch : text) {
      if (ch == L'.') {
        ++dots;
        part = 0;
      } else if ((part = part * kDecimal + KivBasDigitValue(ch)) > kLargestPart) {
        return false;
      }
    }
    return dots == kDots && text.Back() != L'.';
  }

  bool ReadPathAlone(KivUiUrl::Components& url) {
    if (AtEndOr(L"?#")) return true;
    const size_t start = position_;
    url.path_is_absolute = Accept(L"/");
    if (ReadComponent(kAlsoInSegment).IsEmpty()) return false;
    ReadComponent(kAlsoInPath);
    url.path = Since(start);
    url.has_path = true;
    return true;
  }

  KivBasStringView text_;
  size_t position_ = 0;
};

}  // namespace

KivBasResult KivUiUrl::Parse(KivBasStringView text, size_t* error_position) {
  Reset();
  constexpr wchar_t kFirstWide = 0x100;
  for (size_t i = 0; i < text.Length(); ++i) {
    if (text[i] < kFirstWide) continue;
    if (error_position) *error_position = i;
    return BAS_E_INVALID_DATA;
  }
  KIV_TRY(text_.Assign(text));
  Scanner scanner(text_);
  if (scanner.ReadUrl(components_)) return BAS_OK;
  if (error_position) *error_position = scanner.position();
  Reset();
  return BAS_E_INVALID_DATA;
}

void KivUiUrl::Reset() {
  components_ = {};
  text_.Clear();
}

KivBasResult KivUiUrl::GetPath(KivBasStringBuffer path) const {
  KIV_TRY(path.Resize(0));
  if (!components_.has_path) return KIV_S_URL_HAS_NO_PATH;
  KivBasStringA bytes;
  for (KivBasStringView rest = components_.path; !rest.IsEmpty();) {
    const bool escaped = rest.Front() == L'%';
    const uint32_t byte = escaped ? KivBasDigitValue(rest[1]) * kHexadecimal + KivBasDigitValue(rest[2]) : rest.Front();
    KIV_TRY(bytes.PushBack(static_cast<char>(byte)));
    rest = rest.Mid(escaped ? kEscapeLength : 1);
  }
  KivBasString decoded;
  KIV_TRY(decoded.AssignUtf8(bytes));
  return path.MoveFrom(decoded.AsStringBuffer());
}
