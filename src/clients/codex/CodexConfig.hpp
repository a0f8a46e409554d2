#pragma once
// Codex's config.toml, read with a real TOML parser so that our server is found in whatever
// form TOML allows (a table with any header spelling, sub-tables, an inline table, dotted keys)
// and text inside a string or an array is never taken for a header. The edit itself stays
// line-preserving: the lines that the parser places in our entry are dropped, everything else
// keeps its bytes and its place. An edited text is parsed again before it may be written.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clients/command/ClientModel.hpp"

namespace corvane {

struct CodexSplit {
  std::vector<std::string> kept;       // the file's lines without our entry, no blank tail
  std::optional<std::string> command;  // our table's `command`, when it is a string
  std::map<std::string, std::string> env;  // the text values of our table's `env`
  bool found = false;                  // whether the file holds an entry of ours at all
  bool isTable = false;                // whether that entry is a table, as Codex needs it
};

// Throws InstallError (naming `fileName`) when `bytes` is not UTF-8, nests too deep, or is not
// valid TOML.
CodexSplit splitCodexConfig(std::string_view fileName, std::string_view bytes);

// Throws InstallError unless `edited` is valid TOML that holds everything `original` holds apart
// from our entry, and as our entry exactly the table of `entry` (none when `entry` is nothing).
void checkCodexEdit(std::string_view fileName, std::string_view original, std::string_view edited,
                    const std::optional<ServerEntry>& entry);

}  // namespace corvane
