/*
 * Turns a replacement's journal into JSON text and back, finds and reads it in the backup folder,
 * and checks the folder that it names. SetupReadJournal joins SetupJournalPath, the protected read
 * and FromText, and hands back the path too, which a settle needs to delete the file. What was
 * read must still pass SetupIsCopyOfTheSetup before files are renamed by it. Nothing here writes
 * the journal itself: ToText only yields its text.
 */
#include "engine/components/replacement_journal.h"

#include "api/json/text.h"
#include "api/product_name.h"
#include "api/setup_key.h"
#include "base/json/json_reader.h"
#include "base/json/variant.h"
#include "base/outcomes.h"
#include "base/paths/path_checks.h"
#include "base/paths/path_combine.h"
#include "base/text/text_compare.h"
#include "engine/components/names.h"
#include "engine/components/protected_data.h"
#include "engine/resource_holder.h"
#include "engine/variables.h"
#include "log/trace_failure.h"
#include "system/files/attributes.h"

namespace {

// In the backup folder, which only the worker writes. One replacement runs at a time, and the next start settles it.
constexpr KivBasStringView kJournalName = L"replacement.json";

constexpr KivBasStringView kFolder = L"folder";
constexpr KivBasStringView kProduct = L"product";
constexpr KivBasStringView kFiles = L"files";
constexpr KivBasStringView kBuilds = L"builds";
constexpr KivBasStringView kVersion = L"version";
constexpr KivBasStringView kComponents = L"components";
constexpr KivBasStringView kAdded = L"added";

KivBasResult ToArray(const KivBasStringVector& texts, KivBasVariantArray& array) {
  for (const KivBasString& text : texts) KIV_TRY(array.PushBack(text.View()));
  return BAS_OK;
}

KivBasResult FromArray(const KivBasVariant& array, KivBasStringVector& texts) {
  if (!array.IsArray()) return BAS_E_INVALID_DATA;
  for (const KivBasVariant& name : *array.AsArray()) {
    // The names end up in renames that the worker does with administrator rights, so one unsafe
    // name spoils the whole list instead of being skipped.
    if (!name.IsString() || !KivBasIsSafeRelativeName(name.Text())) return BAS_E_INVALID_DATA;
    KIV_TRY(texts.PushBack(name.Text()));
  }
  return BAS_OK;
}

}  // namespace

KivBasResult KivSetupReplacementJournal::ToText(KivBasString& text) const {
  KivBasVariantArray names;
  KIV_TRY(ToArray(files, names));
  KivBasVariantObject built;
  for (const auto& [component, build] : builds) KIV_TRY(built.SetMember(component, build));
  KivBasVariantObject listed;
  for (const auto& [component, record] : components) {
    KivBasVariantArray its_files;
    KIV_TRY(ToArray(record.files, its_files));
    KIV_TRY(listed.SetMember(component, std::move(its_files)));
  }
  KivBasVariantArray fresh;
  for (const KivBasString& file : added) KIV_TRY(fresh.PushBack(file.View()));
  KivBasVariantObject root;
  KIV_TRY(root.SetMember(kFolder, folder.View()));
  KIV_TRY(root.SetMember(kProduct, product.View()));
  KIV_TRY(root.SetMember(kFiles, std::move(names)));
  KIV_TRY(root.SetMember(kBuilds, std::move(built)));
  KIV_TRY(root.SetMember(kComponents, std::move(listed)));
  KIV_TRY(root.SetMember(kVersion, version.View()));
  // Written even when empty, so that FromText finds an array and sets `lists_added`; without it
  // the journal would pass for one of an earlier build.
  KIV_TRY(root.SetMember(kAdded, std::move(fresh)));
  KivBasVariant document;
  KIV_TRY(document.SetObject(std::move(root)));
  return SetupJsonToAsciiText(document, text);
}

// Adds to the fields without clearing them and stops at the first error, so it needs a newly made
// journal, and after a failure the fields may be half filled.
KivBasResult KivSetupReplacementJournal::FromText(KivBasStringView text) {
  KivBasVariant document;
  KIV_TRY(KivBasJsonParseObject(text, document));
  const KivBasVariant& names = document[kFiles];
  // This local holds the builds and hides the member of the same name, which is why the member is
  // reached through `this` further down.
  const KivBasVariantObject* components = document[kBuilds].AsObject();
  if (!document[kFolder].IsString() || document[kFolder].Text().IsEmpty() || !document[kProduct].IsString() ||
      !names.IsArray() || !components || !document[kVersion].IsString())
    return BAS_E_INVALID_DATA;
  KIV_TRY(folder.Assign(document[kFolder].Text()));
  KIV_TRY(product.Assign(document[kProduct].Text()));
  KIV_TRY(version.Assign(document[kVersion].Text()));
  KIV_TRY(FromArray(names, files));
  for (const auto& [component, value] : *components) {
    uint32_t build = 0;
    KIV_TRY(value.Get(build));
    KIV_TRY(builds.Insert(component, build));
  }
  const KivBasVariant& listed = document[kComponents];
  // Without this list `components` stays empty, and a settle then goes forward only if the record
  // already names the new builds.
  if (!listed.IsNull()) {
    if (!listed.AsObject()) return BAS_E_INVALID_DATA;
    for (const auto& [component, value] : *listed.AsObject()) {
      // With builds {"a": 7} and components {"a": ["x.dll"]} the record becomes build 7 with
      // x.dll; a component "b" listed here without a build makes the journal invalid.
      const uint32_t* build = builds.FindValue(component);
      if (!build) return BAS_E_INVALID_DATA;
      KivSetupPackageComponent record{*build};
      KIV_TRY(FromArray(value, record.files));
      KIV_TRY(this->components.Insert(component, std::move(record)));
    }
  }
  const KivBasVariant& fresh = document[kAdded];
  lists_added = !fresh.IsNull();
  if (!lists_added) return BAS_OK;
  if (!fresh.IsArray()) return BAS_E_INVALID_DATA;
  for (const KivBasVariant& name : *fresh.AsArray()) {
    if (!name.IsString() || !KivBasIsSafeRelativeName(name.Text())) return BAS_E_INVALID_DATA;
    if (!added.Contains(name.Text())) KIV_TRY(added.Insert(name.Text()));
  }
  return BAS_OK;
}

KivBasResult SetupJournalPath(KivSetupResourceHolder& context, KivBasString& path) {
  return context.GetVariables()->GetPath(svProductBackupDir, kJournalName, path);
}

KivBasResult SetupFindReplacementJournal(KivSetupResourceHolder& context, KivNamedLogger logger, bool& found) {
  found = false;
  KivBasString path;
  KIV_TRY(SetupJournalPath(context, path));
  // Most starts find none, and judging reads each folder's security.
  if (KivBasIsNotThere(KivBasFileExists(path))) return BAS_OK;
  const KivBasResult judged = SetupJudgeProtectedData(path, logger);
  found = Succeeded(judged);
  // A journal refused by the judgement, or gone since the check above, ends as success with
  // `found` false; other failures reach the caller.
  return KivBasForgiveNotThere(judged);
}

KivBasResult SetupReadJournal(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasString& path,
                              KivSetupReplacementJournal& journal, bool& says_nothing) {
  says_nothing = false;
  KIV_TRY(SetupJournalPath(context, path));
  KivBasString text;
  // A failure here returns with `says_nothing` still false, so a settle keeps the journal for a
  // later start. Only text that was read but did not parse sets it, and then the settle deletes
  // the file.
  KIV_TRY_TRACED(logger, SetupReadProtectedText(path, text, logger), path);
  const KivBasResult parsed = journal.FromText(text);
  KIV_TRACE_IF_FAILED(logger, kError, parsed, path);
  says_nothing = Failed(parsed);
  return parsed;
}

KivBasResult SetupIsCopyOfTheSetup(KivSetupResourceHolder& context, const KivSetupReplacementJournal& journal,
                                   bool& known) {
  known = false;
  KivBasString folder;
  if (!journal.product.IsEmpty()) {
    // The name comes from the journal and becomes part of a path below, so it is checked first. A
    // bad one is an answer, `known` false, and not a failure.
    if (Failed(SetupCheckProductName(journal.product))) return BAS_OK;
    KIV_TRY(context.GetVariables()->GetPath(svProductBackupDir, journal.product, folder));
    known = KivBasEqualsNoCase(folder, journal.folder);
    return BAS_OK;
  }
  KIV_TRY(context.GetVariables()->GetPath(svInstallBaseDir, kInstalledSetupFolder, folder));
  known = KivBasEqualsNoCase(folder, journal.folder);
  KivBasString base;
  // The second candidate, below the recorded base path, is tried only when the current install
  // base does not match. If that value cannot be read, `known` stays false and the call succeeds.
  if (known || Failed(SetupReadSetupKeyValue(kSetupValueCopyBasePath, base))) return BAS_OK;
  KIV_TRY(KivBasPathJoin({base, kInstalledSetupFolder}, folder));
  known = KivBasEqualsNoCase(folder, journal.folder);
  return BAS_OK;
}

KivBasResult SetupFlushBackupFolder(KivSetupResourceHolder& context, KivNamedLogger logger,
                                    KivSetupWorkerFileProxy& worker, const KivBasStringVector& keys) {
  KivBasString folder;
  KIV_TRY(context.GetVariables()->GetString(svProductBackupDir, folder));
  KivBasStringVector folders;
  KIV_TRY(folders.PushBack(std::move(folder)));
  KIV_TRY_TRACED(logger, worker.Flush(folders, keys));
  return BAS_OK;
}
