/*
 * Opens an address in the browser that the registry names, by putting it into the registered
 * command and starting that as a process. When no command is found, the shell gets the address
 * instead, under a stricter check of the scheme. An error after a command was found is returned
 * without trying the shell. Both ways send the address through MakeArgument first.
 */
#include "ui/windows/win32/default_browser.h"

#include "base/native/handle.h"
#include "base/native/os_info.h"
#include "base/text/text_compare.h"
#include "system/registry/key.h"

#include <shellapi.h>

namespace {

constexpr KivBasStringView kUserChoiceKey =
    L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice";
constexpr KivBasStringView kPlaceholder = L"%1";
constexpr wchar_t kDelete = 0x7F;
constexpr uintptr_t kLastShellError = 32;

KivBasResult ReadText(HKEY root, KivBasStringView path, KivBasStringView name, KivBasString& text) {
  KivBasRegKey key(root);
  KIV_TRY(key.Open(path));
  KIV_TRY(key.ReadString(name, text));
  // An empty value counts as missing, so that the caller turns to the shell and does not build a
  // command without a program.
  return text.IsEmpty() ? BAS_E_NOT_FOUND : BAS_OK;
}

KivBasResult FindBrowserCommand(KivBasString& command) {
  KivBasString path;
  // Either place yields a program id, which then becomes a key path: `htmlfile` gives
  // `htmlfile\shell\open\command`.
  KIV_TRY(KivBasIsWindowsVistaOrLater() ? ReadText(HKEY_CURRENT_USER, kUserChoiceKey, L"Progid", path)
                                        : ReadText(HKEY_CLASSES_ROOT, L".html", L"", path));
  KIV_TRY(path.Append(L"\\shell\\open\\command"));
  return ReadText(HKEY_CLASSES_ROOT, path, L"", command);
}

KivBasResult MakeArgument(KivBasStringView url, KivBasString& argument) {
  if (url.IsEmpty() || url.Front() == L'-' || url.Front() == L'/') return BAS_E_INVALIDARG;
  for (size_t i = 0; i < url.Length(); ++i) {
    const wchar_t ch = url[i];
    // A backslash at the end would escape the closing quote.
    const bool unsafe = ch <= L' ' || ch == L'"' || ch == kDelete || (ch == L'\\' && i + 1 == url.Length());
    // A percent sign passes unchanged, so escapes already present are not escaped twice: `a b%20c`
    // becomes `a%20b%20c`. The text is appended, so the argument must come in empty.
    KIV_TRY(unsafe ? argument.AppendFormat(L"%%%02X", uint32_t{ch}) : argument.PushBack(ch));
  }
  return BAS_OK;
}

KivBasResult Start(KivBasString& command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write to the command line, so it needs a buffer that can be changed, not a
  // constant string.
  if (!CreateProcessW(nullptr, command.Data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
    return KivBasLastError();
  // Holding both handles here closes them on return; the started process runs on regardless.
  const KivBasHandle process(started.hProcess), thread(started.hThread);
  return BAS_OK;
}

KivBasResult OpenThroughShell(KivBasStringView url) {
  // The shell would run any program that it is given.
  const auto begins = [url](KivBasStringView scheme) { return KivBasStartsWithNoCase(url, scheme); };
  if (!begins(L"http://") && !begins(L"https://") && !begins(L"mailto:")) return BAS_E_INVALIDARG;
  KivBasString address;
  KIV_TRY(MakeArgument(url.Left(url.FindChar(L'#')), address));
  const auto code =
      reinterpret_cast<uintptr_t>(ShellExecuteW(nullptr, L"open", address.CStr(), nullptr, nullptr, SW_SHOW));
  // ShellExecuteW reports success as any value above 32. Of the rest, 0 means that memory or
  // resources ran out.
  if (code > kLastShellError) return BAS_OK;
  return code == 0 ? BAS_E_OUTOFMEMORY : KivBasErrorFromWin32(code);
}

}  // namespace

KivBasResult KivUiOpenInDefaultBrowser(KivBasStringView url) {
  KivBasString registered;
  if (Failed(FindBrowserCommand(registered))) return OpenThroughShell(url);
  KivBasString command;
  KIV_TRY(KivUiMakeBrowserCommand(registered, url, command));
  return Start(command);
}

KivBasResult KivUiMakeBrowserCommand(KivBasStringView registered, KivBasStringView url, KivBasString& command) {
  KivBasString argument;
  KIV_TRY(MakeArgument(url, argument));
  KIV_TRY(command.Assign(registered));
  return registered.Contains(kPlaceholder) ? command.ReplaceAll(kPlaceholder, argument)
                                           : command.Append(L" \"", argument, L'"');
}
