#pragma once
// The state behind the setup window: whether this process holds the Accessibility grant, one row
// per supported AI app with its connection status, and the last message. It also carries out
// what the window's buttons ask for. The window only shows this and forwards presses; every
// decision is made here. Plain C++, so the server never needs the window's toolkit for it.
//
// Everything runs on one thread (the window's event loop). The trust poll has no timer of its
// own: the owner calls pollTrust() every TRUST_POLL_SECONDS, so tests tick it by hand.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clients/command/ClientModel.hpp"
#include "clients/command/InstallLocation.hpp"
#include "platform/Platform.hpp"

namespace corvane {

class SetupModel {
 public:
  struct Row {
    const MCPClient* client;  // an element of allClients(); its id tells rows apart
    ClientStatus status;      // as read at the last refresh
  };

  // The properties whose changes observers hear of.
  enum class Published { trusted, rows, message };
  using Observer = std::function<void(Published)>;

  static constexpr double TRUST_POLL_SECONDS = 1.0;
  static constexpr const char* ACCESSIBILITY_SETTINGS_URL =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

  // `platform` must outlive the model.
  explicit SetupModel(Platform& platform);

  SetupModel(const SetupModel&) = delete;
  SetupModel& operator=(const SetupModel&) = delete;

  bool trusted() const { return trusted_; }
  // While the grant is missing on a desktop that has no grant of the system's to ask for (X11
  // without XTEST, no desktop at all): what stands in the way and how to fix it (the fix may be
  // empty). None where Allow… can ask the system for the grant.
  const std::optional<Accessibility::MissingCapability>& missingCapability() const {
    return missing_;
  }
  // The words that depend on the desktop: the Mac's where its grants describe it (the simulated
  // desktop's too), else the backend's (X11: windows of the X server, its XTEST extension).
  std::string subtitle() const;
  std::string accessTitle() const;
  std::string accessOnText() const;
  // The banner over the window, when there is something to say about where this copy runs: on
  // the Mac a temporary copy (an error) or one outside Applications; elsewhere where the AI apps
  // will find it (installed, a build folder, another folder).
  struct LocationNote {
    std::string text;
    bool error = false;
  };
  std::optional<LocationNote> locationNote(bool translocated, bool inApplications) const;
  // Off the Mac, the note for `program` of the given kind.
  static LocationNote desktopLocationNote(InstallKind kind, const std::string& program);

  const std::vector<Row>& rows() const { return rows_; }
  const std::optional<std::string>& message() const { return message_; }
  bool messageIsError() const { return messageIsError_; }
  const ServerEntry& entry() const { return entry_; }

  // Observers are called after the change, in the order they were added.
  void observe(Observer observer) { observers_.push_back(std::move(observer)); }

  // Assigns and notifies even when the value is the same (the app becoming active does this).
  void setTrusted(bool trusted);
  // One tick of the permission poll: reads the grant and assigns it only when it changed.
  void pollTrust();
  // Reads every app's configuration anew; apps that are not installed go last.
  void refreshClients();
  // Shows the system's grant prompt and opens the settings pane; `trusted` follows by the poll.
  void grantAccess();
  // Puts the server path on the pasteboard.
  void copyPath();
  // The row buttons: "Connect" and "Update" connect, "Remove" removes.
  void connect(const Row& row);
  void remove(const Row& row);

 private:
  void setMessage(std::string text, bool isError);
  void readMissingCapability();
  void notify(Published what);

  Platform& platform_;
  const std::optional<DesktopFacts> facts_;
  bool trusted_;
  std::optional<Accessibility::MissingCapability> missing_;
  std::vector<Row> rows_;
  std::optional<std::string> message_;
  bool messageIsError_ = false;
  ServerEntry entry_;
  std::vector<Observer> observers_;
};

}  // namespace corvane
