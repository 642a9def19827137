/*
 * Loads icons from a module's resources, with one resource standing behind both application icon
 * ids.
 */
#include "ui/windows/resource_provider.h"

namespace {

constexpr uint32_t kMainIconResource = 128;

}  // namespace

HICON KivUiLoadIcon(HMODULE module, uint32_t id) {
  const bool large = id == kUiLargeIconId;
  const uint32_t resource = large || id == kUiSmallIconId ? kMainIconResource : id;
  // Id 1000 asks for resource 128 in the large system size, 1001 for the same in the small one.
  // LR_SHARED must stay out, because the caller destroys the icon.
  return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(resource), IMAGE_ICON,
                                       GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON),
                                       GetSystemMetrics(large ? SM_CYICON : SM_CYSMICON), LR_DEFAULTCOLOR));
}
