#include "engine/download/control_file_cache.h"

KivBasResult KivSetupControlFileCache::Find(KivBasStringView url, Entry& entry) const {
  const KivBasCsGuard guard(lock_);
  const Entry* kept = entries_.FindValue(url);
  if (!kept) return BAS_OK;
  KIV_TRY(entry.response_headers.Assign(kept->response_headers));
  entry.reader = kept->reader;
  return BAS_OK;
}

KivBasResult KivSetupControlFileCache::Keep(KivBasStringView url, Entry entry) {
  const KivBasCsGuard guard(lock_);
  return entries_.Insert(url, std::move(entry));
}
