// The engine's side of the worker, driven by lines on the input: a command and its arguments, each in hexadecimal and
// separated by blanks. Every line is answered with the result code and some bytes in the same form.

#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "api/post_install/organizer.h"
#include "api/worker/proxies.h"
#include "base/sync/timeout.h"
#include "engine/worker_process.h"
#include "formats/trust/openssl_library.h"
#include "system/files/file_stream.h"
#include "system/startup/framework.h"

namespace {

const KivBasFrameworkStatics framework_statics;
const KivFmwOpenSslLibrary openssl_library;

constexpr uint32_t kStopMs = 120'000;

struct Argument {
  operator KivBasStringView() const {
    return {reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)};
  }
  template <typename T = uint32_t>
  T As() const {
    T value{};
    memcpy(static_cast<void*>(&value), bytes.data(), std::min(sizeof(T), bytes.size()));
    return value;
  }

  std::vector<uint8_t> bytes;
};
using Arguments = std::vector<Argument>;

class ObservedWorker final : public KivSetupWorkerProcess {
 public:
  KivBasRefPtr<KivBasProcessService> process;

 private:
  KivBasResult CreateProcessObject(KivBasRefPtr<KivBasProcessService>& created) override {
    KIV_TRY(KivSetupWorkerProcess::CreateProcessObject(created));
    process = created;
    return BAS_OK;
  }
};

class EngineSide final : private KivFmwRequestHandler {
 public:
  KivBasResult Initialize() {
    KIV_TRY(router_->Initialize(KivFmwRouterRole::kServer, {}));
    KIV_TRY(router_->GetName(pipe_));
    KIV_TRY(channel_->Initialize(kEngineEndpoint));
    KIV_TRY(channel_->Subscribe(*this, token_));
    KIV_TRY(router_->Start());
    return worker_.Initialize(variables_.Get(), router_.Get());
  }

  KivBasResult Run(const std::string& command, const Arguments& a, KivBasMemoryStream& out) {
    const std::map<std::string, std::function<KivBasResult()>> commands = {
        {"pipe", [&] { return out.Write(pipe_.Data(), pipe_.Length() * sizeof(wchar_t)); }},
        {"start", [&] { return Start(a[0], out); }},
        {"stop", [&] { return Stop(out); }},
        {"send", [&] { return Send(a[0], a[1].As(), a[2].bytes, out); }},
        {"describe", [&] { return Describe(a[0], a[1], a[2].As<KivBasGuid>(), a[3]); }},
        {"hold", [&] { return Hold(a[0], a[1].As<KivBasFileShare>()); }},
        {"read_held", [&] { return ReadHeld(out); }},
        {"add_steps", [&] { return AddSteps(a, out); }},
        {"set_value", [&] { return registry_.SetRegistryValue(HKEY_LOCAL_MACHINE, a[0], a[1]); }},
        {"delete_value", [&] { return registry_.DeleteRegistryValue(HKEY_LOCAL_MACHINE, a[0]); }},
        {"delete_key", [&] { return registry_.DeleteRegistryKey(HKEY_LOCAL_MACHINE, a[0]); }},
        {"write", [&] { return files_.WriteTextFile(a[0], a[1]); }},
        {"copy", [&] { return files_.CopyFile(a[0], a[1], a[2].As<KivSetupCopyMode>()); }},
        {"delete", [&] { return files_.DeleteFile(a[0], KivSetupDeleteTime::kNow); }},
        {"delete_at_reboot", [&] { return files_.DeleteFile(a[0], KivSetupDeleteTime::kAtReboot); }},
        {"delete_tree", [&] { return files_.DeleteTree(a[0]); }},
        {"delete_tree_at_reboot", [&] { return files_.DeleteTreeAtReboot(a[0]); }},
    };
    return commands.at(command)();
  }

 private:
  KivBasResult Start(KivBasStringView folder, KivBasStream& process_id) {
    KivBasString arguments;
    KIV_TRY(arguments.Concat(L" /pipe=\"", pipe_, L'"'));
    KIV_TRY(variables_->SetString(svSetupWrkDir, folder));
    const KivBasResult started = worker_.Start(arguments);
    KIV_TRY(KivBasStreamWriteValue(process_id, worker_.process->GetProcess().process_id()));
    return started;
  }

  KivBasResult Stop(KivBasStream& exit_code) {
    uint32_t code = 0;
    KIV_TRY(worker_.Stop(kStopMs));
    KIV_TRY(worker_.process->GetExitCode(code));
    return KivBasStreamWriteValue(exit_code, code);
  }

  KivBasResult Send(KivBasStringView target, uint32_t code, KivBasByteView payload, KivBasStream& out) {
    uint32_t reply_code = 0;
    KivBasMemoryStream reply;
    KIV_TRY(channel_->SendRequest(target, code, payload, reply_code, reply, kInfinite));
    KIV_TRY(KivBasStreamWriteValue(out, reply_code));
    return reply.Size() == 0 ? BAS_OK : out.Write(reply.Data(), reply.Size());
  }

  KivBasResult Describe(KivBasStringView address, KivBasStringView path, KivBasGuid id, KivBasStringView binary) {
    product_.guid = id;
    KIV_TRY(product_.address.Assign(address));
    KIV_TRY(product_.path.Assign(path));
    return product_.binary32bit.Assign(binary);
  }

  KivBasResult Hold(KivBasStringView path, KivBasFileShare share) {
    return held_.Open(path, KivBasFileDisposition::kOpenExisting, KivBasFileAccess::kRead, share);
  }

  // What the held file gives from its start, as its reader sees it.
  KivBasResult ReadHeld(KivBasStream& out) {
    uint8_t bytes[4096];
    uint32_t done = 0;
    KIV_TRY(held_.ReadAt(0, bytes, sizeof(bytes), &done));
    return out.Write(bytes, done);
  }

  // A restart mode, and then a package and a URL for each step. The answer tells whether anything was new.
  KivBasResult AddSteps(const Arguments& a, KivBasStream& out) {
    KivSetupPostInstallStepList steps;
    for (size_t i = 1; i < a.size(); i += 2) {
      KIV_TRY(steps.PushBack(KivSetupPostInstallStep{}));
      KIV_TRY(steps.Back().package_id.Assign(a[i]));
      KIV_TRY(steps.Back().url.Assign(a[i + 1]));
    }
    KivSetupPostInstallOrganizer organizer;
    KivSetupStorePostInstallRequest request{.restart_mode = a[0].As<KivSetupRestartMode>()};
    bool changed = false;
    KIV_TRY(organizer.AddSteps(steps));
    KIV_TRY(organizer.BuildMergedText(request.steps, changed));
    KIV_TRY(KivBasStreamWriteBool(out, changed));
    return KivSetupSendToWorker(router_.Get(), {}, request);
  }

  KivBasResult HandleRequest(KivBasStringView, uint32_t code, KivBasByteView payload, uint32_t& reply_code,
                             KivBasStream& reply) override {
    KivSetupProductApiQuery query;
    KIV_TRY(KivSetupReadPayload(payload, query));
    if (code != KivSetupProductApiQuery::kCode || query.address != product_.address) return FMW_E_NO_ENDPOINT;
    reply_code = code;
    return KivSetupWritePayload(product_, reply);
  }

  KivBasRefPtr<KivSetupVariables> variables_ = KivBasMakeRef<KivSetupVariables>();
  KivBasRefPtr<KivFmwMessageRouter> router_ = KivBasMakeRef<KivFmwMessageRouter>();
  KivBasRefPtr<KivFmwMessageChannel> channel_ = KivBasMakeRef<KivFmwMessageChannel>(router_);
  KivSetupWorkerRequestProxy registry_{{}, router_.Get()};
  KivSetupWorkerFileProxy files_{{}, channel_.Get()};
  ObservedWorker worker_;
  KivBasString pipe_;
  KivSetupProductApiQuery product_;
  KivBasFileStream held_;
  KivFmwToken token_;
};

// Each word begins with an 'x', so that an empty one can be seen.
Arguments ReadArguments(std::istream& words) {
  Arguments arguments;
  for (std::string word; words >> word;) {
    auto& bytes = arguments.emplace_back().bytes;
    for (size_t i = 1; i < word.size(); i += 2) bytes.push_back(std::stoi(word.substr(i, 2), nullptr, 16));
  }
  return arguments;
}

}  // namespace

int wmain() {
  if (Failed(KivBasStartFramework())) return 1;
  EngineSide engine;
  if (const KivBasResult result = engine.Initialize(); Failed(result)) return ToSigned(result);

  for (std::string line, command; std::getline(std::cin, line);) {
    std::istringstream words(line);
    words >> command;
    KivBasMemoryStream out;
    printf("%08X ", ToUnsigned(engine.Run(command, ReadArguments(words), out)));
    for (const uint8_t byte : out.Bytes()) printf("%02X", byte);
    printf("\n");
    fflush(stdout);
  }
  return 0;
}
