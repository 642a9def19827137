#include "cef/command_line.h"

#include <algorithm>
#include <span>
#include <vector>

#include "support/text.h"
#include "support/win32.h"

#include <shellapi.h>

namespace {

class CommandLine final : public CefRefCounted<CefCommandLine> {
 public:
  void InitFromString(const CefString& command_line) override {
    switches_.clear();
    int count = 0;
    const std::unique_ptr<wchar_t*, decltype(&LocalFree)> words(CommandLineToArgvW(command_line.c_str(), &count),
                                                                LocalFree);
    for (int i = 1; words && i < count; ++i) AddWord(words.get()[i]);
  }

  bool HasSwitch(const CefString& name) override {
    return std::ranges::any_of(switches_,
                               [&](const Switch& it) { return _wcsicmp(it.name.c_str(), name.c_str()) == 0; });
  }

  void AppendSwitch(const CefString& name) override { switches_.push_back({name, {}}); }
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override {
    switches_.push_back({name, value});
  }

  CefString GetCommandLineString() override {
    std::wstring text;
    for (const auto& [name, value] : switches_) {
      std::wstring word = std::wstring(L"--").append(ViewOf(name));
      if (!value.empty()) word.append(L"=").append(ViewOf(value));
      text.append(text.empty() ? L"" : L" ").append(QuoteArgument(word));
    }
    return text;
  }

 private:
  struct Switch {
    CefString name;
    CefString value;
  };

  void AddWord(std::wstring_view word) {
    if (!word.starts_with(L'-') && !word.starts_with(L'/')) return;
    word.remove_prefix(word.starts_with(L"--") ? 2 : 1);
    const size_t equals = word.find(L'=');
    if (equals == 0 || word.empty()) return;
    switches_.push_back({word.substr(0, equals), equals == std::wstring_view::npos ? L"" : word.substr(equals + 1)});
  }

  std::vector<Switch> switches_;
};

}  // namespace

CefCommandLine* LibCefNewCommandLine() { return new CommandLine; }
