#pragma once
// Scenario files: the JSON form of a Scenario (docs/simulated-desktop.md).

#include <string>

#include "json/Json.hpp"
#include "platform/sim/SimScenario.hpp"

namespace corvane::sim {

// Reads and checks a scenario file. Throws ScenarioError whose message says what is wrong and
// where ("apps[0].policy: unknown value 'regulr' (use regular, accessory or prohibited)"),
// without the file's name, which the caller adds.
Scenario loadScenarioFile(const std::string& path);

// The same for a scenario already read as JSON. Unknown members are errors, so a misspelt
// member never goes unnoticed.
Scenario parseScenario(const JSON& document);

}  // namespace corvane::sim
