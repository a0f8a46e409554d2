// Keyboard input as events posted straight to the window's process: modifiers, key strokes,
// characters with a Unicode fallback, the timed modifier tap of the activation chord, and the
// sweep that clears modifiers an app may believe are still held.

#include "engine/Engine.hpp"
#include "keys/Keys.hpp"
#include "mcp/Tool.hpp"

namespace corvane {

HeldModifiers Engine::pressModifiers(Pid pid, const std::vector<std::string>& names) {
  HeldModifiers held;
  for (const auto& name : names) {
    // Callers pass names normModifiers has accepted; anything else is simply not pressed.
    const auto it = MODIFIER_BY_NAME.find(name);
    if (it == MODIFIER_BY_NAME.end()) continue;
    held.flags |= it->second.mask;
    post(pid, Event::flagsChanged(it->second.keycode, held.flags));
    held.pressed.push_back(it->second);
  }
  return held;
}

void Engine::releaseModifiers(Pid pid, HeldModifiers held) {
  for (auto it = held.pressed.rbegin(); it != held.pressed.rend(); ++it) {
    held.flags &= ~it->mask;
    post(pid, Event::flagsChanged(it->keycode, held.flags));
  }
}

void Engine::keyStroke(Pid pid, std::uint16_t keycode, const std::vector<std::string>& modifiers,
                       double pauseSeconds) {
  HeldModifiers held = pressModifiers(pid, modifiers);
  post(pid, Event::keyDown(keycode, held.flags));
  pause(pauseSeconds);
  post(pid, Event::keyUp(keycode, held.flags));
  releaseModifiers(pid, std::move(held));
  pause(pauseSeconds);
}

void Engine::holdKeyDown(Pid pid, std::uint16_t keycode, const std::vector<std::string>& modifiers,
                         double seconds) {
  HeldModifiers held = pressModifiers(pid, modifiers);
  post(pid, Event::keyDown(keycode, held.flags));
  pause(seconds);
  post(pid, Event::keyUp(keycode, held.flags));
  releaseModifiers(pid, std::move(held));
}

bool Engine::typeChar(Pid pid, std::string_view character, std::optional<double> delay) {
  const double d = delay.value_or(settings_.keyDelay);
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
    post(pid, down);
    pause(d);
    post(pid, up);
    pause(d);
    return true;
  }
}

void Engine::tapModifiers(Pid pid, const std::vector<std::string>& names, double hold) {
  HeldModifiers held;
  for (const auto& name : names) {
    const auto it = MODIFIER_BY_NAME.find(name);
    if (it == MODIFIER_BY_NAME.end()) {
      releaseModifiers(pid, std::move(held));  // never leave a modifier down behind an error
      throw ToolError("Unknown modifier '" + name + "'.");
    }
    held.flags |= it->second.mask;
    post(pid, Event::flagsChanged(it->second.keycode, held.flags));
    held.pressed.push_back(it->second);
  }
  pause(hold);
  releaseModifiers(pid, std::move(held));
}

void Engine::releaseAllModifiers(Pid pid) {
  // Not the pressed list: this also clears modifiers latched by a key-up that was lost earlier.
  for (const Modifier& modifier : MODIFIERS) post(pid, Event::flagsChanged(modifier.keycode, 0));
}

}  // namespace corvane
