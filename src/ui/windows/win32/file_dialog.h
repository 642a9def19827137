#pragma once

#include "base/native/windows.h"
#include "base/text/string.h"

struct KivUiFileDialogRequest {
  KivBasString initial_path;
  KivBasString title;
  KivBasString filter;  // Descriptions and patterns in turn, separated by '|'.
  KivBasString default_extension;
  bool open = true;
  DWORD flags = 0;
  HWND owner = nullptr;
};

// Shows the system's dialog, on any thread, and gives the chosen full paths. BAS_E_ABORTED when the user cancels.
KivBasResult KivUiFileDialog(const KivUiFileDialogRequest& request, KivBasStringVector& paths);

// The full paths in the buffer that a dialog with these flags has filled.
KivBasResult KivUiReadFileSelection(const wchar_t* buffer, DWORD flags, KivBasStringVector& paths);
