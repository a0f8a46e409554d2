#include "clients/command/InstallLocation.hpp"

#include <filesystem>

#include "clients/command/OtherCopy.hpp"
#include "clients/files/Home.hpp"
#include "os/ExecutablePath.hpp"

namespace corvane {

bool isInApplicationsPath(std::string_view executable, std::string_view home) {
  return executable.starts_with("/Applications/") ||
         executable.starts_with(joinPath(home, "Applications") + "/");
}

bool isTranslocatedPath(std::string_view executable) {
  return executable.find("/AppTranslocation/") != std::string_view::npos;
}

InstallKind installKind(std::string_view executable) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(executable).parent_path();
  std::error_code error;
  if (fs::is_directory(folder.parent_path() / "lib" / "corvane-mcp", error)) {
    return InstallKind::installed;
  }
  if (isInBuildFolder(std::string(executable))) return InstallKind::buildFolder;
  return InstallKind::elsewhere;
}

namespace InstallLocation {

bool isInApplications() { return isInApplicationsPath(executablePath(), Home::path()); }

bool translocated() { return isTranslocatedPath(executablePath()); }

}  // namespace InstallLocation
}  // namespace corvane
