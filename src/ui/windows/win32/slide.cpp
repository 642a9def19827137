#include "ui/windows/win32/slide.h"

#include <algorithm>

namespace {

constexpr LONG kStepPixels = 2;

}  // namespace

void KivUiWin32Rect::Init(const RECT& target, KivUiTaskbarSide side) {
  const LONG height = target.bottom - target.top;
  target_ = current_ = target;
  OffsetRect(&current_, 0, side == KivUiTaskbarSide::kTop ? -height : height);
}

bool KivUiWin32Rect::Step() {
  const LONG step = std::clamp(target_.top - current_.top, -kStepPixels, kStepPixels);
  OffsetRect(&current_, 0, step);
  return step != 0;
}

RECT KivUiWin32Rect::Visible() const {
  return {target_.left, std::max(target_.top, current_.top), target_.right, std::min(target_.bottom, current_.bottom)};
}
