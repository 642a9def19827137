#pragma once

#include "base/containers/vector.h"
#include "base/text/string_view.h"

class KivBasStream;

// The type and the bytes of a registry value.
struct KivBasRegValue {
  // The data as whole UTF-16 units, with any NULs.
  KivBasStringView Units() const {
    return {reinterpret_cast<const wchar_t*>(data.Data()), data.Size() / sizeof(wchar_t)};
  }

  // Gives the data of a text type whole characters and its final NUL, and a list of texts both of its final NULs. Data
  // without a whole character becomes empty.
  KivBasResult Terminate();

  // The stream form is the type in one byte, the size in eight, then the data.
  KivBasResult WriteTo(KivBasStream& stream) const;
  KivBasResult ReadFrom(KivBasStream& stream);

  uint32_t type = 0;
  KivBasByteVector data;
};
