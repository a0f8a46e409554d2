#pragma once
// Keyboard input as events posted straight to the window's process: modifiers, key strokes,
// characters with a Unicode fallback, the timed modifier tap of the activation chord, and the
// sweep that clears modifiers an app may believe are still held.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineContext.hpp"
#include "keys/KeyTables.hpp"

namespace corvane {

// What pressModifiers hands back to releaseModifiers.
struct HeldModifiers {
  std::uint64_t flags = 0;
  std::vector<Modifier> pressed;  // in press order
};

class KeySender {
 public:
  explicit KeySender(const EngineContext& context) : context_(context) {}

  HeldModifiers pressModifiers(Pid pid, const std::vector<std::string>& names) const;
  void releaseModifiers(Pid pid, HeldModifiers held) const;
  // Modifiers down, key down, pause, key up, modifiers up, pause.
  void keyStroke(Pid pid, std::uint16_t keycode, const std::vector<std::string>& modifiers,
                 Seconds pause) const;
  // Modifiers down, one key-down, the hold, one key-up, modifiers up. No repeated key-downs:
  // auto-repeat is the receiving system's business, and synthetic events get none.
  void holdKeyDown(Pid pid, std::uint16_t keycode, const std::vector<std::string>& modifiers,
                   Seconds duration) const;
  // One character; true when it had no key and went as Unicode text. No delay: the key delay.
  bool typeChar(Pid pid, std::string_view character,
                std::optional<Seconds> delay = std::nullopt) const;
  // Presses the modifiers together, holds them for `hold` and releases them. Throws ToolError
  // for a name that is not a modifier, after releasing what it pressed.
  void tapModifiers(Pid pid, const std::vector<std::string>& names, Seconds hold) const;
  void releaseAllModifiers(Pid pid) const;

 private:
  const EngineContext& context_;
};

}  // namespace corvane
