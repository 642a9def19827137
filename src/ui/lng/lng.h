#pragma once

#include "base/object/ref_ptr.h"
#include "base/sync/critical_section.h"
#include "base/text/text_sink.h"
#include "ui/lng/lng_core.h"
#include "ui/lng/native_texts.h"
#include "ui/lng/resource_libraries.h"

inline constexpr KivBasStringView kLngPackageExtension = L".lns";

// The translation module. Any thread may call it. Language 0 means the default language. A translation that fails hands
// the token itself to the sink, so that a caller who ignores the result shows the token.
class KivUiLng : public KivBasRefObject {
 public:
  // For an id of LoadPackages: English, the default language and section 0.
  static constexpr uint16_t kUnspecified = 0xFFFF;

  static KivBasResult Create(KivBasRefPtr<KivUiLng>& module);

  KivBasResult LoadPackages(KivBasStringView folder, KivBasStringView pattern, uint16_t default_language = kUnspecified,
                            uint16_t current_language = kUnspecified, uint16_t section = kUnspecified);
  KivBasResult Reload(KivBasStringView folder, KivBasStringView pattern, bool select_default);
  bool IsLoaded() const { return loaded_; }

  uint16_t GetCurrentLanguage() { return Selection().current_language; }
  uint16_t GetDefaultLanguage() { return Selection().default_language; }
  uint16_t GetSection() { return Selection().section; }
  uint32_t GetCurrentKey();
  uint32_t GetDefaultKey();
  void SetSection(uint16_t section);
  KivBasResult ChangeLanguage(uint16_t language);

  KivBasResult GetLanguages(KivBasUInt32Vector& keys);
  KivBasResult GetLanguageName(uint16_t language, KivBasTextSink& sink);
  // Of the current language; 0 when it has no main file.
  uint32_t GetLanguageInfo();
  uint32_t GetLanguageCodePage();

  static bool IsPlainText(KivBasStringView text) { return !text.StartsWith(L"@") && !text.StartsWith(L"$("); }
  // A text longer than `limit` characters, or than the setting allows, fails with LNG_E_TEXT_TOO_LONG.
  KivBasResult Translate(KivBasStringView token, KivBasTextSink& sink, size_t limit = SIZE_MAX);
  KivBasResult TranslatePlural(KivBasStringView token, KivBasTextSink& sink, std::span<const uint32_t> numbers);
  KivBasResult GetErrorText(uint16_t code, KivBasTextSink& sink);

  // The same in another language than the current one.
  KivBasResult TranslateIn(KivBasStringView token, uint16_t language, KivBasTextSink& sink);
  KivBasResult TranslatePluralIn(KivBasStringView token, uint16_t language, KivBasTextSink& sink,
                                 std::span<const uint32_t> numbers);
  KivBasResult GetErrorTextIn(uint16_t code, uint16_t language, KivBasTextSink& sink);

  KivBasResult TranslateWindow(HWND window);
  KivBasResult TranslateMenu(HMENU menu);

  // The library that holds a resource for the current language. It stays loaded until the language changes.
  KivBasResult SetResourcePath(KivBasStringView path);
  KivBasResult FindResourceModule(const wchar_t* name, const wchar_t* type, HMODULE& module);
  KivBasResult FindResourceModuleById(uint16_t id, const wchar_t* type, HMODULE& module) {
    return FindResourceModule(MAKEINTRESOURCEW(id), type, module);
  }

 private:
  KivUiLngSelection Selection();
  template <typename Work>
  KivBasResult InLanguage(uint16_t language, KivBasStringView token, KivBasTextSink& sink, Work work);

  KivBasCriticalSection lock_;
  KivUiLngCore core_;
  KivUiNativeTexts native_texts_;
  KivUiResourceLibraries libraries_;
  std::atomic<bool> loaded_ = false;
};
