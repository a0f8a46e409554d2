#include "platform/sim/SimAdapters.hpp"

namespace corvane::sim {

double SimClock::uptime() { return world_.enter().seconds(); }

void SimClock::sleep(double seconds) { world_.enter().sleep(seconds); }

}  // namespace corvane::sim
