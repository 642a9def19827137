/*
 * Exercises the logger tree and its configuration, then the maintenance timer, the shared
 * instances and the setup context. Text given to Apply becomes appenders, layouts and loggers, and
 * a record climbs from the logger it names towards the root, passing the appenders on its way.
 * What one Apply sets up stays for the next, and some tests rely on that. The last three tests do
 * without the fixture.
 */
#include "log/config/repository.h"

#include "base/native/windows.h"
#include "log/config/path_variables.h"
#include "log/core/context/setup_context.h"
#include "log/files/folders.h"
#include "log/trace.h"
#include "tests/log/fixture.h"

namespace {

using LogTree = RepositoryTest;
using LogConfiguration = RepositoryTest;

TEST_F(LogTree, NamesLeadToOneLoggerEach) {
  EXPECT_EQ(&Logger(L"ROOT"), &Logger(L""));
  // The logger keeps the spelling of the first request, here with two dots. Empty parts do not
  // count in a lookup, so .A.B. leads to the same logger, but case does.
  KivLogger& nested = Logger(L"A..B");
  EXPECT_STREQ(nested.GetName(), L"A..B");
  EXPECT_EQ(&Logger(L"A..B"), &nested);
  EXPECT_EQ(&Logger(L".A.B."), &nested);
  EXPECT_EQ(Logger(L"A").FindChild(L"B"), &nested);
  EXPECT_NE(&Logger(L"a.b"), &nested);
  KivLogger* logger = nullptr;
  EXPECT_EQ(repository_->GetLogger(L"A.has blank", 0, logger), LOG_E_BAD_LOGGER_NAME);
}

TEST_F(LogTree, LevelsRunDownAdditiveBranches) {
  ASSERT_OK(
      Apply(L"[root]\nSeverity = warn\n[own]\nAdditive = 0\nSeverity = ERROR\n"
            L"[follower]\nAdditive = No\nSeverity = OFF\n[unnamed]\nAdditive = no\nSeverity = Warning"));
  // The branch own is not additive and stays at ERROR when the root changes, while follower.new
  // takes the root's level both times. "Warning" is no level name, and unnamed ends up at INFO.
  EXPECT_EQ(Logger(L"follower.new").GetLevel(), KivLogLevel::kWarn);
  EXPECT_EQ(Logger(L"unnamed").GetLevel(), KivLogLevel::kInfo);
  Logger(L"").SetLevel(KivLogLevel::kDebug);
  EXPECT_EQ(Logger(L"follower.new").GetLevel(), KivLogLevel::kDebug);
  EXPECT_EQ(Logger(L"own.child").GetLevel(), KivLogLevel::kError);
}

TEST_F(LogTree, RecordsClimbUntilALoggerStopsThemOrAnAppenderFails) {
  // A file stands where a folder is needed, so the appender bad cannot open its path.
  folder_.Write(L"in the way");
  ASSERT_OK(Apply(Appender(L"top", L"File", L"FileName = top.log\nBreakSeverity = INFO") +
                  Appender(L"side", L"SharedFile", L"FileName = side.log") +
                  Appender(L"bad", L"File", L"FileName = in the way\\x.log") +
                  L"[root]\nAddAppenders = top\n[up]\nAddAppenders = side\n[failing]\nAddAppenders = bad, side\n"
                  L"[closed]\nAdditive = false\nAddAppenders = \"side;side\""));
  // up.child has no appender of its own: side.log gets "both" from up, and top.log gets it from
  // the root. "quiet" does not reach top.log, whose appender has BreakSeverity = INFO. closed
  // names side twice, writes twice and passes nothing on. When bad fails, side still gets the
  // record, but the climb ends there and the error comes back.
  EXPECT_OK(Log(L"both", L"up.child"));
  EXPECT_OK(Log(L"quiet", L"up", KivLogLevel::kDebug));
  EXPECT_OK(Log(L"twice", L"closed"));
  EXPECT_EQ(ToUnsigned(Log(L"failed", L"failing")) >> 16, 0xA001u);
  EXPECT_EQ(folder_.Read(L"top.log"), kBom + "both\r\n");
  EXPECT_EQ(folder_.Read(L"side.log"), kBom + "both\r\nquiet\r\ntwice\r\ntwice\r\nfailed\r\n");

  KivLogConfiguration saved;
  ASSERT_OK(Logger(L"closed").SaveConfiguration(saved));
  EXPECT_EQ(Describe(saved), L"[closed] AddAppenders=<\"side,side\"> Additive=<false> Severity=<INFO> Type=<Logger>");
}

TEST_F(LogTree, ATraceThatIsOffEvaluatesNothing) {
  ASSERT_OK(Apply(Appender(L"a", L"File", L"FileName = a.log") + L"[root]\nAddAppenders = a\nSeverity = WARN"));
  const KivNamedLogger logger(&Logger(L"x"));
  int evaluated = 0;
  // The increment must not run for a level below WARN, nor for an empty logger even at FATAL.
  KIV_TRACE_INFO(logger, ++evaluated);
  KIV_TRACE_FATAL(KivNamedLogger(), ++evaluated);
  EXPECT_EQ(evaluated, 0);
  EXPECT_FALSE(folder_.Has(L"a.log"));

  // A trace between a failed call and the reading of its error must leave that error alone. It is
  // compared first, before the other checks can change it.
  SetLastError(ERROR_CRC);
  KIV_TRACE_WARN(logger, ++evaluated);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CRC});
  EXPECT_EQ(evaluated, 1);
  EXPECT_TRUE(folder_.Has(L"a.log"));
}

TEST_F(LogConfiguration, ABadSectionFailsEveryTimeItIsApplied) {
  const std::pair<std::wstring, KivBasResult> cases[] = {
      {L"[a]\nType = Filter\nAddAppenders = missing", BAS_OK},
      {Appender(L"b", L"Syslog", L""), BAS_OK},
      {L"[c]\nType = Layout", LOG_E_NO_SUCH_KEY},
      {L"[d]\nType = Layout\nLayoutType = standard", LOG_E_UNKNOWN_LAYOUT},
      {L"[e]\nType = Layout\nLayoutType = Custom", LOG_E_NO_SUCH_KEY},
      {L"[defaultLayout]\nType = Layout\nLayoutType = Fw", LOG_E_WRONG_LAYOUT_TYPE},
      {L"[f]\nType = Appender", LOG_E_NO_SUCH_KEY},
      {Appender(L"g", L"Pipe", L""), LOG_E_UNKNOWN_APPENDER_TYPE},
      {Appender(L"h", L"File", L""), LOG_E_NO_SUCH_KEY},
      {Appender(L"i", L"Null", L"Layout = missing"), LOG_E_UNKNOWN_LAYOUT},
      {Appender(L"defaultFileAppender", L"Console", L""), LOG_E_WRONG_APPENDER_TYPE},
      {Appender(L"j", L"RollingFile", L"FileName = x\nSize ="), BAS_E_INVALIDARG},
      {Appender(L"j", L"RollingFile", L"FileName = x\nSize = -"), BAS_E_INVALIDARG},
      {Appender(L"j", L"RollingFile", L"FileName = x\nSize = 1MB"), BAS_E_INVALIDARG},
      {Appender(L"j", L"RollingFile", L"FileName = x\nFilesCount = 0x"), BAS_E_INVALIDARG},
      {Appender(L"j", L"RollingFile", L"FileName = x\nFilesCount = 4294967296"), BAS_E_INVALIDARG},
      {Appender(L"j", L"RollingFile", L"FileName = x\nFilesCount = 4294967295"), BAS_E_INVALIDARG},
      {Appender(L"k", L"RollingDateFile", L"FileName = x\nDaysCount = a"), BAS_E_INVALIDARG},
      {Appender(L"k", L"RollingDateFile", L"FileName = x\nDaysCount = 1\nFilesCount = 0x1"), BAS_E_INVALIDARG},
      {L"[l]\nAddAppenders = b,", LOG_E_UNKNOWN_APPENDER},
      {L"[m n]", LOG_E_BAD_LOGGER_NAME},
      {L"[o]\nAnything = ${PID}", BAS_E_INVALID_DATA},
  };
  // Each text is applied twice because a failed section is not in force. Were it skipped as
  // unchanged, the second call would return success.
  for (const auto& [text, result] : cases) {
    EXPECT_EQ(Apply(text), result) << testing::PrintToString(text);
    EXPECT_EQ(Apply(text), result) << testing::PrintToString(text);
  }
}

TEST_F(LogConfiguration, ASectionIsSkippedOnlyWhileItIsInForce) {
  const std::wstring root = L"[root]\nSeverity = ERROR\n";
  EXPECT_EQ(Apply(root + L"[a]\nType = Appender"), LOG_E_NO_SUCH_KEY);
  ASSERT_OK(Apply(root));
  EXPECT_EQ(Logger(L"").GetLevel(), KivLogLevel::kError);

  // Set by hand to show whether the section is applied again. A comment does not make it a
  // different section, so it is skipped and OFF stays.
  Logger(L"").SetLevel(KivLogLevel::kOff);
  ASSERT_OK(Apply(L"; with a comment\n" + root));
  EXPECT_EQ(Logger(L"").GetLevel(), KivLogLevel::kOff);

  // After this failure the earlier [root] is no longer in force, so the same text is applied again
  // and sets ERROR.
  EXPECT_EQ(Apply(L"[root]\nAddAppenders = missing"), LOG_E_UNKNOWN_APPENDER);
  ASSERT_OK(Apply(root));
  EXPECT_EQ(Logger(L"").GetLevel(), KivLogLevel::kError);
}

TEST_F(LogConfiguration, TheQueueLimitIgnoresABadNumber) {
  // A value that is no decimal number gives 1480, not the limit of a missing key, and 0x10 is not
  // read as 16.
  const std::pair<std::wstring, uint32_t> cases[] = {
      {L"MaxQueueSize = 0x10", 1480}, {L"MaxQueueSize = many", 1480}, {L"MaxQueueSize = 0", 0}, {L"", 0x2000000}};
  for (const auto& [key, limit] : cases) {
    ASSERT_OK(Apply(L"[root]\n" + key));
    EXPECT_EQ(repository_->GetQueueLimit(), limit);
  }
}

TEST_F(LogConfiguration, ValuesHaveTheirVariablesFilledIn) {
  KivBasString text;
  // $$ stands for one dollar sign: $$${pid} is a sign and the number, and $${pid} is the plain
  // text ${pid}. From the unclosed ${open on, the text stays as it is.
  ASSERT_OK(LogExpandPathVariables(L"${process}-${pid} $$${pid} $${pid} $x ${open $$ $", text));
  const std::wstring pid = std::to_wstring(GetCurrentProcessId());
  EXPECT_EQ(ToStd(text), L"log_tests-" + pid + L" $" + pid + L" ${pid} $x ${open $$ $");
  text.Clear();
  ASSERT_OK(LogExpandPathVariables(L"${home}|${winlocalappdata}|${user}|${hostname}", text));
  EXPECT_EQ(ToStd(text), std::wstring(_wgetenv(L"USERPROFILE")) + L'|' + _wgetenv(L"LOCALAPPDATA") + L'|' +
                             _wgetenv(L"USERNAME") + L'|' + _wgetenv(L"COMPUTERNAME"));
}

TEST_F(LogConfiguration, LoggingReloadsAFileThatHasChanged) {
  folder_.Write(L"my.cfg", "[root]\nSeverity = WARN");
  ASSERT_OK(repository_->LoadConfigurationFile(L"my.cfg", folder_.path(), folder_ / L"logs"));
  EXPECT_EQ(Logger(L"x").GetLevel(), KivLogLevel::kWarn);

  // Written again and again, since two writes may get the same time.
  for (int i = 0; i < 1200 && Logger(L"x").GetLevel() != KivLogLevel::kDebug; ++i, Sleep(50)) {
    folder_.Write(L"my.cfg",
                  "[root]\nSeverity = DEBUG\nAddAppenders = a\n"
                  "[a]\nType = Appender\nAppenderType = File\nLayout = bare\nFileName = new.log");
    ASSERT_OK(Log(L"reloaded"));
  }
  // There is just one line: the record that set off the reload already went to the new appender,
  // and the loop ended before another was logged.
  EXPECT_EQ(folder_.Read(L"logs\\new.log"), kBom + "reloaded\r\n");
}

TEST_F(LogConfiguration, PrivlogComesFirstAndOnlyOnce) {
  KivBasString common;
  ASSERT_OK(LogBuildFolderPath(KivLogFolderKind::kCommon, L"log", {}, L"setup1", common));
  EXPECT_EQ(ToStd(common), _wgetenv(L"ALLUSERSPROFILE") + std::wstring(L"\\Kiv\\log\\setup1"));
  ASSERT_OK(LogEnsureFolder(common));
  const std::wstring privlog = ToStd(common) + L"\\privlog.cfg";
  folder_.Write(L"privlog.cfg", "[root]\nSeverity = ALL\n[own]\nAdditive = no\nSeverity = FATAL");
  // TRUE makes the copy fail if such a file already exists, so the test does not overwrite one.
  // The folder is outside the scratch folder, hence the deletion at the end.
  ASSERT_TRUE(CopyFileW((folder_ / L"privlog.cfg").c_str(), privlog.c_str(), TRUE));

  EXPECT_OK(repository_->LoadConfigurationFile(folder_.Write(L"my.cfg", "[root]\nSeverity = WARN"), L".", {}));
  EXPECT_EQ(repository_->LoadConfigurationFile(L"missing.cfg", folder_.path(), {}), BAS_E_FILE_NOT_FOUND);
  // my.cfg is applied after privlog.cfg and wins for the root, while own, which it does not name,
  // stays at FATAL. Had the second load applied privlog.cfg again, the root would be back at ALL.
  EXPECT_EQ(Logger(L"").GetLevel(), KivLogLevel::kWarn);
  EXPECT_EQ(Logger(L"own").GetLevel(), KivLogLevel::kFatal);
  DeleteFileW(privlog.c_str());
}

TEST(LogMaintenance, RunsOnceASecondAcrossTheWrapOfTheTickCount) {
  // Static, so that the clock lambda can read it without a capture. It is set before the handler
  // is built, because the first second counts from there.
  static uint32_t now;
  now = UINT32_MAX - 500;
  int reloads = 0;
  KivLogAsyncHandler handler([](void* count) { ++*static_cast<int*>(count); }, &reloads, [] { return now; });
  // The first step crosses the wrap: 600 after UINT32_MAX - 500 the count is 99, and an unsigned
  // difference still gives 600. Exactly 1000 is not enough but 1001 is, and a step of 2000 brings
  // one reload, not two.
  for (const auto& [step, expected] : {std::pair{600, 0}, {400, 0}, {1, 1}, {10, 1}, {2000, 2}}) {
    now += step;
    handler.Tick();
    EXPECT_EQ(reloads, expected) << now;
  }
}

TEST(LogInstance, SharesOneRepositoryUntilTheLastEnds) {
  LogStart();
  const ScratchFolder folder;
  folder.Write(L"first\\kiv-1.tmp");
  folder.Write(L"second\\kiv-1.tmp");
  const auto root_level = [](const KivLogInstance& instance) {
    KivLogger* root = nullptr;
    EXPECT_OK(instance.repository().GetLogger({}, 0, root));
    return root->GetLevel();
  };
  std::optional<KivLogInstance> first, second;
  ASSERT_OK(first.emplace().Initialize());
  ASSERT_OK(second.emplace().Initialize());
  ASSERT_OK(first->SetFolders({}, folder / L"first"));
  folder.Write(L"a.cfg", "[root]\nSeverity = OFF");
  ASSERT_OK(first->InitializeFromFile(folder.path(), folder / L"second", L"a.cfg"));
  // The leftover file goes from the log folder that was set first, but not from the one given
  // later.
  EXPECT_FALSE(folder.Has(L"first\\kiv-1.tmp"));
  EXPECT_TRUE(folder.Has(L"second\\kiv-1.tmp"));

  first.reset();
  EXPECT_EQ(root_level(*second), KivLogLevel::kOff);
  // emplace destroys the old instance before it builds the new one, so the last user is gone in
  // between and the repository starts afresh at INFO.
  ASSERT_OK(second.emplace().Initialize());
  EXPECT_EQ(root_level(*second), KivLogLevel::kInfo);
}

TEST(LogContext, ConfiguresALogAtItsFirstRequest) {
  LogStart();
  KivSetupLogRef::ShutdownPrivate();  // So that the log ends with this context.
  KivSetupLogContext context;
  EXPECT_EQ(context.SetLogDirectory(L"C:\\elsewhere"), BAS_E_ALREADY_EXISTS);
  KivLogger* logger = nullptr;
  ASSERT_OK(context.SetDefaultConfigurations({}, {}));
  EXPECT_EQ(context.GetPrivateLogger(L".X", logger), BAS_E_FILE_NOT_FOUND);

  // A failed first request is not final: once there is a private text, the next request configures
  // the log. The public text is still empty, so the public request below fails.
  ASSERT_OK(context.SetDefaultConfigurations({}, L"[root]\nSeverity = FATAL"));
  ASSERT_OK(context.GetPrivateLogger(L".X", logger));
  EXPECT_STREQ(logger->GetName(), L"SETUP.X");
  EXPECT_EQ(logger->GetFlags(), 0x15u);
  EXPECT_EQ(logger->GetLevel(), KivLogLevel::kFatal);
  EXPECT_EQ(context.GetPublicLogger(L".X", logger), BAS_E_FILE_NOT_FOUND);
}

}  // namespace
