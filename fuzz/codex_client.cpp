// The Codex configuration file: the input is a command, a NUL byte and the file's bytes (no NUL
// byte: all of it is the file, with a fixed command). In a scratch home (CORVANE_MCP_HOME) the
// file is split, then status, install, split, uninstall and split run on it.
//
// Checked beyond the sanitizers:
// - unquoteTOML(quoteTOML(s)) == s for the command and for the file, when they are UTF-8;
// - a file that is not UTF-8 (or not valid TOML) is refused and left as it was, and so is a file
//   that install or uninstall refuses to edit;
// - install keeps every other line, and the command reads back as written; the status is then
//   connected;
// - uninstall leaves exactly the other lines and no entry of ours.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Scratch.hpp"
#include "clients/codex/CodexClient.hpp"
#include "clients/files/ConfigFile.hpp"
#include "clients/codex/TomlText.hpp"
#include "text/Unicode.hpp"

namespace {

using namespace corvane;

void check(bool holds, const char* what) {
  if (!holds) fuzz::violated("codex_client", what);
}

void roundTrip(std::string_view s) {
  if (text::isValidUtf8(s)) check(unquoteTOML(quoteTOML(s)) == s, "quoteTOML does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("CORVANE_MCP_HOME", fuzz::scratchFolder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file = fuzz::bytesOf(data, size);
  ServerEntry entry{"/opt/corvane/bin/corvane-mcp", {{"KEYS_DEFAULT_APP", "Corvane"}}};
  if (const size_t nul = file.find('\0'); nul != std::string_view::npos) {
    const std::string_view command = file.substr(0, nul);
    file.remove_prefix(nul + 1);
    roundTrip(command);
    // A command that is not UTF-8 would make the file unreadable after install.
    if (text::isValidUtf8(command)) entry.command = command;
  }
  roundTrip(file);
  // Whatever the value looks like, reading it must not go wrong.
  (void)unquoteTOML(file);

  const CodexClient codex;
  const std::string path = codex.configFile();
  fuzz::writeFile(path, file);
  const ClientStatus before = codex.status(entry);

  const auto fileNow = [&path] { return readConfigFile(path).value_or(""); };
  CodexSplit original;
  try {
    original = codex.split();
  } catch (const InstallError&) {
    check(before.kind() == ClientStatus::Case::unreadable, "a refused file has a status");
    try {
      codex.install(entry);
      check(false, "install went through on a file that cannot be split");
    } catch (const InstallError&) {
    }
    check(fileNow() == file, "a refused file was changed");
    return 0;
  }
  check(text::isValidUtf8(file), "a file that is not UTF-8 was split");

  try {
    codex.install(entry);
  } catch (const InstallError&) {
    // An edit that would touch more than our entry is refused, and nothing is written.
    check(fileNow() == file, "a refused edit changed the file");
    return 0;
  }
  const CodexSplit installed = codex.split();
  check(installed.found && installed.isTable, "no table of ours after install");
  check(installed.kept == original.kept, "install changed other lines");
  check(installed.command == entry.command, "the command does not read back");
  check(codex.status(entry) == ClientStatus::connected(), "not connected after install");

  const std::string afterInstall = fileNow();
  try {
    codex.uninstall();
  } catch (const InstallError&) {
    check(fileNow() == afterInstall, "a refused edit changed the file");
    return 0;
  }
  const CodexSplit removed = codex.split();
  check(!removed.found, "an entry of ours after uninstall");
  check(removed.kept == original.kept, "uninstall changed other lines");
  return 0;
}
