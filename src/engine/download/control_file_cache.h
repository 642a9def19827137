#pragma once

#include "base/containers/tree.h"
#include "base/sync/critical_section.h"
#include "formats/packages/ctf_reader.h"

// The control files that one engine run has downloaded and read, by the address that each was asked for, with the
// headers of its reply: every step and product of the run that asks for the same address gets the same file. The
// resource holder owns it; any thread may look in it. The readers are shared, and are only read once they are kept.
class KivSetupControlFileCache {
 public:
  struct Entry {
    KivBasRefPtr<KivCtfReader> reader;
    KivBasStringPairList response_headers;
  };

  // Leaves the entry empty when the address has none.
  KivBasResult Find(KivBasStringView url, Entry& entry) const;
  KivBasResult Keep(KivBasStringView url, Entry entry);

 private:
  mutable KivBasCriticalSection lock_;
  KivBasStringMap<Entry> entries_;
};
