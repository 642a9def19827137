#include "ui/lng/lng.h"

#include "ui/lng/results.h"

namespace {

constexpr int32_t kFallbackCodePage = 1250;

KivBasResult Deliver(KivBasResult result, const KivBasString& text, KivBasTextSink& sink) {
  KIV_TRY(sink.Assign(text));
  return result;
}

}  // namespace

KivBasResult KivUiLng::Create(KivBasRefPtr<KivUiLng>& module) {
  KivBasRefPtr<KivUiLng> created;
  KIV_TRY(created.Create());
  KIV_TRY(created->lock_.Initialize());
  KIV_TRY(created->core_.Init(Succeeded(created->native_texts_.ResolveUser32()) ? GetACP() : kFallbackCodePage));
  module = std::move(created);
  return BAS_OK;
}

KivBasResult KivUiLng::LoadPackages(KivBasStringView folder, KivBasStringView pattern, uint16_t default_language,
                                    uint16_t current_language, uint16_t section) {
  KivBasCsGuard guard(lock_);
  if (default_language == kUnspecified) default_language = kLngEnglish;
  if (current_language == kUnspecified) current_language = default_language;
  if (section == kUnspecified) section = 0;
  core_.selection() = {current_language, default_language, section};
  KIV_TRY(core_.Load(folder, pattern));
  KIV_TRY(core_.SetResourcePath(folder));
  loaded_ = true;
  return BAS_OK;
}

KivBasResult KivUiLng::Reload(KivBasStringView folder, KivBasStringView pattern, bool select_default) {
  KivBasCsGuard guard(lock_);
  core_.Unload();
  KIV_TRY(core_.Load(folder, pattern));
  return select_default ? core_.SetLanguage(0, 0) : BAS_OK;
}

KivUiLngSelection KivUiLng::Selection() {
  KivBasCsGuard guard(lock_);
  return core_.selection();
}

uint32_t KivUiLng::GetCurrentKey() {
  const KivUiLngSelection selection = Selection();
  return KivUiLngKey(selection.current_language, selection.section);
}

uint32_t KivUiLng::GetDefaultKey() {
  const KivUiLngSelection selection = Selection();
  return KivUiLngKey(selection.default_language, selection.section);
}

void KivUiLng::SetSection(uint16_t section) {
  KivBasCsGuard guard(lock_);
  core_.selection().section = section;
}

KivBasResult KivUiLng::ChangeLanguage(uint16_t language) {
  KivBasCsGuard guard(lock_);
  if (language == 0) language = GetDefaultLanguage();
  libraries_.Unload();
  KIV_TRY(core_.SetLanguage(language, GetSection()));
  return GetCurrentLanguage() == language ? BAS_OK : LNG_E_LANGUAGE_NOT_SET;
}

KivBasResult KivUiLng::GetLanguages(KivBasUInt32Vector& keys) {
  KivBasCsGuard guard(lock_);
  return core_.GetLanguages(keys);
}

KivBasResult KivUiLng::GetLanguageName(uint16_t language, KivBasTextSink& sink) {
  KivBasCsGuard guard(lock_);
  KivBasString token, name;
  KIV_TRY(token.Format(L"@Lng_Name_%04x", language != 0 ? language : GetDefaultLanguage()));
  KIV_TRY(core_.Translate(token, name));
  return sink.Assign(name);
}

uint32_t KivUiLng::GetLanguageInfo() {
  KivBasCsGuard guard(lock_);
  const KivUiLngFile* file = core_.FindMainFile(GetCurrentLanguage());
  return file ? file->info() : 0;
}

uint32_t KivUiLng::GetLanguageCodePage() {
  KivBasCsGuard guard(lock_);
  const KivUiLngFile* file = core_.FindMainFile(GetCurrentLanguage());
  return file ? file->code_page() : 0;
}

KivBasResult KivUiLng::Translate(KivBasStringView token, KivBasTextSink& sink, size_t limit) {
  if (!token.Data()) return BAS_E_INVALIDARG;
  KivBasCsGuard guard(lock_);
  KivBasString text;
  return Deliver(core_.Translate(token, text, limit), text, sink);
}

KivBasResult KivUiLng::TranslatePlural(KivBasStringView token, KivBasTextSink& sink,
                                       std::span<const uint32_t> numbers) {
  if (!token.Data()) return BAS_E_INVALIDARG;
  KivBasCsGuard guard(lock_);
  KivBasString text;
  KivBasResult result = core_.Translate(token, text);
  if (Succeeded(result)) result = core_.TranslatePlural(text, text, numbers);
  return Deliver(result, text, sink);
}

KivBasResult KivUiLng::GetErrorText(uint16_t code, KivBasTextSink& sink) {
  KivBasCsGuard guard(lock_);
  KivBasString text;
  return Deliver(core_.GetErrorText(code, text), text, sink);
}

template <typename Work>
KivBasResult KivUiLng::InLanguage(uint16_t language, KivBasStringView token, KivBasTextSink& sink, Work work) {
  if (!token.Data()) return BAS_E_INVALIDARG;
  KivBasCsGuard guard(lock_);
  const KivUiLngSelection before = core_.selection();
  const KivBasResult switched =
      language == before.current_language ? BAS_OK : core_.SetLanguage(language, before.section);
  if (Failed(switched)) {
    KIV_TRY(sink.Assign(token));
    return switched;
  }
  const KivBasResult result = work();
  core_.selection() = before;
  return result;
}

KivBasResult KivUiLng::TranslateIn(KivBasStringView token, uint16_t language, KivBasTextSink& sink) {
  return InLanguage(language, token, sink, [&] { return Translate(token, sink); });
}

KivBasResult KivUiLng::TranslatePluralIn(KivBasStringView token, uint16_t language, KivBasTextSink& sink,
                                         std::span<const uint32_t> numbers) {
  return InLanguage(language, token, sink, [&] { return TranslatePlural(token, sink, numbers); });
}

KivBasResult KivUiLng::GetErrorTextIn(uint16_t code, uint16_t language, KivBasTextSink& sink) {
  KivBasString token;
  KIV_TRY(token.Format(kLngErrorTokenFormat, code));
  return InLanguage(language, token, sink, [&] { return GetErrorText(code, sink); });
}

KivBasResult KivUiLng::TranslateWindow(HWND window) {
  KIV_TRY(native_texts_.ResolveUser32());
  KivBasCsGuard guard(lock_);
  return native_texts_.TranslateWindow(core_, window);
}

KivBasResult KivUiLng::TranslateMenu(HMENU menu) {
  KIV_TRY(native_texts_.ResolveUser32());
  KivBasCsGuard guard(lock_);
  return native_texts_.TranslateMenu(core_, menu);
}

KivBasResult KivUiLng::SetResourcePath(KivBasStringView path) {
  KivBasCsGuard guard(lock_);
  return core_.SetResourcePath(path);
}

KivBasResult KivUiLng::FindResourceModule(const wchar_t* name, const wchar_t* type, HMODULE& module) {
  KIV_TRY(native_texts_.ResolveUser32());
  KivBasCsGuard guard(lock_);
  const struct {
    KivBasResult (KivUiLngCore::*get_path)(KivBasString&) const;
    uint16_t language;
  } candidates[] = {
      {&KivUiLngCore::GetResourcePath, kLngEnglish},
      {&KivUiLngCore::GetSectionLibraryPath, GetCurrentLanguage()},
      {&KivUiLngCore::GetDefaultLibraryPath, GetCurrentLanguage()},
      {&KivUiLngCore::GetResourceLibraryPath, kLngEnglish},
  };
  for (const auto& [get_path, language] : candidates) {
    KivBasString path;
    KIV_TRY((core_.*get_path)(path));
    module = libraries_.Find(path, name, type, language);
    if (module) return BAS_OK;
  }
  return LNG_E_NO_RESOURCE;
}
