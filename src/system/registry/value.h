#pragma once

#include "base/containers/vector.h"

class KivBasStream;

// The type and the bytes of a registry value.
struct KivBasRegValue {
  // Gives the data of a text type whole characters and its final NUL, and a list of texts both of its final NULs.
  KivBasResult Terminate();

  // The stream form is the type in one byte, the size in eight, then the data.
  KivBasResult WriteTo(KivBasStream& stream) const;
  KivBasResult ReadFrom(KivBasStream& stream);

  uint32_t type = 0;
  KivBasByteVector data;
};
