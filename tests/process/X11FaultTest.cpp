// The server against a real X desktop that goes wrong in the middle of a call: the window it
// types into closes, is unmapped or loses the focus, the window manager restarts, the X server
// stops for a while or dies; and the termination signals, idle and mid-call. Every case asserts
// that the call is never answered as a success it was not, that a bystander window received no
// input at all, and that nothing is left held on the server with the keymap as it was.

#include <signal.h>

#include <fstream>
#include <thread>

#include "SimSession.hpp"
#include "XProbe.hpp"
#include "XvfbSession.hpp"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

enum class Fault { destroyed, unmapped, focusTaken, managerRestart, serverStalled, serverKilled };

const char* nameOf(Fault fault) {
  switch (fault) {
    case Fault::destroyed: return "destroyed";
    case Fault::unmapped: return "unmapped";
    case Fault::focusTaken: return "focusTaken";
    case Fault::managerRestart: return "managerRestart";
    case Fault::serverStalled: return "serverStalled";
    case Fault::serverKilled: return "serverKilled";
  }
  return "";
}

struct InputCall {
  const char* name;
  const char* tool;
  JSON arguments;  // long enough (a few seconds) for a fault to land in the middle
};

std::vector<InputCall> inputCalls() {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "abcdefghij";
  return {
      {"type_text", "type_text", JSON::object({{"text", text}, {"per_key_delay_ms", 15}})},
      {"press_keys", "press_keys",
       JSON::object({{"keys", JSON::array({"shift+a", "b"})}, {"repeat", 60}, {"delay_ms", 15}})},
      {"hold_key", "hold_key",
       JSON::object({{"key", "a"}, {"modifiers", JSON::array({"shift", "ctrl"})},
                     {"duration_ms", 4000}})},
      {"click_mouse", "click_mouse",
       JSON::object({{"count", 3}, {"hold_ms", 600}, {"gap_ms", 1000}})},
      {"drag_mouse", "drag_mouse",
       JSON::object({{"path", JSON::array({JSON::array({200, 0})})}, {"step", 1},
                     {"gap_ms", 20}, {"press_ms", 0}})},
      {"nudge_mouse", "nudge_mouse",
       JSON::object({{"dx", 150}, {"dy", 0}, {"step", 1}, {"gap_ms", 25}})},
      {"scroll_mouse", "scroll_mouse",
       JSON::object({{"dy", -3000}, {"steps", 300}, {"gap_ms", 12}})},
  };
}

class X11Faults : public SimSession {
 protected:
  void SetUp() override {
    if (!desktop.installed()) GTEST_SKIP() << desktop.problem();
    ASSERT_TRUE(desktop.available()) << desktop.problem();
    probe.emplace(desktop.display());
    ASSERT_TRUE(probe->connected());
    keymapBefore = probe->keymap();
    // The bystander first, so that the victim is in front of it and the focus falls back to it
    // when the victim goes.
    bystander = startClient("Bystander", "Bystander", 700, bystanderLog);
    victim = startClient("Victim", "Victim", 100, victimLog);
  }
  void TearDown() override {
    for (const fs::path& p : {victimLog, bystanderLog, ready}) fs::remove(p);
  }

  pid_t startClient(const std::string& name, const std::string& title, int x,
                    const fs::path& log) {
    fs::remove(ready);
    const pid_t pid = desktop.spawn({xClientPath(), "--class", name, "--log", log, "--ready", ready,
                                     "--window", title, std::to_string(x), "120", "400", "300",
                                     "ffffff", "ffffff"});
    EXPECT_TRUE(eventually(10, [&] { return fs::exists(ready); })) << "no window for " << title;
    return pid;
  }

  Env x11Env() {
    Env e = x11ServerEnv(desktop.display());
    e["TMPDIR"] = scratch.string();  // to see what a run leaves there
    return e;
  }

  static size_t lines(const fs::path& log, std::string_view prefix) {
    std::ifstream in(log);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.starts_with(prefix);
    return n;
  }

  void selectVictim(Subprocess& server) {
    const auto windows = readJSON(call(server, "list_windows"));
    ASSERT_TRUE(windows);
    std::string id;
    for (const JSON& w : windows->asArray()) {
      if (w.find("title")->asString() == "Victim") id = w.find("id")->asString();
    }
    ASSERT_FALSE(id.empty());
    call(server, "select_window", JSON::object({{"window_id", id}}));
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

  // Nothing of ours is down on the server and its keymap is as it was.
  void expectNothingHeld(const std::string& when) {
    XProbe after(desktop.display());
    ASSERT_TRUE(after.connected()) << when;
    EXPECT_TRUE(eventually(3, [&] { return after.keysDown().empty(); }))
        << when << ": keys still down, the first " << after.keysDown().front();
    EXPECT_EQ(after.buttonsDown(), 0u) << when;
    EXPECT_EQ(after.keymap(), keymapBefore) << when << ": the keymap was left changed";
  }

  void makeFault(Fault fault) {
    switch (fault) {
      case Fault::destroyed: desktop.kill(victim); break;
      case Fault::unmapped: probe->unmap(*probe->windowTitled("Victim")); break;
      case Fault::focusTaken: probe->activate(*probe->windowTitled("Bystander")); break;
      case Fault::managerRestart: desktop.spawn({"openbox", "--restart"}); break;
      case Fault::serverStalled:
        desktop.freezeServer();
        // Longer than the server's bound on a call that waits for X.
        std::this_thread::sleep_for(7s);
        desktop.thawServer();
        break;
      case Fault::serverKilled:
        probe.reset();  // Xlib would end the test with its connection
        desktop.killServer();
        break;
    }
  }

  XvfbSession desktop;
  std::optional<XProbe> probe;
  std::vector<KeySym> keymapBefore;
  pid_t victim = -1;
  pid_t bystander = -1;
  fs::path scratch = [] {
    fs::path dir = fs::temp_directory_path() / ("cvmcp-faults-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
  }();
  fs::path victimLog = scratch / "victim.log";
  fs::path bystanderLog = scratch / "bystander.log";
  fs::path ready = scratch / "ready";
};

struct FaultCase {
  InputCall call;
  Fault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.call.name << "/" << nameOf(c.fault); }

class X11FaultTable : public X11Faults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(X11FaultTable, StopsAtOnceSaysSoAndLeavesNothingHeld) {
  const FaultCase& c = GetParam();
  Subprocess server({binaryPath()}, x11Env());
  selectVictim(server);
  if (HasFatalFailure()) return;

  server.write(request(nextId++, c.call.tool, c.call.arguments));
  std::this_thread::sleep_for(600ms);  // well into the call
  makeFault(c.fault);
  const auto [text, isError] = answer(server);

  EXPECT_TRUE(isError) << "answered as a success: " << text;
  switch (c.fault) {
    case Fault::destroyed:
      EXPECT_NE(text.find(": Victim closed; nothing more was sent."), std::string::npos) << text;
      break;
    case Fault::unmapped:
      EXPECT_NE(text.find(": Victim was hidden; nothing more was sent."), std::string::npos)
          << text;
      break;
    case Fault::focusTaken:
      EXPECT_NE(text.find(": another window took the focus from Victim; nothing more was sent."),
                std::string::npos)
          << text;
      break;
    case Fault::managerRestart:
    case Fault::serverStalled:
    case Fault::serverKilled:
      EXPECT_NE(text.find("; nothing more was sent."), std::string::npos) << text;
      break;
  }
  EXPECT_EQ(lines(bystanderLog, "key "), 0u) << "the bystander got keys";
  EXPECT_EQ(lines(bystanderLog, "button "), 0u) << "the bystander got buttons";

  if (c.fault == Fault::serverKilled) {
    // Nothing is left to hold anything; the server still speaks and says what is missing.
    server.write(R"({"jsonrpc":"2.0","id":99,"method":"ping"})" "\n");
    EXPECT_EQ(server.readLine().value_or(""), R"({"id":99,"jsonrpc":"2.0","result":{}})");
    EXPECT_EQ(server.wait().status, 0);
    return;
  }
  if (c.fault == Fault::serverStalled) {
    // The next call finds the server again, lets go of what the stall left down, and asks for
    // the window to be selected again.
    const std::string again = call(server, "press_keys", JSON::object({{"keys", "b"}}), true);
    EXPECT_NE(again.find("select it again"), std::string::npos) << again;
  }
  expectNothingHeld("after the call");
  EXPECT_EQ(server.wait().status, 0);
  expectNothingHeld("after the server ended");
}

std::vector<FaultCase> faultCases() {
  std::vector<FaultCase> cases;
  for (const InputCall& call : inputCalls()) {
    for (Fault fault : {Fault::destroyed, Fault::unmapped, Fault::focusTaken,
                        Fault::managerRestart, Fault::serverStalled, Fault::serverKilled}) {
      cases.push_back({call, fault});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryInputToolAndFault, X11FaultTable, ::testing::ValuesIn(faultCases()),
                         [](const auto& info) {
                           return std::string(info.param.call.name) + "_" +
                                  nameOf(info.param.fault);
                         });

struct SignalCase {
  int signal;
  const char* during;  // a tool, or "" for an idle server
  JSON arguments;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << strsignal(c.signal) << " during " << (*c.during ? c.during : "idle");
}

class X11Signals : public X11Faults, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(X11Signals, EndTheServerInOrderWithNothingHeldOrLeftBehind) {
  const SignalCase& c = GetParam();
  Subprocess server({binaryPath()}, x11Env());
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
  EXPECT_EQ(lines(bystanderLog, "key "), 0u);
  expectNothingHeld("after the signal");
  // Nothing left in the temporary folder (the capture's file among them).
  std::vector<fs::path> left;
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    if (entry.path() != victimLog && entry.path() != bystanderLog && entry.path() != ready) {
      left.push_back(entry.path());
    }
  }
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

INSTANTIATE_TEST_SUITE_P(EachSignal, X11Signals, ::testing::ValuesIn(signalCases()),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param.signal)) + "_" +
                                  (*info.param.during ? info.param.during : "idle");
                         });

}  // namespace
}  // namespace corvane::testing
