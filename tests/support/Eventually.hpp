#pragma once

#include <functional>

namespace corvane::testing {

// Polls `condition` every 10 ms for at most `seconds` of real time: for real processes, which
// take their own time to start and answer.
bool eventually(double seconds, const std::function<bool()>& condition);

}  // namespace corvane::testing
