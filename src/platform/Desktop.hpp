#pragma once
// Desktop services of the user's session: the pasteboard and opening a URL. Best effort.

#include <string>

namespace corvane {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Replaces the general pasteboard's contents with plain text.
  virtual bool setPasteboardText(const std::string& text) = 0;
  // Opens a URL with the system's handler (a settings pane, a web page).
  virtual bool openURL(const std::string& url) = 0;
};

}  // namespace corvane
