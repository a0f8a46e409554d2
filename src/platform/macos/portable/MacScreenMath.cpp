#include "platform/macos/portable/MacScreenMath.hpp"

#include <algorithm>

namespace corvane::macos {

double backingScale(std::size_t pixelWidth, std::size_t pointWidth) {
  if (pixelWidth == 0 || pointWidth == 0) return 1.0;
  return static_cast<double>(pixelWidth) / static_cast<double>(pointWidth);
}

std::vector<std::uint32_t> primaryFirst(std::vector<std::uint32_t> displays, std::uint32_t main) {
  const auto it = std::find(displays.begin(), displays.end(), main);
  if (it != displays.end()) std::rotate(displays.begin(), it, it + 1);
  return displays;
}

Rect flipVertically(const Rect& rect, double primaryHeight) {
  return {rect.x, primaryHeight - rect.maxY(), rect.width, rect.height};
}

}  // namespace corvane::macos
