// Unpacks the files that packages.py has put into the current folder.

#include <Lzma2Dec.h>

#include <filesystem>
#include <string>
#include <thread>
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

// Between the samples, so that the rounds do not fill the disk.
void RemoveRounds() {
  for (const auto& entry : std::filesystem::directory_iterator(L"."))
    if (entry.is_directory() && entry.path().filename().wstring().starts_with(L"round")) remove_all(entry.path());
}

void UnpackPackage() {
  KivBasStringVector paths;
  Require(KivUpdatePackage({}).ExtractFile(L"update.bin", NewFolder(), paths));
}

// The same entries, each decoded and written in turn, by the thread that opened the package.
void DecodeOnOneThread() {
  KivUpdatePackageEntries entries;
  Require(KivUpdatePackage({}).OpenFile(L"update.bin", entries));
  const std::wstring folder = NewFolder();
  KivUpdatePackageAllowance allowance = KivUpdatePackageAllowance::ForOnePackage();
  KivBasByteVector piece;
  for (const auto& entry : entries) {
    KivBasFileStream target;
    const KivBasStringView name = entry->GetName();
    Require(target.CreateForWriting((folder + std::wstring(name.Data(), name.Length())).c_str()));
    Require(entry->CopyData(target, allowance, piece));
  }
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
  // The reader's own cost of each entry, on one thread, which the parallel unpack would hide.
  Compare("update package on one thread, 100 MiB / LZMA2, CRC and writes", 1.15, DecodeOnOneThread, DecodeBare, 5,
          RemoveRounds);
  // Its files are decoded at once on all processors.
  const unsigned processors = std::thread::hardware_concurrency();
  printf("%u processors\n", processors);
  Compare("the unpack of the same / decoded on one thread", processors >= 4 ? 0.25 : 1.0, UnpackPackage,
          DecodeOnOneThread, 5, RemoveRounds);
  Compare("stored cabinet, 100 MiB / copy in 4 KiB pieces", 1.5, UnpackCabinet, CopyBare, 5, RemoveRounds);
  return 0;
}
