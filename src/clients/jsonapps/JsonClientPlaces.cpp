#include "clients/jsonapps/JsonClientPlaces.hpp"

#include <stdexcept>
#include <string>

namespace corvane {
namespace {

// The ids come from the program's own table of apps; another is a programming error.
[[noreturn]] void unknownApp(std::string_view id) {
  throw std::logic_error("no configuration places for the AI app '" + std::string(id) + "'");
}

struct Places {
  const char* configPath;
  std::vector<std::string> installedPaths;
  std::vector<std::string> installedExecutables;
};

Places macOSPlaces(std::string_view id) {
  if (id == "claude-desktop")
    return {"Library/Application Support/Claude/claude_desktop_config.json",
            {"/Applications/Claude.app", "Library/Application Support/Claude"},
            {}};
  if (id == "cursor") return {".cursor/mcp.json", {"/Applications/Cursor.app", ".cursor"}, {}};
  if (id == "vscode")
    return {"Library/Application Support/Code/User/mcp.json",
            {"/Applications/Visual Studio Code.app", "Library/Application Support/Code"},
            {}};
  if (id == "windsurf")
    return {".codeium/windsurf/mcp_config.json",
            {"/Applications/Windsurf.app", ".codeium/windsurf"},
            {}};
  unknownApp(id);
}

// Linux packages put the apps under /opt or /usr/share, or only a launcher on PATH (AppImage,
// tarball), so a launcher found like the tools counts as well.
Places linuxPlaces(std::string_view id) {
  if (id == "claude-desktop")
    return {".config/Claude/claude_desktop_config.json", {".config/Claude"}, {"claude-desktop"}};
  if (id == "cursor")
    return {".cursor/mcp.json", {".cursor", "/opt/Cursor", "/usr/share/cursor"}, {"cursor"}};
  if (id == "vscode")
    return {".config/Code/User/mcp.json", {".config/Code", "/usr/share/code"}, {"code"}};
  if (id == "windsurf")
    return {".codeium/windsurf/mcp_config.json",
            {".codeium/windsurf", "/usr/share/windsurf"},
            {"windsurf"}};
  unknownApp(id);
}

}  // namespace

JSONClient::Fields jsonClientFields(ClientOS os, std::string_view id) {
  Places places = os == ClientOS::macOS ? macOSPlaces(id) : linuxPlaces(id);
  JSONClient::Fields fields{.id = std::string(id),
                            .name = "",
                            .configPath = places.configPath,
                            .rootKey = id == "vscode" ? "servers" : "mcpServers",
                            .includeType = id == "vscode",
                            .installedPaths = std::move(places.installedPaths),
                            .installedExecutables = std::move(places.installedExecutables),
                            .restartHint = ""};
  if (id == "claude-desktop") {
    fields.name = "Claude Desktop";
    fields.restartHint = "Quit and reopen Claude Desktop to load it.";
  } else if (id == "cursor") {
    fields.name = "Cursor";
    fields.restartHint = "Restart Cursor to load it.";
  } else if (id == "vscode") {
    fields.name = "VS Code";
    fields.restartHint = "Reload the VS Code window to load it.";
  } else {
    fields.name = "Windsurf";
    fields.restartHint = "Restart Windsurf to load it.";
  }
  return fields;
}

}  // namespace corvane
