#include "clients/codex/CodexConfig.hpp"

#include <toml++/toml.h>

#include <cmath>
#include <set>

#include "clients/files/ConfigFile.hpp"
#include "clients/codex/TomlNesting.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

constexpr std::string_view SERVERS = "mcp_servers";

std::vector<std::string_view> linesOf(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    const size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(bytes.substr(start));
      return lines;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
}

// The line as TOML sees it: blanks around it and the CR of a CRLF line ending do not count.
std::string_view significant(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return text::trimBlanks(line);
}

toml::table parseToml(std::string_view fileName, std::string_view bytes) {
  const std::string name(fileName);
  if (!text::isValidUtf8(bytes))
    throw InstallError(name + " is not UTF-8 text, so it was left untouched.");
  if (tomlNestedDeeperThan(bytes, MAX_CONFIG_NESTING))
    throw InstallError(name + " nests tables or arrays more than " +
                       std::to_string(MAX_CONFIG_NESTING) +
                       " levels deep, so it was left untouched.");
  try {
    return toml::parse(bytes);
  } catch (const toml::parse_error& e) {
    throw InstallError(name + " is not valid TOML (line " +
                       std::to_string(e.source().begin.line) + ": " +
                       std::string(e.description()) + "), so it was left untouched.");
  }
}

toml::table* serversOf(toml::table& root) { return root.get_as<toml::table>(SERVERS); }

// Where our entry's lines are, found from the parser's source positions.
class OurLines {
 public:
  OurLines(const toml::table& root, const std::vector<std::string_view>& lines) : lines_(lines) {
    collectHeaders(root);
  }

  // Every line of the entry stored under `key` (whose key sits on `keyLine`).
  void add(const toml::node& node, size_t keyLine) {
    if (const auto* table = node.as_table(); table && !table->is_inline()) {
      const size_t line = node.source().begin.line;
      if (headers_.contains(line)) {
        // The section that the header opens: up to the next header, its comments and blank
        // lines included, as the line rules always did.
        const auto next = headers_.upper_bound(line);
        dropRange(line, next == headers_.end() ? lines_.size() : *next - 1);
      }
      for (const auto& [key, value] : *table) add(value, key.source().begin.line);
      return;
    }
    if (const auto* array = node.as_array(); array && isArrayOfTables(*array)) {
      for (const auto& element : *array) add(element, keyLine);
      return;
    }
    // A value, an inline table or an array value: its key line up to where the value ends.
    dropRange(keyLine, node.source().end.line);
  }

  bool dropped(size_t line) const { return dropped_.contains(line); }

 private:
  static bool isArrayOfTables(const toml::array& array) {
    return !array.empty() && array.front().is_table() && !array.front().as_table()->is_inline();
  }

  // Lines that open a table: the place of every table not written inline, when it is a line
  // starting with "[" (a table made by a dotted key starts at that key instead).
  void collectHeaders(const toml::node& node) {
    if (const auto* table = node.as_table()) {
      const size_t line = node.source().begin.line;
      if (!table->is_inline() && line >= 1 && line <= lines_.size() &&
          significant(lines_[line - 1]).starts_with('['))
        headers_.insert(line);
      for (const auto& [key, value] : *table) collectHeaders(value);
    } else if (const auto* array = node.as_array()) {
      for (const auto& element : *array) collectHeaders(element);
    }
  }

  void dropRange(size_t first, size_t last) {
    for (size_t line = first; line <= last && line <= lines_.size(); ++line) dropped_.insert(line);
  }

  const std::vector<std::string_view>& lines_;
  std::set<size_t> headers_;
  std::set<size_t> dropped_;
};

// Content equality; unlike the library's own, a NaN equals a NaN, so a file holding one still
// compares equal to itself.
bool sameValue(const toml::node& a, const toml::node& b) {
  if (a.type() != b.type()) return false;
  if (const auto* x = a.as_table()) {
    const auto* y = b.as_table();
    if (x->size() != y->size()) return false;
    for (const auto& [key, value] : *x) {
      const toml::node* other = y->get(key.str());
      if (!other || !sameValue(value, *other)) return false;
    }
    return true;
  }
  if (const auto* x = a.as_array()) {
    const auto* y = b.as_array();
    if (x->size() != y->size()) return false;
    for (size_t i = 0; i < x->size(); ++i)
      if (!sameValue(*x->get(i), *y->get(i))) return false;
    return true;
  }
  if (const auto* x = a.as_floating_point()) {
    const double p = x->get(), q = b.as_floating_point()->get();
    return p == q || (std::isnan(p) && std::isnan(q));
  }
  if (const auto* x = a.as_string()) return x->get() == b.as_string()->get();
  if (const auto* x = a.as_integer()) return x->get() == b.as_integer()->get();
  if (const auto* x = a.as_boolean()) return x->get() == b.as_boolean()->get();
  if (const auto* x = a.as_date()) return x->get() == b.as_date()->get();
  if (const auto* x = a.as_time()) return x->get() == b.as_time()->get();
  if (const auto* x = a.as_date_time()) return x->get() == b.as_date_time()->get();
  return false;
}

// Takes our entry out of `root`, and `mcp_servers` with it when nothing else is left there
// (whether an empty table stays behind depends only on how the entry was written).
std::optional<toml::table> takeOurs(toml::table& root) {
  toml::table* servers = serversOf(root);
  if (!servers) return std::nullopt;
  std::optional<toml::table> ours;
  if (const auto* node = servers->get(CLIENT_SERVER_NAME)) {
    // An entry of another kind is kept as an empty table: never the entry we write.
    ours = node->is_table() ? *node->as_table() : toml::table{};
    servers->erase(CLIENT_SERVER_NAME);
  }
  if (servers->empty()) root.erase(SERVERS);
  return ours;
}

toml::table tableOf(const ServerEntry& entry) {
  toml::table env;
  for (const auto& [name, value] : entry.env) env.insert(name, value);
  return toml::table{{"command", entry.command}, {"args", toml::array{}}, {"env", env}};
}

}  // namespace

CodexSplit splitCodexConfig(std::string_view fileName, std::string_view bytes) {
  const toml::table root = parseToml(fileName, bytes);
  const std::vector<std::string_view> lines = linesOf(bytes);
  CodexSplit result;
  OurLines ours(root, lines);
  if (const auto* servers = root.get_as<toml::table>(SERVERS)) {
    for (const auto& [key, value] : *servers) {
      if (key.str() != CLIENT_SERVER_NAME) continue;
      result.found = true;
      result.isTable = value.is_table();
      if (const auto* table = value.as_table())
        if (const auto* command = table->get_as<std::string>("command"))
          result.command = command->get();
      if (const auto* table = value.as_table())
        if (const auto* env = table->get_as<toml::table>("env"))
          for (const auto& [name, setting] : *env)
            if (const auto* text = setting.as_string()) result.env[std::string(name.str())] = text->get();
      ours.add(value, key.source().begin.line);
    }
  }
  for (size_t line = 1; line <= lines.size(); ++line)
    if (!ours.dropped(line)) result.kept.emplace_back(lines[line - 1]);
  while (!result.kept.empty() && significant(result.kept.back()).empty()) result.kept.pop_back();
  return result;
}

void checkCodexEdit(std::string_view fileName, std::string_view original, std::string_view edited,
                    const std::optional<ServerEntry>& entry) {
  const auto refuse = [fileName] {
    throw InstallError(std::string(fileName) +
                       " could not be changed without touching other settings, so it was left "
                       "untouched. Remove the corvane-mcp entry by hand and keep each server in "
                       "its own [mcp_servers.<name>] table, then try again.");
  };
  toml::table before = parseToml(fileName, original);
  toml::table after;
  try {
    after = parseToml(fileName, edited);
  } catch (const InstallError&) {
    refuse();
  }
  takeOurs(before);
  const std::optional<toml::table> ours = takeOurs(after);
  if (!sameValue(before, after)) refuse();
  if (entry ? !ours || !sameValue(*ours, tableOf(*entry)) : ours.has_value()) refuse();
}

}  // namespace corvane
