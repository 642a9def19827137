#pragma once

#include "base/result.h"

// Counted, from any thread. OpenSSL cannot start again after the last stop. A stop without a start fails.
KivBasResult KivFmwOpenSslStartup();
KivBasResult KivFmwOpenSslShutdown();

// The start-up file of every program and library that checks signatures or uses libcurl defines one at file scope, in
// front of anything that does. A library that leaves the start to OpenSSL crashes the process after it is unloaded.
class KivFmwOpenSslLibrary {
 public:
  KivFmwOpenSslLibrary() : started_(Succeeded(KivFmwOpenSslStartup())) {}
  KivFmwOpenSslLibrary(const KivFmwOpenSslLibrary&) = delete;
  KivFmwOpenSslLibrary& operator=(const KivFmwOpenSslLibrary&) = delete;
  ~KivFmwOpenSslLibrary() {
    if (started_) (void)KivFmwOpenSslShutdown();
  }

 private:
  bool started_;
};
