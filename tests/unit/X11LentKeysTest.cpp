// Key codes lent to characters the keymap lacks are given back: after a pause in typing (at the
// next event), when the backend ends, and, for a run that was killed, by the next run at connect.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "XvfbSession.hpp"
#include "platform/x11/X11Events.hpp"

namespace corvane::x11 {
namespace {

namespace fs = std::filesystem;

// The keysyms of characters outside Xvfb's keymap, as the backend lends them.
constexpr KeySym OMEGA = 0x10003a9, PSI = 0x10003a8, R_ACUTE = 0x1000154;

class ManualClock final : public Clock {
 public:
  double uptime() override { return now; }
  void sleep(Seconds duration) override { now += duration.count() > 0 ? duration.count() : 0; }
  void interrupt() override {}
  void resume() override {}
  bool interrupted() const override { return false; }
  double now = 100;
};

// What the test sees of the server from a connection of its own.
class Observer {
 public:
  explicit Observer(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
  ~Observer() {
    if (d_) XCloseDisplay(d_);
  }
  Display* display() const { return d_; }

  // The key codes that give `keysym`, and the codes with no symbols at all.
  std::set<KeyCode> codesOf(KeySym keysym) const { return scan([&](KeySym s) { return s == keysym; }, false); }
  std::set<KeyCode> emptyCodes() const { return scan([](KeySym s) { return s != NoSymbol; }, true); }

  std::optional<std::vector<unsigned long>> record() const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, LENT_RECORD, False), 0, 1024,
                       False, AnyPropertyType, &type, &format, &count, &after, &data);
    std::optional<std::vector<unsigned long>> items;
    if (type != None && format == 32) {
      const auto* values = reinterpret_cast<unsigned long*>(data);
      items.emplace(values, values + count);
    }
    if (data) XFree(data);
    return items;
  }

  void setRecord(const std::vector<long>& items) {
    XChangeProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, LENT_RECORD, False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                    static_cast<int>(items.size()));
    XSync(d_, False);
  }

  void map(KeyCode code, KeySym keysym) {
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(d_, code, 2, syms, 1);
    XSync(d_, False);
  }

 private:
  // The codes where some symbol matches; with `none`, where no symbol does.
  template <typename Match>
  std::set<KeyCode> scan(Match match, bool none) const {
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(d_, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(d_, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    std::set<KeyCode> codes;
    for (int c = minCode; map && c <= maxCode; ++c) {
      bool found = false;
      for (int i = 0; i < perCode; ++i) found = found || match(map[(c - minCode) * perCode + i]);
      if (found != none) codes.insert(KeyCode(c));
    }
    if (map) XFree(map);
    return codes;
  }

  Display* d_;
};

Event typed(const std::string& text) {
  Event e = Event::keyDown(0);
  e.text = text;
  return e;
}

class X11LentKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop.installed()) GTEST_SKIP() << desktop.problem();
    ASSERT_TRUE(desktop.available()) << desktop.problem();
  }
  std::unique_ptr<X11Connection> open() {
    std::string reason;
    auto x = X11Connection::open(desktop.display(), reason);
    EXPECT_TRUE(x) << reason;
    return x;
  }

  testing::XvfbSession desktop{false};
};

TEST_F(X11LentKeys, LentCodesAreGivenBackAfterAPauseAndAtTheEnd) {
  Observer observer(desktop.display());
  ASSERT_TRUE(observer.display());
  const std::set<KeyCode> emptyBefore = observer.emptyCodes();
  const auto x = open();
  ASSERT_TRUE(x);
  ManualClock clock;
  {
    X11Clients clients(*x);
    X11Events events(*x, clients, clock);
    ASSERT_TRUE(events.postToSystem(typed("ŔΩ")));
    const std::set<KeyCode> omega = observer.codesOf(OMEGA);
    ASSERT_EQ(omega.size(), 1u);
    EXPECT_TRUE(emptyBefore.contains(*omega.begin())) << "only a free code is lent";
    const auto record = observer.record();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->size(), 6u) << "two codes lent: (pid, code, keysym) each";
    EXPECT_EQ((*record)[0], static_cast<unsigned long>(getpid()));

    // Right after typing the codes stay lent (a client may not have read them yet)...
    clock.now += 0.2;
    EXPECT_TRUE(events.postToSystem(Event::mouse(EventType::mouseMoved, {5, 5}, 0)));
    EXPECT_EQ(observer.codesOf(OMEGA), omega);
    // ...and a pause later the next event gives them back.
    clock.now += 2;
    EXPECT_TRUE(events.postToSystem(Event::mouse(EventType::mouseMoved, {6, 6}, 0)));
    EXPECT_TRUE(observer.codesOf(OMEGA).empty());
    EXPECT_EQ(observer.emptyCodes(), emptyBefore);
    EXPECT_FALSE(observer.record());

    // Lent again, then the backend ends without a pause.
    ASSERT_TRUE(events.postToSystem(typed("Ψ")));
    EXPECT_EQ(observer.codesOf(PSI).size(), 1u);
  }
  EXPECT_TRUE(observer.codesOf(PSI).empty());
  EXPECT_EQ(observer.emptyCodes(), emptyBefore);
  EXPECT_FALSE(observer.record());
}

TEST_F(X11LentKeys, ARunThatDiedIsCleanedUpAtTheNextConnectAndALiveLenderIsLeftAlone) {
  Observer observer(desktop.display());
  ASSERT_TRUE(observer.display());
  // A live lender: any process connected to the server (here our test client).
  const std::string ready = fs::temp_directory_path() / ("corvane-x11-lent-" + std::to_string(getpid()));
  fs::remove(ready);
  const pid_t live = desktop.spawn({testing::xClientPath(), "--ready", ready, "--window", "Lender",
                                    "0", "0", "50", "50", "000000", "000000"});
  ASSERT_TRUE(testing::eventually(10, [&] { return fs::exists(ready); }));
  fs::remove(ready);

  const std::set<KeyCode> empty = observer.emptyCodes();
  ASSERT_GE(empty.size(), 4u);
  auto top = empty.rbegin();
  const KeyCode dead1 = *top++, dead2 = *top++, alive = *top++, remapped = *top++;
  observer.map(dead1, OMEGA);
  observer.map(dead2, R_ACUTE);
  observer.map(alive, PSI);
  // Lent by the killed run, then given another key by a keymap tool.
  observer.map(remapped, XK_F34);
  // Pids of a killed run: one that no process has (past any pid_max), and ours, which a new
  // run can meet again when pids come round.
  const long gone = 0x7ffffff0;
  observer.setRecord({gone, dead1, long(OMEGA), long(live), alive, long(PSI), long(getpid()), dead2,
                      long(R_ACUTE), gone, remapped, long(0x1000100)});

  const auto x = open();
  ASSERT_TRUE(x);
  ManualClock clock;
  X11Clients clients(*x);
  X11Events events(*x, clients, clock);

  EXPECT_TRUE(observer.codesOf(OMEGA).empty());
  EXPECT_TRUE(observer.codesOf(R_ACUTE).empty());
  EXPECT_EQ(observer.codesOf(PSI), std::set<KeyCode>{alive});
  EXPECT_EQ(observer.codesOf(XK_F34), std::set<KeyCode>{remapped});
  EXPECT_EQ(observer.record(),
            (std::vector<unsigned long>{static_cast<unsigned long>(live), alive, PSI}));

  // Once the live lender has gone too, the next run gives its code back and the record goes.
  desktop.kill(live);
  // The server notices the lender's connection close a moment after the process ends.
  EXPECT_TRUE(testing::eventually(5, [&] {
    const auto next = open();
    X11Clients nextClients(*next);
    X11Events nextEvents(*next, nextClients, clock);
    return observer.codesOf(PSI).empty();
  }));
  EXPECT_FALSE(observer.record());
  std::set<KeyCode> emptyNow = observer.emptyCodes();
  emptyNow.insert(remapped);
  EXPECT_EQ(emptyNow, empty);
}

TEST_F(X11LentKeys, WithNoFreeCodeLeftTypingSaysItFailed) {
  Observer observer(desktop.display());
  ASSERT_TRUE(observer.display());
  for (const KeyCode code : observer.emptyCodes()) observer.map(code, XK_F35);
  const auto x = open();
  ASSERT_TRUE(x);
  ManualClock clock;
  X11Clients clients(*x);
  X11Events events(*x, clients, clock);
  EXPECT_FALSE(events.postToSystem(typed("Ω")));
  EXPECT_TRUE(events.postToSystem(typed("a")));
  EXPECT_FALSE(observer.record());
}

}  // namespace
}  // namespace corvane::x11
