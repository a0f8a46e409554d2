#pragma once
// A developer's build of corvane-mcp beside an installed copy: --install connects the copy that
// runs it, so when that is a build folder's while a package's copy is on PATH, the user is told
// which one the apps will start and how to connect the other.

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// Whether `executable` sits in a CMake build tree (CMakeCache.txt in its folder).
bool isInBuildFolder(const std::string& executable);

// The first corvane-mcp in the PATH value `pathVariable` (null: unset) that is another program
// than `self` (already resolved; a link to it is the same program) and not in a build folder.
std::optional<std::string> installedCopyOnPath(const std::string& self, const char* pathVariable);

// What --install <target> adds when `self` runs from a build folder while an installed copy is
// on PATH; nothing otherwise.
std::vector<std::string> otherCopyNote(const std::string& self, const char* pathVariable,
                                       const std::string& target);

}  // namespace corvane
