#include "clients/files/ConfigEdit.hpp"

#include <filesystem>
#include <system_error>

#include "clients/command/ClientModel.hpp"
#include "clients/files/ConfigFile.hpp"
#include "clients/files/ConfigLock.hpp"

namespace corvane {
namespace {

constexpr int MAX_ATTEMPTS = 5;

}  // namespace

void editConfigFile(const std::string& path, const ConfigChange& change) {
  // A first look without the lock, so a refusal or a file that needs nothing leaves no trace
  // (not even a folder for the lock file).
  if (!change(readConfigFile(path))) return;

  // The lock sits beside the file that is replaced, so two paths linked to one file share it.
  const std::string target = writeTarget(path);
  const std::string folder = std::filesystem::path(target).parent_path().string();
  std::error_code created;
  if (!folder.empty()) std::filesystem::create_directories(folder, created);
  if (created) throw std::system_error(created, "cannot create the folder " + folder);
  const ConfigLock lock(target);
  for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
    const std::optional<std::string> current = readConfigFile(path);
    const std::optional<std::string> next = change(current);
    if (!next) return;
    if (replaceIfUnchanged(path, *next, current)) return;
  }
  throw InstallError(fileNameOf(path) +
                     " kept changing while CorvaneMCP was updating it, so it was left untouched. "
                     "Quit the app that is writing it, then try again.");
}

}  // namespace corvane
