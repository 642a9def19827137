#pragma once

#include "formats/trust/payload/payload_type.h"
#include "formats/trust/payload/site.h"

// The format that starts at the site, whose first four bytes are `word`, little-endian. Most words are turned down
// without another look at the file.
KivFmwPayloadType KivFmwMatchMagic(uint32_t word, const KivFmwPayloadSite& site);
