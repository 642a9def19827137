#pragma once

// The worker's registry and file operations as calls, which wait for its answer. Any thread may use a proxy, and it
// traces to the logger of whoever made it.

#include "api/results.h"
#include "api/worker/client.h"

// The worker's registry requests, and only those: the file requests are KivSetupWorkerFileProxy's.
// On 64-bit Windows these work in the 64-bit view. The last part of a path names the value, or the key to delete.
class KivSetupWorkerRequestProxy : public KivBasRefObject {
 public:
  KivSetupWorkerRequestProxy(KivNamedLogger logger, KivSetupWorkerRoute route)
      : logger_(logger), route_(std::move(route)) {}

  // Creates the keys that are missing.
  virtual KivBasResult SetRegistryValue(HKEY root, KivBasStringView path, KivBasStringView value);
  // With all that is below it. A missing key is no failure.
  virtual KivBasResult DeleteRegistryKey(HKEY root, KivBasStringView path);
  // A missing value gives BAS_E_FILE_NOT_FOUND, and one in a missing key BAS_E_KEY_NOT_FOUND, which it traces as no
  // failure: whether that matters is for the caller to say (KivBasIsNotThere).
  virtual KivBasResult DeleteRegistryValue(HKEY root, KivBasStringView path);

 private:
  KivBasResult SendDelete(HKEY root, KivBasStringView path, KivSetupRegistryItem item) const;

  const KivNamedLogger logger_;
  const KivSetupWorkerRoute route_;
};

enum class KivSetupDeleteTime : bool { kNow, kAtReboot };

// Where the worker finds no file to copy, or nothing to leave for the restart, nor the folder that would hold it, the
// answer is the failure that says so (KivBasIsNotThere), traced as none: whether that matters is for the caller to say.
// What is to be deleted now and is not there counts as deleted.
class KivSetupWorkerFileProxy : public KivBasRefObject {
 public:
  KivSetupWorkerFileProxy(KivNamedLogger logger, KivSetupWorkerRoute route)
      : logger_(logger), route_(std::move(route)) {}

  // In UTF-8 with CR LF. This and the copy create the folders that are missing.
  virtual KivBasResult WriteTextFile(KivBasStringView path, KivBasStringView text,
                                     KivSetupFlush flush = KivSetupFlush::kWhereItReplaces);
  // KIV_S_WORKER_ALREADY_THERE when the source's folder is spelt exactly like `folder`.
  virtual KivBasResult CopyFile(KivBasStringView source, KivBasStringView folder, KivSetupCopyMode mode,
                                KivSetupFlush flush = KivSetupFlush::kWhereItReplaces);
  // In one request, with what lies in `folder` already left out, each flushed as `flush` asks. A missing file is a
  // failure: BAS_E_FILE_NOT_FOUND.
  virtual KivBasResult CopyFiles(const KivBasStringVector& sources, KivBasStringView folder, KivSetupCopyMode mode,
                                 KivSetupFlush flush = KivSetupFlush::kWhereItReplaces);
  // In one request. Each replaces a file of its name in `folder`, and one that is missing is passed over. A file of
  // that name in use gives BAS_E_SHARING_VIOLATION, which the caller traces.
  virtual KivBasResult MoveFiles(const KivBasStringVector& sources, KivBasStringView folder);
  // In one request: what was named in each folder, and then what each key below HKEY_LOCAL_MACHINE holds, is on the
  // disk once it returns. What is missing is passed over.
  virtual KivBasResult Flush(const KivBasStringVector& folders, const KivBasStringVector& keys = {});
  virtual KivBasResult DeleteFile(KivBasStringView path, KivSetupDeleteTime time);
  // A tree that is in use gives BAS_E_SHARING_VIOLATION, which the caller traces.
  virtual KivBasResult DeleteTree(KivBasStringView folder);
  virtual KivBasResult DeleteTreeAtReboot(KivBasStringView folder);

 private:
  const KivNamedLogger logger_;
  const KivSetupWorkerRoute route_;
};
