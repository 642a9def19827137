#pragma once

// The messages of a page that the interface carries out itself. Their names match in any letter case, and a reply is
// named as the page wrote it.

#include <variant>

#include "cef/browser.h"
#include "ui/windows/win32/dialog_set.h"
#include "ui/windows/win32/file_dialog.h"
#include "ui/windows/win32/folder_dialog.h"

// A page's message as it arrives, on the browser's UI thread.
struct KivUiPageMessage {
  CefRefPtr<CefBrowser> browser;
  CefString name;
  CefRefPtr<CefListValue> arguments;
  HWND window;       // The sender's own top-level window.
  HWND host_window;  // The same, unless the sender is a popup.
  // Why the page's side did not pass the arguments on, or BAS_OK. A refused command is not carried out, and one that
  // replies answers with the refusal.
  KivBasResult refusal = BAS_OK;
};

// Who carries out a message that waits: the interface itself, or the listeners of the page's messages.
enum class KivUiTaskKind { kPageMessage, kBuiltInCommand };

// A message that waits for a pool thread.
struct KivUiCefHandlerTask {
  CefString name;
  KivUiTaskKind kind = KivUiTaskKind::kPageMessage;
  KivBasString argument;
  std::variant<std::monostate, KivUiFileDialogRequest, KivUiFolderDialogRequest> dialog;
  CefRefPtr<CefBrowser> browser;  // Of a built-in command, which replies to it.
  KivBasResult refusal = BAS_OK;
  uint64_t weight = 0;  // What it counts of the window's calls until it has run.
};

// Carries out a command that takes no time, unless it was refused. False when the message is none of those.
bool KivUiRunImmediateCommand(const KivUiPageMessage& message);

KivBasResult KivUiFillTask(const KivUiPageMessage& message, KivUiCefHandlerTask& task);
// The characters that a task holds of the page's texts, and a few for the task itself.
uint64_t KivUiWeightOf(const KivUiCefHandlerTask& task);

// Shows a dialog as one of the set or starts the default browser, and replies. BAS_E_NOT_FOUND for any other message.
KivBasResult KivUiRunBuiltInCommand(const KivUiCefHandlerTask& task, KivUiDialogSet& dialogs);
