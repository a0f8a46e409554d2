#include "app/Doctor.hpp"

#include <cstdio>

namespace corvane {

int doctor() {
  std::fputs("corvane-mcp: this build does not have --doctor yet\n", stderr);
  return 1;
}

}  // namespace corvane
