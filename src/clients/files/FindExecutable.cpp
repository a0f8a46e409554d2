#include "clients/files/FindExecutable.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "base/Environment.hpp"
#include "clients/files/Home.hpp"

namespace corvane {

std::vector<std::string> pathDirectories(const char* pathVariable) {
  std::vector<std::string> directories;
  if (!pathVariable) return directories;
  // Empty elements are left out: in a shell they mean the current directory, which is no place
  // to pick up a tool from.
  std::string_view rest = pathVariable;
  while (true) {
    const size_t colon = rest.find(':');
    const std::string_view element = rest.substr(0, colon);
    if (!element.empty()) directories.emplace_back(element);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return directories;
}

std::vector<std::string> executableSearchDirectories(std::string_view home,
                                                     const char* pathVariable) {
  std::vector<std::string> directories{joinPath(home, ".local/bin"),
                                       joinPath(home, ".claude/local"),
                                       joinPath(home, ".npm-global/bin"),
                                       "/opt/homebrew/bin",
                                       "/usr/local/bin",
                                       "/usr/bin"};
  for (std::string& directory : pathDirectories(pathVariable))
    directories.push_back(std::move(directory));
  return directories;
}

std::optional<std::string> findExecutableIn(std::string_view name,
                                            const std::vector<std::string>& directories) {
  for (const auto& directory : directories) {
    std::string candidate = joinPath(directory, name);
    struct stat st {};
    // access() alone accepts a searchable directory of that name.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> findExecutable(std::string_view name) {
  if (Home::isOverridden()) return std::nullopt;
  const auto path = environmentValue("PATH");
  return findExecutableIn(name,
                          executableSearchDirectories(Home::path(), path ? path->c_str() : nullptr));
}

}  // namespace corvane
