#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "log/config/reader.h"
#include "log/config/repository.h"
#include "log/deliverable.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"

inline const std::string kBom = "\xEF\xBB\xBF";

// A repository of the test's own that logs into a scratch folder. It has a layout "bare", which is just the message.
class RepositoryTest : public testing::Test {
 protected:
  void SetUp() override {
    LogStart();
    ASSERT_OK(repository_.emplace().Initialize());
    ASSERT_OK(Apply(L"[root]\n[bare]\nType = Layout\nLayoutType = Custom\nFormat = %msg"));
  }

  KivBasResult Apply(const std::wstring& text) { return repository_->ApplyConfigurationText(text, folder_.path()); }

  // The section of an appender with the bare layout.
  static std::wstring Appender(const std::wstring& name, const std::wstring& type, const std::wstring& keys) {
    return L"[" + name + L"]\nType = Appender\nAppenderType = " + type + L"\n" + keys + L"\nLayout = bare\n";
  }

  KivLogger& Logger(KivBasStringView name) {
    KivLogger* logger = nullptr;
    EXPECT_OK(repository_->GetLogger(name, 0, logger));
    return *logger;
  }

  KivBasResult Log(const wchar_t* text, KivBasStringView logger = {}, KivLogLevel level = KivLogLevel::kInfo) {
    return Logger(logger).Log({.level = level}, 0, {.text = text});
  }

  ScratchFolder folder_;
  std::optional<KivLogRepository> repository_;
};

// "[name] key=<value> ..." for each section, with the tokens of a list as key=<value>{a|b}.
inline std::wstring Describe(const KivLogConfiguration& configuration) {
  std::wstring text;
  for (const auto& [section_name, section] : configuration.sections()) {
    text += L"[" + ToStd(section_name) + L"]";
    for (const auto& [name, key] : section.keys()) {
      text += L" " + ToStd(name) + L"=<" + ToStd(key.value) + L">";
      if (key.kind != KivLogConfigKey::Kind::kList) continue;
      for (const KivBasString& token : key.tokens) text += (&token == key.tokens.begin() ? L"{" : L"|") + ToStd(token);
      text += L"}";
    }
  }
  return text;
}
