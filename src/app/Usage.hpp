#pragma once

#include <string>
#include <vector>

namespace corvane {

// The help text: eleven lines, no line feed after the last.
std::string buildUsage(const std::vector<std::string>& clientIds);

}  // namespace corvane
