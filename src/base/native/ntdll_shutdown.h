#pragma once

#include "base/native/ntdll.h"

enum SHUTDOWN_ACTION : ULONG { ShutdownReboot = 1, ShutdownPowerOff = 2 };

extern "C" NTSTATUS NTAPI ZwShutdownSystem(SHUTDOWN_ACTION action);
