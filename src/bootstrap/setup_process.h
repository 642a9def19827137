#pragma once

#include "api/json/event_bodies.h"
#include "bootstrap/error_message.h"
#include "log/trace.h"

class KivSetupCommandLine;
class KivSetupEngineSession;

// One run of kivsetupx.exe, on its main thread: it loads the engine, asks it to prepare, and does what that answers.
// When that is to start a newer setup, it waits for it and ends with its code. Started with "/crash" it sends a crash
// report instead.
class KivSetupProcess {
 public:
  // A failure has been shown in a box, unless the run is one that nobody watches.
  KivBasResult Run(KivBasStringView command_line);

 private:
  KivBasResult RunSetup(const KivSetupCommandLine& options);
  KivBasResult RunEngine(KivBasStringView folder, KivBasStringView command_line, KivSetupPrepareAnswer& answer);
  KivBasResult RunUi(KivSetupEngineSession& session);
  KivBasResult NoteLoad(KivBasResult loaded, KivBasStringView folder);
  KivBasResult RunSetupProgram(KivBasStringView path, KivBasStringView parameters);

  const KivNamedLogger logger_{L".PROCESS"};
  KivSetupErrorMessage message_;
  bool answered_by_newer_ = false;
  bool shown_by_page_ = false;
};
