#pragma once
// How one simulated desktop runs, beside its scenario: where its journal goes and who it is.

#include <optional>
#include <string>

namespace corvane::sim {

struct SimOptions {
  std::optional<std::string> journalPath{};  // append journal lines to this file
  bool keepJournal = false;                // and keep them in memory (tests)
  std::string argv0 = "corvane-mcp";       // fallback for the executable path
  // This process is the copy the simulated desktop spawned with responsibility disclaimed, so
  // it is responsible for itself whatever the scenario says.
  bool disclaimedCopy = false;
};

// The environment variable the simulated disclaimed spawn adds to the copy's environment.
inline constexpr const char* SIM_DISCLAIMED_VARIABLE = "CORVANE_MCP_SIM_DISCLAIMED";

}  // namespace corvane::sim
