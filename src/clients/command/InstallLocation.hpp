#pragma once
// Where the running executable lives, as far as connecting AI apps cares: an installed copy in
// an Applications folder, or a temporary (translocated) copy that the system made of an app that
// was never moved, whose path AI apps cannot rely on later.

#include <string_view>

namespace corvane {

namespace InstallLocation {
// Both read executablePath() and Home::path() at each call.
bool isInApplications();
bool translocated();
}  // namespace InstallLocation

// The rules behind the two flags, for a given executable path and home directory.
bool isInApplicationsPath(std::string_view executable, std::string_view home);
bool isTranslocatedPath(std::string_view executable);

// Off the Mac: an installed copy (its setup module's folder ../lib/corvane-mcp/ beside its own
// folder, as the packages lay it out), a copy in a CMake build folder (CMakeCache.txt beside
// it), or one somewhere else.
enum class InstallKind { installed, buildFolder, elsewhere };
InstallKind installKind(std::string_view executable);

}  // namespace corvane
