#include "setup/qt/DisplayCheck.hpp"

#ifndef __APPLE__
#include <xcb/xcb.h>
#endif

#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>

#include "base/Environment.hpp"

namespace corvane::setupui {

#ifdef __APPLE__
// A Mac draws through its window server, which the process reaches whenever it runs in the
// user's session; there is no display to name.
std::optional<std::string> missingDisplay() { return std::nullopt; }
#else
namespace {

std::string variable(const char* name) {
  return environmentValue(name).value_or("");
}

bool hasPlugin(const std::string& name) {
  // Plugins from elsewhere cannot be told apart from missing ones; the toolkit will know.
  if (!variable("QT_PLUGIN_PATH").empty()) return true;
  const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
  return QFileInfo::exists(plugins + "/platforms/libq" + QString::fromStdString(name) + ".so");
}

// A connection that the X server accepts, authorisation included.
std::optional<std::string> missingXServer() {
  const std::string display = variable("DISPLAY");
  if (display.empty()) return "DISPLAY is not set";
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool failed = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  if (failed) return "no X server accepts a connection at DISPLAY=" + display;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> missingDisplay() {
  std::string platform = variable("QT_QPA_PLATFORM");
  // Only the first choice counts here; its options follow a colon.
  platform = platform.substr(0, platform.find_first_of(";:"));
  if (platform.empty() || platform == "xcb") {
    const auto x = missingXServer();
    if (x && platform.empty() && !variable("WAYLAND_DISPLAY").empty() && hasPlugin("wayland"))
      return std::nullopt;
    return x;
  }
  if (!hasPlugin(platform)) return "QT_QPA_PLATFORM=" + platform + " names no platform this build has";
  if (platform == "wayland" && variable("WAYLAND_DISPLAY").empty()) return "WAYLAND_DISPLAY is not set";
  return std::nullopt;
}
#endif

std::string noDisplayLine(const std::string& why) {
  return "corvane-mcp: the setup window needs a display, and there is none (" + why +
         "). Run it in a desktop session, set DISPLAY to a running X server, or set "
         "QT_QPA_PLATFORM=offscreen to draw it without a screen.\n";
}

}  // namespace corvane::setupui
