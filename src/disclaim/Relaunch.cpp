#include "disclaim/Relaunch.hpp"

namespace corvane {

// No platform backend offers a responsibility lookup yet, so there is never anything to
// disclaim: the process always goes on in place.
void relaunchDisclaimedIfNeeded(const std::vector<std::string>&) {}

}  // namespace corvane
