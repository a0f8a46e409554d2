// The server against a real desktop that goes wrong in the middle of a call, on every desktop
// of desktopsUnderTest(): the window it types into closes, hides or loses the focus, the window
// manager restarts, the desktop stops for a while or dies; and the termination signals, idle
// and mid-call. Two logging windows, the victim and a bystander. Every case asserts that the
// call is never answered as a success it was not, that the bystander was never pressed into,
// that nothing is left held, and that the temporary folder is left empty. A desktop that cannot
// make a fault says so in the case's skip message.

#include <signal.h>

#include <thread>

#include "DesktopFixture.hpp"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

struct InputCall {
  const char* name;  // the cell's
  const char* tool;
  JSON arguments;  // long enough (a few seconds) for a fault to land in the middle
};

std::vector<InputCall> inputCalls() {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "abcdefghij";
  return {
      // Keys 40 ms apart: a desktop's own focus change may take the keys sent before the server
      // hears of it, and on a loaded machine that can be tens of milliseconds.
      {"type_text", "type_text", JSON::object({{"text", text}, {"per_key_delay_ms", 40}})},
      {"press_keys", "press_keys",
       JSON::object({{"keys", JSON::array({"shift+a", "b"})}, {"repeat", 60}, {"delay_ms", 40}})},
      {"hold_key", "hold_key",
       JSON::object({{"key", "a"}, {"modifiers", JSON::array({"shift", "ctrl"})}, {"duration_ms", 4000}})},
      {"click_mouse", "click_mouse", JSON::object({{"count", 3}, {"hold_ms", 600}, {"gap_ms", 1000}})},
      // One click whose button is down when the fault comes.
      {"click_mouse_hold", "click_mouse", JSON::object({{"hold_ms", 2000}})},
      {"drag_mouse", "drag_mouse",
       JSON::object({{"path", JSON::array({JSON::array({200, 0})})}, {"step", 1}, {"gap_ms", 20},
                     {"press_ms", 0}})},
      {"nudge_mouse", "nudge_mouse", JSON::object({{"dx", 150}, {"dy", 0}, {"step", 1}, {"gap_ms", 25}})},
      {"scroll_mouse", "scroll_mouse", JSON::object({{"dy", -3000}, {"steps", 300}, {"gap_ms", 12}})},
  };
}

constexpr Fault FAULTS[] = {Fault::closed, Fault::hidden, Fault::unfocused,
                            Fault::managerRestarted, Fault::stalled, Fault::killed};

class DesktopFaults : public DesktopFixture {
 protected:
  // The bystander first, so that the victim is in front of it and the focus falls back to it
  // when the victim goes.
  void startWindows() {
    bystander = startWindow("Bystander", 0xffffff, {700, 120, 400, 300});
    victim = startWindow("Victim", 0xffffff, {100, 120, 400, 300});
  }

  void makeFault(Fault fault) {
    switch (fault) {
      case Fault::closed: desktop->close(victim); break;
      case Fault::hidden: desktop->hide(victim); break;
      case Fault::unfocused: desktop->focus(bystander); break;
      case Fault::managerRestarted: desktop->restartWindowManager(); break;
      case Fault::stalled:
        desktop->stop();
        // Longer than the server's bound on a call that waits for the desktop.
        std::this_thread::sleep_for(7s);
        desktop->resume();
        break;
      case Fault::killed: desktop->kill(); break;
    }
  }

  // The bystander was never pressed into. `focusMoved`: the desktop moved the focus to it by
  // its own hand, and may have handed it the one key of ours it read after the change (with
  // the modifiers of its chord).
  void expectBystanderUntouched(const std::string& when, bool focusMoved = false) {
    const Received b = desktop->received(bystander);
    if (focusMoved) {
      EXPECT_LE(b.typed().size(), desktop->keysInFlightOnFocusChange())
          << desktop->name() << " " << when << ": the bystander got keys";
    } else {
      EXPECT_EQ(b.keysPressed(), 0u) << desktop->name() << " " << when << ": the bystander got keys";
    }
    if (desktop->releasesFollowTheFocus()) {
      EXPECT_EQ(b.buttonsPressed(), 0u) << desktop->name() << " " << when << ": the bystander got buttons";
    } else {
      EXPECT_TRUE(b.buttons.empty()) << desktop->name() << " " << when << ": the bystander got buttons";
    }
  }

  // Nothing left in the server's temporary folder (a capture's file, say).
  void expectTemporaryFolderEmpty() {
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(scratch)) left.push_back(entry.path());
    EXPECT_TRUE(left.empty()) << desktop->name() << ": " << left.front() << " was left behind";
  }

  void expectNothingHeld(const std::string& when) {
    const auto held = desktop->stillHeld();
    if (held) EXPECT_EQ(*held, "") << desktop->name() << " " << when;
  }

  LoggingWindow victim, bystander;
};

struct FaultCase {
  const DesktopKind* desktop;
  InputCall call;
  Fault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.desktop->name << "/" << c.call.name << "/" << nameOf(c.fault);
}

class DesktopFaultTable : public DesktopFaults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DesktopFaultTable, StopsAtOnceSaysSoAndLeavesNothingHeld) {
  const FaultCase& c = GetParam();
  startDesktop(*c.desktop);
  if (IsSkipped() || HasFatalFailure()) return;
  if (const auto why = desktop->cannot(c.fault)) GTEST_SKIP() << c.desktop->name << " cannot: " << *why;
  startWindows();
  Subprocess server({binaryPath()}, serverEnv());
  select(server, victim);
  if (HasFatalFailure()) return;

  server.write(request(nextId++, c.call.tool, c.call.arguments));
  std::this_thread::sleep_for(600ms);  // well into the call
  makeFault(c.fault);
  const auto [text, isError] = answer(server);

  EXPECT_TRUE(isError) << "answered as a success: " << text;
  const std::string app = victim.app;
  switch (c.fault) {
    case Fault::closed:
      EXPECT_NE(text.find(": " + app + " closed; nothing more was sent."), std::string::npos) << text;
      break;
    case Fault::hidden:
      EXPECT_NE(text.find(": " + desktop->hiddenWords(app) + "; nothing more was sent."), std::string::npos)
          << text;
      break;
    case Fault::unfocused:
      EXPECT_NE(text.find(": another window took the focus from " + app + "; nothing more was sent."),
                std::string::npos)
          << text;
      break;
    case Fault::managerRestarted:
    case Fault::stalled:
    case Fault::killed:
      EXPECT_NE(text.find("; nothing more was sent."), std::string::npos) << text;
      break;
  }
  // A window that closes hands the focus on, and so does the hide of a desktop without a
  // hidden state.
  const bool focusMoved = c.fault == Fault::unfocused || c.fault == Fault::closed ||
                          (c.fault == Fault::hidden && !desktop->hasHiddenState());
  expectBystanderUntouched("after the call", focusMoved);

  if (c.fault == Fault::killed) {
    // Nothing is left to hold anything; the server still speaks and says what is missing.
    server.write(R"({"jsonrpc":"2.0","id":99,"method":"ping"})" "\n");
    EXPECT_EQ(server.readLine().value_or(""), R"({"id":99,"jsonrpc":"2.0","result":{}})");
    EXPECT_EQ(server.wait().status, 0);
    expectTemporaryFolderEmpty();
    return;
  }
  if (c.fault == Fault::stalled) {
    // The next call finds the desktop again, lets go of what the stall left down, and asks for
    // the window to be selected again.
    const std::string again = call(server, "press_keys", JSON::object({{"keys", "b"}}), true);
    EXPECT_NE(again.find("select it again"), std::string::npos) << again;
  }
  expectNothingHeld("after the call");
  EXPECT_EQ(server.wait().status, 0);
  expectNothingHeld("after the server ended");
  expectBystanderUntouched("after the server ended", focusMoved);
  expectTemporaryFolderEmpty();
}

std::vector<FaultCase> faultCases() {
  std::vector<FaultCase> cases;
  for (const DesktopKind& kind : desktopsUnderTest()) {
    for (const InputCall& call : inputCalls()) {
      for (Fault fault : FAULTS) cases.push_back({&kind, call, fault});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryDesktopInputToolAndFault, DesktopFaultTable,
                         ::testing::ValuesIn(faultCases()), [](const auto& info) {
                           return info.param.desktop->name + "_" + info.param.call.name + "_" +
                                  nameOf(info.param.fault);
                         });

struct SignalCase {
  const DesktopKind* desktop;
  int signal;
  const char* during;  // a cell's name: a tool, or "" for an idle server
  const char* tool;
  JSON arguments;
  bool cutShort;  // whether the call is running when the signal comes, and answered as cut short
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.desktop->name << ": " << strsignal(c.signal) << " during " << (*c.during ? c.during : "idle");
}

class DesktopSignals : public DesktopFaults, public ::testing::WithParamInterface<SignalCase> {};

// The log line of a run that released what a dead one left held.
constexpr const char* RELEASED_FOR_DEAD_RUN = "left held by an earlier run that ended without letting go";

bool isCrashSignal(int signal) { return signal == SIGSEGV || signal == SIGABRT; }

TEST_P(DesktopSignals, EndTheServerInOrderWithNothingHeldOrLeftBehind) {
  const SignalCase& c = GetParam();
  startDesktop(*c.desktop);
  if (IsSkipped() || HasFatalFailure()) return;
  startWindows();
  Subprocess server({binaryPath()}, serverEnv());
  select(server, victim);
  if (HasFatalFailure()) return;
  if (*c.during) {
    // Captures are quick: a queue of them keeps one running when the signal comes.
    const int calls = std::string_view(c.tool) == "capture_window" ? 40 : 1;
    for (int i = 0; i < calls; ++i) server.write(request(nextId++, c.tool, c.arguments));
    std::this_thread::sleep_for(600ms);
  }
  server.sendSignal(c.signal);
  // Waits for standard error's end too, which a crashed server's releasing copy holds until
  // it is done.
  const ExitResult result = server.waitKeepingStdinOpen();
  // What a dead run leaves for another to release: a button, or keys where they outlive it.
  const bool leftHeld = std::string_view(c.during) != "hold_key" || desktop->keysOutliveTheirClient();
  if (c.signal == SIGKILL) {
    EXPECT_EQ(result.signal, SIGKILL);
    // The next run releases what the killed one held before anything else, and says so.
    Subprocess next({binaryPath()}, serverEnv());
    EXPECT_TRUE(next.waitForStderr("starting v")) << "the next run did not start";
    expectNothingHeld("after the next run started");
    const ExitResult nextResult = next.wait();
    EXPECT_EQ(nextResult.status, 0) << nextResult.err;
    const size_t said = nextResult.err.find(RELEASED_FOR_DEAD_RUN);
    if (leftHeld) {
      EXPECT_LT(said, nextResult.err.find("starting v")) << nextResult.err;
      EXPECT_EQ(nextResult.err.find(RELEASED_FOR_DEAD_RUN, said + 1), std::string::npos) << nextResult.err;
    } else {
      EXPECT_EQ(said, std::string::npos) << "released what nothing held: " << nextResult.err;
    }
  } else if (isCrashSignal(c.signal)) {
    // Dies as it would have: by the signal, or by the sanitizer's report of it.
    const bool sanitizerSaid = result.status > 0 && result.err.find("Sanitizer") != std::string::npos;
    EXPECT_TRUE(result.signal == c.signal || sanitizerSaid)
        << "status " << result.status << ", signal " << result.signal << ": " << result.err;
    EXPECT_EQ(result.err.find(RELEASED_FOR_DEAD_RUN) != std::string::npos, leftHeld) << result.err;
  } else {
    EXPECT_EQ(result.signal, 0) << "ended by the signal itself";
    EXPECT_EQ(result.status, 0) << result.err;
  }
  if (c.cutShort) {
    EXPECT_NE(result.out.find(R"("isError":true)"), std::string::npos)
        << "the call was not answered as cut short: " << result.out;
  }
  expectBystanderUntouched("after the signal");
  expectNothingHeld("after the signal");
  expectTemporaryFolderEmpty();
}

std::vector<SignalCase> signalCases() {
  const JSON typing = JSON::object({{"text", std::string(300, 'x')}, {"per_key_delay_ms", 10}});
  const JSON holding =
      JSON::object({{"key", "a"}, {"modifiers", JSON::array({"shift", "ctrl"})}, {"duration_ms", 5000}});
  const JSON dragging = JSON::object({{"path", JSON::array({JSON::array({300, 0})})}, {"step", 1},
                                      {"gap_ms", 20}, {"press_ms", 0}});
  std::vector<SignalCase> cases;
  for (const DesktopKind& kind : desktopsUnderTest()) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      cases.push_back({&kind, signal, "", "", JSON::object(), false});
      cases.push_back({&kind, signal, "type_text", "type_text", typing, true});
      cases.push_back({&kind, signal, "hold_key", "hold_key", holding, true});
      cases.push_back({&kind, signal, "drag_mouse", "drag_mouse", dragging, true});
      cases.push_back({&kind, signal, "capture_window", "capture_window", JSON::object(), false});
    }
    // The other signals whose default would end the process, a crash (sent, as a fault would),
    // and a kill that nothing can catch, with keys or a button down. Only an orderly end answers
    // the call it cuts short.
    for (int signal : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGSEGV, SIGABRT, SIGKILL}) {
      const bool answered = !isCrashSignal(signal) && signal != SIGKILL;
      cases.push_back({&kind, signal, "hold_key", "hold_key", holding, answered});
      cases.push_back({&kind, signal, "button_down", "click_mouse", JSON::object({{"action", "down"}}), false});
      cases.push_back({&kind, signal, "drag_mouse", "drag_mouse", dragging, answered});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryDesktopAndSignal, DesktopSignals, ::testing::ValuesIn(signalCases()),
                         [](const auto& info) {
                           return info.param.desktop->name + "_" + sigabbrev_np(info.param.signal) +
                                  "_" + (*info.param.during ? info.param.during : "idle");
                         });

}  // namespace
}  // namespace corvane::testing
