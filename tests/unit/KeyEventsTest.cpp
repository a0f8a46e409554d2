// Keyboard events as the receiving process sees them: order, key codes, flags, text and pauses.

#include <gtest/gtest.h>

#include "EngineFixture.hpp"
#include "mcp/Tool.hpp"

namespace corvane::testing {
namespace {

constexpr Pid EDITOR = 100;

class KeyEvents : public EngineFixture {
 protected:
  void SetUp() override {
    sim::AppSpec& editor = scenario.addApp(EDITOR, "Editor", "com.example.editor");
    editor.frontmost = true;
    editor.addWindow("Doc", {0, 0, 600, 400}).document = "";
    start();
  }
};

TEST_F(KeyEvents, AChordWrapsTheKeyInItsModifiersInOrder) {
  engine->keys().keyStroke(EDITOR, 17, {"cmd", "shift"}, Seconds{0});
  EXPECT_EQ(posted(),
            (std::vector<Posted>{mod(55, CMD), mod(56, CMD | SHIFT), down(17, CMD | SHIFT),
                                 up(17, CMD | SHIFT), mod(56, CMD), mod(55, 0)}));
}

TEST_F(KeyEvents, AStrokePausesAfterTheDownAndAfterTheRelease) {
  const double t0 = now();
  engine->keys().keyStroke(EDITOR, 0, {"ctrl"}, Seconds{0.015});
  std::vector<double> times;
  for (const JSON& line : lines("post")) times.push_back(line.find("t")->asNumber() - t0);
  EXPECT_EQ(times, (std::vector<double>{0, 0, 0.015, 0.015}));
  EXPECT_NEAR(now() - t0, 0.03, 1e-9);
}

struct CharacterCase {
  std::string character;
  bool unicode;
  std::vector<Posted> events;
};

class TypeCharacter : public KeyEvents, public ::testing::WithParamInterface<CharacterCase> {};

TEST_P(TypeCharacter, PostsItsKeyOrItsText) {
  const CharacterCase& c = GetParam();
  EXPECT_EQ(engine->keys().typeChar(EDITOR, c.character, Seconds{0}), c.unicode);
  EXPECT_EQ(posted(), c.events);
  EXPECT_EQ(desktop->document(EDITOR, "Doc"), c.character);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, TypeCharacter,
    ::testing::Values(
        CharacterCase{"a", false, {down(0), up(0)}},
        CharacterCase{"A", false, {mod(56, SHIFT), down(0, SHIFT), up(0, SHIFT), mod(56, 0)}},
        CharacterCase{"!", false, {mod(56, SHIFT), down(18, SHIFT), up(18, SHIFT), mod(56, 0)}},
        CharacterCase{"\n", false, {down(36), up(36)}},
        CharacterCase{"\t", false, {down(48), up(48)}},
        CharacterCase{"é", true, {down(0, 0, "é"), up(0, 0, "é")}},
        CharacterCase{"€", true, {down(0, 0, "€"), up(0, 0, "€")}},
        CharacterCase{"\r", true, {down(0, 0, "\r"), up(0, 0, "\r")}},
        CharacterCase{"🙂", true, {down(0, 0, "🙂"), up(0, 0, "🙂")}}));

TEST_F(KeyEvents, TypingUsesTheKeyDelayUnlessGivenOne) {
  double t0 = now();
  engine->keys().typeChar(EDITOR, "é");
  EXPECT_NEAR(now() - t0, 2 * settings.keyDelay.count(), 1e-9);
  t0 = now();
  engine->keys().typeChar(EDITOR, "x", Seconds{0.1});
  EXPECT_NEAR(now() - t0, 0.2, 1e-9);
}

TEST_F(KeyEvents, NoDelayMeansNoPauseAtAll) {
  const double t0 = now();
  for (const char* c : {"H", "i", "é", "\n"}) engine->keys().typeChar(EDITOR, c, Seconds{0});
  for (const JSON& line : lines("post")) EXPECT_EQ(line.find("t")->asNumber(), t0);
  EXPECT_EQ(desktop->document(EDITOR, "Doc"), "Hié\n");
}

TEST_F(KeyEvents, ReleaseAllSweepsEveryModifierInTableOrder) {
  engine->keys().releaseAllModifiers(EDITOR);
  EXPECT_EQ(posted(), releaseSweep());
}

TEST_F(KeyEvents, ATapHoldsTheModifiersThenReleasesThemInReverse) {
  const double t0 = now();
  engine->keys().tapModifiers(EDITOR, {"ctrl", "option"}, Seconds{0.12});
  EXPECT_EQ(posted(), (std::vector<Posted>{mod(59, CTRL), mod(58, CTRL | OPTION), mod(58, CTRL),
                                           mod(59, 0)}));
  const auto all = lines("post");
  EXPECT_EQ(all[1].find("t")->asNumber(), t0);
  EXPECT_NEAR(all[2].find("t")->asNumber() - t0, 0.12, 1e-9);
}

TEST_F(KeyEvents, ATapWithAnUnknownNameReleasesWhatItPressed) {
  try {
    engine->keys().tapModifiers(EDITOR, {"cmd", "hyper", "shift"}, Seconds{0.12});
    ADD_FAILURE() << "tapped an unknown modifier";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message(), "Unknown modifier 'hyper'.");
  }
  EXPECT_EQ(posted(), (std::vector<Posted>{mod(55, CMD), mod(55, 0)}));
}

TEST_F(KeyEvents, PressAndReleaseSkipNamesThatAreNoModifier) {
  HeldModifiers held = engine->keys().pressModifiers(EDITOR, {"option", "nonsense", "fn"});
  EXPECT_EQ(held.flags, OPTION | 0x800000);
  engine->keys().releaseModifiers(EDITOR, held);
  EXPECT_EQ(posted(), (std::vector<Posted>{mod(58, OPTION), mod(63, OPTION | 0x800000),
                                           mod(63, OPTION), mod(58, 0)}));
}

TEST_F(KeyEvents, EventsTheSystemRefusesAreSkipped) {
  sim::Scenario refusing = scenario;
  refusing.refuseEvents = {"keyboard"};
  sim::SimDesktop quiet(refusing, {.keepJournal = true});
  Engine onQuiet(quiet, settings, [](std::string_view) {});
  EXPECT_TRUE(onQuiet.keys().typeChar(EDITOR, "é", Seconds{0.01}));  // the sequence still runs, pauses included
  onQuiet.keys().releaseAllModifiers(EDITOR);
  EXPECT_EQ(quiet.postedEvents(), 0);
  EXPECT_NEAR(quiet.clock().uptime(), 0.02, 1e-9);
}

}  // namespace
}  // namespace corvane::testing
