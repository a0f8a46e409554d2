#pragma once
// One listed window. Shared by the window table, the selection and the chorded slot, so a change
// made through one of them (a new title, a focus outcome) is seen through all.

#include <memory>
#include <optional>
#include <string>

#include "platform/Accessibility.hpp"
#include "platform/Geometry.hpp"
#include "os/Pid.hpp"

namespace corvane {

struct WindowEntry {
  Pid pid = 0;           // the owning app; fixed
  std::string app;       // the app's name, empty when it has none; refreshed by listings
  std::string bundleId;  // empty when the app has none; fixed
  std::string title;     // AXTitle at the last listing, empty when unreadable
  Element element;       // the window's accessibility element; fixed
  // How the last focusing of this window went; none when input was last sent without focusing.
  std::optional<bool> focusConfirmed;
  std::optional<Rect> frameAtSelect;         // the frame read at selection, when it could be read
  std::optional<std::string> titleAtSelect;  // the title at selection, trimmed of blanks
};

using WindowRef = std::shared_ptr<WindowEntry>;

// A window as a listing gives it: its id and the shared entry.
struct ListedWindow {
  std::string id;
  WindowRef entry;
};

}  // namespace corvane
