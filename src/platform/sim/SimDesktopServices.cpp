#include "platform/sim/SimAdapters.hpp"

namespace corvane::sim {

// Both always succeed: the journal is the only place they show.
bool SimDesktopServices::setPasteboardText(const std::string& text) {
  world_.enter().setPasteboard(text);
  return true;
}

bool SimDesktopServices::openURL(const std::string& url) {
  world_.enter().write("openURL", {{"url", JSON(url)}});
  return true;
}

}  // namespace corvane::sim
