// How a repository turns the sections of a configuration into layouts, appenders and loggers.

#include "base/object/scope_guard.h"
#include "log/config/path_variables.h"
#include "log/config/repository.h"
#include "log/config/vocabulary.h"
#include "log/core/output/custom_layout.h"
#include "log/core/output/standard_layout.h"

namespace {

// In the order in which they are applied: each kind may name those before it.
enum class SectionKind { kUnknown, kLayout, kAppender, kRoot, kLogger };
// This sizes the queues that SectionKind values index, so it must grow with the enum.
constexpr size_t kSectionKindCount = 5;

constexpr KivBasStringView kFixedLayoutType = L"Fw";
constexpr KivBasStringView kFixedFormat = L"%date %time %hostname %msg";

// The name is tested first, so a root section is the root whatever its Type says. The copies from
// CopyExpanded hold only scalars, so GetType is null here just where the key is missing, which
// makes the section a logger.
SectionKind KindOf(const KivLogConfigSection& section) {
  if (section.name() == kLogRootName) return SectionKind::kRoot;
  const KivBasString* const type = section.GetType();
  if (!type || *type == kLogTypeLogger) return SectionKind::kLogger;
  if (*type == kLogTypeAppender) return SectionKind::kAppender;
  return *type == kLogTypeLayout ? SectionKind::kLayout : SectionKind::kUnknown;
}

// The copy has no comments, and only scalars with their variables filled in.
KivBasResult CopyExpanded(const KivLogConfigSection& section, KivLogConfigSection& copy) {
  KIV_TRY(copy.SetName(section.name()));
  for (const auto& [name, key] : section.keys()) {
    KivBasString value;
    // Expanding before ApplySection compares means that a variable with a new value makes the
    // section count as changed.
    KIV_TRY(LogExpandPathVariables(key.value, value));
    KIV_TRY(copy.AddScalar(name, value));
  }
  return BAS_OK;
}

}  // namespace

KivBasResult KivLogRepository::ApplyConfiguration(const KivLogConfiguration& configuration,
                                                  KivBasStringView log_folder) {
  // Sorting by kind lets an appender find its layout, and a logger its appenders, wherever they
  // stand in the configuration. It happens before the lock is taken, and a failure here leaves the
  // repository untouched.
  KivBasVector<KivLogConfigSection> queues[kSectionKindCount];
  for (const auto& [name, section] : configuration.sections()) {
    KivLogConfigSection copy;
    KIV_TRY(CopyExpanded(section, copy));
    auto& queue = queues[static_cast<size_t>(KindOf(copy))];
    KIV_TRY(queue.PushBack(std::move(copy)));
  }

  KivBasCsGuard guard(lock_);
  hierarchy_.root().Suspend();
  // Declared after the guard and so destroyed before it: the tree resumes while the lock is still
  // held, on an early return too.
  KivBasScopeGuard resume([&] { hierarchy_.root().Resume(); });
  for (auto& queue : queues) {
    // The first failure ends the run. Sections applied before it stay in force, and later ones are
    // not tried.
    for (KivLogConfigSection& section : queue) KIV_TRY(ApplySection(std::move(section), log_folder));
  }
  return BAS_OK;
}

KivBasResult KivLogRepository::ApplySection(KivLogConfigSection section, KivBasStringView log_folder) {
  const KivLogConfigSection* const before = applied_.Find(section.name());
  if (before && before->Equals(section)) return BAS_OK;

  // A section that fails may have changed its object half-way, and then the former one is no longer in force either.
  applied_.Remove(section.name());
  const SectionKind kind = KindOf(section);
  if (kind == SectionKind::kLayout) KIV_TRY(CreateLayout(section));
  if (kind == SectionKind::kAppender) KIV_TRY(CreateAppender(section, log_folder));
  if (kind == SectionKind::kRoot || kind == SectionKind::kLogger) KIV_TRY(ConfigureLogger(section));

  // Only a success is recorded, so a section that failed is tried again even when its text is the
  // same. One of unknown kind is recorded without having done anything.
  KivLogConfigSection* applied = nullptr;
  KIV_TRY(applied_.AddSection(section.name(), applied));
  *applied = std::move(section);
  return BAS_OK;
}

// An existing layout is kept whatever its class, and refuses the settings of another.
template <typename Layout>
KivBasResult KivLogRepository::ConfigureLayout(KivBasStringView name, const KivLogConfigSection& settings) {
  if (!layouts_.FindValue(name)) {
    KivBasOwnerPtr<KivLogLayout> layout;
    KIV_TRY(layout.Create<Layout>());
    KIV_TRY(layout->SetName(name));
    // The layout enters the map before it is configured, so one whose settings are refused still
    // exists under its name.
    KIV_TRY(layouts_.Insert(name, std::move(layout)));
  }
  return (*layouts_.FindValue(name))->Configure(settings);
}

KivBasResult KivLogRepository::CreateLayout(const KivLogConfigSection& section) {
  KivBasStringView type;
  KIV_TRY(section.GetValue(kLogKeyLayoutType, type));
  if (type == KivLogStandardLayout::kType) return ConfigureLayout<KivLogStandardLayout>(section.name(), section);
  if (type == KivLogCustomLayout::kType) return ConfigureLayout<KivLogCustomLayout>(section.name(), section);
  if (type != kFixedLayoutType) return LOG_E_UNKNOWN_LAYOUT;

  // This type is a custom layout with a set format, and a Format key in the section itself is not
  // looked at.
  KivLogConfigSection fixed;
  KIV_TRY(fixed.AddScalar(kLogKeyLayoutType, KivLogCustomLayout::kType));
  KIV_TRY(fixed.AddScalar(kLogKeyFormat, kFixedFormat));
  return ConfigureLayout<KivLogCustomLayout>(section.name(), fixed);
}

KivBasResult KivLogRepository::CreateAppender(const KivLogConfigSection& section, KivBasStringView log_folder) {
  KivBasStringView type;
  KIV_TRY(section.GetValue(kLogKeyAppenderType, type));
  KivLogAppender* appender = nullptr;
  KIV_TRY(appenders_.FindOrCreate(section.name(), type, log_folder, hierarchy_, appender));
  KIV_TRY(appender->ConfigureLocked(section));

  // The appender's new settings are already in force here, so an unknown layout fails the section
  // without undoing them.
  const KivBasOwnerPtr<KivLogLayout>* layout = layouts_.FindValue(section.ValueOr(kLogKeyLayout, kDefaultLayoutName));
  if (!layout) return LOG_E_UNKNOWN_LAYOUT;
  appender->SetLayout(**layout);
  return BAS_OK;
}

KivBasResult KivLogRepository::ConfigureLogger(const KivLogConfigSection& section) {
  // A root section without the key reads successfully and so restores the default, while a
  // malformed value leaves the present limit alone. The handler raises 100 to 1480 but keeps 0.
  if (uint32_t limit = KivLogAsyncHandler::kDefaultQueueLimit;
      section.name() == kLogRootName && Succeeded(section.ReadNumber(kLogKeyMaxQueueSize, limit))) {
    hierarchy_.async_handler().SetQueueLimit(limit);
  }

  KivLogger* logger = nullptr;
  KIV_TRY(hierarchy_.GetOrCreate(section.name(), 0, logger));
  logger->Configure(section);
  // The section's list replaces the former one, so an empty or missing AddAppenders leaves the
  // logger without appenders of its own.
  logger->ClearAppenders();

  const KivBasStringView list = section.ValueOr(kLogKeyAddAppenders, {});
  if (list.IsEmpty()) return BAS_OK;
  KivBasStringVector names;
  // For example, L"file; console,trace" gives three names. A lookup that fails below returns with
  // the earlier names already added.
  KIV_TRY(KivBasSplitText(list, L";,", KivBasSplit::kTrim, names));
  for (const KivBasString& name : names) {
    KivLogAppender* appender = nullptr;
    KIV_TRY(appenders_.Find(name, appender));
    KIV_TRY(logger->AddAppender(*appender));
  }
  return BAS_OK;
}
