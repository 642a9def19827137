/*
 * Parses the command line once and hands the options to the mode it picks, whose failure becomes
 * the result of Run.
 */
#include "worker/app.h"

#include "api/worker/command_line.h"
#include "log/library_search_warning.h"
#include "log/trace_failure.h"
#include "worker/cleanup/cleanup.h"
#include "worker/service/session.h"

KivBasResult KivSetupWorkerApp::Run(KivBasStringView command_line, KivBasResult library_search) const {
  KIV_TRACE_INFO(logger_);
  LogWarnIfLibrarySearchOpen(logger_, library_search);
  KivBasOptionList options;
  KIV_TRACE_IF_FAILED(logger_, kError, options.Parse(command_line));

  // A parse failure was only traced, so the choice rests on the options found here. The process
  // option wins when both are given.
  if (options.Find(kWorkerProcessIdOption)) {
    KIV_TRY_TRACED(logger_, KivSetupWorkerCleanup().Run(options));
  } else if (const KivBasOption* const pipe = options.Find(kWorkerPipeOption)) {
    KIV_TRY_TRACED(logger_, Serve(pipe->value));
  } else {
    // With neither option this trace is the only sign, as the result is still BAS_OK.
    KIV_TRACE_ERROR(logger_);
  }
  return BAS_OK;
}

KivBasResult KivSetupWorkerApp::Serve(KivBasStringView pipe_name) {
  KivSetupWorkerSession session;
  KIV_TRY(session.Start(pipe_name));
  return session.Serve();
}
