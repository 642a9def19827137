#include "formats/trust/verified_file.h"

#include "base/native/ntdll_files.h"
#include "base/native/os_info.h"
#include "base/paths/path_combine.h"
#include "formats/trust/file_trust.h"
#include "system/files/file_identity.h"
#include "system/files/open_file.h"
#include "system/identity/machine.h"
#include "system/process/current_user.h"
#include "system/process/image_path.h"

namespace {

// The exit code of a process that was ended before it ran, because it was not the program that was judged.
constexpr NTSTATUS kNotTheJudgedProgram = STATUS_INVALID_IMAGE_HASH;

// Its thread, which the launcher does not keep.
KivBasResult OpenFirstThread(const KivBasProcess& process, KivBasHandle& thread) {
  thread.Reset(OpenThread(THREAD_SUSPEND_RESUME, FALSE, process.thread_id()));
  return thread ? BAS_OK : KivBasLastError();
}

// The plain start waits suspended to be judged; the elevated one is judged as it runs.
class JudgedSteps final : public KivBasElevationSteps {
 public:
  JudgedSteps(const KivFmwVerifiedFile& program, const KivBasStartRequest& request, KivBasProcess& process)
      : program_(program), request_(request), process_(process) {}

  KivBasResult ReadEnableLua(bool& enabled) override { return KivBasReadEnableLua(enabled); }
  KivBasResult IsAdministrator(bool& is_administrator) override { return KivBasIsUserInGroup(is_administrator); }
  KivBasResult StartPlain() override { return program_.Start(request_, process_); }
  KivBasResult StartElevated() override {
    KIV_TRY(KivBasStartElevated(program_.path(), request_.command_line, request_.directory, process_));
    return program_.ResumeIfJudged(process_.GetOrInvalid(), nullptr);
  }

 private:
  const KivFmwVerifiedFile& program_;
  const KivBasStartRequest request_;
  KivBasProcess& process_;
};

}  // namespace

KivBasResult KivFmwVerifiedFile::Open(KivBasStringView path) {
  KivBasString absolute;
  const KivBasResult resolved = KivBasGetFullPath(path, absolute);
  Close();
  KIV_TRY(resolved);

  // Without the check the file is held all the same, so that what starts is still the file that was opened.
  return KivFmwFileTrust::IsVerificationEnabled() ? held_.OpenAndVerify(absolute) : held_.Open(absolute);
}

KivBasResult KivFmwVerifiedFile::Screen(KivBasStringView path) { return KivFmwVerifiedFile().Open(path); }

void KivFmwVerifiedFile::Close() { held_.Close(); }

KivBasResult KivFmwVerifiedFile::Start(KivBasStartRequest request, KivBasProcess& process) const {
  if (!held_.IsOpen()) return BAS_E_NOT_INITIALIZED;
  request.application = held_.path();
  request.options |= CREATE_SUSPENDED;
  KIV_TRY(KivBasProcessLauncher::Start(request, process));
  KivBasHandle thread;
  const KivBasResult opened = OpenFirstThread(process, thread);
  if (Failed(opened)) {
    ZwTerminateProcess(process.GetOrInvalid(), kNotTheJudgedProgram);
    return opened;
  }
  return ResumeIfJudged(process.GetOrInvalid(), thread.Get());
}

KivBasResult KivFmwVerifiedFile::StartWithElevationFallback(KivBasStringView command_line, KivBasElevate elevate,
                                                            KivBasStringView directory, KivBasProcess& process) const {
  if (!held_.IsOpen()) return BAS_E_NOT_INITIALIZED;
  JudgedSteps steps(*this, {.command_line = command_line, .directory = directory}, process);
  return KivBasRunElevationFallback(BasOsInfo(), elevate, steps);
}

KivBasResult KivFmwVerifiedFile::ResumeIfJudged(HANDLE process, HANDLE thread) const {
  KivBasResult result = JudgeImage(process);
  if (Succeeded(result) && thread) result = NtResult(ZwResumeThread(thread, nullptr));
  if (Failed(result)) ZwTerminateProcess(process, kNotTheJudgedProgram);
  return result;
}

// The file that the image's name leads to now must be the held one. Where a folder on the way cannot be renamed while
// the file is held, that is the file that the system mapped; elsewhere a name that has moved on ends the process.
KivBasResult KivFmwVerifiedFile::JudgeImage(HANDLE process) const {
  if (!held_.IsOpen()) return BAS_E_NOT_INITIALIZED;
  KivBasString image;
  KIV_TRY(KivBasQueryProcessImageFileName(process, image));
  KivBasHandle started;
  KIV_TRY(KivBasOpenFile(image, FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_ALL,
                         FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, started));
  bool same = false;
  KIV_TRY(KivBasIsSameFile(held_.file().handle(), started.Get(), same));
  return same ? BAS_OK : BAS_E_INVALID_DATA;
}
