#pragma once
// An AI app that lists its MCP servers in a JSON file: one object whose member `rootKey` maps
// server names to launch entries. Only our entry is added, changed or removed; every other value
// in the file is carried over (its formatting and key order become the writer's). The file is
// read and written as nlohmann::json rather than the protocol's JSON value, so the user's
// integers keep every digit (64 bits, signed or unsigned) instead of passing through a double.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clients/command/ClientModel.hpp"
#include "clients/files/Place.hpp"

namespace corvane {

class JSONClient final : public MCPClient {
 public:
  // One way the app is installed, with the file it reads. Most apps have one; VS Code on Linux
  // has two (its own package and Flatpak), each reading its own file.
  struct Installation {
    Place config;
    // Places whose existence shows this installation.
    std::vector<Place> installedPaths;
    // Launchers whose presence, found like the apps' tools (findExecutable), shows the same.
    std::vector<std::string> installedExecutables = {};
  };

  struct Fields {
    std::string id;
    std::string name;
    std::vector<Installation> installations;  // the first is the app's usual one
    std::string rootKey;                       // the member that holds the servers
    bool includeType;                          // whether our entry carries "type": "stdio"
    std::string restartHint;
  };

  explicit JSONClient(Fields fields) : f_(std::move(fields)) {}

  const std::string& id() const override { return f_.id; }
  const std::string& name() const override { return f_.name; }
  const std::string& restartHint() const override { return f_.restartHint; }
  bool isInstalled() const override;
  // Every file read agrees, or the one that needs attention is reported (see combinedStatus).
  ClientStatus status(const ServerEntry& entry) const override;
  std::vector<FileStatus> statusByFile(const ServerEntry& entry) const override;
  // Both act on the file of every installation found, or the usual one when none is found, so
  // the app is connected whichever of its copies the user opens.
  void install(const ServerEntry& entry) const override;
  void uninstall() const override;

  // The configuration files acted on now, resolved: see install().
  std::vector<std::string> configFiles() const;
  // The first of them.
  std::string configFile() const;
  // The top-level object of the file at `path`: empty when the file is missing or holds only
  // white space. Throws InstallError for anything that is not a plain JSON object (comments,
  // syntax errors, another top-level value, nesting too deep) and std::system_error when the
  // file cannot be read.
  static nlohmann::json load(const std::string& path);
  // The same for configFile().
  nlohmann::json load() const { return load(configFile()); }

 private:
  bool isPresent(const Installation& installation) const;
  void installAt(const std::string& path, const ServerEntry& entry) const;
  void uninstallAt(const std::string& path) const;
  ClientStatus statusOf(const std::string& path, bool installed, const ServerEntry& entry) const;
  Fields f_;
};

}  // namespace corvane
