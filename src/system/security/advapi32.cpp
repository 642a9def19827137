#include "system/security/advapi32.h"

#include "base/containers/local_buffer.h"
#include "base/object/singleton.h"
#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"
#include "system/process/module_list.h"

namespace {

constexpr KivBasStringView kLibraryName = L"Advapi32.dll";

constinit KivBasSingleton<KivBasAdvapi32Module> global_module;

}  // namespace

KivBasResult KivBasAdvapi32Module::Create(KivBasRefPtr<KivBasAdvapi32Module>& module) {
  KIV_TRY(module.Create());
  (void)module->library_.LoadSystemModule(kLibraryName);
  return BAS_OK;
}

template <typename Function>
KivBasResult KivBasAdvapi32Module::Resolve(const char* name, std::atomic<Function*>& entry) const {
  if (entry.load()) return BAS_OK;
  Function* found = nullptr;
  KIV_TRY(library_.GetProcAddress(name, found));
  entry = found;
  return BAS_OK;
}

KivBasResult KivBasAdvapi32Module::LookupAccountSid(const KivBasSid& sid, KivBasStringBuffer name) {
  KIV_TRY(Resolve("LookupAccountSidW", lookup_account_sid_));
  KivBasLocalBuffer256 account;
  KivBasLocalBuffer256 domain;
  DWORD account_length = 0;
  DWORD domain_length = 0;
  const auto look_up = [&] {
    account_length = account.Capacity();
    domain_length = domain.Capacity();
    SID_NAME_USE use{};
    return lookup_account_sid_.load()(nullptr, sid.Native(), account.Data(), &account_length, domain.Data(),
                                      &domain_length, &use);
  };
  if (!look_up()) {
    KIV_TRY(account.Reserve(account_length + 1));
    KIV_TRY(domain.Reserve(domain_length + 1));
    if (!look_up()) return KivBasLastError();
  }
  return name.Assign({account.Data(), account_length});
}

KivBasResult KivBasAdvapi32Module::CreateRestrictedToken(HANDLE token, const KivBasSid& deny_only,
                                                         std::span<const KivBasSid> restricting,
                                                         KivBasHandle& restricted) {
  KIV_TRY(Resolve("CreateRestrictedToken", create_restricted_token_));
  SID_AND_ATTRIBUTES disabled{deny_only.Native(), SE_GROUP_USE_FOR_DENY_ONLY};
  KivBasVector<SID_AND_ATTRIBUTES> list;
  for (const KivBasSid& sid : restricting) KIV_TRY(list.PushBack(SID_AND_ATTRIBUTES{sid.Native(), 0}));
  const BOOL created = create_restricted_token_.load()(token, DISABLE_MAX_PRIVILEGE | SANDBOX_INERT, 1, &disabled, 0,
                                                       nullptr, list.Size(), list.Data(), restricted.Receive());
  return created ? BAS_OK : KivBasLastError();
}

KivBasResult KivBasAdvapi32Module::CreateProcessAsUserW(HANDLE token, const wchar_t* application, wchar_t* command_line,
                                                        BOOL inherit_handles, DWORD flags, void* environment,
                                                        STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
  KIV_TRY(Resolve("CreateProcessAsUserW", create_process_as_user_));
  const BOOL created = create_process_as_user_.load()(token, application, command_line, nullptr, nullptr,
                                                      inherit_handles, flags, environment, nullptr, &startup, &process);
  return created ? BAS_OK : KivBasLastError();
}

KivBasResult KivBasAdvapi32ModuleRef::AcquireGlobal() { return global_module.Get(KivBasAdvapi32Module::Create, *this); }

void KivBasAdvapi32ModuleRef::ShutdownGlobal() { global_module.Shutdown(); }

KivBasResult KivBasIsAdvapi32Loaded(uint32_t process_id, bool& loaded) {
  loaded = false;
  KivBasProcessModuleList modules;
  KIV_TRY(modules.Load(process_id, KivBasModuleListOptions::kDevicePaths));
  for (KivBasResult more = modules.Reset(); more == BAS_OK && !loaded; more = modules.MoveNext()) {
    KivBasSharedPtr<KivBasModuleEntry> module;
    KIV_TRY(modules.Next(module));
    loaded = KivBasEqualsNoCase(KivBasPathFileNameOf(module->name), kLibraryName);
  }
  return BAS_OK;
}
