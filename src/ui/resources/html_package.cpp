#include "ui/resources/html_package.h"

#include "base/paths/path_combine.h"
#include "base/streams/memory_stream.h"
#include "settings.h"
#include "system/process/module_lookup.h"
#include "ui/resources/language_packages.h"
#include "ui/resources/mime_type.h"
#include "ui/resources/package_password.h"
#include "ui/resources/url.h"
#include "ui/resources/zip_entry_reader.h"

KivBasResult KivUiHtmlPackage::Open(KivBasRefPtr<KivUiLng> module) {
  filter_.Reset();
  KivBasString path;
  KIV_TRY(KivBasGetCallerModuleDirectory(path));
  KIV_TRY(KivBasPathAppendComponent(L"setuphtml.zip", path));
  KIV_TRY(zip_file_.OpenForReading(path));
  KIV_TRY(KivUiGetLanguageFolder(language_folder_));
  KIV_TRY(KivUiExtractLanguagePackages(zip_file_, language_folder_, index_));
  return filter_.Create(std::move(module));
}

KivBasResult KivUiHtmlPackage::GetResource(KivBasStringView url, KivBasStream& out, KivBasStringBuffer mime_type) {
  if (!filter_) return BAS_E_NOT_INITIALIZED;
  KivUiUrl parsed;
  KIV_TRY(parsed.Parse(url));
  KivBasString name;
  KIV_TRY(parsed.GetPath(name));
  KivUiZipPosition position;
  KIV_TRY(index_.Find(name, position));
  KivUiZipEntryReader entry;
  KIV_TRY(entry.OpenAt(zip_file_, position, KivUiBuildPackagePassword().data()));
  // The browser is handed each entry whole, and pages and scripts are held twice on the way.
  if (entry.GetUnreadSize() > kSettingPageEntryLimit) return BAS_E_STREAM_TOO_LARGE;

  const bool is_text = Succeeded(KivUiMimeType(name, mime_type)) && KivUiLocalizingFilter::IsText(mime_type.View());
  if (!is_text) return BasStreamCopy(out, entry, kToEnd);
  KivBasMemoryStream text;
  KIV_TRY(BasStreamCopy(text, entry, kToEnd));
  KIV_TRY(text.Seek(0));
  return filter_->Filter(text, out, kSettingPageEntryLimit);
}

KivBasResult KivUiHtmlPackage::GetIcon(uint32_t id, HICON& icon) {
  icon = KivUiLoadIcon(KivBasOwnModule(), id);
  return icon ? BAS_OK : BAS_E_INVALID_DATA;
}
