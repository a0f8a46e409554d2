#pragma once
// The accessibility attributes the engine reads, answered from X properties and the window
// manager. An app's element is its pid; a window's element is its client window. X windows have
// no roles inside them, so a window's children are an empty list.

#include "platform/Accessibility.hpp"
#include "platform/x11/X11Clients.hpp"

namespace corvane::x11 {

class X11Accessibility final : public Accessibility {
 public:
  explicit X11Accessibility(X11Clients& clients) : clients_(clients) {}

  // No grant exists on X; input needs the XTEST extension, so that stands in for it. A lost
  // connection grants nothing either.
  bool isTrusted() override { return clients_.connection().alive() && clients_.connection().hasXTest; }
  void promptForTrust() override {}
  std::optional<MissingCapability> missingCapability() override;

  Element applicationElement(Pid pid) override;
  void setMessagingTimeout(const Element& element, double seconds) override;
  std::optional<AXValue> attribute(const Element& element, std::string_view name) override;
  bool setAttribute(const Element& element, std::string_view name, const AXValue& value) override;
  bool performAction(const Element& element, std::string_view action) override;

  // The client window an element of this backend stands for; none for apps and other elements.
  static std::optional<Window> windowOf(const Element& element);
  // The element of a client window, as its app's AXWindows lists it.
  static Element windowElement(Pid pid, Window window);

 private:
  std::optional<AXValue> appAttribute(Pid pid, std::string_view name);
  std::optional<AXValue> windowAttribute(Window window, std::string_view name);
  // None when the window is gone.
  std::optional<bool> minimized(Window window);
  std::optional<std::string> title(Window window);
  bool unminimize(Window window);

  X11Clients& clients_;
};

}  // namespace corvane::x11
