/*
 * Builds a setup context over a scratch folder and plays both sides that the engine talks to. A
 * command for a product reaches its Product object, which notes it in the journal, follows its
 * entry in `scripts` and reports the end as an event through the hub. A request to the worker is
 * served in this process: known file operations are carried out, and other codes just have their
 * payload kept in `requests`. The helper classes hold plain references to the one PhaseTest whose
 * state they share, so it must outlive their use.
 */
#include "tests/engine/phases/phase_fixture.h"

#include "api/json/event_bodies.h"
#include "api/worker/client.h"
#include "engine/products/product_api_record.h"
#include "worker/operations/files.h"

Names ToNames(const KivBasStringVector& list) {
  Names names;
  for (const KivBasString& name : list) names.push_back(ToStd(name));
  return names;
}

KivBasStringVector ToList(const Names& names) {
  KivBasStringVector list;
  for (const std::wstring& name : names) EXPECT_OK(list.PushBack(KivBasStringView(name)));
  return list;
}

class PhaseTest::Product final : public KivFmwProductApi {
 public:
  // The reference into `scripts` stays valid while other products are added, because std::map does
  // not move its elements. A test can therefore change a script after loading, but must not erase
  // the entry. A name without a script gets a default one here.
  Product(PhaseTest& test, const std::wstring& name) : test_(test), name_(name), script_(test.scripts[name]) {}

  KivBasResult Initialize(KivSetupChannelFactory&) override { return BAS_OK; }
  KivBasResult Finish() override { return BAS_OK; }

  KivBasResult GetInfo(KivBasStringView name, KivBasStringBuffer json) override {
    if (name == L"mode") return SetupJsonWriteSetupMode(script_.mode, json);
    if (name != L"component_list") return BAS_E_NOT_FOUND;
    KivBasStringMap<uint32_t> versions;
    for (const std::wstring& component : script_.components) {
      const auto named = script_.builds.find(component);
      // With core = 2 in `builds` and the components core and docs, this reports core 2 and docs
      // 1. An explicit 0 is passed on as 0.
      KIV_TRY(versions.Insert(KivBasStringView(component), named == script_.builds.end() ? 1u : named->second));
    }
    return SetupJsonWriteComponents(versions, json);
  }

  KivBasResult QueryInfo(KivBasStringView name, KivBasStringBuffer json) override {
    if (name == L"api_info") return SetupJsonWriteApiInfo({}, json);
    if (name == L"required_products") return SetupJsonWriteProductIds(ToList(script_.required), json);
    if (name != L"product_info" || !script_.informs) return BAS_E_NOT_FOUND;
    return SetupJsonWriteProductInfo(script_.standalone, script_.installed, KivBasStringView(script_.version), json);
  }

  KivBasResult RunCommand(KivBasStringView name, KivBasStringView json) override {
    // Noted before anything can fail, so the journal also holds commands that end in an error.
    test_.journal.push_back(name_ + L"." + ToStd(name));
    if (name == L"mode") {
      KIV_TRY(SetupJsonReadSetupMode(json, script_.mode));
      return script_.mode == KivSetupMode::kNone ? script_.on_no_mode : BAS_OK;
    }
    if (name == L"cancel") return test_.Answer(name_, BAS_E_ABORTED);
    // A scripted failure travels in the finish event, while the command itself returns the outcome
    // of the broadcast. A callback replaces both: unless it arranges for Answer to be called, the
    // product sends no finish event until it gets a "cancel" command.
    return script_.on_execute ? script_.on_execute() : test_.Answer(name_, script_.result);
  }

  KivBasResult SetParam(KivBasStringView name, KivBasStringView json) override {
    // Staging returns before the journal is touched, so tests see it in `files_path` and
    // `staged_builds` instead. The builds are cleared first, so they are those of the latest call.
    if (name == L"setup_files_path") {
      KivBasString path;
      KivBasStringMap<uint32_t> builds;
      KIV_TRY(SetupJsonReadSetupFilesPath(json, path, builds));
      script_.files_path = ToStd(path);
      script_.staged_builds.clear();
      for (const auto& [component, build] : builds) script_.staged_builds[ToStd(component)] = build;
      return BAS_OK;
    }
    test_.journal.push_back(name_ + L"." + ToStd(name));
    KivBasVariant body;
    KIV_TRY(SetupJsonBuildCleanupResult(script_.result, script_.uninstall_need, body));
    return test_.hub->BroadcastBody(name_, L"product_cleanup_finished", body);
  }

 private:
  PhaseTest& test_;
  const std::wstring name_;
  ProductScript& script_;
};

class PhaseTest::Manager final : public KivFmwProductApiManager {
 public:
  explicit Manager(PhaseTest& test) : KivFmwProductApiManager(test.hub.Get()), test_(test) {}

 private:
  KivBasResult CreateProductObject(KivBasStringView module, KivBasStringView, KivFmwProductApiRecord& record) override {
    // A module called "kivasetupx.dll" would give "asetupx.dll" here and "a" below. The prefix is
    // dropped by its length without being compared, and the cut is at the last "setupx", so a
    // product's name may contain that text itself.
    const std::wstring name = ToStd(module).substr(std::wstring_view(L"kiv").size());
    return record.object.Create<Product>(test_, name.substr(0, name.rfind(L"setupx")));
  }

  PhaseTest& test_;
};

class PhaseTest::Worker final : public KivFmwMessageRouter {
 public:
  explicit Worker(PhaseTest& test) : test_(test) {}

  // The name of a pipe that no worker is told of.
  KivBasResult GetName(KivBasStringBuffer name) override { return name.Assign(L"phase-test"); }

  KivBasResult Send(KivFmwSendKind, KivBasStringView, KivBasStringView, uint32_t code, KivBasByteView payload,
                    uint32_t* reply_code, KivBasStream* reply, uint32_t) override {
    *reply_code = kWorkerReplyCode;
    // The operation's result travels inside the reply. Send itself reports whether the reply could
    // be written, so a failed copy still gives a successful Send.
    return KivSetupPayloadWriter(*reply)(Serve(code, payload));
  }

 private:
  KivBasResult Serve(uint32_t code, KivBasByteView payload) {
    if (KivSetupCopyFileRequest copy; code == copy.kCode) {
      KIV_TRY(KivSetupReadPayload(payload, copy));
      return KivSetupFileOperations(logger_).CopyFileToDirectory(copy.source, copy.folder, copy.mode, copy.flush);
    }
    if (KivSetupCopyFilesRequest copies; code == copies.kCode) {
      KIV_TRY(KivSetupReadPayload(payload, copies));
      return KivSetupFileOperations(logger_).CopyFilesToDirectory(copies.sources, copies.folder, copies.mode,
                                                                  copies.flush);
    }
    if (KivSetupDeleteTreeRequest tree; code == tree.kCode) {
      KIV_TRY(KivSetupReadPayload(payload, tree));
      return KivSetupFileOperations::DeleteDirectoryTree(tree.folder);
    }
    if (KivSetupMoveFilesRequest moves; code == moves.kCode) {
      KIV_TRY(KivSetupReadPayload(payload, moves));
      return KivSetupFileOperations(logger_).MoveFilesToDirectory(moves.sources, moves.folder);
    }
    if (KivSetupDeleteFileRequest file; code == file.kCode) {
      KIV_TRY(KivSetupReadPayload(payload, file));
      // A deletion meant for the reboot falls through to the end, where it is noted like any
      // request that is not carried out, and the file stays.
      if (!file.at_reboot) return KivSetupFileOperations::DeleteFile(file.path);
    }
    if (KivSetupWriteTextFileRequest file; code == file.kCode) {
      KIV_TRY(KivSetupReadPayload(payload, file));
      return KivSetupFileOperations::WriteTextFile(file.path, file.text, file.flush);
    }
    test_.requests[code].assign(payload.Data(), payload.Data() + payload.Size());
    return BAS_OK;
  }

  const KivNamedLogger logger_{L".TEST"};
  PhaseTest& test_;
};

void PhaseTest::SetUp() {
  ASSERT_OK(variables.Create());
  ASSERT_OK(variables->Initialize());
  ASSERT_OK(variables->SetBool(svMode, false));
  for (const auto& [variable, folder] : {std::pair{svInstallerStartDir, L"package"},
                                         {svInstallBaseDir, L"base"},
                                         {svProductBackupDir, L"backup"},
                                         {svTempBaseDir, L"temp"},
                                         {svTempDownloadDir, L"temp\\download"},
                                         {svTempUnpackDir, L"temp\\unpack"}})
    ASSERT_OK(variables->SetString(variable, scratch.MakeFolder(folder)));

  ASSERT_OK(hub.Create());
  ASSERT_OK(hub->Subscribe(*this, subscription_));
  ASSERT_OK(router.Create<Worker>(*this));
  // The order matters: the manager's constructor takes the hub, and its Initialize takes the
  // router, so both must exist by now.
  ASSERT_OK(manager.Create<Manager>(*this));
  ASSERT_OK(manager->Initialize(router.Get()));

  ASSERT_OK(package.Create());
  // SetUp writes none of the three configuration files, so each Load has to succeed without one
  // and start out empty.
  ASSERT_OK(package->Load(scratch / L"package\\package.cfg"));
  ASSERT_OK(backup.Create(router.Get(), variables.Get()));
  ASSERT_OK(backup->Load(scratch / L"backup\\package_bck.cfg"));
  ASSERT_OK(unpacked.Create());
  ASSERT_OK(unpacked->Load(scratch / L"temp\\unpack\\package_tmp.cfg"));
  ASSERT_OK(context.Create(variables.Get(), hub.Get(), manager.Get(), router.Get(), package.Get(), backup.Get(),
                           unpacked.Get()));
}

KivBasResult PhaseTest::OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) {
  // Products broadcast under their own name and the engine under an empty one, which keeps product
  // events out of `events`. The scripted result is returned for both kinds.
  if (source.IsEmpty()) events.push_back(ToStd(name) + ToStd(json));
  return listener_result;
}

ProductScript& PhaseTest::AddProduct(const std::wstring& name, ProductScript script) {
  // The script must be in place before the product is loaded, because Product binds to this entry.
  // Assigning into an existing entry also changes what an already loaded product does.
  scripts[name] = std::move(script);
  EXPECT_OK(manager->LoadProductApi(name, scratch.path()));
  return scripts[name];
}

void PhaseTest::Offer(const std::wstring& product, const std::wstring& component, uint32_t build,
                      const std::wstring& file, std::string_view content) {
  scratch.Write(L"package\\" + (product.empty() ? file : product + L"\\" + file), content);
  EXPECT_OK(package->SetComponent(product, component, build, ToList({file})));
}

KivBasResult PhaseTest::Answer(const std::wstring& product, KivBasResult result) {
  KivBasVariant body;
  // The canceled flag follows from the result, so BAS_E_ABORTED is the one code that sets it. A
  // product without a script gets a default entry and thus asks for no restart.
  KIV_TRY(SetupJsonBuildExecFinished(result, scripts[product].restart, result == BAS_E_ABORTED, body));
  return hub->BroadcastBody(product, L"exec_prod_finished", body);
}

void PhaseTest::Cancel() {
  // Set before the broadcast, so that whoever is woken by the event already finds the variable
  // true.
  EXPECT_OK(variables->SetBool(svCanceled, true));
  EXPECT_OK(hub->Broadcast({}, L"cancel", {}));
}

std::wstring PhaseTest::Variable(KivBasStringView name) const {
  KivBasString text;
  return Succeeded(variables->GetString(name, text)) ? ToStd(text) : L"(not set)";
}

uint32_t PhaseTest::RecordedBuild(KivBasStringView product, KivBasStringView component) const {
  // A new reader loads the file again instead of asking `backup`, whose state in memory could hide
  // a record that was never saved.
  KivSetupPackageCfgReader reader(nullptr, variables.Get());
  EXPECT_OK(reader.Load(scratch / L"backup\\package_bck.cfg"));
  KivBasStringMap<uint32_t> builds;
  if (Failed(reader.GetComponents(product, builds)) || !builds.Contains(component)) return 0;
  return *builds.FindValue(component);
}
