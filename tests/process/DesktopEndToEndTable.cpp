// The server against a real desktop, on every desktop of desktopsUnderTest(): logging windows
// of the test's own, and everything asserted from what they received or what the capture shows.
// Where a desktop cannot do a case, the case's skip message says why.

#include <algorithm>

#include "../unit/PngPixels.hpp"
#include "DesktopFixture.hpp"
#include "text/Base64.hpp"

namespace corvane::testing {
namespace {

class DesktopEndToEnd : public DesktopFixture, public ::testing::WithParamInterface<const DesktopKind*> {
 protected:
  void SetUp() override { startDesktop(*GetParam()); }

  // Waits until `condition` holds for what `window` received; the last reading either way.
  Received once(const LoggingWindow& window, const std::function<bool(const Received&)>& condition) {
    Received r;
    eventually(5, [&] {
      r = desktop->received(window);
      return condition(r);
    });
    return r;
  }
};

TEST_P(DesktopEndToEnd, TypePressClickAndScrollReachTheWindow) {
  const LoggingWindow window = startWindow("Notes");
  Subprocess server({binaryPath()}, serverEnv());
  const std::string id = windowId(server, window);
  ASSERT_FALSE(id.empty());
  const auto selected = readJSON(call(server, "select_window", JSON::object({{"window_id", id}})));
  ASSERT_TRUE(selected);
  EXPECT_EQ(*selected->find("focus_confirmed"), JSON(true));
  EXPECT_EQ(*selected->find("pid"), JSON(window.pid));

  // Shifted keys, a character from Latin-1 and one beyond it, neither on the US keymap.
  EXPECT_TRUE(call(server, "type_text", JSON::object({{"text", "Hi é€!"}, {"per_key_delay_ms", 0}}))
                  .starts_with("Typed 6 characters in " + window.app));
  Received r = once(window, [](const Received& r) { return r.typed().size() >= 6; });
  EXPECT_EQ(r.typed(), (std::vector<std::string>{"H", "i", " ", "é", "€", "!"}));

  EXPECT_EQ(call(server, "press_keys", JSON::object({{"keys", JSON::array({"ctrl+a"})}})),
            "Pressed ctrl+a in " + window.app);
  r = once(window, [](const Received& r) { return r.typed().size() >= 7; });
  ASSERT_EQ(r.typed().size(), 7u);
  const auto a = std::find_if(r.keys.rbegin(), r.keys.rend(), [](const KeyEvent& k) { return k.pressed; });
  EXPECT_EQ(a->keysym, 0x61u);
  EXPECT_TRUE(a->modifiers & 0x4) << "Control was not held: modifiers " << a->modifiers;

  for (const auto& [clicks, presses] : {std::pair{1, 1u}, std::pair{2, 3u}}) {
    const size_t pressesAfter = presses;
    call(server, "click_mouse", JSON::object({{"count", clicks}, {"x", 50}, {"y", 50}}));
    r = once(window, [&](const Received& r) { return r.buttonsReleased() >= pressesAfter; });
    EXPECT_EQ(r.buttonsPressed(), pressesAfter) << clicks << " clicks";
  }
  for (const ButtonEvent& b : r.buttons) {
    EXPECT_EQ(b.button, 1);
    EXPECT_EQ(std::pair(b.x, b.y), std::pair(50, 50)) << "a click landed off the point aimed at";
  }

  // One wheel click per 10 points: 30 up is three clicks up, 20 left two clicks left.
  call(server, "scroll_mouse", JSON::object({{"dy", 30}, {"dx", -20}, {"steps", 2}}));
  r = once(window, [](const Received& r) { return r.wheelUp >= 3 && r.wheelLeft >= 2; });
  EXPECT_EQ(r.wheelUp, 3);
  EXPECT_EQ(r.wheelLeft, 2);

  // Nothing stays down: every key and button pressed was released.
  EXPECT_EQ(r.keysPressed(), r.keysReleased());
  EXPECT_EQ(r.buttonsPressed(), r.buttonsReleased());
}

// A held key is one press, as on the Mac: a repeat of the desktop's own would type "aaaa..."
// and, once another window has the focus, type it there until the hold noticed.
TEST_P(DesktopEndToEnd, AHeldKeyIsOnePress) {
  const LoggingWindow window = startWindow("Notes");
  Subprocess server({binaryPath()}, serverEnv());
  select(server, window);
  EXPECT_EQ(call(server, "hold_key", JSON::object({{"key", "a"}, {"duration_ms", 1500}})),
            "Held a for 1500 ms in " + window.app);
  call(server, "press_keys", JSON::object({{"keys", "b"}}));
  const Received r = once(window, [](const Received& r) { return r.typed().size() >= 2; });
  EXPECT_EQ(r.typed(), (std::vector<std::string>{"a", "b"}));
}

TEST_P(DesktopEndToEnd, MovesAreAbsoluteAndNudgesRelative) {
  const LoggingWindow window = startWindow("Notes");
  Subprocess server({binaryPath()}, serverEnv());
  select(server, window);
  const auto pointerAt = [&](std::pair<int, int> point) {
    return once(window, [&](const Received& r) { return r.lastPointer == point; }).lastPointer;
  };
  call(server, "move_mouse", JSON::object({{"x", 50}, {"y", 40}}));
  EXPECT_EQ(pointerAt({50, 40}), (std::pair{50, 40}));
  call(server, "nudge_mouse", JSON::object({{"dx", 30}, {"dy", -20}, {"gap_ms", 0}}));
  EXPECT_EQ(pointerAt({80, 20}), (std::pair{80, 20}));
  call(server, "move_mouse", JSON::object({{"x", 10}, {"y", 10}}));
  EXPECT_EQ(pointerAt({10, 10}), (std::pair{10, 10}));
}

// A window kept above part of the selected one: the points it covers are refused with nothing
// sent, the rest of the window takes what is sent, and a global point over the cover is refused.
TEST_P(DesktopEndToEnd, APointUnderAnotherWindowIsRefusedAndAVisibleOneDelivered) {
  const LoggingWindow below = startWindow("Below", 0xffffff, {100, 120, 500, 360});
  const LoggingWindow above = startWindow("Above", 0x336699, {400, 180, 300, 200});
  const std::optional<Rect> frame = desktop->keepAbove(below, above);
  if (!frame) GTEST_SKIP() << desktop->name() << " cannot keep a window above another";
  Subprocess server({binaryPath()}, serverEnv());
  select(server, below);
  // In `below`'s points: one under `above`, one clear of it.
  const int coveredX = above.frame.x + 60 - frame->x, coveredY = above.frame.y + 60 - frame->y;
  const std::string covered = "The point (" + std::to_string(coveredX) + ", " + std::to_string(coveredY) +
                              ") of " + below.app + " is covered by " + above.app + " (" + above.title +
                              "); nothing was sent.";
  const std::string global = "The point (" + std::to_string(above.frame.x + 60) + ", " +
                             std::to_string(above.frame.y + 60) + ") of " + below.app + " is covered by " +
                             above.app + " (" + above.title + "); nothing was sent.";
  struct Aim {
    const char* tool;
    JSON arguments;
    std::string refusal;  // empty: delivered
  };
  const Aim aims[] = {
      {"click_mouse", JSON::object({{"x", coveredX}, {"y", coveredY}}), covered},
      {"scroll_mouse", JSON::object({{"dy", 10}, {"x", coveredX}, {"y", coveredY}}), covered},
      {"click_mouse",
       JSON::object({{"x", above.frame.x + 60}, {"y", above.frame.y + 60}, {"window_relative", false}}),
       global},
      {"click_mouse", JSON::object({{"x", 30}, {"y", 40}}), ""},
  };
  for (const Aim& aim : aims) {
    const std::string text = call(server, aim.tool, aim.arguments, !aim.refusal.empty());
    if (!aim.refusal.empty()) EXPECT_EQ(text, aim.refusal) << aim.tool;
  }
  const Received r = once(below, [](const Received& r) { return r.buttonsReleased() >= 1; });
  ASSERT_EQ(r.buttons.size(), 2u) << desktop->name() << ": only the visible point's click";
  EXPECT_EQ(std::pair(r.buttons[0].x, r.buttons[0].y), std::pair(30, 40));
  EXPECT_EQ(r.wheelUp, 0);
  const Received onTop = desktop->received(above);
  EXPECT_TRUE(onTop.buttons.empty()) << desktop->name() << ": the covering window was clicked";
  EXPECT_EQ(onTop.wheelUp, 0);
}

// On an ordinary window a drag is pressed where the pointer was put, follows the path and is
// released at its end.
TEST_P(DesktopEndToEnd, ADragPressesWhereThePointerWasPutAndReleasesAtThePathsEnd) {
  const LoggingWindow window = startWindow("Canvas", 0xffffff, {100, 120, 400, 300});
  Subprocess server({binaryPath()}, serverEnv());
  select(server, window);
  call(server, "move_mouse", JSON::object({{"x", 40}, {"y", 50}}));
  EXPECT_EQ(call(server, "drag_mouse",
                 JSON::object({{"path", JSON::array({JSON::array({100, 0}), JSON::array({0, 60})})},
                               {"gap_ms", 5}, {"press_ms", 50}, {"dwell_ms", 50}})),
            "Dragged left through 2 segment(s), total (100, 60) over 21 step(s) in " + window.app);
  const Received r = once(window, [](const Received& r) { return r.buttonsReleased() >= 1; });
  ASSERT_EQ(r.buttons.size(), 2u);
  EXPECT_TRUE(r.buttons[0].pressed);
  EXPECT_EQ(std::pair(r.buttons[0].x, r.buttons[0].y), std::pair(40, 50));
  EXPECT_FALSE(r.buttons[1].pressed);
  EXPECT_EQ(std::pair(r.buttons[1].x, r.buttons[1].y), std::pair(140, 110));
}

TEST_P(DesktopEndToEnd, SelectingAWindowGivesItTheFocus) {
  const LoggingWindow first = startWindow("First", 0xffffff, {100, 120, 300, 200});
  const LoggingWindow second = startWindow("Second", 0x336699, {500, 120, 300, 200});
  Subprocess server({binaryPath()}, serverEnv());
  for (const LoggingWindow* window : {&first, &second}) {
    select(server, *window);
    const LoggingWindow& other = window == &first ? second : first;
    EXPECT_TRUE(eventually(5, [&] { return desktop->hasFocus(*window) && !desktop->hasFocus(other); }))
        << window->title << " was selected, and the focus is "
        << (desktop->hasFocus(other) ? other.title + "'s" : "nobody's");
  }
}

TEST_P(DesktopEndToEnd, AWindowThatClosedAfterTheListingIsSaidToHaveClosed) {
  const LoggingWindow doomed = startWindow("Short Lived", 0x00ff00);
  Subprocess server({binaryPath()}, serverEnv());
  const std::string id = windowId(server, doomed);
  ASSERT_FALSE(id.empty());
  desktop->close(doomed);
  ASSERT_TRUE(eventually(5, [&] { return !desktop->exists(doomed); }));
  const std::string text =
      call(server, "select_window", JSON::object({{"window_id", id}}), /*expectError=*/true);
  EXPECT_NE(text.find("has closed since it was listed"), std::string::npos) << text;
}

TEST_P(DesktopEndToEnd, ADesktopThatDiesLeavesToolsFailingClearlyAndTheServerSpeaking) {
  const LoggingWindow window = startWindow("Notes");
  Subprocess server({binaryPath()}, serverEnv());
  ASSERT_FALSE(windowId(server, window).empty());
  desktop->kill();
  const std::string text = call(server, "list_windows", JSON::object(), /*expectError=*/true);
  EXPECT_NE(text.find(desktop->lostWords()), std::string::npos) << text;
  server.write(R"({"jsonrpc":"2.0","id":99,"method":"ping"})" "\n");
  EXPECT_EQ(server.readLine().value_or(""), R"({"id":99,"jsonrpc":"2.0","result":{}})");
}

INSTANTIATE_TEST_SUITE_P(EveryDesktop, DesktopEndToEnd, ::testing::ValuesIn([] {
                           std::vector<const DesktopKind*> kinds;
                           for (const DesktopKind& kind : desktopsUnderTest()) kinds.push_back(&kind);
                           return kinds;
                         }()),
                         [](const auto& info) { return info.param->name; });

// A capture is the window's size at the screen's scale (a scale-2 screen doubles the pixels,
// as on a Retina Mac) and shows the window's colour.
struct CaptureCase {
  const DesktopKind* desktop;
  int scale;
  Rect frame;
};

class DesktopCapture : public DesktopFixture, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(DesktopCapture, ShowsTheWindowsColourAtItsSizeAndScale) {
  const CaptureCase& c = GetParam();
  startDesktop(*c.desktop);
  if (IsSkipped() || HasFatalFailure()) return;
  if (!desktop->setScale(c.scale)) GTEST_SKIP() << c.desktop->name << " cannot: it has no screens at scale " << c.scale;
  const auto painted = desktop->startPaintedWindow("Canvas", 0x336699, c.frame);
  ASSERT_TRUE(painted) << c.desktop->name << ": the window did not appear";
  const LoggingWindow& window = *painted;
  Subprocess server({binaryPath()}, serverEnv());
  select(server, window);
  const auto capture = captureWindow(server);
  ASSERT_TRUE(capture);
  EXPECT_NE(capture->text.find("Capture scale is " + std::to_string(c.scale) + " pixels per window point"),
            std::string::npos)
      << capture->text;
  const RgbaImage* image = &capture->image;
  const auto width = static_cast<std::uint32_t>(c.frame.width * c.scale);
  const auto height = static_cast<std::uint32_t>(c.frame.height * c.scale);
  EXPECT_EQ(image->width, width);
  EXPECT_EQ(image->height, height);
  const sim::Rgb colour{static_cast<std::uint8_t>(window.rgb >> 16), static_cast<std::uint8_t>(window.rgb >> 8),
                        static_cast<std::uint8_t>(window.rgb)};
  // Away from where a terminal shows its cursor.
  for (const auto& [x, y] : {std::pair{width / 2, height / 2}, std::pair{width * 2 / 3, height * 5 / 6},
                             std::pair{width - 5, height - 5}}) {
    EXPECT_EQ(image->at(x, y), colour) << "at " << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryDesktopAndScale, DesktopCapture, ::testing::ValuesIn([] {
                           std::vector<CaptureCase> cases;
                           for (const DesktopKind& kind : desktopsUnderTest()) {
                             cases.push_back({&kind, 1, {100, 80, 390, 300}});
                             cases.push_back({&kind, 2, {100, 80, 300, 200}});
                           }
                           return cases;
                         }()),
                         [](const auto& info) {
                           return info.param.desktop->name + "_scale" + std::to_string(info.param.scale);
                         });

}  // namespace
}  // namespace corvane::testing
