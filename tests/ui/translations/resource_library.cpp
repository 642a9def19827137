// A library with a version resource, which ends any process that runs its code.

#include "base/native/windows.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, void*) { return TerminateProcess(GetCurrentProcess(), 1); }
