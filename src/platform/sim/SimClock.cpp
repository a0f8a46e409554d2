#include "platform/sim/SimAdapters.hpp"

namespace corvane::sim {

double SimClock::uptime() { return world_.enter().seconds(); }

void SimClock::sleep(Seconds duration) { world_.enter().sleep(duration.count()); }

}  // namespace corvane::sim
