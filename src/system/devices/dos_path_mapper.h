#pragma once

// From the kernel's names of files to those that users know. The drives are read afresh for every conversion, so that
// one which is mapped meanwhile is seen.

#include "base/text/string.h"
#include "base/text/text_buffer.h"

// A \Device\ path as a drive path, a \\server\share path or, on a volume without a letter, a \\.\Volume{guid} path.
// BAS_E_PATH_NOT_FOUND when the device is none of these.
KivBasResult KivBasDevicePathToDosPath(KivBasStringView device_path, KivBasString& dos_path);
KivBasResult KivBasResolveRedirectorPath(KivBasStringView device_path, KivBasTextBuffer& dos_path,
                                         size_t* needed = nullptr);

struct KivBasDosPathMapper {
  // Takes an absolute path of any form: DOS, \\?\, \??\, \SystemRoot\ or \Device\.
  static KivBasResult Map(KivBasStringView path, KivBasString& dos_path);
};
