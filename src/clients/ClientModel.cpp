#include "clients/ClientModel.hpp"

#include "disclaim/ExecutablePath.hpp"

namespace corvane {

ServerEntry thisProgramEntry() {
  return ServerEntry{executablePath(), {{"KEYS_DEFAULT_APP", "Corvane"}}};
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
