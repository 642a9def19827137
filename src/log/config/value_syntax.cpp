/*
 * Splits the text of a key's value into tokens and a trailing comment, and spells tokens back with
 * quotes. Reading shortens one view from the left: TakeToken takes the plain part, TakeQuoted the
 * quoted one, and each leaves the view just behind what it took. Writing appends to the caller's
 * string.
 */
#include "log/config/value_syntax.h"

#include "log/results.h"

namespace {

constexpr KivBasStringView kBlanks = L" \t";
constexpr KivBasStringView kTokenEnds = L" \t;";
// Unlike kTokenEnds this has the quote, since quoted text may directly follow plain text.
constexpr KivBasStringView kPlainTextEnds = L" \t;\"";
constexpr KivBasStringView kNeedQuotes = L" \t,;\\\"";
constexpr KivBasStringView kQuote = L"\"";
constexpr KivBasStringView kEscapedQuote = L"\\\"";

// Moves `rest` from an opening quote to behind the closing one, and appends what lies between.
KivBasResult TakeQuoted(KivBasStringView& rest, KivBasString& token) {
  for (rest = rest.Mid(1); !rest.StartsWith(kQuote); rest = rest.Mid(1)) {
    if (rest.IsEmpty()) return LOG_E_BAD_KEY_LINE;
    if (rest.StartsWith(kEscapedQuote)) rest = rest.Mid(1);
    KIV_TRY(token.PushBack(rest.Front()));
  }
  rest = rest.Mid(1);
  return rest.IsEmpty() || kTokenEnds.Contains(rest.Front()) ? BAS_OK : LOG_E_BAD_KEY_LINE;
}

// A token is plain text, quoted text, or the one directly followed by the other.
KivBasResult TakeToken(KivBasStringView& rest, KivBasString& token) {
  KIV_TRY(token.Assign(rest.Left(rest.FindFirstOf(kPlainTextEnds))));
  // The token's length tells how far to move only while it holds nothing but the plain part.
  rest = rest.Mid(token.Length());
  if (rest.StartsWith(kQuote)) KIV_TRY(TakeQuoted(rest, token));
  return token.ReplaceAll(kEscapedQuote, kQuote);
}

}  // namespace

KivBasResult LogConfigTokenizeValue(KivBasStringView source, KivLogConfigValue& value) {
  value = {};
  KivBasStringView rest = source.TrimmedLeft(kBlanks);
  // The view never starts with a blank or a semicolon here, so each round consumes something and
  // the loop ends.
  for (; !rest.IsEmpty() && rest.Front() != L';'; rest = rest.TrimmedLeft(kBlanks)) {
    KivBasString token;
    KIV_TRY(TakeToken(rest, token));
    KIV_TRY(value.tokens.PushBack(std::move(token)));
  }
  KIV_TRY(value.comment.Assign(rest.Mid(1)));
  if (value.tokens.Size() == 1) return value.text.Assign(value.tokens.Front());
  // What remains is the comment with its semicolon, so the difference in length is the part before
  // it: L"a b ; c" gives L"a b".
  return value.text.Assign(source.Left(source.Length() - rest.Length()).Trimmed());
}

KivBasResult LogConfigQuoteValue(KivBasStringView text, KivBasString& out) {
  if (text.FindFirstOf(kNeedQuotes) == kKivBasNotFound) return out.Append(text);
  KivBasString escaped;
  KIV_TRY(escaped.Assign(text));
  KIV_TRY(escaped.ReplaceAll(kQuote, kEscapedQuote));
  return out.Append(kQuote, escaped, kQuote);
}

KivBasResult LogConfigJoinTokens(const KivBasStringVector& tokens, KivBasString& out) {
  for (const KivBasString& token : tokens) {
    // The first token is told by its address, because `out` may already hold text.
    if (&token != tokens.begin()) KIV_TRY(out.PushBack(L' '));
    KIV_TRY(LogConfigQuoteValue(token, out));
  }
  return BAS_OK;
}
