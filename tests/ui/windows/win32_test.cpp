
#include "system/registry/key.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "ui/windows/win32/app.h"
#include "ui/windows/win32/default_browser.h"
#include "ui/windows/win32/file_dialog.h"
#include "ui/windows/win32/placement.h"
#include "ui/windows/win32/slide.h"
#include "ui/windows/win32/window.h"

#include <commdlg.h>

namespace {

struct PlainWindow : KivUiWin32Window {
  explicit PlainWindow(const RECT& rect) {
    KivUiSetModuleInstance(GetModuleHandleW(nullptr));
    CreateInRect(0, L"plain", L"", WS_POPUP, rect, nullptr, nullptr);
  }
  bool PreTranslateMessage(MSG&) override { return true; }
};

TEST(Placement, ComesBackHiddenUnlessItWasDamaged) {
  constexpr RECT kSaved{10, 20, 310, 220};
  const KivUiWindowPlacement store;
  const PlainWindow first(kSaved), second({0, 0, 1, 1});
  EXPECT_EQ(store.Restore(second.handle(), L"Test"), BAS_E_KEY_NOT_FOUND);
  ASSERT_OK(store.Save(first.handle(), L"Test"));
  ASSERT_OK(store.Restore(second.handle(), L"Test"));
  RECT restored{};
  GetWindowRect(second.handle(), &restored);
  EXPECT_TRUE(EqualRect(&restored, &kSaved));
  EXPECT_FALSE(IsWindowVisible(second.handle()));

  KivBasRegKey key(HKEY_CURRENT_USER);
  ASSERT_OK(key.Open(L"SOFTWARE\\Kiv\\Framework\\0\\Dialogs\\WindowsPos\\Test"));
  const auto load = [&](const uint8_t* bytes, size_t size) {
    EXPECT_OK(key.WriteBinary(L"WndPos", {bytes, size}));
    WINDOWPLACEMENT placement{};
    return store.Load(L"Test", placement);
  };
  // 44 at shift 0, and 1 at index 33, whose shift has wrapped round to 1.
  uint8_t value[52] = {44};
  value[33] = 1;
  value[44] = 46;
  EXPECT_OK(load(value, 48));
  EXPECT_EQ(load(value, 44), BAS_E_INVALID_DATA);
  EXPECT_EQ(load(value, 52), BAS_E_INVALID_DATA);
  value[30] ^= 1;
  EXPECT_EQ(load(value, 48), BAS_E_INVALID_DATA);
}

TEST(DefaultBrowser, GetsAnyAddressAsOneArgument) {
  const struct {
    const wchar_t *registered, *url, *command;
  } cases[] = {
      {L"b.exe \"%1\"", L"http://a/\" --run=\"x", L"b.exe \"http://a/%22%20--run=%22x\""},
      {L"b.exe %1 %1", L"a b\t\r\n\x7F%1", L"b.exe a%20b%09%0D%0A%7F%1 a%20b%09%0D%0A%7F%1"},
      {L"b.exe \"%1\" --safe", L"http://a/\\", L"b.exe \"http://a/%5C\" --safe"},
      {L"b.exe", L"https://a/?b=c#d", L"b.exe \"https://a/?b=c#d\""},
  };
  KivBasString command;
  for (const auto& test : cases) {
    EXPECT_OK(KivUiMakeBrowserCommand(test.registered, test.url, command));
    EXPECT_EQ(ToStd(command.View()), test.command);
  }
  for (auto url : {L"", L"--renderer-cmd-prefix=x", L"/x"})
    EXPECT_EQ(KivUiMakeBrowserCommand(L"b.exe %1", url, command), BAS_E_INVALIDARG) << url;
}

TEST(DefaultBrowser, TheShellIsGivenNoProgram) {
  // With a browser registered, as in a fresh prefix, the shell is never asked.
  KivBasRegKey key(HKEY_CURRENT_USER);
  ASSERT_OK(key.Create(L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice"));
  ASSERT_OK(key.WriteString(L"Progid", L""));
  for (auto url : {L"", L"cmd.exe", L"C:\\windows\\notepad.exe", L"\\\\host\\share\\x.exe", L"file:///C:/x.exe",
                   L"http.exe", L" http://a/", L"ms-msdt:x"})
    EXPECT_EQ(KivUiOpenInDefaultBrowser(url), BAS_E_INVALIDARG) << url;
}

TEST(FileDialog, SplitsOnlyAMultipleSelection) {
  constexpr wchar_t kBuffer[] = L"C:\\dir\0a.txt\0b.txt\0";
  KivBasStringVector paths;
  ASSERT_OK(KivUiReadFileSelection(kBuffer, OFN_ALLOWMULTISELECT, paths));
  ASSERT_EQ(paths.Size(), 2u);
  EXPECT_EQ(paths[1], L"C:\\dir\\b.txt");
  ASSERT_OK(KivUiReadFileSelection(kBuffer, 0, paths));
  ASSERT_EQ(paths.Size(), 1u);
  EXPECT_EQ(paths[0], L"C:\\dir");
}

TEST(Toaster, SlidesOutBesideTheTaskbar) {
  const struct {
    RECT work_area, corner, first_visible;
  } cases[] = {
      {{0, 0, 800, 560}, {600, 459, 800, 560}, {600, 558, 800, 560}},
      {{0, 40, 800, 600}, {600, 40, 800, 141}, {600, 40, 800, 42}},
      {{40, 0, 800, 600}, {40, 499, 240, 600}, {40, 598, 240, 600}},
  };
  for (const auto& test : cases) {
    const KivUiDesktop desktop{{800, 600}, test.work_area};
    const RECT corner = desktop.Corner({200, 101});
    EXPECT_TRUE(EqualRect(&corner, &test.corner));
    KivUiWin32Rect slide;
    slide.Init(corner, desktop.TaskbarSide());
    int steps = slide.Step();
    const RECT visible = slide.Visible();
    EXPECT_TRUE(EqualRect(&visible, &test.first_visible));
    while (slide.Step()) ++steps;
    EXPECT_EQ(steps, 51);
    EXPECT_TRUE(EqualRect(&slide.current(), &corner));
  }
}

TEST(Win32App, TakesOnlyOurWindowsForObjects) {
  const PlainWindow ours({0, 0, 10, 10});
  const HWND foreign =
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, ours.handle(), nullptr, nullptr, nullptr);
  SetWindowLongPtrW(foreign, GWLP_USERDATA, 1);
  KivUiWin32App app;
  MSG key{};
  key.hwnd = foreign;
  key.message = WM_KEYDOWN;
  EXPECT_TRUE(app.PreTranslateMessage(&key));
  PostQuitMessage(0x12345);
  EXPECT_EQ(app.RunMessageLoop(), 0x2345);
}

}  // namespace
