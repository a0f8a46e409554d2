#include "platform/sim/SimRender.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sim/SimWorld.hpp"

namespace corvane::sim {
namespace {

constexpr double ICON_CORNER = 0.225;  // of the icon's side

// A stable colour per window, so captures tell windows apart.
Rgb windowColour(std::uint64_t serial) {
  static constexpr Rgb PALETTE[] = {{96, 140, 200}, {120, 180, 120}, {200, 150, 90},
                                    {170, 110, 180}, {90, 170, 170}, {200, 110, 110}};
  return PALETTE[serial % std::size(PALETTE)];
}

// Pixel indices [begin, end).
struct Span {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  Span within(Span other) const {
    const auto b = std::max(begin, other.begin);
    return {b, std::max(b, std::min(end, other.end))};
  }
};

// One axis of the capture: pixel i shows the point at origin + (i + 0.5) / scale.
struct Axis {
  double origin;
  double scale;
  std::uint32_t count;

  double centre(std::uint32_t i) const { return origin + (i + 0.5) / scale; }

  // The first pixel whose centre is at `v` or beyond.
  std::uint32_t firstFrom(double v) const {
    if (std::isnan(v)) return count;
    const double guess = std::ceil((v - origin) * scale - 0.5);
    std::uint32_t i = guess <= 0 ? 0 : guess >= count ? count : static_cast<std::uint32_t>(guess);
    // The guess is off by one at most through rounding; the centre test decides.
    while (i > 0 && centre(i - 1) >= v) --i;
    while (i < count && centre(i) < v) ++i;
    return i;
  }
  // Pixels whose centres lie in [lo, hi), as Rect::contains counts them.
  Span span(double lo, double hi) const {
    const auto b = firstFrom(lo);
    return {b, std::max(b, firstFrom(hi))};
  }
};

// Opaque screens need no alpha: three bytes a pixel are a quarter less to fill and to encode.
constexpr size_t CHANNELS = 3;

class Canvas {
 public:
  Canvas(const Rect& area, std::uint32_t width, std::uint32_t height, double scale)
      : x_{area.x, scale, width}, y_{area.y, scale, height},
        pixels_(static_cast<size_t>(width) * height * CHANNELS) {}

  struct Clip {
    Span columns, rows;
  };
  Clip all() const { return {{0, x_.count}, {0, y_.count}}; }
  Clip clip(const Rect& r, const Clip& within) const {
    return {x_.span(r.x, r.maxX()).within(within.columns), y_.span(r.y, r.maxY()).within(within.rows)};
  }

  void fill(const Rect& r, Rgb colour, const Clip& within) {
    const Clip c = clip(r, within);
    if (c.rows.begin >= c.rows.end || c.columns.begin >= c.columns.end) return;
    // One row drawn, the others copied from it: most of a capture is large plain areas.
    for (auto px = c.columns.begin; px < c.columns.end; ++px) put(px, c.rows.begin, colour);
    const size_t bytes = static_cast<size_t>(c.columns.end - c.columns.begin) * CHANNELS;
    const std::uint8_t* first = &pixels_[offset(c.columns.begin, c.rows.begin)];
    for (auto py = c.rows.begin + 1; py < c.rows.end; ++py) {
      std::memcpy(&pixels_[offset(c.columns.begin, py)], first, bytes);
    }
  }

  // The pixels of `bounds` whose centres pass `inside`.
  template <typename Inside>
  void fillShape(const Rect& bounds, Rgb colour, const Clip& within, Inside inside) {
    const Clip c = clip(bounds, within);
    for (auto py = c.rows.begin; py < c.rows.end; ++py) {
      for (auto px = c.columns.begin; px < c.columns.end; ++px) {
        if (inside(Point{x_.centre(px), y_.centre(py)})) put(px, py, colour);
      }
    }
  }

  void clear(Rgb colour) {
    for (size_t at = 0; at < pixels_.size(); at += CHANNELS) {
      pixels_[at] = colour.r;
      pixels_[at + 1] = colour.g;
      pixels_[at + 2] = colour.b;
    }
  }

  std::vector<std::uint8_t> take() { return std::move(pixels_); }

 private:
  size_t offset(std::uint32_t px, std::uint32_t py) const {
    return (static_cast<size_t>(py) * x_.count + px) * CHANNELS;
  }
  void put(std::uint32_t px, std::uint32_t py, Rgb c) {
    std::uint8_t* p = &pixels_[offset(px, py)];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }

  Axis x_, y_;
  std::vector<std::uint8_t> pixels_;
};

bool insideRoundedSquare(const Rect& r, double radius, Point p) {
  const double cx = std::clamp(p.x, r.x + radius, r.maxX() - radius);
  const double cy = std::clamp(p.y, r.y + radius, r.maxY() - radius);
  return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= radius * radius;
}

void drawPhone(Canvas& canvas, const SimWindow& w, const Canvas::Clip& clip, std::int64_t now) {
  const SimPhone& phone = *w.phone;
  const Rect& frame = w.spec.frame;
  const Size screen = frame.size();
  if (const PhoneIcon* app = phone.openApp()) {
    canvas.fill(frame, app->colour, clip);
    canvas.fill({frame.x, frame.y, frame.width, APP_HEADER_HEIGHT * frame.height},
                appHeaderColour(app->colour), clip);
  } else {
    canvas.fill(frame, PHONE_WALLPAPER, clip);
    for (const auto& place : iconLayout(phone.icons(), screen)) {
      const Rect square{frame.x + place.square.x, frame.y + place.square.y, place.square.width,
                        place.square.height};
      const double radius = ICON_CORNER * square.width;
      canvas.fillShape(square, place.icon->colour, clip,
                       [&](Point p) { return insideRoundedSquare(square, radius, p); });
    }
  }
  if (!phone.pointerVisible(now)) return;
  const Point at = phone.pointer(screen);
  const Point centre{frame.x + at.x, frame.y + at.y};
  const double r = PHONE_POINTER_DIAMETER / 2;
  canvas.fillShape({centre.x - r, centre.y - r, 2 * r, 2 * r}, PHONE_POINTER, clip, [&](Point p) {
    return (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y) < r * r;
  });
}

}  // namespace

Rgb appHeaderColour(Rgb c) {
  return {static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2),
          static_cast<std::uint8_t>(c.b / 2)};
}

std::vector<std::uint8_t> renderScreen(const SimWorld& world, const Rect& area,
                                       std::uint32_t width, std::uint32_t height, double scale) {
  Canvas canvas(area, width, height, scale);
  const auto all = canvas.all();
  canvas.clear(OFF_SCREEN);
  for (const auto& screen : world.scenario().screens) canvas.fill(screen.frame, WALLPAPER, all);
  // Without the grant the system hands out the wallpaper only, as the Mac does.
  if (!world.grants().screenRecording) return canvas.take();

  std::vector<const SimWindow*> visible;  // front to back
  for (auto serial : world.windows().stackingOrder()) {
    const SimWindow& w = *world.windows().window(serial);
    if (!w.spec.minimized) visible.push_back(&w);
  }
  // Painted back to front, so the front window's pixels are the last word.
  for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
    const SimWindow& w = **it;
    const Rect& frame = w.spec.frame;
    const auto clip = canvas.clip(frame, all);
    if (w.phone) {
      drawPhone(canvas, w, clip, world.time().now());
    } else {
      canvas.fill(frame, w.spec.document ? EDITOR_PAGE : windowColour(w.serial), clip);
    }
    if (world.toolbarShown(w)) canvas.fill({frame.x, frame.y, frame.width, TITLE_BAR_HEIGHT}, TITLE_BAR, clip);
  }

  // The mirroring app hides the Mac's cursor over its window in mouse mode.
  const Point cursor = world.cursor();
  const auto under = std::find_if(visible.begin(), visible.end(),
                                  [&](const SimWindow* w) { return w->spec.frame.contains(cursor); });
  if (under == visible.end() || !((*under)->phone && (*under)->mouseMode)) {
    canvas.fill({cursor.x, cursor.y, CURSOR_SIZE, CURSOR_SIZE}, CURSOR, all);
  }
  return canvas.take();
}

}  // namespace corvane::sim
