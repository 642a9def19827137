#pragma once

#include "base/containers/byte_view.h"
#include "base/text/string.h"

// A DER INTEGER as "0x100", or beyond four octets as "01:02:03:04:05". BAS_E_INVALID_DATA for anything else.
KivBasResult KivFmwSerialToText(KivBasByteView der, KivBasString& text);
// A DER Name as "C=DE, O=Maker, CN=Signer".
KivBasResult KivFmwNameToText(KivBasByteView der, KivBasString& text);
