// The server against a real Wayland desktop that goes wrong in the middle of a call: the window
// it types into closes, goes to the scratchpad or loses the focus, the compositor stops for a
// while or dies; and the termination signals, idle and mid-call. Two wev windows, the victim
// and a bystander, log every event they receive. Every case asserts that the call is never
// answered as a success it was not, that the bystander was never pressed into, and that every
// key and button pressed was released again (wherever the focus was by then).

#include <signal.h>

#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "Eventually.hpp"
#include "SimSession.hpp"
#include "SwaySession.hpp"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

enum class Fault { destroyed, scratchpad, focusTaken, compositorStalled, compositorKilled };

const char* nameOf(Fault fault) {
  switch (fault) {
    case Fault::destroyed: return "destroyed";
    case Fault::scratchpad: return "scratchpad";
    case Fault::focusTaken: return "focusTaken";
    case Fault::compositorStalled: return "compositorStalled";
    case Fault::compositorKilled: return "compositorKilled";
  }
  return "";
}

struct InputCall {
  const char* name;
  JSON arguments;  // long enough (a few seconds) for a fault to land in the middle
};

std::vector<InputCall> inputCalls() {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "abcdefghij";
  return {
      {"type_text", JSON::object({{"text", text}, {"per_key_delay_ms", 15}})},
      {"press_keys",
       JSON::object({{"keys", JSON::array({"shift+a", "b"})}, {"repeat", 60}, {"delay_ms", 15}})},
      {"hold_key", JSON::object({{"key", "a"}, {"modifiers", JSON::array({"shift", "ctrl"})},
                                 {"duration_ms", 4000}})},
      {"click_mouse", JSON::object({{"count", 3}, {"hold_ms", 600}, {"gap_ms", 1000}})},
      {"drag_mouse", JSON::object({{"path", JSON::array({JSON::array({200, 0})})}, {"step", 1},
                                   {"gap_ms", 20}, {"press_ms", 0}})},
      {"nudge_mouse", JSON::object({{"dx", 150}, {"dy", 0}, {"step", 1}, {"gap_ms", 25}})},
      {"scroll_mouse", JSON::object({{"dy", -3000}, {"steps", 300}, {"gap_ms", 12}})},
  };
}

// What one wev window logged: its key and button events, each once (wev logs an event for every
// wl_keyboard it holds, all with the event's serial).
struct Received {
  size_t keysPressed = 0, keysReleased = 0, buttonsPressed = 0, buttonsReleased = 0;
};

Received received(const fs::path& log) {
  std::ifstream in(log);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  static const std::regex event(R"((key|button): serial: (\d+);[^\n]*state: (\d))");
  Received r;
  std::set<std::string> serials;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), event); it != std::sregex_iterator(); ++it) {
    if (!serials.insert((*it)[2]).second) continue;
    const bool key = (*it)[1] == "key", pressed = (*it)[3] == "1";
    (key ? (pressed ? r.keysPressed : r.keysReleased) : (pressed ? r.buttonsPressed : r.buttonsReleased))++;
  }
  return r;
}

class WaylandFaults : public SimSession {
 protected:
  void SetUp() override {
    if (!sway.installed()) GTEST_SKIP() << sway.problem();
    ASSERT_TRUE(sway.available()) << sway.problem();
    // The bystander first, so that the focus falls back to it when the victim goes.
    bystander = startWev(bystanderLog);
    victim = startWev(victimLog);
  }
  void TearDown() override { fs::remove_all(scratch); }

  pid_t startWev(const fs::path& log) {
    const size_t before = windows();
    const pid_t pid = sway.spawn({"stdbuf", "-oL", "wev"}, {{"LANG", "C.UTF-8"}}, log);
    EXPECT_TRUE(eventually(10, [&] { return windows() > before; })) << "no window for " << log;
    return pid;
  }

  size_t windows() {
    const std::string tree = sway.swaymsg({"-r", "-t", "get_tree"}).value_or("");
    size_t n = 0;
    for (size_t at = tree.find("\"app_id\": \"wev\""); at != std::string::npos;
         at = tree.find("\"app_id\": \"wev\"", at + 1)) {
      ++n;
    }
    return n;
  }

  Env serverEnv() {
    Env e = x11ServerEnv("");
    e["CORVANE_MCP_PLATFORM"] = "wayland";
    e["DISPLAY"] = std::nullopt;
    e["XDG_RUNTIME_DIR"] = sway.runtimeDir();
    e["WAYLAND_DISPLAY"] = sway.waylandDisplay();
    e["SWAYSOCK"] = sway.swaySock();
    e["TMPDIR"] = (scratch / "tmp").string();  // to see what a run leaves there
    return e;
  }

  void selectVictim(Subprocess& server) {
    const auto list = readJSON(call(server, "list_windows"));
    ASSERT_TRUE(list);
    std::string id;
    for (const JSON& w : list->asArray()) {
      if (w.find("pid")->asNumber() == victim) id = w.find("id")->asString();
    }
    ASSERT_FALSE(id.empty());
    const auto selected = readJSON(call(server, "select_window", JSON::object({{"window_id", id}})));
    ASSERT_TRUE(selected);
    ASSERT_EQ(*selected->find("focus_confirmed"), JSON(true));
  }

  // The answer to a call sent earlier: its text and whether it was an error.
  std::pair<std::string, bool> answer(Subprocess& server, std::chrono::milliseconds wait = 20s) {
    const auto line = server.readLine(wait);
    if (!line) return {"(no answer)", false};
    const auto response = readJSON(*line);
    const JSON* result = response ? response->find("result") : nullptr;
    if (!result) return {*line, false};
    return {result->find("content")->asArray().at(0).find("text")->asString(),
            result->find("isError")->asBool()};
  }

  // Whatever the focus did, every key pressed was released, in one window or the other, and
  // the bystander was never pressed into. A release goes where the focus (a button's: the
  // window it was pressed in) is when the compositor reads it, so it is seen only while the
  // victim is still shown; a window that closes takes its keys' releases with it.
  void expectNothingHeld(const std::string& when, bool victimShown = true, bool inFlight = false) {
    const auto balanced = [&] {
      const Received v = received(victimLog), b = received(bystanderLog);
      return !victimShown || (v.keysPressed + b.keysPressed == v.keysReleased + b.keysReleased &&
                              v.buttonsPressed == v.buttonsReleased);
    };
    EXPECT_TRUE(eventually(3, balanced)) << when << ": a key or button was left down";
    expectBystanderUntouched(when, inFlight);
  }

  // `inFlight`: the focus moved to the bystander by the compositor's own hand, which it may do
  // between reading one key of ours and the next; the one key it read after the change is the
  // bystander's, and nothing after it.
  void expectBystanderUntouched(const std::string& when, bool inFlight = false) {
    const Received b = received(bystanderLog);
    EXPECT_LE(b.keysPressed, inFlight ? 1u : 0u) << when << ": the bystander got keys";
    EXPECT_EQ(b.buttonsPressed, 0u) << when << ": the bystander got buttons";
  }

  void makeFault(Fault fault) {
    switch (fault) {
      case Fault::destroyed: sway.kill(victim); break;
      case Fault::scratchpad:
        sway.swaymsg({"[pid=" + std::to_string(victim) + "] move scratchpad"});
        break;
      case Fault::focusTaken: sway.swaymsg({"[pid=" + std::to_string(bystander) + "] focus"}); break;
      case Fault::compositorStalled:
        kill(sway.compositorPid(), SIGSTOP);
        // Longer than the server's bound on a call that waits for the compositor.
        std::this_thread::sleep_for(7s);
        kill(sway.compositorPid(), SIGCONT);
        break;
      case Fault::compositorKilled: sway.killCompositor(); break;
    }
  }

  SwaySession sway;
  fs::path scratch = [] {
    fs::path dir = fs::temp_directory_path() / ("cvmcp-wl-faults-" + std::to_string(getpid()));
    fs::create_directories(dir / "tmp");
    return dir;
  }();
  // In sway's home, which its user may write.
  fs::path victimLog = sway.home() + "/victim.log";
  fs::path bystanderLog = sway.home() + "/bystander.log";
  pid_t victim = -1;
  pid_t bystander = -1;
};

struct FaultCase {
  InputCall call;
  Fault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.call.name << "/" << nameOf(c.fault); }

class WaylandFaultTable : public WaylandFaults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(WaylandFaultTable, StopsAtOnceSaysSoAndLeavesNothingHeld) {
  const FaultCase& c = GetParam();
  Subprocess server({binaryPath()}, serverEnv());
  selectVictim(server);
  if (HasFatalFailure()) return;

  server.write(request(nextId++, c.call.name, c.call.arguments));
  std::this_thread::sleep_for(600ms);  // well into the call
  makeFault(c.fault);
  const auto [text, isError] = answer(server);

  EXPECT_TRUE(isError) << "answered as a success: " << text;
  switch (c.fault) {
    case Fault::destroyed:
      EXPECT_NE(text.find(": wev closed; nothing more was sent."), std::string::npos) << text;
      break;
    case Fault::focusTaken:
    case Fault::scratchpad:  // sway hides it by taking its focus: it has no minimised state
      EXPECT_NE(text.find(": another window took the focus from wev; nothing more was sent."),
                std::string::npos)
          << text;
      break;
    case Fault::compositorStalled:
    case Fault::compositorKilled:
      EXPECT_NE(text.find("; nothing more was sent."), std::string::npos) << text;
      break;
  }
  const bool focusMoved = c.fault == Fault::focusTaken || c.fault == Fault::scratchpad;
  expectBystanderUntouched("after the call", focusMoved);

  if (c.fault == Fault::compositorKilled) {
    // Nothing is left to hold anything; the server still speaks and says what is missing.
    server.write(R"({"jsonrpc":"2.0","id":99,"method":"ping"})" "\n");
    EXPECT_EQ(server.readLine().value_or(""), R"({"id":99,"jsonrpc":"2.0","result":{}})");
    EXPECT_EQ(server.wait().status, 0);
    return;
  }
  if (c.fault == Fault::compositorStalled) {
    // The next call finds the compositor again, lets go of what the stall left down, and asks
    // for the window to be selected again.
    const std::string again = call(server, "press_keys", JSON::object({{"keys", "b"}}), true);
    EXPECT_NE(again.find("select it again"), std::string::npos) << again;
  }
  const bool victimShown = c.fault != Fault::destroyed && c.fault != Fault::scratchpad;
  expectNothingHeld("after the call", victimShown, focusMoved);
  EXPECT_EQ(server.wait().status, 0);
  expectNothingHeld("after the server ended", victimShown, focusMoved);
}

std::vector<FaultCase> faultCases() {
  std::vector<FaultCase> cases;
  for (const InputCall& call : inputCalls()) {
    for (Fault fault : {Fault::destroyed, Fault::scratchpad, Fault::focusTaken,
                        Fault::compositorStalled, Fault::compositorKilled}) {
      cases.push_back({call, fault});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryInputToolAndFault, WaylandFaultTable,
                         ::testing::ValuesIn(faultCases()), [](const auto& info) {
                           return std::string(info.param.call.name) + "_" + nameOf(info.param.fault);
                         });

struct SignalCase {
  int signal;
  const char* during;  // a tool, or "" for an idle server
  JSON arguments;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << strsignal(c.signal) << " during " << (*c.during ? c.during : "idle");
}

class WaylandSignals : public WaylandFaults, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(WaylandSignals, EndTheServerInOrderWithNothingHeldOrLeftBehind) {
  const SignalCase& c = GetParam();
  Subprocess server({binaryPath()}, serverEnv());
  selectVictim(server);
  if (HasFatalFailure()) return;
  if (*c.during) {
    // Captures are quick: a queue of them keeps one running when the signal comes.
    const int calls = std::string_view(c.during) == "capture_window" ? 40 : 1;
    for (int i = 0; i < calls; ++i) server.write(request(nextId++, c.during, c.arguments));
    std::this_thread::sleep_for(600ms);
  }
  server.sendSignal(c.signal);
  const ExitResult result = server.waitKeepingStdinOpen();
  EXPECT_EQ(result.signal, 0) << "ended by the signal itself";
  EXPECT_EQ(result.status, 0) << result.err;
  if (*c.during && std::string_view(c.during) != "capture_window") {
    EXPECT_NE(result.out.find(R"("isError":true)"), std::string::npos)
        << "the call was not answered as cut short: " << result.out;
  }
  expectNothingHeld("after the signal");
  // Nothing left in the temporary folder (the capture's file among them).
  std::vector<fs::path> left;
  for (const auto& entry : fs::recursive_directory_iterator(scratch / "tmp")) left.push_back(entry.path());
  EXPECT_TRUE(left.empty()) << left.front();
}

std::vector<SignalCase> signalCases() {
  std::string text(300, 'x');
  std::vector<SignalCase> cases;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    cases.push_back({signal, "", JSON::object()});
    cases.push_back({signal, "type_text", JSON::object({{"text", text}, {"per_key_delay_ms", 10}})});
    cases.push_back({signal, "hold_key",
                     JSON::object({{"key", "a"}, {"modifiers", JSON::array({"shift", "ctrl"})},
                                   {"duration_ms", 5000}})});
    cases.push_back({signal, "drag_mouse",
                     JSON::object({{"path", JSON::array({JSON::array({300, 0})})}, {"step", 1},
                                   {"gap_ms", 20}, {"press_ms", 0}})});
    cases.push_back({signal, "capture_window", JSON::object()});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachSignal, WaylandSignals, ::testing::ValuesIn(signalCases()),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param.signal)) + "_" +
                                  (*info.param.during ? info.param.during : "idle");
                         });

}  // namespace
}  // namespace corvane::testing
