#include "clients/command/InstallLocation.hpp"

#include "os/ExecutablePath.hpp"
#include "clients/files/Home.hpp"

namespace corvane {

bool isInApplicationsPath(std::string_view executable, std::string_view home) {
  return executable.starts_with("/Applications/") ||
         executable.starts_with(joinPath(home, "Applications") + "/");
}

bool isTranslocatedPath(std::string_view executable) {
  return executable.find("/AppTranslocation/") != std::string_view::npos;
}

namespace InstallLocation {

bool isInApplications() { return isInApplicationsPath(executablePath(), Home::path()); }

bool translocated() { return isTranslocatedPath(executablePath()); }

}  // namespace InstallLocation
}  // namespace corvane
