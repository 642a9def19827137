#include "formats/packages/entry_decoders.h"

#include <algorithm>
#include <atomic>

#include "base/sync/critical_section.h"
#include "base/sync/event.h"
#include "base/sync/parallel.h"
#include "settings.h"
#include "system/files/file_stream.h"
#include "system/startup/base_init.h"

namespace {

KivBasResult WriteNewFile(KivUpdatePackageDecoders::File& file, KivBasByteVector& piece) {
  KivBasFileStream stream;
  KIV_TRY(stream.Open(file.path, KivBasFileDisposition::kCreateNew, KivBasFileAccess::kWrite, KivBasFileShare::kRead));
  if (file.entry->GetSize() != 0) KIV_TRY(file.entry->CopyData(stream, file.allowance, piece));
  return stream.Close();
}

// What each thread of the pool runs: it takes the next file once there is room for its decoder, until none is left.
class Pool {
 public:
  explicit Pool(std::span<KivUpdatePackageDecoders::File> files) : files_(files) {}

  // Without the event only one thread may run, which never waits for room.
  KivBasResult Initialize() { return freed_.Create(KivBasEventReset::kAuto); }

  void operator()() {
    for (KivUpdatePackageDecoders::File* file = nullptr; (file = Next()) != nullptr;) {
      const uint64_t memory = file->entry->DecoderMemory();
      KivBasByteVector piece;
      file->result = WriteNewFile(*file, piece);
      piece = {};
      held_ -= memory;
      (void)freed_.Set();
    }
  }

 private:
  // One thread at a time waits here for the room that the next file needs. One that needs more than the bound alone
  // runs alone.
  KivUpdatePackageDecoders::File* Next() {
    KivBasCsGuard guard(taking_);
    if (next_ == files_.size()) return nullptr;
    KivUpdatePackageDecoders::File& file = files_[next_++];
    const uint64_t memory = file.entry->DecoderMemory();
    while (held_ != 0 && held_ + memory > kSettingUpdatePackageDecodeMemoryLimit) (void)freed_.Wait();
    held_ += memory;
    return &file;
  }

  const std::span<KivUpdatePackageDecoders::File> files_;
  KivBasCriticalSection taking_;
  KivBasEvent freed_;
  size_t next_ = 0;
  std::atomic<uint64_t> held_ = 0;
};

}  // namespace

void KivUpdatePackageDecoders::WriteAll(std::span<File> files) {
  Pool pool(files);
  const auto processors = static_cast<uint32_t>(std::max(KivBasGetSystemBasics().processor_count, 1));
  const uint32_t threads = Succeeded(pool.Initialize()) ? std::min<size_t>(processors, files.size()) : 1;
  KivBasParallelRun::Run(threads, pool);
}
