#pragma once

#include <cstdint>

#include "base/result.h"
#include "base/text/string_buffer.h"

// The cluster's network name, else the computer's.
KivBasResult KivBasGetComputerName(KivBasStringBuffer name);
inline KivBasResult BasGetComputerNameString(KivBasStringBuffer name) { return KivBasGetComputerName(name); }

// Empty outside a domain.
KivBasResult KivBasGetDnsDomain(KivBasStringBuffer domain);

KivBasResult KivBasGetProcessSessionId(uint32_t process_id, uint32_t& session);

// Whether user account control is on. A failure leaves `enabled` as the caller set it. A system that has no such thing
// gives false and an information code.
KivBasResult KivBasReadEnableLua(bool& enabled);
