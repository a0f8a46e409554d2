// The depth guards that run before a configuration file is parsed: brackets inside strings and
// comments do not count, and everything that makes a level (arrays, tables, the parts of a
// dotted key or a header) does.

#include <gtest/gtest.h>

#include <string>

#include "json/Json.hpp"
#include "clients/codex/TomlNesting.hpp"

namespace corvane::testing {
namespace {

struct DepthCase {
  std::string text;
  bool deeperThanThree;
};

TEST(JsonNesting, CountsBracketsOutsideStrings) {
  const DepthCase CASES[] = {
      {R"([[[1]]])", false},
      {R"([[[[1]]]])", true},
      {R"({"a": {"b": [{}]}})", true},
      {R"({"a": {"b": []}, "c": [[]]})", false},
      {R"(["[[[[", "\"[[[[", "\\", [["x"]]])", false},
      {R"([[[]]] [[[]]] [[[]]])", false},
      {R"(]]]] [[[[)", true},
      {"", false},
  };
  for (const auto& c : CASES)
    EXPECT_EQ(nestedDeeperThan(c.text, 3), c.deeperThanThree) << c.text;
}

TEST(TomlNesting, CountsEveryLevelAValueSitsBelowTheTop) {
  const DepthCase CASES[] = {
      {"a.b.c = 1", false},
      {"a.b.c.d = 1", true},
      {"[a.b]\nc = 1", false},
      {"[a.b]\nc.d = 1", true},
      {"[a.b.c]\n[x]\ny = 1", false},
      {"[a.b.c.d]", true},
      {"[[a.b.c]]", true},
      {"[[a]]\nb = 1", false},
      {"[[a.b]]\nc = 1", true},
      {"[ a . \"b.c.d\" ]\nx = 1", false},
      {"'a.b.c.d' = 1", false},
      {"x = [[1]]", false},
      {"x = [[[1]]]", true},
      {"x = [\n  [1],\n  [[2]],\n]", true},
      {"x = { a = { b = 1 } }", false},
      {"x = { a = { b.c = 1 } }", true},
      {"x = [{ a = 1 }, { b = 2 }]", false},
      {"x = [{ a = 1 }, { b = [2] }]", true},
      {"s = \"[[[[{{{{\"\nt = 'a.b.c.d'", false},
      {"s = '''\n[a.b.c.d]\n'''\nu = \"\"\"\n\\\"\"\"\na.b.c.d = 1\n\"\"\"", false},
      {"s = \"\"\"x\"\"\"\"\"\na.b.c.d = 1", true},
      {"# a.b.c.d = 1\n[x] # [a.b.c.d]", false},
      {"x = 1.5\ny = 1979-05-27T07:32:00Z\n[a.b.c]", false},
      {"x = [", false},
  };
  for (const auto& c : CASES)
    EXPECT_EQ(tomlNestedDeeperThan(c.text, 3), c.deeperThanThree) << c.text;
}

}  // namespace
}  // namespace corvane::testing
