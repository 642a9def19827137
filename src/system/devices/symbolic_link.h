#pragma once

// The links of the system's object namespace, such as the one from \??\C: to its volume.

#include "base/native/ntdll.h"
#include "base/text/string.h"

// STATUS_OBJECT_TYPE_MISMATCH tells that the name exists but is no link. On failure the target is left as it was.
NTSTATUS KivBasReadSymbolicLink(KivBasStringView name, KivBasString& target);

KivBasResult KivBasQuerySymbolicLink(KivBasStringView name, KivBasString& target);

// For a name such as "C:".
KivBasResult KivBasQueryDosDeviceTarget(KivBasStringView device_name, KivBasString& target);

// After this many links in a row a namespace is taken to have a cycle.
inline constexpr int kKivBasMaxLinkChain = 1024;
