#include "clients/ClientModel.hpp"

#include "base/ExecutablePath.hpp"
#include "text/Unicode.hpp"

namespace corvane {

ServerEntry thisProgramEntry() {
  return ServerEntry{executablePath(), {{"KEYS_DEFAULT_APP", "Corvane"}}};
}

void requireUtf8(const ServerEntry& entry) {
  if (!text::isValidUtf8(entry.command))
    throw InstallError("The path of CorvaneMCP, " + text::repairUtf8(entry.command) +
                       ", is not valid UTF-8, so it cannot be written into the app's "
                       "configuration. Move CorvaneMCP to a folder whose name is valid UTF-8, "
                       "then try again.");
  for (const auto& [name, value] : entry.env) {
    if (!text::isValidUtf8(name) || !text::isValidUtf8(value))
      throw InstallError("The setting " + text::repairUtf8(name) +
                         " is not valid UTF-8, so it cannot be written into the app's "
                         "configuration.");
  }
}

std::string ClientStatus::label() const {
  switch (case_) {
    case Case::unreadable: return "Can't read its config: " + errorText_;
    case Case::notInstalled: return "Not installed";
    case Case::notConnected: return "Not connected";
    case Case::connected: return "Connected";
    case Case::connectedElsewhere: return "Connected to a different copy";
  }
  return {};
}

std::string errorText(const std::exception& error) {
  if (const auto* install = dynamic_cast<const InstallError*>(&error)) return install->description;
  return error.what();
}

}  // namespace corvane
