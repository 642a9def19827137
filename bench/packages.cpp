// Unpacks the files that packages.py has put into the current folder.

#include <Lzma2Dec.h>

#include <string>
#include <vector>

#include "base/hash/crc32.h"
#include "bench/support/measure.h"
#include "formats/packages/update_package.h"
#include "system/files/file_stream.h"
#include "system/startup/base_init.h"

namespace {

constexpr int kFileCount = 200;
constexpr uint32_t kFileSize = 512 << 10;

// A new folder each time, so that no round has older files to move aside.
std::wstring NewFolder() {
  static int number = 0;
  const std::wstring name = L"round" + std::to_wstring(++number);
  CreateDirectoryW(name.c_str(), nullptr);
  return name + L"\\";
}

void UnpackPackage() {
  KivBasStringVector paths;
  Require(KivUpdatePackage({}).ExtractFile(L"update.bin", NewFolder(), paths));
}

void DecodeBare() {
  const ISzAlloc allocator{[](ISzAllocPtr, size_t size) { return malloc(size); },
                           [](ISzAllocPtr, void* block) { free(block); }};
  const std::wstring folder = NewFolder();
  std::vector<uint8_t> stored(kFileSize), content(kFileSize);
  for (int i = 0; i < kFileCount; ++i) {
    KivBasFileStream source, target;
    uint32_t stored_size = 0;
    Require(source.OpenForReading(L"one.lzma2"));
    Require(source.Read(stored.data(), kFileSize, &stored_size));
    SizeT in = stored_size - 1, out = kFileSize;
    ELzmaStatus status;
    Lzma2Decode(content.data(), &out, &stored[1], &in, stored[0], LZMA_FINISH_ANY, &status, &allocator);
    Require(out == kFileSize && BasCrc32Of(content) != 0 ? BAS_OK : BAS_E_DECODE_FAILED);
    Require(target.CreateForWriting(folder + std::to_wstring(i)));
    Require(target.Write(content.data(), kFileSize));
  }
}

void UnpackCabinet() {
  KivCabinetReader reader({});
  Require(reader.Open(L"stored.cab", KivCheckSetId::kNo));
  const std::wstring folder = NewFolder();
  for (int i = 0; i < kFileCount; ++i) {
    KivBasFileStream target;
    Require(target.CreateForWriting(folder + std::to_wstring(i)));
    Require(reader.ExtractToStream(std::to_wstring(i), target));
  }
}

void CopyBare() {
  KivBasFileStream source;
  Require(source.OpenForReading(L"stored.cab"));
  const std::wstring folder = NewFolder();
  for (int i = 0; i < kFileCount; ++i) {
    KivBasFileStream target;
    Require(target.CreateForWriting(folder + std::to_wstring(i)));
    Require(BasStreamCopy(target, source, kFileSize));
  }
}

}  // namespace

int wmain() {
  Require(BasFrameworkInit());
  Compare("update package, 100 MiB / LZMA2, CRC and writes", 1.15, UnpackPackage, DecodeBare, 3);
  Compare("stored cabinet, 100 MiB / copy in 4 KiB pieces", 1.5, UnpackCabinet, CopyBare, 3);
  return 0;
}
