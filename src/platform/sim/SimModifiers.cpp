#include "platform/sim/SimModifiers.hpp"

#include <utility>

#include "platform/Events.hpp"

namespace corvane::sim {
namespace {

constexpr std::pair<std::string_view, std::uint64_t> MODIFIER_FLAGS[] = {
    {"cmd", EventFlag::command}, {"shift", EventFlag::shift}, {"option", EventFlag::option},
    {"ctrl", EventFlag::control}, {"fn", EventFlag::fn},
};

}  // namespace

std::optional<std::uint64_t> modifierFlag(std::string_view name) {
  for (const auto& [n, flag] : MODIFIER_FLAGS) {
    if (n == name) return flag;
  }
  return std::nullopt;
}

std::uint64_t allModifierFlags() {
  std::uint64_t all = 0;
  for (const auto& entry : MODIFIER_FLAGS) all |= entry.second;
  return all;
}

}  // namespace corvane::sim
