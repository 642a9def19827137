#include "ui/cef/page_commands.h"

#include <commdlg.h>
#include <shlobj.h>

#include "base/text/text_compare.h"
#include "ui/windows/win32/default_browser.h"
#include "ui/windows/win32/desktop.h"

namespace {

constexpr KivBasStringView kOpenFile = L"appOpenFile";
constexpr KivBasStringView kSaveFile = L"appSaveFile";
constexpr KivBasStringView kOpenFolder = L"appOpenFolder";
constexpr KivBasStringView kOpenInDefaultBrowser = L"appOpenInDefaultBrowser";

constexpr DWORD kFileFlags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_LONGNAMES | OFN_ENABLESIZING | OFN_FORCESHOWHIDDEN;
constexpr DWORD kOpenFlags = kFileFlags | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr DWORD kSaveFlags = kFileFlags | OFN_OVERWRITEPROMPT;
constexpr DWORD kFolderFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
// These would have the dialog call code or read a template that nobody has given it.
constexpr DWORD kHookFlags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE;
constexpr UINT kQuietly = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

// `fill` takes the reply's list.
template <typename Fill>
void Reply(CefBrowser& browser, KivBasStringView name, KivBasStringView suffix, Fill fill) {
  KivBasString reply_name;
  if (Failed(reply_name.Concat(name, suffix))) return;
  const CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(reply_name);
  if (!reply) return;
  fill(*reply->GetArgumentList());
  browser.SendProcessMessage(PID_RENDERER, reply);
}

void Move(const KivUiPageMessage& message) {
  const int x = message.arguments->GetInt(0), y = message.arguments->GetInt(1);
  if (x != 0 || y != 0) SetWindowPos(message.window, nullptr, x, y, 0, 0, kQuietly | SWP_NOSIZE);
}

void Resize(const KivUiPageMessage& message) {
  SetWindowPos(message.window, nullptr, 0, 0, message.arguments->GetInt(0), message.arguments->GetInt(1),
               kQuietly | SWP_NOMOVE);
}

void Maximize(const KivUiPageMessage& message) {
  if (!IsZoomed(message.window)) ShowWindow(message.window, SW_SHOWMAXIMIZED);
}

void Restore(const KivUiPageMessage& message) {
  if (IsZoomed(message.window)) ShowWindow(message.window, SW_RESTORE);
}

void PlaceToaster(const KivUiPageMessage& message) {
  const SIZE size{message.arguments->GetInt(0), message.arguments->GetInt(1)};
  const RECT corner = KivUiWorkArea(size);
  SetWindowPos(message.window, nullptr, corner.left, corner.top, size.cx, size.cy, kQuietly | SWP_HIDEWINDOW);
}

void GetOsLanguage(const KivUiPageMessage& message) {
  const bool of_system = message.arguments->GetType(0) == VTYPE_BOOL && !message.arguments->GetBool(0);
  DWORD language = 0;
  KivBasResult result = message.refusal;
  if (Succeeded(result) &&
      !GetLocaleInfoW(of_system ? LOCALE_SYSTEM_DEFAULT : LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<wchar_t*>(&language), sizeof(language) / sizeof(wchar_t))) {
    result = GetLastError() != ERROR_SUCCESS ? KivBasLastError() : BAS_E_ABORTED;
  }
  Reply(*message.browser, message.name, L".Callback", [&](CefListValue& values) {
    values.SetInt(0, ToSigned(result));
    values.SetInt(1, static_cast<int>(language));
  });
}

// Never to a null window: that would post to the calling thread.
void Close(HWND window) {
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
}

constexpr struct {
  KivBasStringView name;
  void (*run)(const KivUiPageMessage&);
} kImmediateCommands[] = {
    {L"appWindow.Close", [](const KivUiPageMessage& message) { Close(message.window); }},
    {L"appWindow.Minimize", [](const KivUiPageMessage& message) { ShowWindow(message.window, SW_MINIMIZE); }},
    {L"appWindow.Maximize", Maximize},
    {L"appWindow.Restore", Restore},
    {L"appWindow.Move", Move},
    {L"appWindow.Size", Resize},
    {L"appToaster.Close", [](const KivUiPageMessage& message) { Close(message.host_window); }},
    {L"appToaster.SetSize", PlaceToaster},
    {L"appSystem.GetOsLanguage", GetOsLanguage},
};

DWORD FlagsOr(DWORD fallback, int flags) { return flags >= 1 ? flags : fallback; }

KivBasResult ReadRequest(const KivUiPageMessage& message, KivUiFileDialogRequest& request) {
  CefListValue& arguments = *message.arguments;
  request.owner = message.window;
  request.open = !KivBasEqualsNoCase(message.name, kSaveFile);
  KIV_TRY(request.title.Assign(arguments.GetString(0)));
  KIV_TRY(request.filter.Assign(arguments.GetString(1)));
  KIV_TRY(request.initial_path.Assign(arguments.GetString(2)));
  request.flags = FlagsOr(request.open ? kOpenFlags : kSaveFlags, arguments.GetInt(3)) & ~kHookFlags;
  return request.default_extension.Assign(arguments.GetString(4));
}

KivBasResult ReadRequest(const KivUiPageMessage& message, KivUiFolderDialogRequest& request) {
  CefListValue& arguments = *message.arguments;
  request.owner = message.window;
  KIV_TRY(request.initial_folder.Assign(arguments.GetString(0)));
  KIV_TRY(request.caption.Assign(arguments.GetString(1)));
  KIV_TRY(request.title.Assign(arguments.GetString(2)));
  request.root_folder = arguments.GetType(3) == VTYPE_INT ? arguments.GetInt(3) : CSIDL_DRIVES;
  request.flags = FlagsOr(kFolderFlags, arguments.GetInt(4));
  return BAS_OK;
}

void ReplyNumber(const KivUiCefHandlerTask& task, KivBasStringView suffix, KivBasResult number) {
  Reply(*task.browser, task.name, suffix, [number](CefListValue& values) { values.SetInt(0, ToSigned(number)); });
}

void ReplyNothingChosen(const KivUiCefHandlerTask& task, KivBasResult reason) {
  if (reason == BAS_E_ABORTED) return ReplyNumber(task, L"Cancel", BAS_OK);
  ReplyNumber(task, L"Err", reason);
}

void RunDialog(const KivUiCefHandlerTask& task, const KivUiFileDialogRequest& request, KivUiDialogSet& dialogs) {
  KivBasStringVector paths;
  if (const KivBasResult result = dialogs.Run([&] { return KivUiFileDialog(request, paths); }); Failed(result))
    return ReplyNothingChosen(task, result);
  const CefRefPtr<CefListValue> list = CefListValue::Create();
  if (!list) return ReplyNothingChosen(task, BAS_E_OUTOFMEMORY);
  for (const KivBasString& path : paths) list->SetString(list->GetSize(), path);
  Reply(*task.browser, task.name, L"", [&](CefListValue& values) { values.SetList(0, list); });
}

void RunDialog(const KivUiCefHandlerTask& task, const KivUiFolderDialogRequest& request, KivUiDialogSet& dialogs) {
  KivBasString path;
  if (const KivBasResult result = dialogs.Run([&] { return KivUiFolderDialog(request, path); }); Failed(result))
    return ReplyNothingChosen(task, result);
  Reply(*task.browser, task.name, L"", [&](CefListValue& values) { values.SetString(0, path); });
}

}  // namespace

bool KivUiRunImmediateCommand(const KivUiPageMessage& message) {
  for (const auto& command : kImmediateCommands) {
    if (!KivBasEqualsNoCase(message.name, command.name)) continue;
    if (Succeeded(message.refusal) || command.run == GetOsLanguage) command.run(message);
    return true;
  }
  return false;
}

KivBasResult KivUiFillTask(const KivUiPageMessage& message, KivUiCefHandlerTask& task) {
  const auto is = [&](KivBasStringView command) { return KivBasEqualsNoCase(message.name, command); };
  task.name = message.name;
  if (task.name.size() != message.name.size()) return BAS_E_OUTOFMEMORY;
  task.refusal = message.refusal;
  if (is(kOpenFile) || is(kSaveFile) || is(kOpenFolder) || is(kOpenInDefaultBrowser)) {
    task.kind = KivUiTaskKind::kBuiltInCommand;
    task.browser = message.browser;
  }
  if (is(kOpenFile) || is(kSaveFile)) return ReadRequest(message, task.dialog.emplace<KivUiFileDialogRequest>());
  if (is(kOpenFolder)) return ReadRequest(message, task.dialog.emplace<KivUiFolderDialogRequest>());
  return task.argument.Assign(message.arguments->GetString(0));
}

uint64_t KivUiWeightOf(const KivUiCefHandlerTask& task) {
  uint64_t weight = sizeof(task) / sizeof(wchar_t) + task.name.size() + task.argument.Length();
  if (const auto* file = std::get_if<KivUiFileDialogRequest>(&task.dialog)) {
    weight += uint64_t{file->title.Length()} + file->filter.Length() + file->initial_path.Length() +
              file->default_extension.Length();
  } else if (const auto* folder = std::get_if<KivUiFolderDialogRequest>(&task.dialog)) {
    weight += uint64_t{folder->initial_folder.Length()} + folder->caption.Length() + folder->title.Length();
  }
  return weight;
}

KivBasResult KivUiRunBuiltInCommand(const KivUiCefHandlerTask& task, KivUiDialogSet& dialogs) {
  if (task.kind != KivUiTaskKind::kBuiltInCommand) return BAS_E_NOT_FOUND;
  if (Failed(task.refusal)) {
    if (std::holds_alternative<std::monostate>(task.dialog))
      ReplyNumber(task, L"", task.refusal);
    else
      ReplyNothingChosen(task, task.refusal);
  } else if (const auto* file = std::get_if<KivUiFileDialogRequest>(&task.dialog)) {
    RunDialog(task, *file, dialogs);
  } else if (const auto* folder = std::get_if<KivUiFolderDialogRequest>(&task.dialog)) {
    RunDialog(task, *folder, dialogs);
  } else {
    ReplyNumber(task, L"", KivUiOpenInDefaultBrowser(task.argument));
  }
  return BAS_OK;
}
