#pragma once

#include "system/files/file_stream.h"
#include "ui/resources/localizing_filter.h"
#include "ui/resources/zip_index.h"
#include "ui/windows/resource_provider.h"

// Serves the interface's files from setuphtml.zip, beside this library, with pages and scripts translated. It is opened
// before it is shared, and serves one request at a time.
class KivUiHtmlPackage final : public KivUiResourceProvider {
 public:
  // Also unpacks the language packages into the language folder.
  KivBasResult Open(KivBasRefPtr<KivUiLng> module);
  KivBasStringView language_folder() const { return language_folder_; }

  KivBasResult GetIcon(uint32_t id, HICON& icon) override;
  // The URL's path names the entry.
  KivBasResult GetResource(KivBasStringView url, KivBasStream& out, KivBasStringBuffer mime_type) override;

 private:
  KivBasFileStream zip_file_;
  KivUiZipIndex index_;
  KivBasString language_folder_;
  KivBasRefPtr<KivUiLocalizingFilter> filter_;  // Set once Open has succeeded.
};
