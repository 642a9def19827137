#include "system/process/launcher.h"

#include "base/format/number_parser.h"
#include "base/native/kernel32_imports.h"
#include "base/native/os_info.h"
#include "base/sync/event.h"
#include "base/text/text_compare.h"
#include "system/process/environment.h"
#include "system/security/advapi32.h"
#include "system/security/reduced_token.h"
#include "system/security/security_descriptor.h"

namespace {

constexpr wchar_t kStartupEventVariable[] = L"KIV_SYS_STARTUP_EVENT";
constexpr KivBasStringView kStartupEventPrefix = L"KIV_SYS_STARTUP_EVENT=";

KivBasResult GetAttributes(KivBasSecurityDescriptor* descriptor, SECURITY_ATTRIBUTES*& attributes) {
  return descriptor ? descriptor->Get(attributes) : BAS_OK;
}

// The arguments of one start as the system takes them, and what it answers.
class Launch {
 public:
  explicit Launch(const KivBasStartRequest& request)
      : request_(request), flags_(request.options & ~(KIV_START_RESTRICTED_TOKEN | KIV_START_LOW_INTEGRITY)) {
    startup_.cb = sizeof(startup_);
  }

  KivBasResult PassStartupEvent(KivBasEvent& event) {
    KIV_TRY(event.Close());
    KIV_TRY(event.Create(KivBasEventReset::kManual));
    KIV_TRY(event.DuplicateHandle(inherited_event_));
    KivBasString value;
    KIV_TRY(value.Format(L"0x%x", reinterpret_cast<uintptr_t>(inherited_event_.Get())));
    KIV_TRY(KivBasAssignEnvironmentBlock(environment_));
    flags_ |= CREATE_UNICODE_ENVIRONMENT;
    return KivBasBuildChildEnvironment(value, environment_);
  }

  KivBasResult Run(KivBasProcess& process) {
    KIV_TRY(application_.Assign(request_.application));
    KIV_TRY(KivBasAppendQuotedArgument(request_.application, request_.command_line, command_line_));
    KivBasHandle token;
    KIV_TRY(ChooseToken(token));
    KIV_TRY(token ? CreateWithToken(token.Get()) : CreatePlain());
    const KivBasHandle thread(started_.hThread);
    process.Hold(KivBasHandle(started_.hProcess), started_.dwProcessId, started_.dwThreadId);
    return BAS_OK;
  }

 private:
  // Gives no token where the child simply gets ours.
  KivBasResult ChooseToken(KivBasHandle& token) {
    if (request_.options & KIV_START_RESTRICTED_TOKEN) KIV_TRY(KivBasCreateRestrictedToken(token));
    if (token) {
      flags_ |= NORMAL_PRIORITY_CLASS;
    } else if ((request_.options & KIV_START_LOW_INTEGRITY) && KivBasIsWindowsVistaOrLater()) {
      KIV_TRY(KivBasCreateLowIntegrityToken(token));
    }
    return BAS_OK;
  }

  KivBasResult CreatePlain() {
    if (!BasKernel32().CreateProcessW) return BAS_E_FAIL;
    SECURITY_ATTRIBUTES* process_attributes = nullptr;
    SECURITY_ATTRIBUTES* thread_attributes = nullptr;
    KIV_TRY(GetAttributes(request_.process_security, process_attributes));
    KIV_TRY(GetAttributes(request_.thread_security, thread_attributes));
    KivBasString directory;
    KIV_TRY(directory.Assign(request_.directory));
    SetLastError(ERROR_SUCCESS);
    return KivBasCreateProcessW(Application(), command_line_.Data(), process_attributes, thread_attributes,
                                inherited_event_.IsValid(), flags_, Environment(),
                                directory.IsEmpty() ? nullptr : directory.CStr(), &startup_, &started_);
  }

  KivBasResult CreateWithToken(HANDLE token) {
    KivBasAdvapi32ModuleRef advapi32;
    KIV_TRY(advapi32.AcquireGlobal());
    return advapi32->CreateProcessAsUserW(token, Application(), command_line_.Data(), inherited_event_.IsValid(),
                                          flags_, Environment(), startup_, started_);
  }

  const wchar_t* Application() const { return request_.application.Data() ? application_.CStr() : nullptr; }
  void* Environment() { return environment_.IsEmpty() ? nullptr : environment_.Data(); }

  const KivBasStartRequest& request_;
  DWORD flags_;
  KivBasString application_;
  KivBasString command_line_;
  KivBasString environment_;
  KivBasHandle inherited_event_;
  STARTUPINFOW startup_{};
  PROCESS_INFORMATION started_{};
};

}  // namespace

KivBasResult KivBasProcessLauncher::Start(const KivBasStartRequest& request, KivBasProcess& process) {
  Launch launch(request);
  if (KivBasEvent* event = process.startup_event()) KIV_TRY(launch.PassStartupEvent(*event));
  return launch.Run(process);
}

KivBasResult KivBasTakeStartupEvent(KivBasEvent& event) {
  KivBasString value;
  KIV_TRY(KivBasQueryEnvironmentVariableAlloc(kStartupEventVariable, value));
  if (value.IsEmpty()) return BAS_OK;
  if (!SetEnvironmentVariableW(kStartupEventVariable, nullptr)) return KivBasLastError();
  uint32_t number = 0;
  const wchar_t* stop = nullptr;
  KIV_TRY(KivBasParseUInt32(value, number, kAutomaticRadix, &stop));
  const HANDLE handle = ULongToHandle(number);
  if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0)) return KivBasLastError();
  event.Attach(KivBasHandle(handle));
  return BAS_OK;
}

KivBasResult KivBasAppendQuotedArgument(KivBasStringView application, KivBasStringView arguments,
                                        KivBasString& command_line) {
  if (application.IsEmpty() || !arguments.StartsWith(L" ")) return command_line.Assign(arguments);
  const KivBasStringView quote = application.Front() == L'"' || application.Back() == L'"' ? L"" : L"\"";
  return command_line.Concat(quote, application, quote, arguments);
}

KivBasResult KivBasBuildChildEnvironment(KivBasStringView value, KivBasString& block) {
  KivBasString rebuilt;
  KivBasStringView rest = block;
  while (!rest.IsEmpty() && rest.Front() != L'\0') {
    const KivBasStringView entry = rest.Left(rest.FindChar(L'\0'));
    if (!KivBasStartsWithNoCase(entry, kStartupEventPrefix)) KIV_TRY(rebuilt.Append(entry, L'\0'));
    rest = rest.Mid(entry.Length() + 1);
  }
  KIV_TRY(rebuilt.Append(kStartupEventPrefix, value, L'\0', L'\0'));
  block = std::move(rebuilt);
  return BAS_OK;
}
