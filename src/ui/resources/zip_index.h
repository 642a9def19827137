#pragma once

#include "base/containers/vector.h"
#include "base/text/string.h"
#include "ui/resources/zip_entry_reader.h"

// Finds a zip file's entries by name without a walk through its central directory: where each one stands, by its name,
// compared as minizip compares without case (ASCII letters alike). It takes memory in proportion to the directory
// that it was built from, which the file holds. Built once, then only read.
class KivUiZipIndex {
 public:
  // Sees each entry of the walk that builds the index, in the directory's order.
  class Visitor {
   public:
    virtual KivBasResult Visit(KivUiZipEntryReader& entry) = 0;

   protected:
    ~Visitor() = default;
  };

  // BAS_E_FILE_NOT_FOUND when it is no zip file; a visitor's failure ends the walk.
  KivBasResult Build(KivBasSeekableStream& zip_file, Visitor* visitor = nullptr);

  // The first entry of that name in the directory; BAS_E_PATH_NOT_FOUND without one.
  KivBasResult Find(KivBasStringView name, KivUiZipPosition& position) const;

 private:
  struct Entry {
    uint32_t name_offset;  // In names_.
    uint32_t name_size;
    KivUiZipPosition position;
  };

  KivBasStringViewA NameOf(const Entry& entry) const;

  KivBasStringA names_;          // All of them, one after another.
  KivBasVector<Entry> entries_;  // By name, and entries of one name in the directory's order.
};
