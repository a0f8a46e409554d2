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
  // Shows this process as an ordinary app (a Dock icon and a menu bar) from now on: the setup
  // window calls it, since the app bundle starts as a background agent. Nothing to do where
  // every windowed process is an ordinary app.
  virtual void becomeRegularApp() {}
};

}  // namespace corvane
