#pragma once

#include <span>

#include "formats/packages/update_package_entry.h"

// Writes the files of an update package into new files on a pool of threads, one thread for each file's stream, and
// returns once all are written: as many threads as the machine has processors. The decoders hold together no more
// memory than KIV_UPDATE_PACKAGE_DECODE_MEMORY_LIMIT: a file is started, in the order of the list, only once what its
// decoder may hold (KivUpdatePackageEntry::DecoderMemory) fits beside what the running ones hold. The caller's thread
// is one of the pool, and neither the entries nor the files are touched by any other thread before it returns.
class KivUpdatePackageDecoders {
 public:
  struct File {
    KivUpdatePackageEntry* entry = nullptr;
    // Where it goes; a file of that name must not exist.
    KivBasString path;
    // This file's share of what the package may decode to.
    KivUpdatePackageAllowance allowance{0, BAS_E_STREAM_TOO_LARGE};
    KivBasResult result = BAS_OK;
  };

  // Keeps each file's outcome in its `result`. A file that failed may have left a part at its path.
  static void WriteAll(std::span<File> files);
};
