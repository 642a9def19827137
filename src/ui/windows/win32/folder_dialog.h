#pragma once

#include "base/native/windows.h"
#include "base/text/string.h"

// Our own flag among the system's BIF_ flags: folders on the network may be chosen too.
inline constexpr DWORD kUiBrowseAllowNetwork = 0x01000000;

struct KivUiFolderDialogRequest {
  KivBasString initial_folder;
  KivBasString caption;
  KivBasString title;
  int root_folder = 0;  // A CSIDL.
  DWORD flags = 0;
  HWND owner = nullptr;
};

// Shows the system's dialog, on any thread. BAS_E_ABORTED when the user cancels.
KivBasResult KivUiFolderDialog(const KivUiFolderDialogRequest& request, KivBasString& path);
