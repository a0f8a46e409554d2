#pragma once
// The program's unit of time for pauses, time-outs and intervals.

#include <chrono>

namespace corvane {

// A length of time, fractions of a second included: what every pause, time-out and interval that
// crosses an interface is measured in. Literals such as 10ms convert to it.
using Seconds = std::chrono::duration<double>;

}  // namespace corvane
