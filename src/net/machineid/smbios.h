#pragma once

#include "base/containers/byte_view.h"
#include "base/native/handle.h"
#include "base/text/string.h"
#include "log/trace.h"

// A way to the firmware's SMBIOS structure table.
class KivFmwSmbiosSource {
 public:
  virtual ~KivFmwSmbiosSource() = default;
  virtual KivBasResult Load(KivBasByteVector& table) = 0;
};

// Asks Windows, which can answer from version 5.2 on.
class KivFmwFirmwareTableSource final : public KivFmwSmbiosSource {
 public:
  KivBasResult Load(KivBasByteVector& table) override;
};

// Searches the BIOS area of physical memory. A table above the first megabyte is out of its reach.
class KivFmwPhysicalMemorySource : public KivFmwSmbiosSource {
 public:
  KivBasResult Load(KivBasByteVector& table) override;

 protected:
  virtual KivBasResult ReadPhysical(uint32_t address, uint32_t length, uint8_t* buffer);

 private:
  KivBasHandle section_;
};

// Finds the main board's UUID in the structure table. It lives for one computation, on one thread.
class KivFmwSmbiosReader {
 public:
  explicit KivFmwSmbiosReader(KivNamedLogger logger) : logger_(logger) {}

  // Without a source it takes the one that fits this Windows.
  bool Open();
  bool Open(KivFmwSmbiosSource&& source);

  // The table from the first structure of that type on, or nothing.
  KivBasByteView FindStructure(uint8_t type) const;
  // The bytes stand in the text as they do in the table.
  bool GetSystemUuidText(KivBasString& text) const;

 private:
  KivNamedLogger logger_;
  KivBasByteVector table_;
};
