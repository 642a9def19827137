#pragma once

#include <span>

#include "log/core/context/instance.h"
#include "ui/lng/lng_file.h"

inline constexpr uint16_t kLngEnglish = 1033;
inline constexpr KivBasStringView kLngNestedTokenStart = L"$(@";
inline constexpr KivBasStringView kLngErrorTokenFormat = L"@KivErrorCode_0x%04x";

// Which texts are wanted.
struct KivUiLngSelection {
  uint16_t current_language = kLngEnglish;
  uint16_t default_language = kLngEnglish;
  uint16_t section = 0;
};

// Holds the language files, and turns a token such as "@Copied|%n%=3|" into the text to show. It has no lock: KivUiLng
// owns it and guards every call.
class KivUiLngCore {
 public:
  // A negative code page means the system's.
  KivBasResult Init(int32_t code_page);

  // Adds the files of a folder that match the pattern, skipping those that are damaged, or else the one file that
  // `folder` names. A file replaces an earlier one of its language and type.
  KivBasResult Load(KivBasStringView folder, KivBasStringView pattern);
  void Unload();

  // Language 0 is the default language.
  KivBasResult SetLanguage(uint16_t language, uint16_t section);
  KivUiLngSelection& selection() { return selection_; }
  KivBasResult GetLanguages(KivBasUInt32Vector& keys) const;

  // The file of type 1, which has the language's plural rule and facts; null without one.
  KivUiLngFile* FindMainFile(uint16_t language) const;

  // After a failure `out` is the token. A text grows to no more than `limit` characters, nor to more than the setting
  // allows, as it takes in the texts that it names and the values of its parameters; a longer one fails with
  // LNG_E_TEXT_TOO_LONG.
  KivBasResult Translate(KivBasStringView token, KivBasString& out, size_t limit = SIZE_MAX);
  // The stored text of a name, from the current language, else the default one, else English.
  KivBasResult Lookup(KivBasStringView name, KivBasString& out);
  KivBasResult GetErrorText(uint16_t code, KivBasString& out);
  KivBasResult TranslatePlural(KivBasString& out, KivBasStringView text, std::span<const uint32_t> numbers) const;

  // Where resources are looked for, in this order. A path is empty when there is no such library.
  KivBasResult SetResourcePath(KivBasStringView path) { return resource_path_.Assign(path); }
  KivBasResult GetResourcePath(KivBasString& path) const { return path.Assign(resource_path_); }
  KivBasResult GetSectionLibraryPath(KivBasString& path) const;
  KivBasResult GetDefaultLibraryPath(KivBasString& path) const;
  KivBasResult GetResourceLibraryPath(KivBasString& path) const;

 private:
  KivBasResult ConfigureLogging();
  KivBasResult LoadFolder(KivBasStringView pattern);
  KivBasResult AddFile(KivBasStringView path);
  bool LookupIn(uint16_t language, KivBasStringView name, KivBasString& out);
  KivBasResult Expand(KivBasStringView token, KivBasString& text, size_t limit);
  KivBasResult ExpandNestedTokens(KivBasStringView token, KivBasString& text, size_t limit);
  KivBasResult LibraryPathOf(KivBasStringView name, KivBasString& path) const;

  KivLogInstance log_instance_;
  KivNamedLogger logger_;
  KivNamedLogger diagnostic_logger_;
  KivBasMap<uint32_t, KivBasOwnerPtr<KivUiLngFile>> files_;
  KivUiLngSelection selection_;
  uint32_t code_page_ = 0;
  KivBasString folder_;
  KivBasString resource_path_;
};
