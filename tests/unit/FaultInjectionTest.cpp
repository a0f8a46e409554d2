// Faults in the middle of a command, for every tool that sends keys or pointer events: the app
// quits, hangs or loses the front, the window closes, events cannot be created, attributes
// cannot be read. Each call ends with one clear answer, and nothing is left pressed in any app
// or on the system's stream.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "EngineFixture.hpp"

namespace corvane::testing {
namespace {

namespace change = sim::change;
constexpr Pid MIRROR = 501, EDITOR = 502;

struct Fault {
  const char* name;
  std::function<void(sim::Scenario&)> apply;
};

struct KeyCall {
  const char* window;
  const char* tool;
  JSON arguments;
};

void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }
void PrintTo(const KeyCall& call, std::ostream* os) { *os << call.tool << " on " << call.window; }

// Every key or mouse button that went down and never came up, and every app whose last
// modifier change left a modifier held, as "pid 502 key 0", "pid -1 button 0" (the system's
// stream) or "pid 502 flags 0x20000".
std::set<std::string> leftPressed(const std::vector<JSON>& posts) {
  std::map<std::pair<double, double>, int> keys;     // (pid, key) -> downs minus ups
  std::map<std::pair<double, double>, int> buttons;  // (pid, button) -> downs minus ups
  std::map<double, std::uint64_t> flags;
  for (const JSON& post : posts) {
    const JSON* to = post.find("to");
    const double pid = to->isNumber() ? to->asNumber() : -1;
    const double type = post.find("type")->asNumber();
    if (type == 10) ++keys[{pid, post.find("key")->asNumber()}];
    if (type == 11) --keys[{pid, post.find("key")->asNumber()}];
    if (type == 12) flags[pid] = static_cast<std::uint64_t>(post.find("flags")->asNumber());
    if (type == 1 || type == 3) ++buttons[{pid, post.find("button")->asNumber()}];
    if (type == 2 || type == 4) --buttons[{pid, post.find("button")->asNumber()}];
  }
  std::set<std::string> held;
  for (const auto& [key, balance] : keys) {
    if (balance > 0) held.insert("pid " + std::to_string(key.first) + " key " + std::to_string(key.second));
  }
  for (const auto& [button, balance] : buttons) {
    if (balance > 0) {
      held.insert("pid " + std::to_string(button.first) + " button " + std::to_string(button.second));
    }
  }
  for (const auto& [pid, mask] : flags) {
    if (mask != 0) held.insert("pid " + std::to_string(pid) + " flags " + std::to_string(mask));
  }
  return held;
}

// Posts other than releases after the call's window closed or its app quit: input that would
// have gone to some other window.
size_t pressesAfterTheWindowWentIn(const std::vector<JSON>& journal) {
  bool gone = false;
  size_t presses = 0;
  std::map<double, std::uint64_t> flags;  // per pid, as the last modifier change left them
  for (const JSON& line : journal) {
    const std::string op = line.find("op")->asString();
    if (op == "timeline") {
      const std::string what = writeJSON(line).value_or("");
      gone = gone || what.find("\"close\"") != std::string::npos ||
             what.find("\"quit\"") != std::string::npos;
    }
    if (op != "post") continue;
    const double type = line.find("type")->asNumber();
    const JSON* to = line.find("to");
    const double pid = to->isNumber() ? to->asNumber() : -1;
    bool release = type == 11 || type == 2 || type == 4 || type == 26;
    if (type == 12) {
      // A modifier change lets go when it only takes flags away.
      const auto now = static_cast<std::uint64_t>(line.find("flags")->asNumber());
      release = (now & ~flags[pid]) == 0;
      flags[pid] = now;
    }
    presses += gone && !release;
  }
  return presses;
}

sim::TimelineAction afterEvents(std::int64_t n, sim::ChangeKind what, Pid pid,
                                std::string window = "") {
  return {.afterEvents = n, .change = {pid, std::move(window), std::move(what)}};
}

const Fault FAULTS[] = {
    {"nothing goes wrong", [](sim::Scenario&) {}},
    {"the app quits", [](sim::Scenario& s) {
       s.timeline.push_back(afterEvents(3, change::Quit{}, EDITOR));
       s.timeline.push_back(afterEvents(3, change::Quit{}, MIRROR));
     }},
    {"the window closes", [](sim::Scenario& s) {
       s.timeline.push_back(afterEvents(3, change::Close{}, EDITOR, "editor"));
       s.timeline.push_back(afterEvents(3, change::Close{}, MIRROR, "phone"));
     }},
    {"the app starts hanging", [](sim::Scenario& s) {
       for (Pid pid : {EDITOR, MIRROR}) {
         s.timeline.push_back(afterEvents(3, change::SetFocus{{sim::FocusAnswer::hung, 0}}, pid));
       }
     }},
    {"another app takes the front", [](sim::Scenario& s) {
       sim::AppSpec other;
       other.pid = 900;
       other.name = "Intruder";
       other.frontmost = false;
       other.addWindow("Popup", {0, 0, 200, 200});
       s.apps.push_back(other);
       s.timeline.push_back(afterEvents(3, change::Activate{}, 900));
     }},
    {"keyboard events cannot be created",
     [](sim::Scenario& s) { s.refuseEvents.push_back("keyboard"); }},
    {"pointer events cannot be created", [](sim::Scenario& s) {
       s.refuseEvents.push_back("mouse");
       s.refuseEvents.push_back("scroll");
     }},
    {"window attributes cannot be read", [](sim::Scenario& s) {
       for (auto& app : s.apps)
         for (auto& window : app.windows)
           window.unreadable = {"AXTitle", "AXPosition", "AXSize", "AXMain", "AXMinimized"};
     }},
};

const KeyCall CALLS[] = {
    {"w1", "type_text", JSON::object({{"text", "Hello, World!"}})},
    {"w1", "press_keys", JSON::object({{"keys", JSON::array({"cmd+shift+a", "b"})}, {"repeat", 3}})},
    {"w1", "hold_key",
     JSON::object({{"key", "a"}, {"modifiers", JSON::array({"cmd", "option"})}, {"duration_ms", 800}})},
    {"w2", "launch_ios_app", JSON::object({{"app_name", "Maps"}})},
    {"w1", "release_modifiers", JSON::object()},
    {"w2", "mouse_mode", JSON::object({{"turn", "off"}})},
    {"w1", "move_mouse", JSON::object({{"x", 10}, {"y", 20}})},
    {"w2", "nudge_mouse", JSON::object({{"dx", 60}, {"dy", -20}})},
    {"w1", "click_mouse", JSON::object({{"count", 3}, {"x", 10}, {"y", 20}})},
    {"w2", "click_mouse", JSON::object({{"count", 2}})},
    {"w1", "drag_mouse", JSON::object({{"path", JSON::array({JSON::array({40, 0}), JSON::array({0, 30})})}})},
    {"w2", "drag_mouse", JSON::object({{"path", JSON::array({JSON::array({40, 0}), JSON::array({0, 30})})}})},
    {"w2", "scroll_mouse", JSON::object({{"dy", -30}})},
};

class FaultInjection : public ToolFixture,
                       public ::testing::WithParamInterface<std::tuple<Fault, KeyCall>> {};

TEST_P(FaultInjection, EveryCallEndsWithOneClearAnswerAndNothingHeld) {
  const auto& [fault, keyCall] = GetParam();
  scenario = sim::demoScenario();
  scenario.messagingTimeout = 0.2;  // a hung app costs this per call, in virtual time
  fault.apply(scenario);
  start();
  ok("list_windows");
  // Selecting may already meet the fault (a window that cannot be read is taken for closed);
  // the call after it must answer clearly either way.
  call("select_window", JSON::object({{"window_id", keyCall.window}}));

  const size_t from = mark();
  const Outcome outcome = call(keyCall.tool, keyCall.arguments);
  EXPECT_FALSE(outcome.text.empty());
  EXPECT_EQ(outcome.text.find('\n'), std::string::npos) << outcome.text;
  EXPECT_EQ(leftPressed(lines("post")), std::set<std::string>{}) << outcome.text;
  const auto& journal = desktop->journal();
  EXPECT_EQ(pressesAfterTheWindowWentIn({journal.begin() + static_cast<std::ptrdiff_t>(from),
                                         journal.end()}),
            0u)
      << outcome.text;
  // The server goes on answering after the fault.
  EXPECT_FALSE(call("list_windows").isError);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Fault, KeyCall>>& info) {
  const KeyCall& call = std::get<1>(info.param);
  std::string name = std::string(std::get<0>(info.param).name) + "_" + call.tool + "_" + call.window;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(InputTools, FaultInjection,
                         ::testing::Combine(::testing::ValuesIn(FAULTS), ::testing::ValuesIn(CALLS)),
                         caseName);

}  // namespace
}  // namespace corvane::testing
