#include "log/core/hierarchy.h"

#include "base/text/text_compare.h"
#include "log/deliverable.h"

namespace {

// Moves `position` past any dots and gives the component that starts there, which is empty only at the name's end.
KivBasStringView NextComponent(KivBasStringView name, size_t& position) {
  while (position < name.Length() && name[position] == L'.') ++position;
  const KivBasStringView rest = name.Mid(position);
  return rest.Left(rest.FindChar(L'.'));
}

}  // namespace

KivBasResult KivLogHierarchy::InitRoot(KivLogAsyncHandler::Reload reload, void* argument) {
  KIV_TRY(root_.Create());
  KIV_TRY(root_->SetName(*this, kLogRootName));
  if (const auto step = LogGetDeliverable().on_root_start) KIV_TRY(step(session_line_));

  KivLogger* handler_logger = nullptr;
  KIV_TRY(GetOrCreate(L"ASYNCHANDLER", kLogFlagTypedValues, handler_logger));
  return async_handler_.Create(reload, argument);
}

void KivLogHierarchy::DeleteRoot() {
  if (root_) root_->FinishTree();
  root_.Reset();
}

KivLogger& KivLogHierarchy::FindDeepest(KivBasStringView name, size_t& position) const {
  position = KivBasCompareTextNoCaseAscii(name, kLogRootName) == 0 ? name.Length() : 0;
  for (KivLogger* deepest = root_.Get();;) {
    const KivBasStringView component = NextComponent(name, position);
    KivLogger* const child = deepest->FindChild(component);
    if (!child) return *deepest;
    deepest = child;
    position += component.Length();
  }
}

KivBasResult KivLogHierarchy::GetOrCreate(KivBasStringView name, uint32_t flags, KivLogger*& logger) {
  size_t position = 0;
  KivLogger* deepest = &FindDeepest(name, position);
  for (KivBasStringView component; !(component = NextComponent(name, position)).IsEmpty();) {
    position += component.Length();
    KIV_TRY(deepest->CreateChild(component, name.Left(position), deepest));
  }
  deepest->AddFlags(flags);
  logger = deepest;
  return BAS_OK;
}

KivBasResult KivLogHierarchy::HandleRecord(KivLogger& logger, KivLogRecord& record) {
  async_handler_->Tick();
  if (record.flags & kLogFlagTypedValues) record.session_line = session_line_;
  KIV_TRY(LogScrambleRecord(record));
  return logger.CallAppenders(record);
}
