/*
 * Shows the system's open or save dialog and turns the buffer it fills into full paths. The
 * request's texts are first brought into the forms that the dialog reads, and the starting path is
 * split into a folder and a file name. The name goes into the same buffer that later carries the
 * selection, which KivUiReadFileSelection takes apart according to the flags.
 */
#include "ui/windows/win32/file_dialog.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>

#include "base/paths/path_combine.h"
#include "base/paths/path_parts.h"

namespace {

constexpr size_t kBufferLength = 0xFFFF;
constexpr KivBasStringView kAllFilesFilter = L"All files (*.*)|*.*";

const wchar_t* OrNull(const KivBasString& text) { return text.IsEmpty() ? nullptr : text.CStr(); }

KivBasResult MakeFilter(KivBasStringView text, KivBasString& filter) {
  // The list is read in pairs, so it must also end after a description that has no pattern.
  KIV_TRY(filter.Concat(text.IsEmpty() ? kAllFilesFilter : text, L"||"));
  // `Text|*.txt` becomes `Text`, zero, `*.txt`, zero, zero; the empty string at the end closes the
  // list.
  std::ranges::replace(filter, L'|', L'\0');
  return BAS_OK;
}

KivBasResult ResultOf(DWORD dialog_error) {
  switch (dialog_error) {
    // The dialog reports no error when the user cancels or closes it.
    case 0:
      return BAS_E_ABORTED;
    case FNERR_INVALIDFILENAME:
      return BAS_E_INVALID_DATA;
    case FNERR_BUFFERTOOSMALL:
      return BAS_E_BUFFER_TOO_SMALL;
    default:
      return KivBasErrorFromWin32(dialog_error);
  }
}

}  // namespace

KivBasResult KivUiFileDialog(const KivUiFileDialogRequest& request, KivBasStringVector& paths) {
  KivBasString filter;
  KIV_TRY(MakeFilter(request.filter, filter));
  KivBasString directory;
  KIV_TRY(directory.Assign(KivBasPathParentViewOf(request.initial_path)));
  const KivBasStringView name = KivBasPathFileNameOf(request.initial_path);
  // The longest name accepted has 65533 characters, which leaves two zeros behind it in the buffer
  // of 65535.
  if (name.Length() >= kBufferLength - 1) return BAS_E_BUFFER_TOO_SMALL;
  KivBasWcharVector buffer;
  KIV_TRY(buffer.Resize(kBufferLength));
  // Everything after the name is zeroed, so that the name is terminated.
  std::fill(std::ranges::copy(name, buffer.begin()).out, buffer.end(), L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = request.owner;
  dialog.lpstrFilter = filter.CStr();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.Data();
  dialog.nMaxFile = kBufferLength;
  dialog.lpstrInitialDir = directory.CStr();
  dialog.lpstrTitle = OrNull(request.title);
  dialog.lpstrDefExt = OrNull(request.default_extension);
  dialog.Flags = request.flags;

  const auto show = request.open ? GetOpenFileNameW : GetSaveFileNameW;
  if (!show(&dialog)) {
    // A starting name that the dialog rejects should not keep it from opening, so it is shown once
    // more with an empty name. Any other outcome, a cancel included, ends here.
    if (const DWORD error = CommDlgExtendedError(); error != FNERR_INVALIDFILENAME) return ResultOf(error);
    std::ranges::fill(buffer, L'\0');
    if (!show(&dialog)) return ResultOf(CommDlgExtendedError());
  }
  return KivUiReadFileSelection(buffer.Data(), request.flags, paths);
}

KivBasResult KivUiReadFileSelection(const wchar_t* buffer, DWORD flags, KivBasStringVector& paths) {
  paths.Clear();
  const KivBasStringView first = buffer;
  // Behind a single path lies whatever the buffer held before.
  if (!(flags & OFN_ALLOWMULTISELECT) || first.end()[1] == L'\0') return paths.PushBack(first);
  // With several files the buffer holds the folder, then the names, each ended by a zero, and an
  // empty name last. `C:\a`, `x`, `y` give `C:\a\x` and `C:\a\y`. If a step fails, the paths added
  // so far remain in the list.
  for (KivBasStringView name = first.end() + 1; !name.IsEmpty(); name = name.end() + 1) {
    KivBasString path;
    KIV_TRY(KivBasPathCombine(first, name, path));
    KIV_TRY(paths.PushBack(std::move(path)));
  }
  return BAS_OK;
}
