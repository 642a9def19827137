// Prints the session's line, and then its argument sealed and encrypted.

#include <cstdio>

#include "crash/log_sealing.h"
#include "formats/trust/openssl_library.h"

namespace {

const KivFmwOpenSslLibrary openssl_library;

KivBasResult Print(const wchar_t* argument) {
  KivBasString text, session, sealed, encrypted;
  KIV_TRY(text.Assign(argument));
  KIV_TRY(KivLogRootInitSealed(session));
  KIV_TRY(KivLogSealValue(text, sealed));
  KIV_TRY(KivLogFormatSealedValue32(text, encrypted));
  printf("%ls\n%ls\n%ls\n", session.CStr(), sealed.CStr(), encrypted.CStr());
  return BAS_OK;
}

}  // namespace

int wmain(int /*count*/, wchar_t** arguments) { return ToSigned(Print(arguments[1])); }
