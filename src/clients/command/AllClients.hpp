#pragma once
// The six supported AI apps, in the order of the status listing, the help text and the setup
// window.

#include <memory>
#include <vector>

#include "clients/command/ClientModel.hpp"

namespace corvane {

// Built once, on first use (thread-safe), and never changed.
const std::vector<std::unique_ptr<const MCPClient>>& allClients();

}  // namespace corvane
