#pragma once

#include <string_view>

namespace corvane {

extern const std::string_view instructions;

}  // namespace corvane
