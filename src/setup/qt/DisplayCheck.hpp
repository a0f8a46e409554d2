#pragma once
// Whether the toolkit can open a window here. Checked before the application object exists:
// the toolkit ends the process when it cannot reach a display.

#include <optional>
#include <string>

namespace corvane::setupui {

// What stands in the way, in a few words ("DISPLAY is not set"); nothing when a window can open.
std::optional<std::string> missingDisplay();

// The one line for standard error when there is no display.
std::string noDisplayLine(const std::string& why);

}  // namespace corvane::setupui
