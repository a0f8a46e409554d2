#pragma once
// The X11 desktop under test: a private Xvfb with openbox, and logging windows of the tests'
// own X client (XClientMain.cpp). What is held is read from the X server itself.

#include <X11/Xlib.h>

#include <filesystem>
#include <optional>

#include "DesktopUnderTest.hpp"
#include "XProbe.hpp"
#include "XvfbSession.hpp"

namespace corvane::testing {

class X11Desktop : public DesktopUnderTest {
 public:
  X11Desktop();
  ~X11Desktop() override;

  std::string name() const override { return "x11"; }
  bool installed() const override { return session_.installed(); }
  bool running() const override { return session_.available(); }
  std::string problem() const override { return session_.problem(); }
  std::map<std::string, std::optional<std::string>> serverEnvironment() const override;

  std::optional<LoggingWindow> startLoggingWindow(const std::string& title, std::uint32_t rgb,
                                                  Rect frame) override;
  Received received(const LoggingWindow& window) override;
  bool exists(const LoggingWindow& window) override;
  bool hasFocus(const LoggingWindow& window) override { return received(window).focused; }

  void close(const LoggingWindow& window) override;
  void hide(const LoggingWindow& window) override;
  void focus(const LoggingWindow& window) override;
  void restartWindowManager() override;
  std::optional<Rect> keepAbove(const LoggingWindow& below, const LoggingWindow& above) override;
  void stop() override { session_.freezeServer(); }
  void resume() override { session_.thawServer(); }
  void kill() override;
  std::optional<std::string> cannot(Fault) const override { return std::nullopt; }
  std::optional<std::string> stillHeld() override;
  std::string lostWords() const override { return "connection to the X server"; }
  // XTEST's keys go to whatever has the focus when the X server handles them: a focus moved by
  // another client between the server's last look and its next key takes that key. Seen once
  // in three runs of the table with the shards side by side.
  size_t keysInFlightOnFocusChange() const override { return 1; }

  const std::string& display() const { return session_.display(); }
  XvfbSession& session() { return session_; }

 private:
  XvfbSession session_;
  std::optional<XProbe> probe_;
  std::vector<KeySym> keymapBefore_;
  std::filesystem::path scratch_;
};

}  // namespace corvane::testing
