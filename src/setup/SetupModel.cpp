#include "setup/SetupModel.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "clients/command/AllClients.hpp"

namespace corvane {

SetupModel::SetupModel(Platform& platform)
    : platform_(platform),
      facts_(platform.desktopFacts()),
      trusted_(platform.accessibility().isTrusted()),
      entry_(thisProgramEntry()) {
  readMissingCapability();
  refreshClients();
}

std::string SetupModel::subtitle() const {
  std::string windows = "Mac windows";
  if (facts_) windows = facts_->backend == "none" ? "desktop windows" : facts_->backend + " windows";
  return "Lets AI apps send keystrokes and mouse input to Corvane and other " + windows + ".";
}

std::string SetupModel::accessTitle() const {
  // Off the Mac there is nothing to allow: the desktop takes input or says what it lacks.
  return facts_ ? "1. Keyboard and mouse control" : "1. Allow keyboard and mouse control";
}

std::string SetupModel::accessOnText() const {
  return facts_ ? facts_->inputReady : "Accessibility access is on.";
}

std::optional<SetupModel::LocationNote> SetupModel::locationNote(bool translocated,
                                                                 bool inApplications) const {
  if (!facts_) {
    if (translocated) {
      return LocationNote{"Move CorvaneMCP to your Applications folder, then open it again. It is "
                          "running from a temporary copy, so AI apps could not find it later.",
                          true};
    }
    if (inApplications) return std::nullopt;
    return LocationNote{"CorvaneMCP is not in Applications. It works from here, but if you move it "
                        "later, connect your AI apps again.",
                        false};
  }
  return desktopLocationNote(installKind(entry_.command), entry_.command);
}

SetupModel::LocationNote SetupModel::desktopLocationNote(InstallKind kind,
                                                         const std::string& program) {
  const std::string folder = std::filesystem::path(program).parent_path().string();
  switch (kind) {
    case InstallKind::installed:
      return {"CorvaneMCP is installed at " + program +
                  ". The AI apps you connect start it from there.",
              false};
    case InstallKind::buildFolder:
      return {"CorvaneMCP runs from the build folder " + folder +
                  ". The AI apps you connect will remember this path: connect them again if the "
                  "folder moves or goes, or install the package.",
              false};
    case InstallKind::elsewhere:
      break;
  }
  return {"CorvaneMCP runs from " + folder +
              ". The AI apps you connect will remember this path: connect them again if you "
              "move it.",
          false};
}

void SetupModel::readMissingCapability() {
  missing_.reset();
  if (trusted_) return;
  if (const auto why = platform_.missingDesktop()) {
    missing_ = Accessibility::MissingCapability{*why, ""};
  } else {
    missing_ = platform_.accessibility().missingCapability();
  }
}

void SetupModel::setTrusted(bool trusted) {
  trusted_ = trusted;
  readMissingCapability();
  notify(Published::trusted);
}

void SetupModel::pollTrust() {
  const bool now = platform_.accessibility().isTrusted();
  if (now != trusted_) setTrusted(now);
}

void SetupModel::refreshClients() {
  std::vector<Row> rows;
  for (const auto& client : allClients()) rows.push_back({client.get(), client->status(entry_)});
  std::stable_partition(rows.begin(), rows.end(), [](const Row& row) {
    return row.status.kind() != ClientStatus::Case::notInstalled;
  });
  rows_ = std::move(rows);
  notify(Published::rows);
}

void SetupModel::grantAccess() {
  platform_.accessibility().promptForTrust();
  if (!platform_.desktop().openURL(ACCESSIBILITY_SETTINGS_URL)) {
    setMessage("Could not open System Settings. Open Privacy & Security \u203a Accessibility there "
               "and turn on CorvaneMCP.",
               true);
  }
}

void SetupModel::copyPath() {
  if (platform_.desktop().setPasteboardText(entry_.command)) {
    setMessage("Copied the server path. Paste it as the command in any MCP client.", false);
  } else {
    setMessage("Could not copy the server path: this desktop offers no clipboard to put it on. "
               "The path is " + entry_.command + ".",
               true);
  }
}

void SetupModel::connect(const Row& row) {
  const MCPClient& client = *row.client;
  try {
    client.install(entry_);
    std::string text = "Connected " + client.name() + ". " + client.restartHint();
    for (const std::string& sentence : passedOnSentences(entry_, client.name())) text += " " + sentence;
    setMessage(std::move(text), false);
  } catch (const std::exception& error) {
    setMessage(client.name() + ": " + errorText(error), true);
  }
  refreshClients();
}

void SetupModel::remove(const Row& row) {
  const MCPClient& client = *row.client;
  try {
    client.uninstall();
    setMessage("Disconnected " + client.name() + ". " + client.restartHint(), false);
  } catch (const std::exception& error) {
    setMessage(client.name() + ": " + errorText(error), true);
  }
  refreshClients();
}

void SetupModel::setMessage(std::string text, bool isError) {
  message_ = std::move(text);
  messageIsError_ = isError;
  notify(Published::message);
}

void SetupModel::notify(Published what) {
  for (const Observer& observer : observers_) observer(what);
}

}  // namespace corvane
