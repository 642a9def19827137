#pragma once

#include "base/native/windows.h"
#include "base/object/ref_ptr.h"
#include "base/streams/stream.h"
#include "base/text/string_buffer.h"

inline constexpr uint32_t kUiLargeIconId = 1000;
inline constexpr uint32_t kUiSmallIconId = 1001;

// The two ids above give a module's application icon, any other that resource in the small size. The caller destroys
// it.
HICON KivUiLoadIcon(HMODULE module, uint32_t id);

// Where a window gets its icons, on its own thread, and what its page asks for, on the browser's IO thread.
class KivUiResourceProvider : public KivBasRefObject {
 public:
  virtual KivBasResult GetIcon(uint32_t id, HICON& icon) = 0;
  // The MIME type is left alone when it is not known.
  virtual KivBasResult GetResource(KivBasStringView url, KivBasStream& out, KivBasStringBuffer mime_type) = 0;
};
