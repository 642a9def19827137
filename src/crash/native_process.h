#pragma once

#include "base/native/handle.h"
#include "base/text/string_view.h"

// Starts a program through the native API, with our inheritable handles and standard streams, and leaves its first
// thread suspended for the caller to resume. A command line that begins with a blank gets the quoted path in front.
KivBasResult KivBasNtCreateSuspendedProcess(KivBasStringView application, KivBasStringView command_line,
                                            KivBasHandle& process, KivBasHandle& thread);

// The same for a process whose heap is corrupt. The image is an object path, and nothing is inherited.
KivBasResult KivBasNtCreateProcessWithoutHeap(KivBasStringView image, KivBasStringView command_line,
                                              KivBasHandle& process);
