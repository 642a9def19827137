// Opens the setuphtml.zip beside it and unpacks the languages below the folder given, as the interface does. Then it
// takes requests, one a line, as a name, a blank and a text, and answers each with a line:
//
//   Lng.* JSON     the page's message: its reply
//   Get URL        the result, the MIME type and the bytes in Base64
//   Load PATH      the result of loading that language file, and of translating @Title from it
//   Section N      switches to that section
//   Error N        the text of that code
//   Resource TYPE  the result of looking for the first resource of that type
//   Menu TOKEN     the result and the text of a menu item, and then of a child window, with that text
//   Memory -       the most memory that the process has had in use, and what it has in use now, in bytes
//   Languages A|B  the result of listing the languages of the files in folder A and of those in folder B, how many
//                  each has, and 1 when listing B's took less than kLinearGrowthBound times as long as listing A's
//   Lookups A|B|.. the result, and for each folder after the first, a hundred times how much longer it took than the
//                  one before it to translate @Title once for each of its languages, in the first of them

#include <iostream>
#include <string>

#include "base/encoding/base64.h"
#include "base/native/windows.h"
// After windows.h.
#include <psapi.h>

#include "base/streams/memory_stream.h"
#include "system/startup/base_init.h"
#include "tests/support/timing.h"
#include "ui/lng/lng_bridge.h"
#include "ui/lng/lng_file.h"
#include "ui/resources/html_package.h"

namespace {

KivBasResult Get(KivUiHtmlPackage& package, KivBasStringView url, KivBasString& answer) {
  KivBasMemoryStream bytes;
  KivBasString type;
  const KivBasResult result = package.GetResource(url, bytes, type);
  KIV_TRY(answer.Format(L"%x %s ", result, type));
  return BasBase64Encode(bytes.Bytes(), answer);
}

KivBasResult Load(KivBasStringView path, KivBasString& answer) {
  KivUiLngFile file(GetACP());
  KivBasString text;
  const KivBasResult loaded = file.Load(path);
  return answer.Format(L"%x %x", loaded, file.Lookup(L"@Title", text, 0));
}

KivBasResult TimeListingLanguages(KivBasStringView folders, KivBasString& answer) {
  const size_t bar = folders.FindChar(L'|');
  KivBasRefPtr<KivUiLng> smaller, larger;
  KIV_TRY(KivUiLng::Create(smaller));
  KIV_TRY(KivUiLng::Create(larger));
  KIV_TRY(smaller->LoadPackages(folders.Left(bar), L"*.lns"));
  KIV_TRY(larger->LoadPackages(folders.Mid(bar + 1), L"*.lns"));
  KivBasResult result = BAS_OK;
  KivBasUInt32Vector smaller_keys, larger_keys;
  const auto listing = [&result](KivUiLng& module, KivBasUInt32Vector& keys) {
    return [&result, module = &module, keys = &keys] {
      if (!Failed(result)) result = module->GetLanguages(*keys);
    };
  };
  const MedianTimes times = TimesAtTwoSizes(listing(*smaller, smaller_keys), listing(*larger, larger_keys));
  return answer.Format(L"%x %u %u %d", result, static_cast<uint32_t>(smaller_keys.Size()),
                       static_cast<uint32_t>(larger_keys.Size()), times.second / times.first < kLinearGrowthBound);
}

// Each folder is loaded by a module of its own, which translates in the language of the lowest id.
KivBasResult TimeLookups(KivBasStringView folders, KivBasString& answer) {
  KivBasStringVector paths;
  KIV_TRY(KivBasSplitText(folders, L"|", KivBasSplit::kDropEmpty, paths));
  KivBasVector<KivBasRefPtr<KivUiLng>> modules;
  KivBasVector<uint32_t> counts;
  for (const KivBasString& path : paths) {
    KivBasRefPtr<KivUiLng> module;
    KIV_TRY(KivUiLng::Create(module));
    KIV_TRY(module->LoadPackages(path, L"*.lns"));
    KivBasUInt32Vector keys;
    KIV_TRY(module->GetLanguages(keys));
    if (keys.IsEmpty()) return BAS_E_NOT_FOUND;
    KIV_TRY(module->ChangeLanguage(KivUiLanguageOfKey(keys.Front())));
    KIV_TRY(counts.PushBack(keys.Size()));
    KIV_TRY(modules.PushBack(std::move(module)));
  }
  KivBasResult result = BAS_OK;
  const auto translating = [&result](KivUiLng& module, uint32_t count) {
    return [&result, module = &module, count] {
      for (uint32_t done = 0; done < count && Succeeded(result); ++done) {
        KivBasString text;
        KivBasStringSink sink(text);
        result = module->Translate(L"@Title", sink);
      }
    };
  };
  KivBasString ratios;
  for (size_t index = 1; index < modules.Size(); ++index) {
    const MedianTimes times = TimesAtTwoSizes(translating(*modules[index - 1], counts[index - 1]),
                                              translating(*modules[index], counts[index]));
    KIV_TRY(ratios.AppendFormat(L" %u", static_cast<uint32_t>(100 * times.second / times.first)));
  }
  return answer.Format(L"%x%s", result, ratios);
}

KivBasResult TranslateNative(KivUiLng& module, const wchar_t* token, KivBasString& answer) {
  wchar_t item[100], caption[100];
  const HMENU bar = CreateMenu(), popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 1, token);
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"File");
  const KivBasResult menu_result = module.TranslateMenu(bar);
  GetMenuStringW(popup, 0, item, std::size(item), MF_BYPOSITION);

  const HWND parent = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 9, 9, HWND_MESSAGE, nullptr, nullptr, nullptr);
  const HWND child = CreateWindowExW(0, L"STATIC", token, WS_CHILD, 0, 0, 9, 9, parent, nullptr, nullptr, nullptr);
  const KivBasResult window_result = module.TranslateWindow(parent);
  GetWindowTextW(child, caption, std::size(caption));
  return answer.Format(L"%x %s %x %s", menu_result, +item, window_result, +caption);
}

KivBasResult Memory(KivBasString& answer) {
  PROCESS_MEMORY_COUNTERS counters{.cb = sizeof(counters)};
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return KivBasLastError();
  return answer.Format(L"%u %u", static_cast<uint32_t>(counters.PeakWorkingSetSize),
                       static_cast<uint32_t>(counters.WorkingSetSize));
}

KivBasResult Answer(KivUiLng& module, KivUiHtmlPackage& package, KivBasStringView name, const wchar_t* text,
                    KivBasString& answer) {
  KivBasStringSink sink(answer);
  HMODULE library = nullptr;
  if (name == L"Get") return Get(package, text, answer);
  if (name == L"Load") return Load(text, answer);
  if (name == L"Menu") return TranslateNative(module, text, answer);
  if (name == L"Error") return module.GetErrorText(_wtoi(text), sink);
  if (name == L"Resource")
    return answer.Format(L"%x", module.FindResourceModuleById(1, MAKEINTRESOURCEW(_wtoi(text)), library));
  if (name == L"Memory") return Memory(answer);
  if (name == L"Languages") return TimeListingLanguages(text, answer);
  if (name == L"Lookups") return TimeLookups(text, answer);
  if (name == L"Section") module.SetSection(_wtoi(text));
  KivBasString reply_name;
  return KivUiLngBridge::HandleMessage(name, text, reply_name, answer, &module);
}

}  // namespace

int wmain(int, wchar_t** words) {
  SetEnvironmentVariableW(L"TMP", words[1]);
  KivBasRefPtr<KivUiLng> module;
  KivUiHtmlPackage package;
  if (Failed(BasFrameworkInit()) || Failed(KivUiLng::Create(module))) return 1;
  if (const KivBasResult result = package.Open(module); Failed(result)) return ToSigned(result);
  (void)module->LoadPackages(package.language_folder(), L"*.lns");

  for (std::string line; std::getline(std::cin, line);) {
    KivBasString request, answer;
    if (Failed(request.AssignUtf8(line))) return 1;
    const size_t blank = request.FindChar(L' ');
    (void)Answer(*module, package, request.Mid(0, blank), request.CStr() + blank + 1, answer);
    KivBasStringA narrow;
    if (Failed(narrow.AssignUtf8FromWide(answer))) return 1;
    std::cout << narrow.CStr() << '\n';
  }
  return 0;
}
