// type_text, press_keys, hold_key, release_modifiers and launch_ios_app through the server, on
// the demo desktop: what each sends, what it answers, what it logs, and what it refuses.

#include <gtest/gtest.h>

#include "EngineFixture.hpp"

namespace corvane::testing {
namespace {

constexpr Pid EDITOR = 502;

class KeyboardTools : public ToolFixture {
 protected:
  void SetUp() override { scenario = sim::demoScenario(); }

  // On the demo desktop startWith's ids are w1 the editor, w2 the phone, w3 the mirroring app's
  // settings.
  std::vector<Posted> sent() { return posted(from); }

  // Seconds between the first and the last event posted since `from`.
  double postSpan() {
    const auto all = lines("post", from);
    return all.empty() ? 0 : all.back().find("t")->asNumber() - all.front().find("t")->asNumber();
  }
};

TEST_F(KeyboardTools, TypingSendsKeysWithShiftAndReturn) {
  startWith("w1");
  EXPECT_EQ(ok("type_text", JSON::object({{"text", "Hi!\n"}})),
            "Typed 4 characters in Text Editor");
  EXPECT_EQ(sent(), concat({stroke(4, {"shift"}), stroke(34), stroke(18, {"shift"}), stroke(36),
                            releaseSweep()}));
  EXPECT_EQ(desktop->document(EDITOR, "editor"), "Hi!\n");
  EXPECT_EQ(logLines, (std::vector<std::string>{"type_text Text Editor len=4 unicode_fallback=0"}));
}

TEST_F(KeyboardTools, CharactersWithoutAKeyGoAsTextAndAreCounted) {
  startWith("w1");
  EXPECT_EQ(ok("type_text", JSON::object({{"text", "café"}})),
            "Typed 4 characters in Text Editor (1 sent as Unicode text events)");
  EXPECT_EQ(sent(), concat({stroke(8), stroke(0), stroke(3), stroke(0, {}, "é"), releaseSweep()}));

  // Carriage returns have no key: each goes as text, and the line feed after it presses Return.
  from = mark();
  EXPECT_EQ(ok("type_text", JSON::object({{"text", "a\r\nb\r\n"}})),
            "Typed 6 characters in Text Editor (2 sent as Unicode text events)");
  const auto cr = stroke(0, {}, "\r");
  EXPECT_EQ(sent(),
            concat({stroke(0), cr, stroke(36), stroke(11), cr, stroke(36), releaseSweep()}));
  EXPECT_EQ(logLines.back(), "type_text Text Editor len=6 unicode_fallback=2");
  EXPECT_EQ(desktop->document(EDITOR, "editor"), "caféa\r\nb\r\n");
}

TEST_F(KeyboardTools, ACharacterTheDesktopCannotMakeEndsTheCallSayingSo) {
  scenario.refuseEvents = {"text"};
  startWith("w1");
  EXPECT_EQ(fails("type_text", JSON::object({{"text", "ab\u00e9cd"}})),
            "Typing in Text Editor stopped after 2 of 5 characters: the desktop could not type "
            "\"\u00e9\" (U+00E9); nothing more was sent.");
  EXPECT_EQ(desktop->document(EDITOR, "editor"), "ab");
  // A refused character that would not show is named by its code point alone.
  from = mark();
  EXPECT_EQ(fails("type_text", JSON::object({{"text", "\r"}})),
            "Typing in Text Editor stopped after 0 of 1 characters: the desktop could not type "
            "U+000D; nothing more was sent.");
}

TEST_F(KeyboardTools, TextLengthIsCountedInScalarsAndCheckedBeforeAnything) {
  start();  // nothing selected: the length is refused before the target is looked for
  EXPECT_EQ(fails("type_text", JSON::object({{"text", std::string(2001, 'a')}})),
            "Text too long (2001 chars, max 2000). Send it in chunks.");
  EXPECT_EQ(posted(), std::vector<Posted>{});
  ok("list_windows");
  ok("select_window", JSON::object({{"window_id", "w1"}}));
  std::string accents;
  for (int i = 0; i < 2000; ++i) accents += "é";
  EXPECT_EQ(ok("type_text", JSON::object({{"text", accents}, {"per_key_delay_ms", 0}})),
            "Typed 2000 characters in Text Editor (2000 sent as Unicode text events)");
  EXPECT_EQ(ok("type_text", JSON::object({{"text", ""}})), "Typed 0 characters in Text Editor");
}

struct DelayCase {
  JSON given;  // per_key_delay_ms / delay_ms; null: absent
  double pause;
};

class KeyDelays : public KeyboardTools, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(KeyDelays, ComeFromTheArgumentOrTheSetting) {
  settings.keyDelay = Seconds{0.04};
  startWith("w1");
  JSON typeArgs = JSON::object({{"text", "ab"}});
  if (!GetParam().given.isNull()) typeArgs.set("per_key_delay_ms", GetParam().given);
  ok("type_text", typeArgs);
  EXPECT_NEAR(postSpan(), 4 * GetParam().pause, 1e-9);  // two strokes, each paused twice

  from = mark();
  JSON pressArgs = JSON::object({{"keys", JSON::array({"a", "b"})}});
  if (!GetParam().given.isNull()) pressArgs.set("delay_ms", GetParam().given);
  ok("press_keys", pressArgs);
  EXPECT_NEAR(postSpan(), 4 * GetParam().pause, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Pauses, KeyDelays,
                         ::testing::Values(DelayCase{JSON(), 0.04}, DelayCase{JSON(0), 0},
                                           DelayCase{JSON(-5), 0}, DelayCase{JSON(1), 0.001},
                                           DelayCase{JSON(" 25 "), 0.025},
                                           DelayCase{JSON(10000), 10.0}));

TEST_F(KeyboardTools, AnUnconfirmedFocusAddsAWarningToEveryResult) {
  scenario.apps[1].focus = {sim::FocusAnswer::never, 0};
  scenario.apps[1].frontmost = false;
  start();
  ok("select_window", JSON::object({{"app", "Text Editor"}}));
  const std::string warning =
      " WARNING: Text Editor did not report itself frontmost within 800 ms, so it may not have "
      "received these keys. Verify the effect before relying on it.";
  EXPECT_EQ(ok("type_text", JSON::object({{"text", "x"}})),
            "Typed 1 characters in Text Editor" + warning);
  EXPECT_EQ(ok("press_keys", JSON::object({{"keys", "x"}})), "Pressed x in Text Editor" + warning);
  EXPECT_EQ(ok("hold_key", JSON::object({{"key", "x"}})),
            "Held x for 500 ms in Text Editor" + warning);
  EXPECT_EQ(ok("release_modifiers"),
            "Released cmd, shift, option, ctrl and fn in Text Editor" + warning);
  // Input was sent all the same.
  EXPECT_EQ(desktop->document(EDITOR, "editor"), "xxx");  // typed, pressed and held
}

TEST_F(KeyboardTools, PressingAChordGivenAsABareString) {
  startWith("w1");
  EXPECT_EQ(ok("press_keys", JSON::object({{"keys", "cmd+a"}})), "Pressed cmd+a in Text Editor");
  EXPECT_EQ(sent(), concat({stroke(0, {"cmd"}), releaseSweep()}));
  EXPECT_EQ(logLines, (std::vector<std::string>{"press_keys Text Editor n=1 x1"}));
}

TEST_F(KeyboardTools, PressingASequenceRepeatedlyReportsItAsWritten) {
  startWith("w1");
  EXPECT_EQ(ok("press_keys", JSON::object({{"keys", JSON::array({" Enter ", "cmd+shift+T", "+"})},
                                           {"repeat", 3}})),
            "Pressed  Enter  cmd+shift+T + in Text Editor x3");
  const auto once = concat({stroke(36), stroke(17, {"cmd", "shift"}), stroke(24, {"shift"})});
  EXPECT_EQ(sent(), concat({once, once, once, releaseSweep()}));
  EXPECT_EQ(logLines, (std::vector<std::string>{"press_keys Text Editor n=3 x3"}));
}

TEST_F(KeyboardTools, HoldingAKeyHoldsItsModifiersToo) {
  startWith("w1");
  EXPECT_EQ(ok("hold_key", JSON::object({{"key", "A"}, {"modifiers", JSON::array({"cmd"})}})),
            "Held cmd+shift+A for 500 ms in Text Editor");
  EXPECT_EQ(sent(), concat({stroke(0, {"cmd", "shift"}), releaseSweep()}));
  const auto events = lines("post", from);
  EXPECT_NEAR(events[3].find("t")->asNumber() - events[2].find("t")->asNumber(), 0.5, 1e-9);
  EXPECT_EQ(events[4].find("t")->asNumber(),
            events[3].find("t")->asNumber());  // no pause after the release
  EXPECT_EQ(
      logLines,
      (std::vector<std::string>{R"(hold_key Text Editor key='A' mods=["cmd", "shift"] ms=500)"}));

  from = mark();
  EXPECT_EQ(ok("hold_key", JSON::object({{"key", "Left"},
                                         {"modifiers", JSON::array({"Command", "alt", "cmd"})},
                                         {"duration_ms", 1200}})),
            "Held cmd+option+Left for 1200 ms in Text Editor");
  EXPECT_EQ(sent(), concat({stroke(123, {"cmd", "option"}), releaseSweep()}));
  EXPECT_NEAR(postSpan(), 1.2, 1e-9);

  ok("hold_key", JSON::object({{"key", "'"}, {"duration_ms", 1}}));
  EXPECT_EQ(logLines.back(), R"(hold_key Text Editor key="'" mods=[] ms=1)");
}

TEST_F(KeyboardTools, ReleasingModifiersSendsTheSweep) {
  startWith("w1");
  EXPECT_EQ(ok("release_modifiers"), "Released cmd, shift, option, ctrl and fn in Text Editor");
  EXPECT_EQ(sent(), releaseSweep());
  EXPECT_EQ(logLines, (std::vector<std::string>{"release_modifiers Text Editor"}));
}

TEST_F(KeyboardTools, LaunchingAnAppDrivesThePhonesShortcuts) {
  startWith("w2");
  EXPECT_EQ(
      ok("launch_ios_app", JSON::object({{"app_name", " Maps\n"}})),
      "Sent the launch sequence for 'Maps' through Corvane (cmd+h, cmd+space, 'Maps', return). "
      "Not verified: check the mirror.");
  EXPECT_EQ(sent(),
            concat({releaseSweep(), stroke(4, {"cmd"}), stroke(49, {"cmd"}), stroke(46, {"shift"}),
                    stroke(0), stroke(35), stroke(1), stroke(36), releaseSweep()}));
  EXPECT_EQ(logLines, (std::vector<std::string>{"launch_ios_app 'Maps' via Corvane"}));
  // Three settle pauses of 0.7 s, and each of the seven strokes pauses twice.
  EXPECT_NEAR(postSpan(), 3 * 0.7 + 7 * 2 * 0.015, 1e-9);
}

TEST_F(KeyboardTools, LaunchSettleIsClampedNotRefused) {
  settings.keyDelay = Seconds{0};
  startWith("w2");
  const std::pair<JSON, double> cases[] = {
      {JSON(99999), 5.0}, {JSON(-5), 0}, {JSON(0), 0}, {JSON("1200"), 1.2}};
  for (const auto& [given, settle] : cases) {
    from = mark();
    ok("launch_ios_app", JSON::object({{"app_name", "It's"}, {"settle_ms", given}}));
    EXPECT_NEAR(postSpan(), 3 * settle, 1e-9) << *writeJSON(given);
  }
  EXPECT_EQ(logLines.back(), R"(launch_ios_app "It's" via Corvane)");
}

TEST_F(KeyboardTools, LaunchRefusesTheMirroringAppsOwnWindow) {
  startWith("w3");
  EXPECT_EQ(
      fails("launch_ios_app", JSON::object({{"app_name", "Maps"}})),
      "The selected window is 'Corvane', which is Corvane's own settings window rather than the "
      "mirror view. Keys sent there act on the Mac app instead of the phone, and Return on its "
      "device list drops the mirroring session. Call list_windows and select the window titled "
      "with the DEVICE name (the phone-shaped one), then try again.");
  EXPECT_EQ(sent(), std::vector<Posted>{});
  EXPECT_EQ(desktop->frontmostPid(), 501);  // the guard runs after the window was focused
}

struct Refusal {
  const char* tool;
  JSON arguments;
  std::string message;
};

class RefusedArguments : public KeyboardTools, public ::testing::WithParamInterface<Refusal> {};

// Validation comes before the target: nothing is selected here, and the argument error wins.
TEST_P(RefusedArguments, BeforeAnythingIsSent) {
  start();
  EXPECT_EQ(fails(GetParam().tool, GetParam().arguments), GetParam().message);
  EXPECT_EQ(posted(), std::vector<Posted>{});
}

JSON manyKeys(size_t n) {
  JSON::Array keys(n, JSON("a"));
  return JSON::object({{"keys", JSON(std::move(keys))}});
}

const std::string UNKNOWN_HYPER = "Unknown modifier 'hyper'. Use: cmd, shift, option, ctrl, fn.";

INSTANTIATE_TEST_SUITE_P(
    Tools, RefusedArguments,
    ::testing::Values(
        Refusal{"type_text", JSON::object(), "Missing required argument 'text'."},
        Refusal{"type_text", JSON::object({{"text", 5}}), "Argument 'text' must be a string."},
        Refusal{"type_text", JSON::object({{"text", "a"}, {"per_key_delay_ms", 1.5}}),
                "Argument 'per_key_delay_ms' must be an integer."},
        // Texts that read as infinity or not-a-number never become a pause.
        Refusal{"type_text", JSON::object({{"text", "a"}, {"per_key_delay_ms", "inf"}}),
                "Argument 'per_key_delay_ms' must be an integer."},
        Refusal{"type_text", JSON::object({{"text", "a"}, {"per_key_delay_ms", 1e300}}),
                "Argument 'per_key_delay_ms' must be an integer."},
        // A pause that would hold the server for hours is refused; 10 s is the longest.
        Refusal{"type_text", JSON::object({{"text", "a"}, {"per_key_delay_ms", 10001}}),
                "per_key_delay_ms must be at most 10000."},
        Refusal{"press_keys", JSON::object({{"keys", "a"}, {"delay_ms", 86400000}}),
                "delay_ms must be at most 10000."},
        // Pauses that add up to more than a minute are refused, naming what asked for them.
        Refusal{"type_text", JSON::object({{"text", "abcd"}, {"per_key_delay_ms", 10000}}),
                "per_key_delay_ms 10000 for 4 characters would pause for 80 s in all; one call "
                "may pause at most 60 s. Send the text in chunks or with a shorter "
                "per_key_delay_ms."},
        Refusal{"press_keys",
                JSON::object({{"keys", manyKeys(100).find("keys")->asArray()},
                              {"repeat", 100},
                              {"delay_ms", 10000}}),
                "delay_ms 10000 for 100 keys with repeat 100 would pause for 200000 s in all; one "
                "call may pause at most 60 s. Lower delay_ms or repeat, or send the keys in "
                "several calls."},
        // Sizes are checked before anything is built from the text.
        Refusal{"type_text", JSON::object({{"text", std::string(1000000, 'a')}}),
                "Text too long (1000000 chars, max 2000). Send it in chunks."},
        Refusal{"press_keys", JSON::object({{"keys", std::string(1000000, '+')}}),
                "Key combo too long (1000000 chars, max 256)."},
        Refusal{"press_keys", JSON::object({{"keys", "cmd+" + std::string(253, 'a')}}),
                "Key combo too long (257 chars, max 256)."},
        Refusal{"press_keys", JSON::object(), "Missing required argument 'keys'."},
        Refusal{"press_keys", JSON::object({{"keys", nullptr}}),
                "Missing required argument 'keys'."},
        Refusal{"press_keys", JSON::object({{"keys", 42}}),
                "Argument 'keys' must be a string or a list of strings."},
        Refusal{"press_keys", JSON::object({{"keys", JSON::object()}}),
                "Argument 'keys' must be a string or a list of strings."},
        Refusal{"press_keys", JSON::object({{"keys", JSON::array({"a", 1})}}),
                "Argument 'keys' must be a list of strings."},
        Refusal{"press_keys", JSON::object({{"keys", JSON::array()}}), "Give at least one key."},
        Refusal{"press_keys", manyKeys(101), "Too many keys (101, max 100). Send them in batches."},
        Refusal{"press_keys", JSON::object({{"keys", "a"}, {"repeat", 0}}),
                "repeat must be between 1 and 100."},
        Refusal{"press_keys", JSON::object({{"keys", "a"}, {"repeat", 101}}),
                "repeat must be between 1 and 100."},
        Refusal{"press_keys", JSON::object({{"keys", "a"}, {"repeat", "nan"}}),
                "Argument 'repeat' must be an integer."},
        Refusal{"press_keys", JSON::object({{"keys", JSON::array({"cmd+a", "nosuchkey"})}}),
                "Unknown key 'nosuchkey'."},
        Refusal{"press_keys", JSON::object({{"keys", JSON::array({"hyper+a"})}}), UNKNOWN_HYPER},
        Refusal{"press_keys", JSON::object({{"keys", " \n"}}), "Empty key combo."},
        Refusal{"press_keys", JSON::object({{"keys", "a"}, {"delay_ms", "-inf"}}),
                "Argument 'delay_ms' must be an integer."},
        Refusal{"hold_key", JSON::object(), "Missing required argument 'key'."},
        Refusal{"hold_key", JSON::object({{"key", "zz"}, {"duration_ms", 0}}),
                "duration_ms must be between 1 and 10000."},
        Refusal{"hold_key", JSON::object({{"key", "a"}, {"duration_ms", 10001}}),
                "duration_ms must be between 1 and 10000."},
        Refusal{"hold_key", JSON::object({{"key", "a"}, {"duration_ms", "infinity"}}),
                "Argument 'duration_ms' must be an integer."},
        Refusal{"hold_key", JSON::object({{"key", "zz"}, {"modifiers", JSON::array({"hyper"})}}),
                "Unknown key 'zz'."},
        Refusal{"hold_key", JSON::object({{"key", "a"}, {"modifiers", JSON::array({" Hyper "})}}),
                UNKNOWN_HYPER},
        Refusal{"hold_key", JSON::object({{"key", "a"}, {"modifiers", "cmd"}}),
                "Argument 'modifiers' must be a list of strings."},
        Refusal{"launch_ios_app", JSON::object(), "Missing required argument 'app_name'."},
        Refusal{"launch_ios_app", JSON::object({{"app_name", " \t\n "}}),
                "Give an app name of 1-60 characters."},
        Refusal{"launch_ios_app", JSON::object({{"app_name", std::string(61, 'x')}}),
                "Give an app name of 1-60 characters."},
        Refusal{"launch_ios_app", JSON::object({{"app_name", "Maps"}, {"settle_ms", "nan"}}),
                "Argument 'settle_ms' must be an integer."},
        Refusal{"type_text", JSON::object({{"text", "a"}}),
                "No window selected. Call list_windows, then select_window."},
        Refusal{"release_modifiers", JSON::object(),
                "No window selected. Call list_windows, then select_window."}));

TEST_F(KeyboardTools, PausesUpToAMinuteInAllAreAccepted) {
  startWith("w1");
  ok("press_keys", JSON::object({{"keys", JSON::array({"a", "b", "c"})}, {"delay_ms", 10000}}));
  EXPECT_NEAR(postSpan(), 60, 1e-9);  // six pauses: the release sweep follows the last one
}

TEST_F(KeyboardTools, TheKeyDelaySettingCountsTowardsTheBudgetToo) {
  settings.keyDelay = Seconds{5};
  startWith("w2");
  EXPECT_EQ(fails("type_text", JSON::object({{"text", std::string(7, 'a')}})),
            "The key delay of 5000 ms (KEYS_KEY_DELAY_MS) for 7 characters would pause for 70 s "
            "in all; one call may pause at most 60 s. Send the text in chunks or with a shorter "
            "per_key_delay_ms.");
  // Home, Spotlight, four letters and Return pause twice each, after three settles.
  EXPECT_EQ(fails("launch_ios_app", JSON::object({{"app_name", "Maps"}})),
            "settle_ms 700 with the key delay of 5000 ms (KEYS_KEY_DELAY_MS) would pause for 72 s "
            "in all; one call may pause at most 60 s. Lower KEYS_KEY_DELAY_MS.");
  EXPECT_EQ(sent(), std::vector<Posted>{});
}

TEST_F(KeyboardTools, AnAppNameIsCountedInScalars) {
  settings.keyDelay = Seconds{0};
  startWith("w2");
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "é";
  EXPECT_FALSE(
      call("launch_ios_app", JSON::object({{"app_name", sixty}, {"settle_ms", 0}})).isError);
}

}  // namespace
}  // namespace corvane::testing
