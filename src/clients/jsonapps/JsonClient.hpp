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

namespace corvane {

class JSONClient final : public MCPClient {
 public:
  struct Fields {
    std::string id;
    std::string name;
    std::string configPath;  // relative to Home::path()
    std::string rootKey;     // the member that holds the servers
    bool includeType;        // whether our entry carries "type": "stdio"
    // Places whose existence shows the app is installed; absolute when starting with "/", else
    // relative to Home::path().
    std::vector<std::string> installedPaths;
    // Launchers whose presence, found like the apps' tools (findExecutable), shows the same.
    std::vector<std::string> installedExecutables = {};
    std::string restartHint;
  };

  explicit JSONClient(Fields fields) : f_(std::move(fields)) {}

  const std::string& id() const override { return f_.id; }
  const std::string& name() const override { return f_.name; }
  const std::string& restartHint() const override { return f_.restartHint; }
  bool isInstalled() const override;
  ClientStatus status(const ServerEntry& entry) const override;
  void install(const ServerEntry& entry) const override;
  void uninstall() const override;

  // The configuration file under the current home.
  std::string configFile() const;
  // The file's top-level object: empty when the file is missing or holds only white space.
  // Throws InstallError for anything that is not a plain JSON object (comments, syntax errors,
  // another top-level value, nesting too deep) and std::system_error when the file cannot be
  // read.
  nlohmann::json load() const;

 private:
  Fields f_;
};

}  // namespace corvane
