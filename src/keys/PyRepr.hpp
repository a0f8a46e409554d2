#pragma once
// Quoting of user text inside messages, as a string literal: 'abc', "it's", 'a\nb'.

#include <string>
#include <string_view>

namespace corvane {

std::string pyRepr(std::string_view text);

}  // namespace corvane
