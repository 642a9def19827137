#pragma once

#include "base/text/string_view.h"

enum class KivBasCase { kSensitive, kInsensitive };

// -1, 0 or 1 by code units, and then the shorter text first. Case is folded as the system folds the names of files.
int KivBasCompareText(KivBasStringView a, KivBasStringView b, KivBasCase letter_case);
inline int KivBasCompareTextNoCase(KivBasStringView a, KivBasStringView b) {
  return KivBasCompareText(a, b, KivBasCase::kInsensitive);
}
inline int KivBasCompareTextNoCaseN(KivBasStringView a, KivBasStringView b, size_t max_count) {
  return KivBasCompareTextNoCase(a.Left(max_count), b.Left(max_count));
}
inline bool KivBasEqualsNoCase(KivBasStringView a, KivBasStringView b) {
  return a.Length() == b.Length() && KivBasCompareTextNoCase(a, b) == 0;
}
inline bool KivBasStartsWithNoCase(KivBasStringView text, KivBasStringView prefix) {
  return KivBasEqualsNoCase(text.Left(prefix.Length()), prefix);
}
inline bool KivBasEndsWithNoCase(KivBasStringView text, KivBasStringView suffix) {
  return KivBasEqualsNoCase(text.Right(suffix.Length()), suffix);
}

// For sets and maps of texts that are alike in any case, as the system folds the names of files.
struct KivBasNoCaseLess {
  bool operator()(KivBasStringView a, KivBasStringView b) const { return KivBasCompareTextNoCase(a, b) < 0; }
};

// -1, 0 or 1 by the stored bytes: the order of string keys.
inline int KivBasCompareTextOrdinal(KivBasStringView a, KivBasStringView b) { return a.Compare(b); }
inline int KivBasCompareTextN(KivBasStringView a, KivBasStringView b, size_t max_count) {
  return a.Left(max_count).Compare(b.Left(max_count));
}

// The difference of the first characters that differ once a to z are folded. Unlike the comparisons above, these put a
// text after the longer texts that begin with it.
int KivBasCompareTextNoCaseAscii(KivBasStringView a, KivBasStringView b);
int KivBasCompareTextNoCaseAsciiA(KivBasStringViewA a, KivBasStringViewA b);

// For sets and maps of texts that are alike whatever the case of the letters a to z.
struct KivBasNoCaseAsciiLess {
  bool operator()(KivBasStringView a, KivBasStringView b) const { return KivBasCompareTextNoCaseAscii(a, b) < 0; }
};

// The index of the line that ends a certificate in PEM text, or kKivBasNotFound.
inline constexpr KivBasStringViewA kKivBasPemEndLine = "-----END CERTIFICATE-----";
inline size_t KivBasFindPemEndLine(KivBasStringViewA text) { return text.Find(kKivBasPemEndLine); }
