#include "engine/KeySender.hpp"
#include "keys/Keys.hpp"
#include "base/ToolError.hpp"

namespace corvane {

HeldModifiers KeySender::pressModifiers(Pid pid, const std::vector<std::string>& names) const {
  HeldModifiers held;
  for (const auto& name : names) {
    // Callers pass names normModifiers has accepted; anything else is simply not pressed.
    const auto it = MODIFIER_BY_NAME.find(name);
    if (it == MODIFIER_BY_NAME.end()) continue;
    held.flags |= it->second.mask;
    context_.post(pid, Event::flagsChanged(it->second.keycode, held.flags));
    held.pressed.push_back(it->second);
  }
  return held;
}

void KeySender::releaseModifiers(Pid pid, HeldModifiers held) const {
  for (auto it = held.pressed.rbegin(); it != held.pressed.rend(); ++it) {
    held.flags &= ~it->mask;
    context_.post(pid, Event::flagsChanged(it->keycode, held.flags));
  }
}

void KeySender::keyStroke(Pid pid, std::uint16_t keycode, const std::vector<std::string>& modifiers,
                          Seconds pause) const {
  // A stroke is a hold as long as the pause, then the pause after it.
  holdKeyDown(pid, keycode, modifiers, pause);
  context_.pause(pause);
}

void KeySender::holdKeyDown(Pid pid, std::uint16_t keycode, const std::vector<std::string>& modifiers,
                         Seconds duration) const {
  HeldModifiers held = pressModifiers(pid, modifiers);
  context_.post(pid, Event::keyDown(keycode, held.flags));
  context_.pause(duration);
  context_.post(pid, Event::keyUp(keycode, held.flags));
  releaseModifiers(pid, std::move(held));
}

bool KeySender::typeChar(Pid pid, std::string_view character, std::optional<Seconds> delay) const {
  const Seconds d = delay.value_or(context_.settings().keyDelay);
  try {
    const ResolvedKey key = resolveKey(character);
    keyStroke(pid, key.keycode, key.modifiers, d);
    return false;
  } catch (const UnknownKey&) {
    // No key makes this character: the app inserts the event's text instead. Apps that read
    // raw key codes see key 0.
    Event down = Event::keyDown(0);
    Event up = Event::keyUp(0);
    down.text = up.text = std::string(character);
    context_.post(pid, down);
    context_.pause(d);
    context_.post(pid, up);
    context_.pause(d);
    return true;
  }
}

void KeySender::tapModifiers(Pid pid, const std::vector<std::string>& names, Seconds hold) const {
  HeldModifiers held;
  for (const auto& name : names) {
    const auto it = MODIFIER_BY_NAME.find(name);
    if (it == MODIFIER_BY_NAME.end()) {
      releaseModifiers(pid, std::move(held));  // never leave a modifier down behind an error
      throw ToolError("Unknown modifier '" + name + "'.");
    }
    held.flags |= it->second.mask;
    context_.post(pid, Event::flagsChanged(it->second.keycode, held.flags));
    held.pressed.push_back(it->second);
  }
  context_.pause(hold);
  releaseModifiers(pid, std::move(held));
}

void KeySender::releaseAllModifiers(Pid pid) const {
  // Not the pressed list: this also clears modifiers latched by a key-up that was lost earlier.
  for (const Modifier& modifier : MODIFIERS) context_.post(pid, Event::flagsChanged(modifier.keycode, 0));
}

}  // namespace corvane
