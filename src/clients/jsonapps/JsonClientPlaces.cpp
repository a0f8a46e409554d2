#include "clients/jsonapps/JsonClientPlaces.hpp"

#include <stdexcept>
#include <string>

namespace corvane {
namespace {

// The ids come from the program's own table of apps; another is a programming error.
[[noreturn]] void unknownApp(std::string_view id) {
  throw std::logic_error("no configuration places for the AI app '" + std::string(id) + "'");
}

using Installation = JSONClient::Installation;
using Base = Place::Base;

Place home(const char* path) { return {Base::home, path}; }
Place config(const char* path) { return {Base::configDirectory, path}; }
Place absolute(const char* path) { return {Base::absolute, path}; }

std::vector<Installation> macOSPlaces(std::string_view id) {
  if (id == "claude-desktop")
    return {{home("Library/Application Support/Claude/claude_desktop_config.json"),
             {absolute("/Applications/Claude.app"), home("Library/Application Support/Claude")}}};
  if (id == "cursor")
    return {{home(".cursor/mcp.json"), {absolute("/Applications/Cursor.app"), home(".cursor")}}};
  if (id == "vscode")
    return {{home("Library/Application Support/Code/User/mcp.json"),
             {absolute("/Applications/Visual Studio Code.app"),
              home("Library/Application Support/Code")}}};
  if (id == "windsurf")
    return {{home(".codeium/windsurf/mcp_config.json"),
             {absolute("/Applications/Windsurf.app"), home(".codeium/windsurf")}}};
  unknownApp(id);
}

// Linux packages put the apps under /opt or /usr/share, or only a launcher on PATH (AppImage,
// tarball), so a launcher found like the tools counts as well. The Electron apps keep their
// files in the configuration folder (XDG_CONFIG_HOME). A Flatpak app has a folder of its own
// under ~/.var/app, whatever XDG_CONFIG_HOME says outside it; it is there once the app has run,
// and its installation (system-wide or per user) shows it before that.
std::vector<Installation> linuxPlaces(std::string_view id) {
  if (id == "claude-desktop")
    return {{config("Claude/claude_desktop_config.json"), {config("Claude")}, {"claude-desktop"}}};
  if (id == "cursor")
    return {{home(".cursor/mcp.json"),
             {home(".cursor"), absolute("/opt/Cursor"), absolute("/usr/share/cursor")},
             {"cursor"}}};
  if (id == "vscode")
    return {{config("Code/User/mcp.json"), {config("Code"), absolute("/usr/share/code")}, {"code"}},
            {home(".var/app/com.visualstudio.code/config/Code/User/mcp.json"),
             {home(".var/app/com.visualstudio.code"),
              home(".local/share/flatpak/app/com.visualstudio.code"),
              absolute("/var/lib/flatpak/app/com.visualstudio.code")}}};
  if (id == "windsurf")
    return {{home(".codeium/windsurf/mcp_config.json"),
             {home(".codeium/windsurf"), absolute("/usr/share/windsurf")},
             {"windsurf"}}};
  unknownApp(id);
}

}  // namespace

JSONClient::Fields jsonClientFields(ClientOS os, std::string_view id) {
  JSONClient::Fields fields{.id = std::string(id),
                            .name = "",
                            .installations = os == ClientOS::macOS ? macOSPlaces(id)
                                                                   : linuxPlaces(id),
                            .rootKey = id == "vscode" ? "servers" : "mcpServers",
                            .includeType = id == "vscode",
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
