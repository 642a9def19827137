/*
 * Shows the system's folder browser and returns the chosen folder as a path or, where it has none,
 * as its parsing name. The request and the dialog's own data travel in a DialogState on the stack,
 * whose address the callback gets with each message; this holds because SHBrowseForFolderW returns
 * only after the dialog has closed. The callback sets the dialog up once, then decides at each
 * change of selection whether OK is enabled.
 */
#include "ui/windows/win32/folder_dialog.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "base/object/owner_ptr.h"
#include "base/object/scope_guard.h"
#include "base/text/text_compare.h"
#include "system/devices/drives.h"
#include "system/devices/path_forms.h"
#include "ui/windows/resource_provider.h"

namespace {

// The shell allocates item lists with COM's task allocator, so they must go back to it.
struct FreeItem {
  void operator()(ITEMIDLIST* item) const { CoTaskMemFree(item); }
};
using Item = KivBasOwnerPtr<ITEMIDLIST, FreeItem>;

struct DialogState {
  const KivUiFolderDialogRequest& request;
  KivBasString initial_folder = {};
  // Set only when the owner has no icon to give, so that an icon belonging to the owner is never
  // destroyed here.
  HICON own_icon = nullptr;
};

KivBasResult FromHresult(HRESULT result) { return static_cast<KivBasResult>(result); }

bool ChoosesComputer(const KivUiFolderDialogRequest& request) { return request.root_folder == CSIDL_NETWORK; }

KivBasStringView WithoutTrailingSeparators(KivBasStringView folder) {
  const KivBasStringView trimmed = folder.TrimmedRight(L"\\");
  // A drive keeps one separator, because `C:` alone means the current directory of that drive:
  // `C:\` stays as it is, while `C:\a\` becomes `C:\a`.
  return trimmed.EndsWith(L":") ? folder.Left(trimmed.Length() + 1) : trimmed;
}

const wchar_t* InstructionOf(const KivUiFolderDialogRequest& request) {
  if (!(request.flags & BIF_NEWDIALOGSTYLE)) return nullptr;
  if (!request.title.IsEmpty()) return request.title.CStr();
  return ChoosesComputer(request) ? L"Select the computer." : L"Select the directory.";
}

KivBasResult GetItemPath(const ITEMIDLIST* item, KivBasString& path) {
  // This works only for items in the file system. Others, such as a computer on the network, get
  // their parsing name from the desktop folder, to which a full item list is relative.
  if (wchar_t text[MAX_PATH]; SHGetPathFromIDListW(item, text)) return path.Assign(text);
  IShellFolder* opened = nullptr;
  KIV_TRY(FromHresult(SHGetDesktopFolder(&opened)));
  const KivBasInterfacePtr<IShellFolder> desktop(opened);
  STRRET name{};
  KIV_TRY(FromHresult(desktop->GetDisplayNameOf(item, SHGDN_FORPARSING, &name)));
  wchar_t* text = nullptr;
  // StrRetToStrW also releases what the STRRET holds, so only the new text is left to free.
  KIV_TRY(FromHresult(StrRetToStrW(&name, item, &text)));
  const KivBasScopeGuard free_text([text] { CoTaskMemFree(text); });
  return path.Assign(text);
}

bool IsOnNetwork(const KivBasString& path) {
  if (PathIsNetworkPathW(path.CStr())) return true;
  KivBasDriveMap drive;
  // The test for a colon comes first, so that path[0] is read only from a path that has a drive
  // letter's place.
  return path.Mid(1, 1) == L":" && Succeeded(drive.ResolveNetworkLink(path[0])) &&
         KivBasStartsWithNoCase(drive.target, kKivBasLanmanRedirector);
}

void OnInitialized(HWND dialog, DialogState& state) {
  const auto folder = reinterpret_cast<LPARAM>(state.initial_folder.CStr());
  // TRUE says that the folder comes as text and not as an item list.
  SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
  SendMessageW(dialog, BFFM_SETSTATUSTEXTW, 0, folder);
  auto icon = reinterpret_cast<HICON>(SendMessageW(state.request.owner, WM_GETICON, ICON_SMALL, 0));
  if (!icon) icon = state.own_icon = KivUiLoadIcon(GetModuleHandleW(nullptr), kUiSmallIconId);
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  SetWindowTextW(dialog, state.request.caption.CStr());
}

void OnSelectionChanged(HWND dialog, const ITEMIDLIST* item, const DialogState& state) {
  KivBasString path;
  // An item without a usable name, or with one of 259 characters or more, is treated as empty,
  // which disables OK and blanks the status text.
  if (Failed(GetItemPath(item, path)) || path.Length() >= MAX_PATH - 1) path.Clear();
  // A parsing name that begins with `::{` belongs to a virtual folder, which has no directory
  // behind it.
  const bool usable = !path.IsEmpty() && !path.StartsWith(L"::{") &&
                      ((state.request.flags & kUiBrowseAllowNetwork) || !IsOnNetwork(path));
  SendMessageW(dialog, BFFM_ENABLEOK, 0, usable);
  SendMessageW(dialog, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path.CStr()));
}

int CALLBACK KivUiFolderDialogCallback(HWND dialog, UINT message, LPARAM parameter, LPARAM data) {
  auto& state = *reinterpret_cast<DialogState*>(data);
  if (message == BFFM_INITIALIZED) OnInitialized(dialog, state);
  if (message == BFFM_SELCHANGED) OnSelectionChanged(dialog, reinterpret_cast<const ITEMIDLIST*>(parameter), state);
  // A nonzero answer to a failed validation keeps the dialog open after a mistyped name. When a
  // computer is being chosen, the dialog may close instead.
  const bool stay_open = message == BFFM_VALIDATEFAILEDW && !ChoosesComputer(state.request);
  return stay_open;
}

}  // namespace

KivBasResult KivUiFolderDialog(const KivUiFolderDialogRequest& request, KivBasString& path) {
  // This fails on a thread that has already joined the multithreaded apartment, and then no dialog
  // appears.
  KIV_TRY(FromHresult(OleInitialize(nullptr)));
  // Declared ahead of the item lists, so it runs after they have been freed.
  const KivBasScopeGuard end_com(OleUninitialize);
  DialogState state{request};
  KIV_TRY(state.initial_folder.Assign(WithoutTrailingSeparators(request.initial_folder)));
  ITEMIDLIST* found_root = nullptr;
  // If the lookup fails, the root stays null, and the dialog begins at the desktop as it does for
  // CSIDL_DESKTOP.
  if (request.root_folder != CSIDL_DESKTOP) SHGetSpecialFolderLocation(request.owner, request.root_folder, &found_root);
  const Item root(found_root);

  BROWSEINFOW dialog{};
  dialog.hwndOwner = request.owner;
  dialog.pidlRoot = root.Get();
  dialog.lpszTitle = InstructionOf(request);
  // Our own flag is taken out, since the system would read that bit in its own way.
  dialog.ulFlags = request.flags & ~kUiBrowseAllowNetwork;
  dialog.lpfn = KivUiFolderDialogCallback;
  dialog.lParam = reinterpret_cast<LPARAM>(&state);
  const Item chosen(SHBrowseForFolderW(&dialog));
  // Only now, with the dialog gone, is nothing using the icon any more.
  if (state.own_icon) DestroyIcon(state.own_icon);
  return chosen ? GetItemPath(chosen.Get(), path) : BAS_E_ABORTED;
}
