#pragma once
// Where the running executable lives: the path that AI apps are told to start, and the program
// a relaunched copy runs.

#include <string>
#include <string_view>

namespace corvane {

// Keeps the first command-line argument as the fallback for executablePath(); main calls it
// once, before anything asks for the path.
void rememberProgramArgument(std::string_view argv0);

// The absolute path of the running executable with symbolic links resolved. When the system
// cannot say, the first command-line argument unchanged (empty when it was never remembered).
std::string executablePath();

}  // namespace corvane
