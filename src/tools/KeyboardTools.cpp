#include "tools/KeyboardTools.hpp"

#include <algorithm>
#include <cstdio>

#include "keys/Keys.hpp"
#include "keys/PyRepr.hpp"
#include "mcp/Schema.hpp"
#include "tools/CallBounds.hpp"
#include "text/Scalars.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

constexpr std::size_t MAX_TEXT_SCALARS = 2000;
constexpr std::size_t MAX_KEYS = 100;
constexpr std::int64_t MAX_REPEAT = 100;
constexpr std::int64_t MAX_HOLD_MS = 10000;
constexpr std::int64_t MAX_PAUSE_MS = MAX_HOLD_MS;
constexpr std::int64_t MAX_SETTLE_MS = 5000;
constexpr std::size_t MAX_APP_NAME_SCALARS = 60;

// Virtual key codes of the phone's launch shortcuts.
constexpr std::uint16_t KEY_H = 4;
constexpr std::uint16_t KEY_SPACE = 49;
constexpr std::uint16_t KEY_RETURN = 36;

// A character for a sentence: itself in quotes and its code point ("é" (U+00E9)), the code
// point alone for one that would not show (a control or a space).
std::string describeScalar(const std::string& scalar) {
  const char32_t c = text::singleScalar(scalar).value_or(U'\uFFFD');
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c <= 0x20 || c == 0x7F) return code;
  return "\"" + scalar + "\" (" + code + ")";
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

// ["cmd", "shift"], the form the hold_key log line shows its modifiers in.
std::string quotedList(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", \"" : "\"") + names[i] + "\"";
  return out + "]";
}

ToolResult typeText(Engine& engine, const Args& args) {
  const std::string text = args.requiredString("text");
  // Counted before anything is built from it: the text may be megabytes long.
  const std::size_t count = text::scalarCount(text);
  if (count > MAX_TEXT_SCALARS) {
    throw ToolError("Text too long (" + std::to_string(count) + " chars, max " +
                    std::to_string(MAX_TEXT_SCALARS) + "). Send it in chunks.");
  }
  const PauseSource pause = pauseArgument(args, "per_key_delay_ms", engine, MAX_PAUSE_MS);
  // Each character pauses after its key-down and after its key-up.
  requirePauseWithinBudget(pause.duration.count() * 2 * static_cast<double>(count),
                           pause.sentenceStart() + " for " + std::to_string(count) + " characters",
                           "Send the text in chunks or with a shorter per_key_delay_ms.");
  const std::vector<std::string> scalars = text::scalarsOf(text);
  const WindowRef entry = engine.target();

  std::size_t fallbacks = 0;
  DeliveredCount typed(engine);
  for (const std::string& scalar : scalars) {
    stopIfCutShort(engine, *entry, "Typing",
                   " after " + std::to_string(typed.count()) + " of " + std::to_string(count) +
                       " characters");
    const std::uint64_t refusedBefore = engine.context().refusedPosts();
    if (engine.keys().typeChar(entry->pid, scalar, pause.duration)) ++fallbacks;
    if (engine.context().refusedPosts() != refusedBefore) {
      // The desktop could not make this character (X11 with every spare key code taken, say):
      // going on would answer with text other than the one asked for.
      engine.keys().releaseAllModifiers(entry->pid);
      throw ToolError("Typing in " + entry->app + " stopped after " + std::to_string(typed.count()) +
                      " of " + std::to_string(count) + " characters: the desktop could not type " +
                      describeScalar(scalar) + "; nothing more was sent.");
    }
    typed.sent();
  }
  confirmSent(engine, *entry, "Typing",
              [&] { return " after " + std::to_string(typed.count()) + " characters"; });
  engine.log("type_text " + entry->app + " len=" + std::to_string(scalars.size()) +
             " unicode_fallback=" + std::to_string(fallbacks));
  std::string result = "Typed " + std::to_string(scalars.size()) + " characters in " + entry->app;
  if (fallbacks > 0) result += " (" + std::to_string(fallbacks) + " sent as Unicode text events)";
  result += engine.focuser().focusNote(*entry);
  engine.keys().releaseAllModifiers(entry->pid);
  return result;
}

std::vector<std::string> keyItems(const Args& args) {
  const auto raw = args.value("keys");
  if (!raw) throw ToolError(missingArgumentMessage("keys"));
  if (raw->isString()) return {raw->asString()};  // one item, never split
  if (raw->isArray()) return *args.optStringList("keys");
  throw ToolError("Argument 'keys' must be a string or a list of strings.");
}

ToolResult pressKeys(Engine& engine, const Args& args) {
  const std::vector<std::string> items = keyItems(args);
  if (items.empty()) throw ToolError("Give at least one key.");
  if (items.size() > MAX_KEYS) {
    throw ToolError("Too many keys (" + std::to_string(items.size()) +
                    ", max 100). Send them in batches.");
  }
  const std::int64_t repeat = args.optInt("repeat").value_or(1);
  if (repeat < 1 || repeat > MAX_REPEAT) throw ToolError("repeat must be between 1 and 100.");
  // Every item is understood before the first key goes out.
  std::vector<ResolvedKey> chords;
  for (const std::string& item : items) chords.push_back(parseCombo(item));
  const PauseSource pause = pauseArgument(args, "delay_ms", engine, MAX_PAUSE_MS);
  // Each stroke pauses after its key-down and after its key-up.
  const std::int64_t strokes = static_cast<std::int64_t>(chords.size()) * repeat;
  requirePauseWithinBudget(pause.duration.count() * 2 * static_cast<double>(strokes),
                           pause.sentenceStart() + " for " + std::to_string(chords.size()) +
                               " keys with repeat " + std::to_string(repeat),
                           "Lower delay_ms or repeat, or send the keys in several calls.");
  const WindowRef entry = engine.target();

  DeliveredCount pressed(engine);
  for (std::int64_t round = 0; round < repeat; ++round) {
    for (const ResolvedKey& chord : chords) {
      stopIfCutShort(engine, *entry, "Pressing keys",
                     " after " + std::to_string(pressed.count()) + " of " + std::to_string(strokes) +
                         " key presses");
      engine.keys().keyStroke(entry->pid, chord.keycode, chord.modifiers, pause.duration);
      pressed.sent();
    }
  }
  confirmSent(engine, *entry, "Pressing keys",
              [&] { return " after " + std::to_string(pressed.count()) + " key presses"; });
  engine.log("press_keys " + entry->app + " n=" + std::to_string(items.size()) + " x" +
             std::to_string(repeat));
  std::string result = "Pressed " + join(items, " ") + " in " + entry->app;
  if (repeat >= 2) result += " x" + std::to_string(repeat);
  result += engine.focuser().focusNote(*entry);
  engine.keys().releaseAllModifiers(entry->pid);
  return result;
}

ToolResult holdKey(Engine& engine, const Args& args) {
  const std::string key = args.requiredString("key");
  const std::int64_t durationMs = args.optInt("duration_ms").value_or(500);
  if (durationMs < 1 || durationMs > MAX_HOLD_MS)
    throw ToolError("duration_ms must be between 1 and 10000.");
  const ResolvedKey resolved = resolveKeyOrFail(key);
  std::vector<std::string> modifiers =
      args.optStringList("modifiers").value_or(std::vector<std::string>{});
  modifiers.insert(modifiers.end(), resolved.modifiers.begin(), resolved.modifiers.end());
  modifiers = normModifiers(modifiers);
  const WindowRef entry = engine.target();

  engine.keys().holdKeyDown(entry->pid, resolved.keycode, modifiers,
                            Seconds{static_cast<double>(durationMs) / 1000});
  // The hold ends early when the shutdown interrupts it or the window is lost; the key and
  // modifiers are up by now.
  stopIfCutShort(engine, *entry, "Holding " + key,
                 " before " + std::to_string(durationMs) + " ms had passed");
  confirmSent(engine, *entry, "Holding " + key, "");

  engine.log("hold_key " + entry->app + " key=" + pyRepr(key) + " mods=" + quotedList(modifiers) +
             " ms=" + std::to_string(durationMs));
  std::vector<std::string> chord = modifiers;
  chord.push_back(key);
  std::string result = "Held " + join(chord, "+") + " for " + std::to_string(durationMs) +
                       " ms in " + entry->app + engine.focuser().focusNote(*entry);
  engine.keys().releaseAllModifiers(entry->pid);
  return result;
}

ToolResult launchIosApp(Engine& engine, const Args& args) {
  const std::string name(text::trimWhitespaceAndNewlines(args.requiredString("app_name")));
  const std::size_t count = text::scalarCount(name);  // before anything is built from it
  if (count == 0 || count > MAX_APP_NAME_SCALARS) {
    throw ToolError("Give an app name of 1-60 characters.");
  }
  const std::vector<std::string> scalars = text::scalarsOf(name);
  const std::int64_t settleMs =
      std::clamp<std::int64_t>(args.optInt("settle_ms").value_or(700), 0, MAX_SETTLE_MS);
  const double settle = static_cast<double>(settleMs) / 1000;
  // Only the key delay setting can make this long: three settles of at most 5 s, then key
  // strokes (Home, Spotlight, the name, Return) that pause twice each.
  const PauseSource keyDelay = keyDelayPause(engine);
  const double kd = keyDelay.duration.count();
  const double strokes = static_cast<double>(scalars.size() + 3);
  requirePauseWithinBudget(3 * settle + (kd > 0 ? kd * 2 * strokes : 0),
                           "settle_ms " + std::to_string(settleMs) + " with " + keyDelay.origin,
                           "Lower KEYS_KEY_DELAY_MS.");
  const WindowRef entry = engine.target();

  // The mirroring app's own windows (its settings, its device list) are titled after the app;
  // the mirror view is titled with the device's name. Keys sent to the former act on the Mac.
  const std::string title(text::trimWhitespaceAndNewlines(entry->title));
  const std::string app(text::trimWhitespaceAndNewlines(entry->app));
  if (!title.empty() && !app.empty() && text::toLower(title).starts_with(text::toLower(app))) {
    throw ToolError("The selected window is '" + title + "', which is " + app +
                    "'s own settings window rather than the mirror view. Keys sent there act on "
                    "the Mac app instead of the phone, and Return on its device list drops the "
                    "mirroring session. Call list_windows and select the window titled with the "
                    "DEVICE name (the phone-shaped one), then try again.");
  }

  const Pid pid = entry->pid;
  const auto stopIfCutShortNow = [&] {
    stopIfCutShort(engine, *entry, "The launch sequence", "");
  };
  engine.keys().releaseAllModifiers(pid);
  engine.keys().keyStroke(pid, KEY_H, {"cmd"}, Seconds{kd});  // Home
  engine.context().pause(Seconds{settle});
  stopIfCutShortNow();
  engine.keys().keyStroke(pid, KEY_SPACE, {"cmd"}, Seconds{kd});  // Spotlight
  engine.context().pause(Seconds{settle});
  for (const std::string& scalar : scalars) {
    stopIfCutShortNow();
    engine.keys().typeChar(pid, scalar);
  }
  engine.context().pause(Seconds{settle});
  stopIfCutShortNow();
  engine.keys().keyStroke(pid, KEY_RETURN, {}, Seconds{kd});  // open the top hit
  engine.keys().releaseAllModifiers(pid);
  confirmSent(engine, *entry, "The launch sequence", "");

  engine.log("launch_ios_app " + pyRepr(name) + " via " + entry->app);
  return "Sent the launch sequence for " + pyRepr(name) + " through " + entry->app +
         " (cmd+h, cmd+space, " + pyRepr(name) + ", return). Not verified: check the mirror." +
         engine.focuser().focusNote(*entry);
}

ToolResult releaseModifiers(Engine& engine) {
  const WindowRef entry = engine.target();
  engine.keys().releaseAllModifiers(entry->pid);
  engine.log("release_modifiers " + entry->app);
  return "Released cmd, shift, option, ctrl and fn in " + entry->app + engine.focuser().focusNote(*entry);
}


Tool typeTextTool(Engine& engine) {
  return Tool{
      "type_text",
      "Type text into the selected window as real key presses (US layout). Newlines press "
      "Return.\n\nCharacters outside the US keyboard map are sent as Unicode text events, which "
      "apps that\nread raw keycodes may ignore.",
      schema(JSON::object({
                 {"text", property("string", "Text")},
                 {"per_key_delay_ms", nullable("integer", "Per Key Delay Ms")},
             }),
             {"text"}),
      [&engine](const Args& args) { return typeText(engine, args); },
  };
}

Tool pressKeysTool(Engine& engine) {
  const JSON keys = JSON::object({
      {"anyOf", JSON::array({JSON::object({{"type", "array"},
                                           {"items", JSON::object({{"type", "string"}})}}),
                             JSON::object({{"type", "string"}})})},
      {"title", "Keys"},
  });
  return Tool{
      "press_keys",
      "Press a key, a chord, or a sequence of them, in the selected window.\n\nEach item is a key "
      "name or a '+'-joined chord, applied in order:\n['cmd+a', 'delete', 'h', 'i', 'enter']. A "
      "single key may be given as a bare string,\ne.g. 'escape' or 'cmd+a'. delay_ms overrides the "
      "gap between keys, and repeat\nrepeats the whole sequence - synthetic events get no "
      "auto-repeat of their own.\n\nNamed keys: return/enter, tab, space, delete/backspace, "
      "forwarddelete, escape/esc,\nup, down, left, right, home, end, pageup, pagedown, f1-f15. Any "
      "single character\nalso works. Modifiers: cmd, shift, option/alt, ctrl, fn.",
      schema(JSON::object({
                 {"keys", keys},
                 {"delay_ms", nullable("integer", "Delay Ms")},
                 {"repeat", property("integer", "Repeat", JSON(1))},
             }),
             {"keys"}),
      [&engine](const Args& args) { return pressKeys(engine, args); },
  };
}

Tool holdKeyTool(Engine& engine) {
  return Tool{
      "hold_key",
      "Hold one key down for duration_ms, then release it.\n\nFor apps that read key state "
      "continuously (games, remote-control and mirroring\nviews). It does NOT produce repeated "
      "characters in a text field: synthetic events\nget no auto-repeat, so use press_keys with "
      "repeat for that.",
      schema(JSON::object({
                 {"key", property("string", "Key")},
                 {"duration_ms", property("integer", "Duration Ms", JSON(500))},
                 {"modifiers", stringList("Modifiers", ListDefault::null)},
             }),
             {"key"}),
      [&engine](const Args& args) { return holdKey(engine, args); },
  };
}

Tool launchIosAppTool(Engine& engine) {
  return Tool{
      "launch_ios_app",
      "Launch an app on the iPhone/iPad mirrored in the selected window.\n\nDrives the phone's own "
      "hardware-keyboard shortcuts: Home (cmd+h), Spotlight\n(cmd+space), type the name, Return to "
      "open the top hit. Select the mirror window\nfirst, and the device must be Bluetooth-paired "
      "so iOS accepts hardware keys.\n\nThe phone needs a moment between steps; settle_ms tunes "
      "that if the sequence runs\nahead of a slow device. This server cannot see the phone, so the "
      "result says what was\nsent, NOT that the app opened - check the mirror to confirm.",
      schema(JSON::object({
                 {"app_name", property("string", "App Name")},
                 {"settle_ms", property("integer", "Settle Ms", JSON(700))},
             }),
             {"app_name"}),
      [&engine](const Args& args) { return launchIosApp(engine, args); },
  };
}

Tool releaseModifiersTool(Engine& engine) {
  return Tool{
      "release_modifiers",
      "Force-release cmd, shift, option, ctrl and fn in the selected window.\n\nUse when input "
      "starts behaving as though a modifier is stuck - typing triggering\nshortcuts, or a mirrored "
      "phone switching apps instead of accepting text. A modifier\nlatches when its key-up never "
      "arrives, for instance if the receiving app is hidden or\nquits between the press and the "
      "release.",
      schema(JSON::object()),
      [&engine](const Args&) { return releaseModifiers(engine); },
  };
}

}  // namespace

std::vector<Tool> keyboardTools(Engine& engine) {
  return {typeTextTool(engine), pressKeysTool(engine), holdKeyTool(engine),
          launchIosAppTool(engine), releaseModifiersTool(engine)};
}

}  // namespace corvane
