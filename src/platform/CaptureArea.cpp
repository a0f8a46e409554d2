#include "platform/CaptureArea.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

Rect wholePoints(const Rect& rect) {
  return {std::trunc(rect.x) + 0.0, std::trunc(rect.y) + 0.0, std::trunc(rect.width) + 0.0,
          std::trunc(rect.height) + 0.0};
}

Rect onScreens(const Rect& rect, const std::vector<Screen>& screens) {
  const Rect none{rect.x, rect.y, 0, 0};
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
      !std::isfinite(rect.height)) {
    return none;
  }
  bool any = false;
  double left = 0, top = 0, right = 0, bottom = 0;
  for (const Screen& screen : screens) {
    const Rect common = intersection(rect, screen.frame);
    if (common.width <= 0 || common.height <= 0) continue;
    left = any ? std::min(left, common.x) : common.x;
    top = any ? std::min(top, common.y) : common.y;
    right = any ? std::max(right, common.maxX()) : common.maxX();
    bottom = any ? std::max(bottom, common.maxY()) : common.maxY();
    any = true;
  }
  if (!any) return none;
  return {left, top, right - left, bottom - top};
}

}  // namespace corvane
