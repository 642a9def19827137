#pragma once

#include <cstdint>

#include "base/result.h"
#include "base/text/string_buffer.h"

// Never loads advapi32 for the answer: without it, the name comes from the environment.
KivBasResult KivBasGetCurrentUserName(KivBasStringBuffer name);

KivBasResult KivBasGetProcessUserName(uint32_t process_id, KivBasStringBuffer name);
