/*
 * Turns parsed setup options into a line of text that a test can compare and a probe can print.
 * Describe adds its words in a fixed order and leaves out what is not set, so options with nothing
 * set give an empty string.
 */
#pragma once

#include <string>

#include "api/options/options.h"
#include "tests/support/printers.h"

inline std::wstring Joined(const KivBasStringVector& names) {
  std::wstring text;
  for (const KivBasString& name : names) text += (text.empty() ? L"" : L",") + ToStd(name);
  return text;
}

// "*" stands for all.
inline std::wstring Listed(const KivSetupSelection& selection) {
  return (selection.all ? L"*" : L"") + Joined(selection.products);
}

// Everything that is set, as one line, such as "install:a,b offline notes.target=C:\".
inline std::wstring Describe(const KivSetupOptions& options) {
  std::wstring text;
  const auto add = [&](bool set, const std::wstring& word) {
    // The space is put before a word that follows another, so the line neither begins nor ends
    // with one.
    if (set) text += (text.empty() ? L"" : L" ") + word;
  };
  // The words are built before add looks at the flag, so the getters run for unset options too.
  add(options.IsInstall(), L"install:" + Joined(options.GetInstallList()));
  add(options.IsUninstall(), L"uninstall:" + Listed(options.GetUninstall()));
  add(options.IsRepair(), L"repair:" + Listed(options.GetRepair()));
  add(options.IsUpdate(), L"update");
  add(options.HasPck(), L"pck:" + ToStd(options.GetPck()));
  add(options.IsOffline(), L"offline");
  add(options.IsBeta(), L"beta");
  for (const auto& [product, properties] : options.GetProperties()) {
    for (const auto& [name, value] : properties) add(true, ToStd(product) + L"." + ToStd(name) + L"=" + ToStd(value));
  }
  return text;
}
