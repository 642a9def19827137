#pragma once

#include "base/native/ntdll.h"

extern "C" NTSTATUS NTAPI ZwQueryDefaultLocale(BOOLEAN of_user, LCID* locale);
