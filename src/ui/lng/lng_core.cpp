#include "ui/lng/lng_core.h"

#include "base/paths/path_checks.h"
#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"
#include "log/deliverable.h"
#include "log/files/folders.h"
#include "settings.h"
#include "system/files/directory_enumerator.h"
#include "ui/lng/results.h"
#include "ui/lng/text_expansion.h"

namespace {

constexpr uint16_t kMainFileType = 1;
constexpr int kMostNestedTokens = 100;

// Two sections borrow from a third before they fall back to section 0, as all do.
constexpr uint16_t kFirstBorrowingSection = 240;
constexpr uint16_t kSecondBorrowingSection = 241;
constexpr uint16_t kLendingSection = 99;

bool LookupInFile(KivUiLngFile& file, uint16_t section, KivBasStringView name, KivBasString& out) {
  const auto found_in = [&](uint16_t candidate) { return Succeeded(file.Lookup(name, out, candidate)); };
  const bool borrows = section == kFirstBorrowingSection || section == kSecondBorrowingSection;
  return found_in(section) || (borrows && found_in(kLendingSection)) || (section != 0 && found_in(0));
}

}  // namespace

KivBasResult KivUiLngCore::Init(int32_t code_page) {
  code_page_ = code_page < 0 ? GetACP() : code_page;
  if (LogIsStarted()) (void)ConfigureLogging();
  logger_ = KivNamedLogger(L"KIV.Lng");
  diagnostic_logger_ = KivNamedLogger(L"KIV.Lng.Diag");
  selection_ = {};
  return BAS_OK;
}

KivBasResult KivUiLngCore::ConfigureLogging() {
  KivBasString path;
  KIV_TRY(LogGetPrivlogSearchFolder(path));
  KIV_TRY(KivBasPathAppendComponent(L"lnglog.cfg", path));
  KIV_TRY(KivBasFileExists(path));
  KIV_TRY(log_instance_.Initialize());
  return log_instance_.LoadConfigurationFile(path);
}

KivBasResult KivUiLngCore::Load(KivBasStringView folder, KivBasStringView pattern) {
  if (folder.IsEmpty()) {
    KIV_TRACE_ERROR(logger_, LNG_E_NO_FILES);
    return LNG_E_NO_FILES;
  }
  KIV_TRY(folder_.Assign(folder));
  KIV_TRACE_INFO(logger_, folder, pattern, selection_.section, selection_.current_language, selection_.default_language,
                 kLngEnglish);

  const bool is_folder = Succeeded(KivBasDirectoryExists(folder));
  const KivBasResult result = is_folder ? LoadFolder(pattern.IsEmpty() ? L"*.lng" : pattern) : AddFile(folder);
  if (Failed(result)) {
    KIV_TRACE_ERROR(logger_, result, folder);
    return result;
  }
  KIV_TRACE_INFO(logger_, files_.Size());
  return files_.IsEmpty() ? LNG_E_NO_FILES : BAS_OK;
}

KivBasResult KivUiLngCore::LoadFolder(KivBasStringView pattern) {
  const KivBasEntryFilter files = KivBasEntryFilter::kFiles | KivBasEntryFilter::kLinks;
  return KivBasForEachDirectoryEntry(folder_, pattern, files, [&](const KivBasDirectoryEntry& entry) {
    KIV_TRACE_INFO(logger_, entry.GetName());
    KivBasString path;
    KIV_TRY(entry.GetFullPath(path));
    const KivBasResult result = AddFile(path);
    return result == BAS_E_OUTOFMEMORY ? result : BAS_OK;
  });
}

KivBasResult KivUiLngCore::AddFile(KivBasStringView path) {
  KivBasOwnerPtr<KivUiLngFile> file;
  KIV_TRY(file.Create(code_page_));
  KIV_TRY(file->Load(path));
  file->SetLogger(logger_);
  const uint32_t key = file->GetKey();
  return files_.Insert(key, std::move(file));
}

void KivUiLngCore::Unload() { files_.Clear(); }

KivBasResult KivUiLngCore::SetLanguage(uint16_t language, uint16_t section) {
  KIV_TRACE_DEBUG(logger_, language);
  if (language == 0) language = selection_.default_language;
  const auto first = files_.LowerBound(KivUiLngKey(language, 0));
  if (!first || KivUiLanguageOfKey(first->key) != language) return LNG_E_NO_SUCH_LANGUAGE;
  selection_.current_language = language;
  selection_.section = section;
  return BAS_OK;
}

KivBasResult KivUiLngCore::GetLanguages(KivBasUInt32Vector& keys) const {
  keys.Clear();
  // The files are in the order of their keys, so those of one language come one after another.
  for (const auto& file : files_) {
    const uint32_t key = KivUiLngKey(KivUiLanguageOfKey(file.key), kMainFileType);
    if (keys.IsEmpty() || keys.Back() != key) KIV_TRY(keys.PushBack(key));
  }
  return BAS_OK;
}

KivUiLngFile* KivUiLngCore::FindMainFile(uint16_t language) const {
  const auto* file = files_.FindValue(KivUiLngKey(language, kMainFileType));
  return file ? file->Get() : nullptr;
}

// A file of a higher type overrides those below it. The files are in the order of their keys, so those of one language
// lie together, from the first of its keys on.
bool KivUiLngCore::LookupIn(uint16_t language, KivBasStringView name, KivBasString& out) {
  const auto first = files_.LowerBound(KivUiLngKey(language, 0));
  auto file = first;
  while (file && KivUiLanguageOfKey(file->key) == language) ++file;
  while (file != first) {
    --file;
    if (LookupInFile(*file->value, selection_.section, name, out)) return true;
  }
  return false;
}

KivBasResult KivUiLngCore::Lookup(KivBasStringView name, KivBasString& out) {
  if (LookupIn(selection_.current_language, name, out)) return BAS_OK;
  KIV_TRACE_DEBUG(diagnostic_logger_, name);
  if (LookupIn(selection_.default_language, name, out)) return BAS_OK;
  KIV_TRACE_DEBUG(diagnostic_logger_, name);
  if (KivUiLngFile* english = FindMainFile(kLngEnglish); english && LookupInFile(*english, 0, name, out)) return BAS_OK;
  KIV_TRACE_DEBUG(diagnostic_logger_, name);
  if (LookupIn(kLngEnglish, name, out)) return BAS_OK;
  KIV_TRACE_DEBUG(logger_, name);
  return LNG_E_NOT_FOUND;
}

KivBasResult KivUiLngCore::Translate(KivBasStringView token, KivBasString& out, size_t limit) {
  KivBasString text;
  const KivBasResult result = Expand(token, text, std::min<size_t>(limit, kSettingTranslatedTextLimit));
  if (Failed(result) && result != LNG_E_NOT_FOUND) KIV_TRACE_ERROR(logger_, result, token);
  KIV_TRY(out.Assign(Failed(result) ? token : text.View()));
  return result;
}

KivBasResult KivUiLngCore::Expand(KivBasStringView token, KivBasString& text, size_t limit) {
  const size_t end_of_name = KivUiFindParameters(token);
  KIV_TRY(Lookup(token.Left(end_of_name), text));
  const KivBasStringView parameters = token.Mid(end_of_name);
  KIV_TRY(KivUiCheckGrowth(text.Length(), 0, parameters.Length(), limit));
  KIV_TRY(text.Append(parameters));
  KIV_TRY(ExpandNestedTokens(token, text, limit));
  return KivUiApplyParameters(text, limit);
}

// The count of steps bounds only the work: a text that names a long one a hundred times grows a hundredfold, so each
// step is checked against the limit before it is taken.
KivBasResult KivUiLngCore::ExpandNestedTokens(KivBasStringView token, KivBasString& text, size_t limit) {
  for (int expanded = 0;; ++expanded) {
    const size_t start = text.Find(kLngNestedTokenStart);
    if (start == kKivBasNotFound) return BAS_OK;
    const size_t end = text.FindChar(L')', start);
    if (end == kKivBasNotFound) return BAS_OK;
    if (expanded == kMostNestedTokens) return LNG_E_NESTING;

    const size_t at_sign = start + kLngNestedTokenStart.Length() - 1;
    const KivBasStringView name = text.Mid(at_sign, end - at_sign);
    KivBasString inner;
    if (Failed(Lookup(name, inner))) {
      KIV_TRACE_DEBUG(diagnostic_logger_, name, token);
      KIV_TRY(inner.Assign(name));
    }
    KIV_TRY(KivUiCheckGrowth(text.Length(), end + 1 - start, inner.Length(), limit));
    KIV_TRY(text.Replace(start, end + 1 - start, inner));
  }
}

KivBasResult KivUiLngCore::GetErrorText(uint16_t code, KivBasString& out) {
  KivBasString token;
  KIV_TRY(token.Format(kLngErrorTokenFormat, code));
  if (const KivBasResult result = Translate(token, out); result != LNG_E_NOT_FOUND) return result;
  KIV_TRY(token.Format(L"@LngUntranslatedError|%%errcode%%=0x%04x|", code));
  return Translate(token, out);
}

KivBasResult KivUiLngCore::TranslatePlural(KivBasString& out, KivBasStringView text,
                                           std::span<const uint32_t> numbers) const {
  const KivUiLngFile* file = FindMainFile(selection_.current_language);
  if (!file) file = FindMainFile(selection_.default_language);
  return file ? KivUiExpandPlurals(file->plural_rule(), text, numbers, out) : LNG_E_NO_SUCH_LANGUAGE;
}

// The name comes from a language file, so only a bare one is taken.
KivBasResult KivUiLngCore::LibraryPathOf(KivBasStringView name, KivBasString& path) const {
  path.Clear();
  if (folder_.IsEmpty() || !KivBasIsSafeRelativeName(name) || name != KivBasPathFileNameOf(name)) return BAS_OK;
  return KivBasPathCombine(folder_, name, path);
}

KivBasResult KivUiLngCore::GetSectionLibraryPath(KivBasString& path) const {
  const KivUiLngFile* file = FindMainFile(selection_.current_language);
  if (!file) return LibraryPathOf({}, path);
  const KivBasStringView name = file->GetSectionName(selection_.section);
  return LibraryPathOf(name.IsEmpty() ? file->GetSectionName(0) : name, path);
}

KivBasResult KivUiLngCore::GetDefaultLibraryPath(KivBasString& path) const {
  const KivUiLngFile* file = FindMainFile(selection_.default_language);
  if (!file) file = FindMainFile(kLngEnglish);
  return LibraryPathOf(file ? file->GetSectionName(0) : KivBasStringView(), path);
}

KivBasResult KivUiLngCore::GetResourceLibraryPath(KivBasString& path) const {
  return LibraryPathOf(L"KIVUIRES.DLL", path);
}
