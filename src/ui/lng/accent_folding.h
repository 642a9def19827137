#pragma once

#include "base/text/string.h"

// Replaces those letters of a language's code page that the system's code page cannot show by plain ones. Only Central
// European and Western texts are changed.
void KivUiFoldAccents(uint32_t text_code_page, uint32_t system_code_page, KivBasString& text);
