#include "setup/SetupWindow.hpp"

#include <cstdio>

namespace corvane {

int runSetupWindow(int, char**) {
  std::fputs("corvane-mcp: this build does not have the setup window (--setup) yet\n", stderr);
  return 1;
}

}  // namespace corvane
