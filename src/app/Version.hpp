#pragma once

#include <string_view>

namespace corvane {

inline constexpr std::string_view serverName = "corvane-mcp";
inline constexpr std::string_view serverVersion = "2.1.5";

}  // namespace corvane
