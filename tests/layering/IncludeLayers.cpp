// Keeps docs/architecture.md's layering table true: each quoted #include under src/ names the
// including file's own top folder or a folder that its row allows.
//
// How a "may include" cell reads:
//  - text in parentheses is commentary and is dropped first;
//  - ';' separates clauses. A clause "`sub/` also X, Y" grants X and Y to the files under that
//    sub-folder of the row's folder; the other clauses grant to the whole folder;
//  - a word that is one of the table's own folder names grants that folder (backticks and a
//    trailing '/' don't matter); any other word is prose;
//  - "everything" grants every folder of the rows above; "nothing of ours" grants none, and a
//    cell that grants nothing has to say so.
// Files directly in src/ are the composition root and may include anything. Outside platform/,
// only they name a backend's header: platform/sim/, x11/, wayland/, macos/ (not macos/portable/).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Folders = std::set<std::string>;
const std::string DOC = "docs/architecture.md";

struct Rule {
  Folders all;                         // granted to the whole folder
  std::map<std::string, Folders> sub;  // "sim/" -> granted besides to the files under it
  std::string error;
};

std::string join(const Folders& folders, const std::string& sep, const std::string& none = "") {
  std::string out;
  for (const auto& f : folders) out += (out.empty() ? "" : sep) + f;
  return out.empty() ? none : out;
}

Folders foldersIn(const std::string& clause, const Folders& known, const Folders& above) {
  static const std::regex word(R"(\w+)");
  Folders found;
  for (std::sregex_iterator it(clause.begin(), clause.end(), word), end; it != end; ++it) {
    if (it->str() == "everything") found.insert(above.begin(), above.end());
    if (known.count(it->str())) found.insert(it->str());
  }
  return found;
}

Rule parseMayInclude(const std::string& cell, const Folders& known, const Folders& above) {
  static const std::regex innermost(R"(\([^()]*\))");
  static const std::regex subClause(R"(^\s*`?([\w/]+)/`?\s+also\b(.*)$)");
  std::string text = cell;
  while (std::regex_search(text, innermost)) text = std::regex_replace(text, innermost, "");
  Rule rule;
  bool saysNothing = false;
  std::stringstream clauses(text);
  for (std::string clause; std::getline(clauses, clause, ';');) {
    std::smatch m;
    if (std::regex_match(clause, m, subClause)) {
      rule.sub[m[1].str() + "/"].merge(foldersIn(m[2].str(), known, above));
    } else {
      rule.all.merge(foldersIn(clause, known, above));
      saysNothing = saysNothing || clause.find("nothing of ours") != std::string::npos;
    }
  }
  if (rule.all.empty() && !saysNothing) rule.error = "names no folder, nor \"nothing of ours\"";
  return rule;
}

// The rows of the first table whose header starts with "folder" and has a "may include" column.
std::map<std::string, Rule> parseTable(std::istream& doc, std::vector<std::string>& problems) {
  static const std::regex row(R"(^\s*\|.*\S.*)"), pad(R"(^\s+|\s+$)"), decoration("[`/]");
  std::vector<std::vector<std::string>> body;
  std::size_t column = 0;
  for (std::string line; std::getline(doc, line);) {
    const bool isRow = std::regex_match(line, row);
    if (column > 0 && !isRow) break;
    if (!isRow || line.find_first_not_of("|-: \t") == std::string::npos) continue;
    std::vector<std::string> cells;
    std::stringstream in(line.substr(line.find('|') + 1));
    for (std::string c; std::getline(in, c, '|');) cells.push_back(std::regex_replace(c, pad, ""));
    const auto may = std::find(cells.begin(), cells.end(), "may include");
    if (column > 0) {
      body.push_back(cells);
    } else if (cells[0] == "folder" && may != cells.end()) {
      column = static_cast<std::size_t>(may - cells.begin());
    }
  }
  if (column == 0) problems.push_back(DOC + " has no table of folders");
  Folders known, above;
  for (auto& cells : body) known.insert(cells[0] = std::regex_replace(cells[0], decoration, ""));
  std::map<std::string, Rule> rules;
  for (const auto& cells : body) {
    const std::string cell = column < cells.size() ? cells[column] : "";
    const Rule& rule = rules[cells[0]] = parseMayInclude(cell, known, above);
    if (!rule.error.empty()) problems.push_back(DOC + ": row " + cells[0] + "/ " + rule.error);
    above.insert(cells[0]);
  }
  return rules;
}

std::vector<std::string> checkTree(const fs::path& root) {
  std::ifstream doc(root / DOC);
  if (!doc) return {"cannot read " + (root / DOC).string()};
  std::vector<std::string> problems;
  const auto fail = [&problems](const std::string& problem) { problems.push_back(problem); };
  const auto rules = parseTable(doc, problems);
  Folders ours;
  for (const auto& entry : fs::directory_iterator(root / "src"))
    if (entry.is_directory()) ours.insert(entry.path().filename().string());
  for (const auto& folder : ours)
    if (!rules.count(folder)) fail("src/" + folder + "/ is not in " + DOC + "'s table");
  for (const auto& [folder, rule] : rules) {
    if (!ours.count(folder)) fail(DOC + " lists src/" + folder + "/, which is missing");
    for (const auto& [sub, extra] : rule.sub) {
      const std::string name = "src/" + folder + "/" + sub;
      if (!fs::is_directory(root / name)) fail(DOC + " names " + name + ", which is missing");
    }
  }
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  static const std::regex backend(R"(platform/(sim|x11|wayland|macos(?!/portable/))/.*)");
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    const std::string ext = entry.path().extension().string();
    const std::string path = fs::relative(entry.path(), root / "src").generic_string();
    const auto slash = path.find('/');  // none: the composition root, which may include anything
    if (slash == path.npos || (ext != ".cpp" && ext != ".hpp")) continue;
    const std::string top = path.substr(0, slash);
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string inc = m[1].str(), folder = inc.substr(0, inc.find('/'));
      const std::string where = "src/" + path + " includes " + inc + ": ";
      if (top != "platform" && std::regex_match(inc, backend)) {
        fail(where + "only platform/ and the files directly in src/ name a backend");
      }
      if (folder == inc || folder == top || !ours.count(folder) || !rules.count(top)) continue;
      Folders allowed = rules.at(top).all;
      std::string who = top + "/";
      for (const auto& [sub, extra] : rules.at(top).sub) {
        if (path.compare(slash + 1, sub.size(), sub) != 0) continue;
        allowed.insert(extra.begin(), extra.end());
        who += sub;
      }
      if (allowed.count(folder)) continue;
      fail(where + who + " may include " + join(allowed, ", ", "nothing of ours"));
    }
  }
  std::sort(problems.begin(), problems.end());
  return problems;
}

std::string describe(const Rule& rule) {
  if (!rule.error.empty()) return "error";
  std::string out = join(rule.all, " ");
  for (const auto& [sub, extra] : rule.sub) out += "; " + sub + ": " + join(extra, " ");
  return out;
}

TEST(MayIncludeCell, ReadsFoldersSubFoldersAndCommentary) {
  const Folders known{"base", "text", "json", "mcp", "platform", "app"};
  const Folders above{"base", "text", "json"};
  const struct {
    const char* cell;
    const char* read;
  } cases[] = {
      {"nothing of ours", ""},
      {"text", "text"},
      {"base, json, text", "base json text"},
      {"`base/`, `json/`", "base json"},
      {"base, mcp (`ToolError`), text", "base mcp text"},
      {"app (the version only (not platform)), base", "app base"},
      {"json, storage, the rest", "json"},
      {"everything above", "base json text"},
      {"everything above, and app (why)", "app base json text"},
      {"base, json, text; `sim/` also mcp (the log)", "base json text; sim/: mcp"},
      {"platform, base; `qt/` also Qt 6 Widgets", "base platform; qt/: "},
      {"nothing of ours; macos/portable/ also text", "; macos/portable/: text"},
      {"", "error"},
      {"the log (mcp)", "error"},
      {"`sim/` also mcp", "error"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(parseMayInclude(c.cell, known, above)), c.read) << c.cell;
}

TEST(IncludeLayers, ReportsEachKindOfProblemInASmallTree) {
  const fs::path root =
      fs::temp_directory_path() / ("include_layers_" + std::to_string(std::random_device{}()));
  const std::map<std::string, std::string> files{
      {DOC,
       "Intro.\n\n| folder | holds | may include |\n|---|---|---|\n"
       "| `base/` | b | nothing of ours |\n"
       "| `platform/` | p | base; `sim/` also engine (a test double) |\n"
       "| engine | e | everything above; `fake/` also base |\n"
       "| `gone/` | g | base |\n\n| folder | x | may include |\n| `extra/` | x | base |\n"},
      {"src/main.cpp", "#include \"platform/sim/Sim.hpp\"\n#include \"engine/E.hpp\"\n"},
      {"src/base/B.hpp", "#include <engine/E.hpp>\n#include \"B2.hpp\"\n#include \"engine/E.h\"\n"},
      {"src/platform/P.hpp", "#include \"base/B.hpp\"\n#include \"platform/sim/Sim.hpp\"\n"},
      {"src/platform/sim/Sim.cpp", "#include \"engine/E.hpp\"\n"},
      {"src/platform/x11/X.cpp", "#include \"engine/E.hpp\"\n"},
      {"src/engine/E.cpp",
       "  #  include \"platform/macos/Mac.hpp\" // why\n"
       "#include \"platform/macos/portable/M.hpp\"\n#include \"nlohmann/json.hpp\"\n"},
      {"src/engine/Notes.txt", "#include \"platform/x11/X.hpp\"\n"},
      {"src/extra/X.cpp", "#include \"engine/E.hpp\"\n"},
  };
  for (const auto& [path, text] : files) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  const std::vector<std::string> expected{
      DOC + " lists src/gone/, which is missing",
      DOC + " names src/engine/fake/, which is missing",
      "src/base/B.hpp includes engine/E.h: base/ may include nothing of ours",
      "src/engine/E.cpp includes platform/macos/Mac.hpp: only platform/ and the files directly in "
      "src/ name a backend",
      "src/extra/ is not in " + DOC + "'s table",
      "src/platform/x11/X.cpp includes engine/E.hpp: platform/ may include base",
  };
  EXPECT_EQ(checkTree(root), expected);
  fs::remove_all(root);
}

TEST(IncludeLayers, SourceTreeKeepsTheArchitectureTable) {
  std::string report;
  for (const auto& problem : checkTree(CORVANE_SOURCE_DIR)) report += "\n  " + problem;
  EXPECT_TRUE(report.empty()) << DOC << "'s table and src/ disagree:" << report;
}

}  // namespace
