#include "platform/sim/SimPhone.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace corvane::sim {
namespace {

// Steps up to this size move at the plain gain; larger ones accelerate.
constexpr double ACCELERATION_START = 10;
constexpr double ACCELERATION_PER_UNIT = 0.04;
constexpr double HELD_FACTOR = 0.5;

constexpr int ICON_COLUMNS = 4;
constexpr double ICON_SIDE = 0.16;      // of the screen's width
constexpr double ROW_PITCH = 1.5;       // in icon sides
constexpr double FIRST_ROW_TOP = 0.10;  // of the screen's height

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

double clampTo(double v, double high) { return std::clamp(v, 0.0, std::max(high, 0.0)); }

}  // namespace

std::vector<PhoneIcon> defaultPhoneIcons() {
  return {{"Maps", {52, 168, 83}},     {"Photos", {234, 67, 140}},  {"Notes", {247, 200, 40}},
          {"Settings", {142, 142, 147}}, {"Camera", {30, 30, 34}},  {"Messages", {48, 209, 88}},
          {"Mail", {10, 132, 255}},    {"Music", {252, 60, 68}},    {"Weather", {90, 200, 250}},
          {"Clock", {255, 149, 0}}};
}

double pointerGain(double baseGain, double dx, double dy, bool buttonHeld) {
  const double m = std::max(std::fabs(dx), std::fabs(dy));
  double gain = baseGain;
  if (m > ACCELERATION_START) gain *= 1 + ACCELERATION_PER_UNIT * (m - ACCELERATION_START);
  return buttonHeld ? gain * HELD_FACTOR : gain;
}

std::vector<IconPlace> iconLayout(const std::vector<PhoneIcon>& icons, Size screen) {
  std::vector<IconPlace> places;
  const double side = ICON_SIDE * screen.width;
  const double cell = screen.width / ICON_COLUMNS;
  if (!(side > 0)) return places;
  for (size_t i = 0; i < icons.size(); ++i) {
    const double top = FIRST_ROW_TOP * screen.height + ROW_PITCH * side * static_cast<double>(i / ICON_COLUMNS);
    if (top + side > screen.height) break;
    const double left = cell * static_cast<double>(i % ICON_COLUMNS) + (cell - side) / 2;
    places.push_back({{left, top, side, side}, &icons[i]});
  }
  return places;
}

SimPhone::SimPhone(std::vector<PhoneIcon> icons, double gain, Size screen)
    : icons_(std::move(icons)), gain_(gain), pointer_{screen.width / 2, screen.height / 2} {}

Point SimPhone::pointer(Size screen) const {
  return {clampTo(pointer_.x, screen.width), clampTo(pointer_.y, screen.height)};
}

bool SimPhone::pointerVisible(std::int64_t now) const {
  return movedAt_ && now - *movedAt_ < POINTER_FADE_NS;
}

bool SimPhone::move(double dx, double dy, bool dragging, Size screen, std::int64_t now) {
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return false;
  const double gain = pointerGain(gain_, dx, dy, buttonHeld_ || dragging);
  const Point from = pointer(screen);
  pointer_ = {clampTo(from.x + dx * gain, screen.width), clampTo(from.y + dy * gain, screen.height)};
  movedAt_ = now;
  return true;
}

void SimPhone::press(Size screen) {
  buttonHeld_ = true;
  pressedIcon_ = openApp_ || spotlight_ ? std::nullopt : iconAt(pointer(screen), screen);
}

const PhoneIcon* SimPhone::release(Size screen) {
  buttonHeld_ = false;
  const auto pressed = std::exchange(pressedIcon_, std::nullopt);
  if (!pressed || openApp_ || spotlight_ || iconAt(pointer(screen), screen) != pressed) return nullptr;
  openApp_ = pressed;
  return &icons_[*pressed];
}

const PhoneIcon* SimPhone::confirmSpotlight() {
  if (!spotlight_) return nullptr;
  const std::string query = lowered(*std::exchange(spotlight_, std::nullopt));
  if (query.empty()) return nullptr;
  std::optional<size_t> hit;
  for (size_t i = 0; i < icons_.size() && !hit; ++i) {
    if (lowered(icons_[i].name) == query) hit = i;
  }
  for (size_t i = 0; i < icons_.size() && !hit; ++i) {
    if (lowered(icons_[i].name).starts_with(query)) hit = i;
  }
  if (!hit) return nullptr;
  openApp_ = hit;
  return &icons_[*hit];
}

std::optional<size_t> SimPhone::iconAt(Point p, Size screen) const {
  for (const auto& place : iconLayout(icons_, screen)) {
    if (place.square.contains(p)) return static_cast<size_t>(place.icon - icons_.data());
  }
  return std::nullopt;
}

}  // namespace corvane::sim
