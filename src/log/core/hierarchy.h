#pragma once

#include "log/core/async_handler.h"
#include "log/core/logger.h"
#include "log/core/record_handler.h"

inline constexpr KivBasStringView kLogRootName = L"root";

// The logger tree of one repository, and the handler of its records. The repository's lock guards the tree.
class KivLogHierarchy final : public KivLogRecordHandler {
 public:
  // `reload` is called with `argument` from logging calls, at most once a second.
  KivBasResult InitRoot(KivLogAsyncHandler::Reload reload, void* argument);

  // Closes the appenders of every logger and deletes the tree.
  void DeleteRoot();

  KivLogger& root() const { return *root_; }
  KivLogAsyncHandler& async_handler() const { return *async_handler_; }

  // The last logger on the way to the dotted name that exists. `position` receives the index of the first component
  // that is missing, or the name's length.
  KivLogger& FindDeepest(KivBasStringView name, size_t& position) const;

  // Adds the flags to the logger of that name, which is created with its missing ancestors.
  KivBasResult GetOrCreate(KivBasStringView name, uint32_t flags, KivLogger*& logger);

  KivBasResult HandleRecord(KivLogger& logger, KivLogRecord& record) override;
  KivBasResult RegisterLogFile(KivBasStringView path) override { return async_handler_->RegisterLogFile(path); }
  KivBasResult WatchFolder(KivBasStringView folder) override { return async_handler_->WatchFolder(folder); }

 private:
  KivBasOwnerPtr<KivLogAsyncHandler> async_handler_;
  KivBasString session_line_;
  KivBasOwnerPtr<KivLogger> root_;
};
