#pragma once
// Where the running executable lives: the path that AI apps are told to start, the program a
// relaunched copy runs, and what every backend reports as this executable's path.

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// This executable's absolute path with symbolic links resolved; `argv0` unchanged when the
// system cannot tell.
std::string executablePath(std::string_view argv0);

// Keeps the first command-line argument as the fallback for executablePath(); main calls it
// once, before anything asks for the path.
void rememberProgramArgument(std::string_view argv0);

// The running image's path as the operating system tells it, absolute with symbolic links
// resolved; none when it cannot tell. Defined once per operating system (os/linux/, os/macos/),
// the one place that knows how to ask.
std::optional<std::string> systemExecutablePath();

// executablePath() with the remembered argument (empty when it was never remembered). The
// connection commands run before any desktop backend is chosen, so they read it here.
std::string executablePath();

}  // namespace corvane
