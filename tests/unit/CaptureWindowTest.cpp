// capture_window on the simulated desktop's demo: the phone window "Demo iPhone" of Corvane at
// [100, 80, 390, 844] on a scale-2 screen. The whole window and parts of it, every refusal in
// its order, each way the capture command fails, and the temporary directory left as it was.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "EngineFixture.hpp"
#include "PngPixels.hpp"
#include "ScratchHome.hpp"
#include "platform/PlatformWrapper.hpp"
#include "platform/sim/SimRender.hpp"
#include "platform/Png.hpp"
#include "text/Base64.hpp"
#include "text/Format.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

const std::string WINDOW_REGION_HINT =
    " points. region is window-relative: 0,0 is the window's top-left.";

std::string sentence(const std::string& points, const std::string& origin,
                     const std::string& ofWindow, const std::string& pixels,
                     const std::string& scale, const std::string& app = "Corvane") {
  return "Captured " + points + " points at " + origin + ofWindow + " in " + app + ", as a " + pixels +
         " PNG. Capture scale is " + scale +
         " pixels per window point: divide image pixels by it to get window points, and add " +
         origin + " to reach window coordinates. Mouse mode was on for this capture.";
}

std::string commandFailed(const std::string& status) {
  return "screencapture failed (status " + status +
         ") for the region 100,80 390x844. If the window has just been closed or minimized, call "
         "list_windows again.";
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The desktop's capture, keeping a copy of what each capture wrote to its file; `before` and
// `after` may do things to the file around the capture, as another process could. With
// `asCommand` it stands for a capture command: the whole image, left to the engine to check and
// size, as it is when `after` has changed the file.
class RecordingCapture : public Capture {
 public:
  explicit RecordingCapture(Capture& inner) : inner_(inner) {}
  bool screenCaptureGranted() override { return inner_.screenCaptureGranted(); }
  void requestScreenCapture() override { inner_.requestScreenCapture(); }
  std::string temporaryDirectory() override { return inner_.temporaryDirectory(); }
  CaptureResult captureRect(const Rect& rect, const std::string& path,
                            const CaptureLimits& limits) override {
    if (before) before(path);
    CaptureResult result = inner_.captureRect(rect, path, asCommand ? CaptureLimits{} : limits);
    if (after) after(path);
    if (after || asCommand) result.encoded.reset();
    // Not through a FIFO, which would block the test.
    if (fs::is_regular_file(fs::symlink_status(path))) written.push_back(fileBytes(path));
    return result;
  }
  std::vector<std::string> written;
  bool asCommand = false;
  std::function<void(const std::string&)> before;
  std::function<void(const std::string&)> after;

 private:
  Capture& inner_;
};

class RecordingPlatform : public PlatformWrapper {
 public:
  explicit RecordingPlatform(Platform& inner) : PlatformWrapper(inner), recorder(inner.capture()) {}
  Capture& capture() override { return recorder; }
  RecordingCapture recorder;
};

class CaptureWindow : public ToolFixture {
 protected:
  void SetUp() override {
    scenario = sim::demoScenario();
    char pattern[] = "/tmp/cvmcp-capture-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch = std::string(pattern) + "/";
    env.set("TMPDIR", scratch);
  }
  void TearDown() override {
    engine.reset();  // it may refer to the recording platform, which goes first
    fs::remove_all(scratch);
  }

  void startOnPhone() {
    start();
    ok("select_window", JSON::object({{"app", "Corvane"}, {"title_contains", "iPhone"}}));
  }

  struct Capture {
    bool isError = false;
    std::string text;
    std::optional<std::string> png;  // the image item's data, decoded
  };

  Capture capture(JSON arguments = JSON::object()) {
    const JSON request = JSON::object({
        {"jsonrpc", "2.0"},
        {"id", nextId++},
        {"method", "tools/call"},
        {"params", JSON::object({{"name", "capture_window"}, {"arguments", std::move(arguments)}})},
    });
    const JSON result = *server->handle(request)->find("result");
    const auto& content = result.find("content")->asArray();
    Capture out{result.find("isError")->asBool(), content.at(0).find("text")->asString(), {}};
    EXPECT_EQ(*content.at(0).find("type"), JSON("text"));
    if (out.isError) {
      EXPECT_EQ(content.size(), 1u);
    } else {
      EXPECT_EQ(content.size(), 2u);
      const JSON& image = content.at(1);
      EXPECT_EQ(*image.find("type"), JSON("image"));
      EXPECT_EQ(*image.find("mimeType"), JSON("image/png"));
      out.png = text::base64Decode(image.find("data")->asString());
      EXPECT_TRUE(out.png) << "the image data is not padded standard Base64";
    }
    return out;
  }

  Capture captureRegion(JSON region) { return capture(JSON::object({{"region", std::move(region)}})); }

  // The journal's capture lines since `from`, as "x,y wxh".
  std::vector<std::string> captured(size_t from = 0) const {
    std::vector<std::string> out;
    for (const JSON& line : lines("capture", from)) {
      auto n = [&](const char* key) { return text::fixed0(line.find(key)->asNumber()); };
      out.push_back(n("x") + "," + n("y") + " " + n("w") + "x" + n("h"));
    }
    return out;
  }

  std::vector<std::string> scratchFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The phone selected through an engine whose captures pass a recorder; with `asCommand` the
  // recorder stands for a capture command (the whole image, left to the engine to size).
  RecordingCapture& startRecorded(bool asCommand = false) {
    start();
    recording = std::make_unique<RecordingPlatform>(*desktop);
    recording->recorder.asCommand = asCommand;
    engine = std::make_unique<Engine>(*recording, settings, [](std::string_view) {});
    serve();
    ok("select_window", JSON::object({{"app", "Corvane"}, {"title_contains", "iPhone"}}));
    return recording->recorder;
  }

  ScopedEnv env;
  std::string scratch;
  std::unique_ptr<RecordingPlatform> recording;
};

TEST_F(CaptureWindow, TheWholeWindowAtScaleTwo) {
  startOnPhone();
  const size_t from = mark();
  const Capture shot = capture();
  ASSERT_FALSE(shot.isError) << shot.text;
  EXPECT_EQ(shot.text, sentence("390x844", "(0, 0)", "", "780x1688", "2"));
  ASSERT_TRUE(shot.png);
  EXPECT_EQ(readPngSize(*shot.png), (PixelSize{780, 1688}));
  EXPECT_EQ(logLines.back(),
            "capture_window Corvane 780x1688 scale=2.0 bytes=" + std::to_string(shot.png->size()));

  // The window's screen rectangle went to the capture command, with a fresh private file name.
  EXPECT_EQ(captured(from), std::vector<std::string>{"100,80 390x844"});
  const std::string path = lines("capture", from).at(0).find("path")->asString();
  EXPECT_TRUE(std::regex_match(
      path, std::regex(scratch + "cvmcp-shot-\\w{6}/cvmcp-shot-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-"
                                 "[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.png")))
      << path;
  EXPECT_TRUE(scratchFiles().empty());

}

TEST_F(CaptureWindow, TheImageIsTheBytesTheCaptureWrote) {
  const RecordingCapture& recorder = startRecorded();
  const Capture shot = capture();
  ASSERT_FALSE(shot.isError) << shot.text;
  ASSERT_EQ(recorder.written.size(), 1u);
  EXPECT_TRUE(recorder.written[0] == *shot.png) << "the image was changed on its way";
}

// ---- Captures sized for the receiving app ----

struct LimitCase {
  const char* name;
  std::uint32_t maxEdge;
  std::uint64_t maxBytes;
  JSON region;
  std::string text;
};

TEST_F(CaptureWindow, LimitsScaleTheImageAndTheScaleSentenceFollowsIt) {
  const std::string of = " of the window's 390x844 points";
  const LimitCase cases[] = {
      {"no limits", 0, 0, JSON(), sentence("390x844", "(0, 0)", "", "780x1688", "2")},
      {"the long edge models work at", 1568, 0, JSON(),
       sentence("390x844", "(0, 0)", "", "725x1568", "1.86")},
      {"one pixel a point", 844, 0, JSON(), sentence("390x844", "(0, 0)", "", "390x844", "1")},
      {"an edge above the image's", 4000, 0, JSON(), sentence("390x844", "(0, 0)", "", "780x1688", "2")},
      {"a region within the edge", 1568, 0, JSON::array({0, 0, 100, 50}),
       sentence("100x50", "(0, 0)", of, "200x100", "2")},
      {"a region over the edge", 100, 0, JSON::array({10, 20, 390, 100}),
       sentence("380x100", "(10, 20)", of, "100x26", "0.26")},
      {"a byte limit far above", 0, 100'000'000, JSON(),
       sentence("390x844", "(0, 0)", "", "780x1688", "2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings.captureMaxEdge = c.maxEdge;
    settings.captureMaxBytes = c.maxBytes;
    startOnPhone();
    const Capture shot = c.region.isNull() ? capture() : captureRegion(c.region);
    ASSERT_FALSE(shot.isError) << shot.text;
    EXPECT_EQ(shot.text, c.text);
  }
}

TEST_F(CaptureWindow, AByteLimitScalesDownByStepsUntilThePngFits) {
  // The demo phone's full-size PNG is some 16 kB: this limit needs several steps.
  for (const bool asCommand : {false, true}) {
    SCOPED_TRACE(asCommand ? "a command's PNG, sized by the engine" : "encoded by the backend");
    settings.captureMaxBytes = 4000;
    startRecorded(asCommand);
    const Capture shot = capture();
    ASSERT_FALSE(shot.isError) << shot.text;
    ASSERT_TRUE(shot.png);
    EXPECT_LE(shot.png->size(), 4000u);
    const auto image = decodePng(*shot.png);
    ASSERT_TRUE(image);
    EXPECT_LT(image->height, 1688u);
    EXPECT_GE(image->height, 64u);
    EXPECT_NEAR(double(image->width) / image->height, 780.0 / 1688, 0.01) << "both sides alike";
    const std::string pixels = std::to_string(image->width) + "x" + std::to_string(image->height);
    const std::string scale = text::twoDecimals(image->width / 390.0);
    EXPECT_EQ(shot.text, sentence("390x844", "(0, 0)", "", pixels, scale));
  }
}

TEST_F(CaptureWindow, ALimitThatCannotBeMetNamesTheSetting) {
  for (const bool asCommand : {false, true}) {
    settings.captureMaxBytes = 100;
    startRecorded(asCommand);
    const Capture shot = capture();
    EXPECT_TRUE(shot.isError);
    EXPECT_EQ(shot.text,
              "The capture cannot fit CORVANE_MCP_CAPTURE_MAX_BYTES=100: even scaled down to 64 "
              "pixels on its longest side, its PNG is larger. Raise CORVANE_MCP_CAPTURE_MAX_BYTES "
              "in the AI app's entry for this server, or remove it.");
    EXPECT_TRUE(scratchFiles().empty());
  }
}

TEST_F(CaptureWindow, ACommandsPngWithinTheLimitsIsPassedOnAsWritten) {
  settings.captureMaxEdge = 4000;
  const RecordingCapture& recorder = startRecorded(/*asCommand=*/true);
  const Capture shot = capture();
  ASSERT_FALSE(shot.isError) << shot.text;
  ASSERT_EQ(recorder.written.size(), 1u);
  EXPECT_TRUE(recorder.written[0] == *shot.png) << "re-encoded without need";
}

struct RegionCase {
  const char* name;
  JSON region;
  std::string text;
  std::string screenRect;
};

TEST_F(CaptureWindow, ARegionIsClippedToTheWindowAndReportedAsCaptured) {
  const RegionCase cases[] = {
      {"inside", JSON::array({10, 20, 100, 50}),
       sentence("100x50", "(10, 20)", " of the window's 390x844 points", "200x100", "2"),
       "110,100 100x50"},
      {"one point", JSON::array({0, 0, 1, 1}),
       sentence("1x1", "(0, 0)", " of the window's 390x844 points", "2x2", "2"), "100,80 1x1"},
      {"over the bottom-right corner", JSON::array({300, 800, 200, 100}),
       sentence("90x44", "(300, 800)", " of the window's 390x844 points", "180x88", "2"),
       "400,880 90x44"},
      {"over the top-left corner", JSON::array({-10, -0.0, 50, 60}),
       sentence("40x60", "(0, 0)", " of the window's 390x844 points", "80x120", "2"),
       "100,80 40x60"},
      // The command takes whole points, and the reply describes what it took.
      {"fractional", JSON::array({10.5, 20.25, 100.7, 50}),
       sentence("100x50", "(10, 20)", " of the window's 390x844 points", "200x100", "2"),
       "110,100 100x50"},
  };
  startOnPhone();
  for (const RegionCase& c : cases) {
    const size_t from = mark();
    const Capture shot = captureRegion(c.region);
    EXPECT_EQ(shot.text, c.text) << c.name;
    EXPECT_EQ(captured(from), std::vector<std::string>{c.screenRect}) << c.name;
  }
  EXPECT_TRUE(logLines.back().starts_with("capture_window Corvane 200x100 scale=2.0 bytes="))
      << logLines.back();
  EXPECT_TRUE(scratchFiles().empty());
}

TEST_F(CaptureWindow, ValuesThatAreNotAnArrayCaptureTheWholeWindow) {
  startOnPhone();
  for (const JSON& region : {JSON("[0, 0, 10, 10]"), JSON(), JSON(5), JSON::object()}) {
    EXPECT_EQ(captureRegion(region).text, sentence("390x844", "(0, 0)", "", "780x1688", "2"));
  }
}

TEST_F(CaptureWindow, ABadRegionShapeIsRefusedBeforeTheWindowIsLookedFor) {
  const std::string shape = "region must be [x, y, width, height] in window-relative points.";
  const std::string size = "region width and height must be at least 1.";
  const std::pair<JSON, std::string> cases[] = {
      {JSON::array({1, 2, 3}), shape},
      {JSON::array({1, 2, 3, 4, 5}), shape},
      {JSON::array({1, 2, "3", 4}), shape},
      {JSON::array({1, 2, 3, JSON()}), shape},
      {JSON::array(), shape},
      {JSON::array({0, 0, 0.5, 10}), size},
      {JSON::array({0, 0, 10, 0}), size},
      {JSON::array({0, 0, -10, 10}), size},
  };
  start();  // nothing selected: the region is looked at first
  for (const auto& [region, message] : cases) {
    EXPECT_EQ(captureRegion(region).text, message) << *writeJSON(region);
  }
  EXPECT_EQ(captureRegion(JSON::array({0, 0, 10, 10})).text,
            "No window selected. Call list_windows, then select_window.");
  EXPECT_TRUE(lines("capture").empty());
}

TEST_F(CaptureWindow, ARegionOutsideTheWindowIsRefusedWithTheRequestedNumbers) {
  const std::pair<JSON, std::string> cases[] = {
      {JSON::array({500, 0, 10, 10}), "region 500,0 10x10"},
      {JSON::array({389.5, 0, 10, 10}), "region 389,0 10x10"},  // only half a point inside
      {JSON::array({-5.7, 843.2, 5.9, 10.9}), "region -5,843 5x10"},
      {JSON::array({-0.5, 900, 10, 10}), "region 0,900 10x10"},
      // Beyond the 64-bit range the value is written out whole.
      {JSON::array({1e20, 0, 10, 10}), "region 100000000000000000000,0 10x10"},
  };
  startOnPhone();
  for (const auto& [region, start] : cases) {
    EXPECT_EQ(captureRegion(region).text,
              start + " does not overlap the window, which is 390x844" + WINDOW_REGION_HINT)
        << *writeJSON(region);
  }
  EXPECT_TRUE(lines("capture").empty());
}

TEST_F(CaptureWindow, WithoutScreenRecordingTheHolderOfTheGrantIsNamed) {
  const std::pair<std::optional<std::string>, std::string> holders[] = {
      {"Claude", "Claude"},
      {std::nullopt, "this process"},
  };
  for (const auto& [name, shown] : holders) {
    scenario.grants.screenRecording = false;
    scenario.responsible = {};
    if (name) {
      scenario.responsible.kind = sim::Responsible::Kind::other;
      scenario.responsible.pid = 4242;
      scenario.responsible.name = name;
    }
    startOnPhone();
    EXPECT_EQ(capture().text,
              "Screen Recording is not granted, so the window cannot be captured. System Settings "
              "> Privacy & Security > Screen & System Audio Recording: enable '" +
                  shown +
                  "'. Call check_access(prompt=True) to make macOS add it to that list. THEN "
                  "RESTART the AI app that launched this server: unlike Accessibility, a Screen "
                  "Recording grant does not reach a process that is already running, so this will "
                  "keep reporting not-granted until the server is relaunched. Every other tool "
                  "here works without this grant.");
    // The mode was switched on before the grant was looked at, and nothing was captured.
    EXPECT_EQ(engine->mouseMode().rawMouseModeState(*engine->selected()), true);
    EXPECT_TRUE(lines("capture").empty());
  }
}

struct FailureCase {
  const char* name;
  sim::CaptureScript script;
  std::string message;
};

TEST_F(CaptureWindow, EachWayTheCaptureCommandFailsIsReportedAndNothingIsLeft) {
  using O = sim::CaptureScript::Outcome;
  const FailureCase cases[] = {
      {"non-zero status", {O::exitStatus, 3}, commandFailed("3")},
      {"no file", {O::noFile, 0}, commandFailed("0")},
      {"empty file", {O::emptyFile, 0}, commandFailed("0")},
      {"not a PNG", {O::notPng, 0},
       "screencapture produced 32 bytes that are not a readable PNG."},
      {"cannot start", {O::cannotStart, 0},
       "cannot start the capture command: No such file or directory"},
      {"disk full", {O::diskFull, 0},
       "The capture could not be saved because the disk that holds the temporary folder " +
           scratch + " is full; free some space there and try again."},
  };
  for (const FailureCase& c : cases) {
    scenario.capture = c.script;
    logLines.clear();
    startOnPhone();
    EXPECT_EQ(capture().text, c.message) << c.name;
    EXPECT_EQ(lines("capture").size(), 1u) << c.name;
    EXPECT_TRUE(scratchFiles().empty()) << c.name;
    EXPECT_TRUE(std::none_of(logLines.begin(), logLines.end(),
                             [](const std::string& l) { return l.starts_with("capture_window"); }))
        << c.name;
  }
}

TEST_F(CaptureWindow, AFailureScriptedLaterTakesEffectFromThen) {
  scenario.timeline.push_back(
      {.at = 1000,
       .change = {.what = sim::change::SetCapture{{sim::CaptureScript::Outcome::exitStatus, 2}}}});
  startOnPhone();
  EXPECT_FALSE(capture().isError);
  desktop->clock().sleep(Seconds{1000});
  EXPECT_EQ(capture().text, commandFailed("2"));
}

TEST_F(CaptureWindow, AModeLostAfterTheCaptureWarnsAndStillReturnsTheImage) {
  startOnPhone();
  // A first run shows where, in virtual time, the capture falls within the call.
  const double start = now();
  const size_t from = mark();
  const Capture calm = capture();
  ASSERT_FALSE(calm.isError);
  EXPECT_EQ(calm.text.find("WARNING"), std::string::npos) << calm.text;
  const double captureAt = lines("capture", from).at(0).find("t")->asNumber();
  const double end = now();

  // Another app takes the front halfway between the capture and the end of the call.
  scenario.timeline.push_back(
      {.at = (captureAt + end) / 2, .change = {.pid = 502, .what = sim::change::Activate{}}});
  startOnPhone();
  ASSERT_EQ(now(), start);
  const Capture shot = capture();
  ASSERT_FALSE(shot.isError) << shot.text;
  EXPECT_TRUE(shot.text.ends_with(
      " WARNING: mouse mode switched off while this command ran, so some or all of it was "
      "dropped. Something took focus from the window - a system permission dialog will do it. "
      "Run the command again."))
      << shot.text;
  EXPECT_EQ(readPngSize(*shot.png), (PixelSize{780, 1688}));
}

TEST_F(CaptureWindow, WhatLiesInTheTemporaryFolderIsNeitherReadNorChangedNorRemoved) {
  // Names of the form captures once used directly in the temporary folder, and one like the
  // private folders now made there.
  const std::string leftover = "cvmcp-shot-00000000-0000-4000-8000-000000000000.png";
  const std::string link = "cvmcp-shot-00000000-0000-4000-8000-000000000001.png";
  const std::string fifo = "cvmcp-shot-00000000-0000-4000-8000-000000000002.png";
  const std::string folder = "cvmcp-shot-AAAAAA";
  std::ofstream(scratch + leftover) << "an earlier run's file";
  fs::create_symlink(scratch + leftover, scratch + link);
  ASSERT_EQ(mkfifo((scratch + fifo).c_str(), 0600), 0);
  fs::create_directory(scratch + folder);
  startOnPhone();
  const Capture shot = capture();
  ASSERT_FALSE(shot.isError) << shot.text;
  EXPECT_EQ(readPngSize(*shot.png), (PixelSize{780, 1688}));
  EXPECT_EQ(scratchFiles(), (std::vector<std::string>{leftover, link, fifo, folder}));
  EXPECT_EQ(fileBytes(scratch + leftover), "an earlier run's file");
  EXPECT_TRUE(fs::is_empty(scratch + folder));
}

TEST_F(CaptureWindow, IsListedAfterMouseModeWithItsRegionSchema) {
  start();
  const JSON list = *server->handle(JSON::object({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/list"}}));
  const auto& tools = list.find("result")->find("tools")->asArray();
  auto at = std::find_if(tools.begin(), tools.end(),
                         [](const JSON& t) { return *t.find("name") == JSON("capture_window"); });
  ASSERT_NE(at, tools.end());
  EXPECT_EQ(*(at - 1)->find("name"), JSON("mouse_mode"));
  EXPECT_EQ(*at->find("inputSchema"), *readJSON(R"({"type": "object", "properties": {"region":
      {"anyOf": [{"type": "array", "items": {"type": "number"}}, {"type": "null"}],
       "default": null, "title": "Region"}}})"));
  const std::string description = at->find("description")->asString();
  EXPECT_TRUE(description.starts_with(
      "Capture the selected window as a PNG, with mouse mode guaranteed to be on.\n\nThis is"));
  EXPECT_TRUE(description.ends_with("read it from every capture rather than storing it."));
}

// ---- The reply's numbers describe the pixels it returns ----

struct NumbersCase {
  const char* name;
  std::vector<Screen> screens;
  Rect frame;    // the editor window's
  JSON region;   // null: the whole window
  Point cursor;  // window-relative, inside the captured part: a mark to find in the image
  std::string points, origin, pixels, scale;  // as the reply states them
};

TEST_F(CaptureWindow, PixelsOverTheScalePlusTheOriginAreWindowPoints) {
  const Screen laptop{{0, 0, 1512, 982}, 2};
  const Screen monitor{{1512, 0, 1920, 1080}, 1};
  const Rect editor{620, 520, 640, 400};
  const NumbersCase cases[] = {
      {"whole window", {laptop}, editor, JSON(), {150, 100}, "640x400", "(0, 0)", "1280x800", "2"},
      {"off the left and the top", {laptop}, {-99, -40, 200, 200}, JSON(), {150, 100}, "101x160",
       "(99, 40)", "202x320", "2"},
      {"half off the right", {laptop}, {1312, 100, 400, 300}, JSON(), {150, 100}, "200x300",
       "(0, 0)", "400x600", "2"},
      {"fractional region", {laptop}, editor, JSON::array({5.5, 0, 10.9, 10}), {8, 4}, "10x10",
       "(5, 0)", "20x20", "2"},
      {"region across the top-left edge", {laptop}, {-99, -40, 200, 200},
       JSON::array({50, 20, 100, 100}), {120, 60}, "51x80", "(99, 40)", "102x160", "2"},
      {"off the right of a scale-1 monitor", {laptop, monitor}, {3232, 100, 400, 300}, JSON(),
       {50, 100}, "200x300", "(0, 0)", "200x300", "1"},
  };
  const std::regex numbers(
      R"(Captured (\d+)x(\d+) points at \((-?\d+), (-?\d+)\).* as a (\d+)x(\d+) PNG\. Capture scale is ([0-9.]+) .*)");
  for (const NumbersCase& c : cases) {
    SCOPED_TRACE(c.name);
    scenario = sim::demoScenario();
    scenario.screens = c.screens;
    scenario.apps.at(1).windows.at(0).frame = c.frame;
    scenario.cursor = Point{c.frame.x + c.cursor.x, c.frame.y + c.cursor.y};
    start();
    ok("select_window", JSON::object({{"app", "Text Editor"}}));
    const Capture shot = c.region.isNull() ? capture() : captureRegion(c.region);
    ASSERT_FALSE(shot.isError) << shot.text;
    const std::string ofWindow = c.region.isNull() ? ""
                                                   : " of the window's " + text::fixed0(c.frame.width) +
                                                         "x" + text::fixed0(c.frame.height) + " points";
    EXPECT_EQ(shot.text, sentence(c.points, c.origin, ofWindow, c.pixels, c.scale, "Text Editor"));

    std::smatch m;
    ASSERT_TRUE(std::regex_match(shot.text, m, numbers)) << shot.text;
    const auto number = [&](int i) { return std::stod(m[i].str()); };
    const double scale = number(7);
    const auto image = decodePng(*shot.png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, number(5));
    EXPECT_EQ(image->height, number(6));
    EXPECT_EQ(image->width, number(1) * scale) << "the region and the scale cover the image";
    EXPECT_EQ(image->height, number(2) * scale);

    // The cursor's top-left pixel, taken back to window points, is where the cursor is.
    std::optional<Point> found;
    for (std::uint32_t y = 0; y < image->height && !found; ++y) {
      for (std::uint32_t x = 0; x < image->width && !found; ++x) {
        if (image->at(x, y) == sim::CURSOR) found = Point{double(x), double(y)};
      }
    }
    ASSERT_TRUE(found) << "no cursor in the image";
    EXPECT_EQ(found->x / scale + number(3), c.cursor.x);
    EXPECT_EQ(found->y / scale + number(4), c.cursor.y);
  }
}

TEST_F(CaptureWindow, APartWhollyOffScreenIsRefusedWithoutRunningTheCommand) {
  scenario.apps.at(1).windows.at(0).frame = {1400, 100, 300, 200};
  start();
  ok("select_window", JSON::object({{"app", "Text Editor"}}));
  const std::pair<JSON, std::string> cases[] = {
      {JSON::array({150, 0, 100, 100}), "1550,100 100x100"},
      {JSON(), "1400,100 300x200"},
  };
  EXPECT_FALSE(captureRegion(JSON::array({0, 0, 100, 100})).isError) << "the part on the screen";
  const size_t from = mark();
  EXPECT_EQ(captureRegion(cases[0].first).text,
            "The window's screen region " + cases[0].second +
                " lies entirely off screen, so there is nothing to capture; move the window onto "
                "a screen and try again.");
  EXPECT_TRUE(lines("capture", from).empty());

  scenario.apps.at(1).windows.at(0).frame = {-400, 100, 300, 200};
  start();
  ok("select_window", JSON::object({{"app", "Text Editor"}}));
  EXPECT_EQ(capture().text,
            "The window's screen region -400,100 300x200 lies entirely off screen, so there is "
            "nothing to capture; move the window onto a screen and try again.");
  EXPECT_TRUE(lines("capture").empty());
  EXPECT_TRUE(scratchFiles().empty());
}

// ---- The temporary file ----

TEST_F(CaptureWindow, EachCaptureWritesInAFreshFolderOnlyThisUserCanEnter) {
  start();
  RecordingPlatform recording(*desktop);
  engine = std::make_unique<Engine>(recording, settings, [](std::string_view) {});
  serve();
  ok("select_window", JSON::object({{"app", "Corvane"}, {"title_contains", "iPhone"}}));
  std::vector<std::string> folders;
  recording.recorder.before = [&](const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    folders.push_back(folder);
    EXPECT_EQ(folder.parent_path().string() + "/", scratch);
    EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("cvmcp-shot-\\w{6}")))
        << folder;
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
    // Nothing in it but the capture's own file, empty and private.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  };
  EXPECT_FALSE(capture().isError);
  EXPECT_FALSE(capture().isError);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_NE(folders[0], folders[1]);
  EXPECT_TRUE(scratchFiles().empty()) << "folder and file both gone";
  engine.reset();  // it refers to the recording platform, which goes first
}

struct TamperCase {
  const char* name;
  bool afterWrite;  // false: before the capture writes
  std::function<void(const fs::path& path, const fs::path& victim)> tamper;
  std::string why;  // for a read-back refusal; empty: the capture command's failure
};

TEST_F(CaptureWindow, WhatIsPutInTheFilesPlaceIsNeitherWrittenReadNorWaitedFor) {
  const auto symlink = [](const fs::path& path, const fs::path& victim) {
    fs::remove(path);
    fs::create_symlink(victim, path);
  };
  const auto fifo = [](const fs::path& path, const fs::path&) {
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  };
  const auto hardLink = [](const fs::path& path, const fs::path& victim) {
    fs::remove(path);
    fs::create_hard_link(victim, path);
  };
  const TamperCase cases[] = {
      {"a symbolic link before the write", false, symlink, ""},
      {"a FIFO before the write", false, fifo, ""},
      {"a hard link before the write", false, hardLink, ""},
      {"a symbolic link after the write", true, symlink, "it is a symbolic link"},
      {"a FIFO after the write", true, fifo, "it is not a regular file"},
  };
  const fs::path victim = scratch + "victim";
  start();
  RecordingPlatform recording(*desktop);
  engine = std::make_unique<Engine>(recording, settings, [](std::string_view) {});
  serve();
  ok("select_window", JSON::object({{"app", "Corvane"}, {"title_contains", "iPhone"}}));
  for (const TamperCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(victim) << "keep";
    std::string path;
    const auto tamper = [&](const std::string& p) {
      path = p;
      c.tamper(p, victim);
    };
    recording.recorder.before = c.afterWrite ? nullptr : std::function(tamper);
    recording.recorder.after = c.afterWrite ? std::function(tamper) : nullptr;
    const Capture shot = capture();
    EXPECT_EQ(shot.text, c.why.empty() ? commandFailed("1")
                                       : "The capture file " + path + " could not be read: " +
                                             c.why + ".");
    EXPECT_EQ(fileBytes(victim), "keep");
    EXPECT_EQ(scratchFiles(), std::vector<std::string>{"victim"});
  }
  engine.reset();
}

struct ScaleCase {
  const char* name;
  std::vector<Screen> screens;
  Rect rect;
  double scale;
};

class DisplayScale : public EngineFixture {};

TEST_F(DisplayScale, TheScreenShowingMostOfTheRectangleGivesTheScale) {
  const Screen laptop{{0, 0, 1512, 982}, 2};
  const Screen monitor{{1512, 0, 1920, 1080}, 1};
  const ScaleCase cases[] = {
      {"on the laptop", {laptop, monitor}, {100, 80, 390, 844}, 2},
      {"mostly on the monitor", {laptop, monitor}, {1500, 100, 100, 50}, 1},
      {"mostly on the laptop", {laptop, monitor}, {1450, 100, 100, 50}, 2},
      {"a tie goes to the screen listed first", {laptop, monitor}, {1462, 100, 100, 50}, 2},
      {"a tie, the other order", {monitor, laptop}, {1462, 100, 100, 50}, 1},
      {"on no screen", {laptop, monitor}, {5000, 5000, 10, 10}, 1},
      {"touching an edge only", {laptop}, {1512, 0, 10, 10}, 1},
  };
  for (const ScaleCase& c : cases) {
    scenario.screens = c.screens;
    start();
    EXPECT_EQ(engine->capture().displayScale(c.rect), c.scale) << c.name;
  }
}

}  // namespace
}  // namespace corvane::testing
