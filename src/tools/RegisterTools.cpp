#include "tools/RegisterTools.hpp"

namespace corvane {

void registerTools(MCPServer&) {
  // The catalogue, in the order tools/list shows it. Each tool group registers itself here.
}

}  // namespace corvane
