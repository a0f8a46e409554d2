#pragma once
// The keymap our virtual keyboard uploads: XKB text of our own with one key per keysym we type,
// so a key event means the same keysym whatever layout the compositor's keyboards use. The
// engine's keys sit where a US keyboard has them; characters beyond them get keys on free codes.
// Types and compat are written inline: it compiles without the xkeyboard-config data files.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xkb_context;

namespace corvane::wayland {

struct KeyStroke {
  std::uint32_t evdevCode;  // the keymap's keycode minus 8, as the key request takes it
  bool shifted;             // Shift must be held: the keysym is the key's second level
};

class WaylandKeymap {
 public:
  // The starting set: a key for each engine key code's keysym (US positions, their shifted
  // characters on the second level) and the modifier keys.
  WaylandKeymap();
  ~WaylandKeymap();
  WaylandKeymap(const WaylandKeymap&) = delete;
  WaylandKeymap& operator=(const WaylandKeymap&) = delete;

  // The key that gives `keysym`; none when the keymap lacks it.
  std::optional<KeyStroke> strokeFor(std::uint32_t keysym) const;
  // A key for `keysym` (a character outside the keymap), added when missing; the text then
  // changes and generation() grows, so the caller uploads it again. Codes stay within X11's
  // 8 to 255: when none is free, the added key whose add() came longest ago gives up its code.
  // None, and error() says why, when `keysym` is no keysym or the text would not compile; the
  // keymap then stays as it was.
  std::optional<KeyStroke> add(std::uint32_t keysym);

  // The XKB text to upload.
  const std::string& text() const { return text_; }
  // Grows whenever text() changes; the starting set is generation 1.
  std::uint64_t generation() const { return generation_; }
  // The compiled keymap's modifier mask for the engine's EventFlag bits (shift, control,
  // option, command, capsLock); other bits count for nothing.
  std::uint32_t modifierMask(std::uint64_t engineFlags) const;
  // Why the last compilation failed; empty when text() compiled.
  const std::string& error() const { return error_; }

  // libxkbcommon's warnings and errors for `text`, compiled without any data files; empty when
  // it compiles cleanly.
  static std::string compileProblems(const std::string& text);

 private:
  enum class KeyType { oneLevel, twoLevel, alphabetic };
  struct Key {
    std::uint32_t keycode;  // the keymap's: evdev code + 8
    KeyType type;
    std::uint32_t level1;
    std::uint32_t level2;  // 0 (NoSymbol) on a one-level key
    std::uint64_t lastUse = 0;  // an added key's last add(); 0 for the starting keys
  };
  struct ContextFree {
    void operator()(xkb_context* context) const;
  };

  // A starting key: letters get their capital, US keys their shifted character.
  void addStartingKey(std::uint32_t keycode, std::uint32_t keysym);
  // Rebuilds the text from keys_ and compiles it; false (error_ set) when it does not compile.
  bool rebuild();

  // The lowest keycode no key has; none when all are taken.
  std::optional<std::uint32_t> freeKeycode() const;

  std::unique_ptr<xkb_context, ContextFree> context_;
  std::vector<Key> keys_;
  std::size_t startingKeys_ = 0;
  std::uint64_t uses_ = 0;
  std::string text_;
  std::uint64_t generation_ = 0;
  std::string error_;
  std::array<std::uint32_t, 5> modifierMasks_{};  // shift, control, option, command, capsLock
};

}  // namespace corvane::wayland
