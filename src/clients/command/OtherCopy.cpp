#include "clients/command/OtherCopy.hpp"

#include <filesystem>
#include <system_error>

#include "clients/files/FindExecutable.hpp"
#include "clients/files/Home.hpp"

namespace corvane {
namespace {

constexpr const char* PROGRAM_NAME = "corvane-mcp";

std::string folderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

bool isInBuildFolder(const std::string& executable) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(joinPath(folderOf(executable), "CMakeCache.txt"),
                                          ignored);
}

std::optional<std::string> installedCopyOnPath(const std::string& self, const char* pathVariable) {
  for (const std::string& directory : pathDirectories(pathVariable)) {
    const auto candidate = findExecutableIn(PROGRAM_NAME, {directory});
    if (!candidate) continue;
    // Judged by where the links lead: /usr/bin/corvane-mcp may link into the build folder, and
    // an installed copy may link into its package's folder.
    std::error_code failed;
    const std::string resolved = std::filesystem::canonical(*candidate, failed).string();
    if (failed || resolved == self || isInBuildFolder(resolved)) continue;
    return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> otherCopyNote(const std::string& self, const char* pathVariable,
                                       const std::string& target) {
  if (!isInBuildFolder(self)) return {};
  const auto other = installedCopyOnPath(self, pathVariable);
  if (!other) return {};
  return {"This is the copy in the build folder " + folderOf(self) +
              "; the apps will start it from there.",
          "Another copy is installed at " + *other + "; to connect that one instead, run: " +
              *other + " --install " + target};
}

}  // namespace corvane
