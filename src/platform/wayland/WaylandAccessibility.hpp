#pragma once
// The accessibility attributes the engine reads, answered from the compositor's window list and
// its IPC. An app's element is its pid; a window's element is its toplevel. Wayland windows
// show nothing of their insides, so a window's children are an empty list.

#include "platform/Accessibility.hpp"
#include "platform/wayland/WaylandDesktop.hpp"

namespace corvane::wayland {

class WaylandAccessibility final : public Accessibility {
 public:
  explicit WaylandAccessibility(WaylandDesktop& desktop) : desktop_(desktop) {}

  // No grant exists on Wayland: the protocols the compositor offers are the permission, and
  // they were there when the backend started. A lost compositor grants nothing.
  bool isTrusted() override { return desktop_.alive(); }
  void promptForTrust() override {}
  std::optional<MissingCapability> missingCapability() override;

  Element applicationElement(Pid pid) override;
  void setMessagingTimeout(const Element&, double) override {}
  std::optional<AXValue> attribute(const Element& element, std::string_view name) override;
  bool setAttribute(const Element& element, std::string_view name, const AXValue& value) override;
  bool performAction(const Element& element, std::string_view action) override;

  // The toplevel an element of this backend stands for; null for apps and other elements.
  static std::shared_ptr<Toplevel> toplevelOf(const Element& element);
  // The element of a window, as its app's AXWindows lists it.
  static Element windowElement(Pid pid, std::shared_ptr<Toplevel> toplevel);

 private:
  std::optional<AXValue> appAttribute(Pid pid, std::string_view name);
  std::optional<AXValue> windowAttribute(const Toplevel& toplevel, std::string_view name);
  // Asks the compositor to activate the window (showing it first when minimised).
  bool activate(const Toplevel& toplevel);

  WaylandDesktop& desktop_;
};

}  // namespace corvane::wayland
