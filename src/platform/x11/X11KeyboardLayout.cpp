#include "platform/x11/X11KeyboardLayout.hpp"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace corvane::x11 {
namespace {

struct FreeKeyboard {
  void operator()(XkbDescPtr xkb) const { XkbFreeKeyboard(xkb, 0, True); }
};

GroupRange rangeOf(unsigned char groupInfo) {
  switch (XkbOutOfRangeGroupAction(groupInfo)) {
    case XkbClampIntoRange: return GroupRange::clamp;
    case XkbRedirectIntoRange: return GroupRange::redirect;
    default: return GroupRange::wrap;
  }
}

std::optional<XkbLayout> readLayout(Display* d) {
  std::unique_ptr<XkbDescRec, FreeKeyboard> xkb(
      XkbGetMap(d, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd));
  if (!xkb || !xkb->map || XkbGetNames(d, XkbKeyNamesMask, xkb.get()) != Success || !xkb->names ||
      !xkb->names->keys) {
    return std::nullopt;
  }
  XkbLayout layout;
  for (int t = 0; t < xkb->map->num_types; ++t) {
    const XkbKeyTypeRec& type = xkb->map->types[t];
    XkbKeyType ours{type.mods.mask, {}};
    for (int e = 0; e < type.map_count; ++e) {
      if (type.map[e].active) ours.levels.emplace_back(type.map[e].mods.mask, type.map[e].level);
    }
    layout.types.push_back(std::move(ours));
  }
  for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
    XkbKey key;
    key.code = static_cast<KeyCode>(code);
    key.name.assign(xkb->names->keys[code].name, strnlen(xkb->names->keys[code].name, XkbKeyNameLength));
    key.modmap = xkb->map->modmap ? xkb->map->modmap[code] : 0;
    const unsigned char info = XkbKeyGroupInfo(xkb.get(), code);
    key.range = rangeOf(info);
    key.redirect = XkbOutOfRangeGroupNumber(info);
    for (int g = 0; g < XkbKeyNumGroups(xkb.get(), code); ++g) {
      key.types.push_back(XkbKeyKeyTypeIndex(xkb.get(), code, g));
      std::vector<KeySym> levels;
      for (int l = 0; l < XkbKeyGroupWidth(xkb.get(), code, g); ++l) {
        levels.push_back(XkbKeySymEntry(xkb.get(), code, l, g));
      }
      key.syms.push_back(std::move(levels));
    }
    // The shift keys, by the modifier each holds: Shift, and the level-3 and level-5 shifts.
    const KeySym first = key.syms.empty() || key.syms[0].empty() ? NoSymbol : key.syms[0][0];
    const bool levelShift = first == XK_Shift_L || first == XK_Shift_R ||
                            first == XK_ISO_Level3_Shift || first == XK_ISO_Level5_Shift;
    if (levelShift && key.modmap != 0) {
      const bool known = std::any_of(layout.levelShifts.begin(), layout.levelShifts.end(),
                                     [&](const auto& s) { return s.first == key.modmap; });
      if (!known) layout.levelShifts.emplace_back(key.modmap, key.code);
    }
    layout.keys.push_back(std::move(key));
  }
  return layout;
}

}  // namespace

void X11KeyboardLayout::follow() {
  Display* d = x_.display();
  if (!d) return;
  if (!following_) {
    following_ = true;
    int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(d, &opcode, &eventType_, &errorBase, &major, &minor)) {
      eventType_ = -1;
      return;
    }
    constexpr unsigned long MAP_EVENTS = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(d, XkbUseCoreKbd, MAP_EVENTS, MAP_EVENTS);
    // Not the modifiers our own key presses set: only what changes the symbols a key gives.
    constexpr unsigned long STATE = XkbGroupStateMask | XkbModifierLockMask | XkbModifierLatchMask;
    XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, STATE, STATE);
    layout_.reset();
    state_.reset();
  }
  if (eventType_ < 0) return;
  XEvent event;
  while (XCheckTypedEvent(d, eventType_, &event)) {
    const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
    if (xkb.any.xkb_type == XkbStateNotify) {
      state_ = XkbState{xkb.state.group, static_cast<unsigned>(xkb.state.locked_mods | xkb.state.latched_mods)};
    } else if (xkb.any.xkb_type == XkbMapNotify || xkb.any.xkb_type == XkbNewKeyboardNotify) {
      layout_.reset();
      mapChanged_ = true;
    }
  }
}

std::shared_ptr<const XkbLayout> X11KeyboardLayout::layout() {
  follow();
  Display* d = x_.display();
  if (!layout_ && d && eventType_ >= 0) {
    if (auto read = readLayout(d)) layout_ = std::make_shared<const XkbLayout>(std::move(*read));
  }
  return layout_;
}

XkbState X11KeyboardLayout::state() {
  follow();
  Display* d = x_.display();
  if (!state_ && d && eventType_ >= 0) {
    XkbStateRec now{};
    if (XkbGetState(d, XkbUseCoreKbd, &now) == Success) {
      state_ = XkbState{now.group, static_cast<unsigned>(now.locked_mods | now.latched_mods)};
    }
  }
  return state_.value_or(XkbState{});
}

bool X11KeyboardLayout::takeMapChange() {
  follow();
  return std::exchange(mapChanged_, false);
}

void X11KeyboardLayout::forget() {
  following_ = false;
  eventType_ = -1;
  layout_.reset();
  state_.reset();
  mapChanged_ = false;
}

}  // namespace corvane::x11
