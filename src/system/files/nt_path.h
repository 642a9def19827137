#pragma once

#include "base/native/counted_string.h"
#include "base/text/string_view.h"

// Owns a native counted string on the process heap. One thread uses it at a time.
class KivBasUnicodeString {
 public:
  KivBasUnicodeString() = default;
  KivBasUnicodeString(const KivBasUnicodeString&) = delete;
  KivBasUnicodeString& operator=(const KivBasUnicodeString&) = delete;
  ~KivBasUnicodeString() { Free(); }

  const UNICODE_STRING* Get() const { return &string_; }
  KivBasStringView View() const { return BasViewOf(string_); }

  // Takes over a string that the system allocated.
  void Adopt(const UNICODE_STRING& string);
  void Free();

 private:
  UNICODE_STRING string_{};
};

// Whether the text is an object path already: it begins with \??\ or \Device\ and goes on.
bool BasIsNtPath(KivBasStringView path);

// The object path of a drive, network, rooted or relative path of any length; an object path is passed through.
// A null path, or one with a NUL inside, gives BAS_E_INVALIDARG. On failure nt_path is left as it was.
KivBasResult BasDosPathToNtPath(KivBasStringView path, KivBasUnicodeString& nt_path);
