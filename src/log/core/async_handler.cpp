#include "log/core/async_handler.h"

#include "base/paths/path_parts.h"

namespace {

constexpr uint32_t kMaintenanceIntervalMs = 1000;
constexpr uint32_t kSmallestQueueLimit = 1480;

// What rolling by date and by size add to the stem of a log file's name.
constexpr const wchar_t* kRolledSuffixes[] = {L".*-*-*.log", L".log.*"};

}  // namespace

void KivLogAsyncHandler::Tick() {
  if (busy_.exchange(true)) return;
  // The difference stays right when the count wraps.
  if (const uint32_t now = tick_count_(); now - last_tick_ > kMaintenanceIntervalMs) {
    last_tick_ = now;
    (void)compressions_.PollLocked();
    reload_(argument_);
  }
  busy_ = false;
}

KivBasResult KivLogAsyncHandler::RegisterLogFile(KivBasStringView path) {
  const KivBasStringView name = KivBasPathFileNameOf(path);
  for (const wchar_t* suffix : kRolledSuffixes) {
    KivBasString pattern;
    KIV_TRY(pattern.Concat(name.Left(name.FindChar(L'.')), suffix));
    KIV_TRY(compressions_.CompressRotatedFiles(KivBasPathParentViewOf(path), pattern));
  }
  return BAS_OK;
}

KivBasResult KivLogAsyncHandler::WatchFolder(KivBasStringView folder) {
  KivBasCsGuard guard(lock_);
  KIV_TRY(watched_folders_.Insert(folder));
  return BAS_OK;
}

void KivLogAsyncHandler::SetQueueLimit(uint32_t limit) {
  queue_limit_ = limit != 0 && limit < kSmallestQueueLimit ? kSmallestQueueLimit : limit;
}
