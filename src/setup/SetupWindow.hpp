#pragma once

namespace corvane {

// Runs the setup window's event loop; returns the exit status.
int runSetupWindow(int argc, char** argv);

}  // namespace corvane
