#pragma once
// Input through this session's own keyboard and pointer. Like X11, Wayland delivers a virtual
// device's input where real input goes (the focused window, the window under the pointer), so
// posting to a pid posts to the compositor after the engine has focused that pid's window.
//
// The watched window is followed through the window list's events: closed, minimised, or no
// longer activated; a round trip now and then notices a compositor that stopped answering.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "os/Clock.hpp"
#include "platform/Events.hpp"
#include "platform/PointerMotion.hpp"
#include "platform/wayland/WaylandDesktop.hpp"
#include "platform/wayland/WaylandHeldRecord.hpp"

namespace corvane::wayland {

class WaylandEvents final : public Events {
 public:
  // Releases first the buttons that runs which ended without letting go left down.
  WaylandEvents(WaylandDesktop& desktop, Clock& clock);

  bool postToPid(Pid pid, const Event& event) override;
  bool postToSystem(const Event& event) override;
  void warpCursor(Point point) override;
  void watchTarget(Pid pid, const Element& window) override;
  TargetLoss targetLoss() override;
  bool confirmDelivered() override;
  void releaseEverything() override;

  // After a new session: what was watched and posted on the old one means nothing any more.
  // The compositor dropped the old keyboard with its keys, but may still hold the old pointer's
  // buttons: the new pointer releases them.
  void reconnected();

 private:
  bool post(const Event& event, bool toPid);
  bool key(WaylandSession& session, const Event& event);
  bool typeText(WaylandSession& session, const std::string& text);
  bool typeCodePoint(WaylandSession& session, char32_t codePoint);
  bool mouse(WaylandSession& session, const Event& event, bool toPid);
  bool scroll(WaylandSession& session, const Event& event);
  void moveTo(WaylandSession& session, Point point);
  void tap(WaylandSession& session, std::uint32_t button, int times);
  bool roundTrip();
  void judgeWatched();
  // Releases `buttons` on the session's pointer, which never pressed them.
  bool releaseButtons(const std::set<std::uint32_t>& buttons);

  WaylandDesktop& desktop_;
  Clock& clock_;
  std::shared_ptr<Toplevel> watched_;
  TargetLoss loss_ = TargetLoss::none;
  double lastRoundTrip_ = 0;
  WheelCarry wheel_;
  WaylandHeldRecord record_;
  std::optional<Point> lastPosted_;
};

}  // namespace corvane::wayland
