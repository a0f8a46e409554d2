#pragma once
// The --doctor report for a human at a terminal: on the Mac a permission diagnosis; where the
// desktop has no system grant (X11, no desktop off the Mac) what the desktop is and offers.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "platform/Platform.hpp"

namespace corvane {

// One window of a full listing, as the report shows it.
struct DoctorWindow {
  std::string id;
  std::string app;
  std::string title;
};
// A full window listing in listing order, issuing ids as the server would.
using WindowListing = std::function<std::vector<DoctorWindow>()>;

// Writes the report to `out` and returns the exit status: 0 when Accessibility is granted, 1
// when it is not (also when the grant arrives during the pause after the system prompt, which
// goes through the platform clock). `listWindows` runs only when the grant is in place. On a
// desktop that describes itself (Platform::desktopFacts): 0 when it answers and every required
// extension is there; the windows are listed whenever it answers.
int doctor(Platform& platform, const WindowListing& listWindows, std::ostream& out);

// The report on `engine`'s desktop, listing windows through the engine (so the ids are the ones
// the server would issue).
int doctor(Engine& engine, std::ostream& out);

}  // namespace corvane
