#pragma once
// Points, sizes and rectangles in global display points: origin at the top-left corner of the
// primary screen, y growing downward. Plain values.

#include <algorithm>

namespace corvane {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  Point centre() const { return {x + width * 0.5, y + height * 0.5}; }
  // Half-open: the right and bottom edges belong to the neighbour.
  bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The common part of two rectangles; 0 by 0 at the first one's origin when they do not meet.
inline Rect intersection(const Rect& a, const Rect& b) {
  const double left = std::max(a.x, b.x);
  const double top = std::max(a.y, b.y);
  const double right = std::min(a.maxX(), b.maxX());
  const double bottom = std::min(a.maxY(), b.maxY());
  if (right <= left || bottom <= top) return {a.x, a.y, 0, 0};
  return {left, top, right - left, bottom - top};
}

}  // namespace corvane
