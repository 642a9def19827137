
#include "system/registry/key.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "ui/windows/win32/app.h"
#include "ui/windows/win32/default_browser.h"
#include "ui/windows/win32/desktop.h"
#include "ui/windows/win32/dialog_set.h"
#include "ui/windows/win32/file_dialog.h"
#include "ui/windows/win32/placement.h"
#include "ui/windows/win32/slide.h"
#include "ui/windows/win32/window.h"

#include <commdlg.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <future>
#include <thread>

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
  // 44 at shift 0, and 1 at index 33, whose shift has wrapped round to 1; the rectangle is {0, 256, 200, 512}.
  uint8_t value[52] = {44};
  value[33] = 1;
  value[36] = 200;
  value[41] = 2;
  constexpr uint32_t kCheckWord = 44 + (1 << 1) + (200 << 4) + (2 << 9);
  std::memcpy(&value[44], &kCheckWord, sizeof(kCheckWord));
  EXPECT_OK(load(value, 48));
  EXPECT_EQ(load(value, 44), BAS_E_INVALID_DATA);
  EXPECT_EQ(load(value, 52), BAS_E_INVALID_DATA);
  value[30] ^= 1;
  EXPECT_EQ(load(value, 48), BAS_E_INVALID_DATA);
}

using StoredPlacement = std::array<uint8_t, 48>;

// The sum as the stored format defines it, so that a damaged rectangle gets a check word that holds.
void Seal(StoredPlacement& value) {
  uint32_t sum = 0;
  for (size_t i = 0; i < 44; ++i) sum += uint32_t{value[i]} << (i % 32);
  std::memcpy(&value[44], &sum, sizeof(sum));
}

TEST(Placement, AppliesOnlyARectangleThatShowsOnAMonitor) {
  constexpr RECT kDefault{1, 2, 201, 102};
  const KivUiWindowPlacement store;
  const PlainWindow saved({10, 20, 310, 220});
  ASSERT_OK(store.Save(saved.handle(), L"Test"));
  KivBasRegKey key(HKEY_CURRENT_USER);
  ASSERT_OK(key.Open(L"SOFTWARE\\Kiv\\Framework\\0\\Dialogs\\WindowsPos\\Test"));
  KivBasByteVector bytes;
  ASSERT_OK(key.ReadBinary(L"WndPos", bytes));
  StoredPlacement good{};
  ASSERT_EQ(bytes.Size(), good.size());
  std::memcpy(good.data(), bytes.Data(), good.size());

  // Where a window that stands at the caller's default rectangle ends up.
  const auto restored = [&](const StoredPlacement& value) {
    EXPECT_OK(key.WriteBinary(L"WndPos", {value.data(), value.size()}));
    const PlainWindow window(kDefault);
    const KivBasResult result = store.Restore(window.handle(), L"Test");
    RECT rect{};
    GetWindowRect(window.handle(), &rect);
    WINDOWPLACEMENT loaded{};
    EXPECT_EQ(store.Load(L"Test", loaded), result);
    return std::pair(result, rect);
  };
  const auto with_rect = [&](RECT rect) {
    StoredPlacement value = good;
    std::memcpy(&value[offsetof(WINDOWPLACEMENT, rcNormalPosition)], &rect, sizeof(rect));
    Seal(value);
    return value;
  };

  // Shifted past bit 31, these bits never reach the check word.
  const struct {
    size_t index;
    uint8_t bit;
  } flips[] = {{29, 0x80}, {30, 0x80}, {31, 0x02}, {31, 0x80}};
  for (const auto& flip : flips) {
    StoredPlacement value = good;
    value[flip.index] ^= flip.bit;
    const auto [result, rect] = restored(value);
    EXPECT_EQ(result, BAS_E_INVALID_DATA) << flip.index << " " << int{flip.bit};
    EXPECT_TRUE(EqualRect(&rect, &kDefault)) << flip.index << " " << int{flip.bit};
  }

  const LONG beyond = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const RECT damaged[] = {
      {10, 20, 10, 220},                    // no width
      {10, 220, 310, 20},                   // a negative height
      {10, 20, 40010, 220},                 // wider than any window can be
      {-5000, -5000, -4700, -4800},         // above and left of every monitor
      {beyond, 20, beyond + 300, 220},      // right of every monitor
      {beyond - 5, 20, beyond + 295, 220},  // a sliver on the screen
      {10, 20, 11, 21},                     // a single pixel
      {10, 20, 13, 23},                     // shows whole, but is of no use
      {10, 20, 10 + kUiSmallestRestoredWindow.cx - 1, 220},
      {10, 20, 310, 20 + kUiSmallestRestoredWindow.cy - 1},
  };
  for (const RECT& rect : damaged) {
    const auto [result, placed] = restored(with_rect(rect));
    EXPECT_EQ(result, BAS_E_INVALID_DATA) << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom;
    EXPECT_TRUE(EqualRect(&placed, &kDefault)) << rect.left << " " << rect.top;
  }

  // Partly off the screen is where a person may well have left it.
  constexpr RECT kPartlyOff{-200, 20, 100, 220};
  const auto [result, placed] = restored(with_rect(kPartlyOff));
  EXPECT_OK(result);
  EXPECT_TRUE(EqualRect(&placed, &kPartlyOff));
}

// A saved rectangle counts from the corner of the work area, which a taskbar on the left or at the top moves.
TEST(Placement, MeasuresASavedRectangleFromTheWorkArea) {
  const auto monitor = [](RECT area, RECT work) { return MONITORINFO{sizeof(MONITORINFO), area, work, 0}; };
  const MONITORINFO taskbar_left = monitor({0, 0, 1000, 800}, {100, 0, 1000, 800});
  const MONITORINFO taskbar_top = monitor({0, 0, 1000, 800}, {0, 40, 1000, 800});
  const MONITORINFO second = monitor({1000, -200, 2000, 600}, {1000, -200, 2000, 560});
  const struct {
    RECT rect;
    const MONITORINFO& monitor;
    bool shows;
  } cases[] = {
      {{850, 10, 1150, 210}, taskbar_left, true},   // 50 on the screen
      {{880, 10, 1180, 210}, taskbar_left, false},  // 20, though 120 would lie left of the right edge
      {{-260, 10, 40, 210}, taskbar_left, true},    // 40 right of the taskbar
      {{-300, 10, 0, 210}, taskbar_left, false},    // behind the taskbar
      {{10, -150, 310, 50}, taskbar_top, true},     // 50 below the taskbar
      {{10, 750, 310, 950}, taskbar_top, false},    // 10, though 50 lie above the bottom edge
      {{1500, -150, 1800, 50}, second, true},       // a monitor above and right of the primary one
      {{1500, 540, 1800, 740}, second, false},      // below its work area but for 20
      {{300, 300, 320, 320}, taskbar_top, true},    // small enough to show whole
      {{885, 300, 905, 320}, taskbar_left, false},  // small, and not whole
      {{LONG_MAX - 100, 10, LONG_MAX, 210}, taskbar_left, false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(KivUiShowsOnMonitor(test.rect, test.monitor), test.shows) << test.rect.left << " " << test.rect.top;
  }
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

// The hook's case is a cancel that comes after the dialog's thread has joined the set and before its window is there.
TEST(DialogSet, EndsOpenDialogsAndLaterOnesAsCancelled) {
  KivUiDialogSet dialogs;
  KivUiFileDialogRequest request;
  ASSERT_OK(request.title.Assign(L"Pick one"));
  request.flags = OFN_EXPLORER;
  KivBasStringVector paths;
  std::promise<KivBasResult> open;
  std::thread thread([&] { open.set_value(dialogs.Run([&] { return KivUiFileDialog(request, paths); })); });
  while (!FindWindowW(L"#32770", L"Pick one")) Sleep(10);
  dialogs.CancelAll();
  EXPECT_EQ(open.get_future().get(), BAS_E_ABORTED);
  thread.join();

  KivUiDialogSet other;
  EXPECT_EQ(other.Run([&] {
    other.CancelAll();
    return KivUiFileDialog(request, paths);
  }),
            BAS_E_ABORTED);
  bool shown = false;
  EXPECT_EQ(other.Run([&] { return (shown = true), BAS_OK; }), BAS_E_ABORTED);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(FindWindowW(L"#32770", L"Pick one"));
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
