// The JSON value and its text forms.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/Json.hpp"

namespace corvane {
namespace {

JSON read(std::string_view text) {
  auto v = readJSON(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v.value_or(JSON());
}

std::string compact(const JSON& v) { return writeJSON(v).value_or("<failed>"); }

TEST(Json, BooleansAndNumbersAreTold) {
  EXPECT_TRUE(read("true").isBool());
  EXPECT_TRUE(read("1").isNumber());
  EXPECT_FALSE(read("true") == read("1"));
  EXPECT_FALSE(JSON(false) == JSON(0));
  EXPECT_EQ(compact(read("true")), "true");
}

struct RoundTrip {
  std::string in;
  std::string out;
};

class JsonRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(JsonRoundTrip, WritesCompactly) { EXPECT_EQ(compact(read(GetParam().in)), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Numbers, JsonRoundTrip,
    ::testing::Values(RoundTrip{"1", "1"}, RoundTrip{"1.0", "1"}, RoundTrip{"-32601", "-32601"},
                      RoundTrip{"-0.0", "0"}, RoundTrip{"2.5", "2.5"}, RoundTrip{"0.1", "0.1"},
                      RoundTrip{"999999999999999", "999999999999999"},
                      RoundTrip{"-999999999999999", "-999999999999999"},
                      RoundTrip{"1e15", "1e+15"}, RoundTrip{"1e16", "1e+16"},
                      RoundTrip{"123456789012345678901234567890", "1.2345678901234568e+29"},
                      RoundTrip{"[1,{\"a\":null}]", "[1,{\"a\":null}]"},
                      RoundTrip{"\"a/b\"", "\"a/b\""},
                      RoundTrip{"\"\\u00e9\\u2603 \\\"q\\\" \\\\ \\n\\u0001\"",
                                "\"é☃ \\\"q\\\" \\\\ \\n\\u0001\""},
                      RoundTrip{" {\"b\":1, \"a\":2} ", "{\"a\":2,\"b\":1}"}));

TEST(Json, LaterDuplicateKeyWins) {
  EXPECT_EQ(compact(read("{\"a\":1,\"a\":2}")), "{\"a\":2}");
  const JSON literal = JSON::object({{"type", "string"}, {"title", "T"}, {"type", "number"}});
  EXPECT_EQ(literal.find("type")->asString(), "number");
  EXPECT_EQ(literal.asObject().size(), 2u);
}

TEST(Json, MemberLookupKeepsAbsentApartFromNull) {
  const JSON v = read("{\"a\":null,\"b\":1}");
  ASSERT_NE(v.find("a"), nullptr);
  EXPECT_TRUE(v.find("a")->isNull());
  EXPECT_EQ(v.find("c"), nullptr);
  EXPECT_FALSE(v["c"].has_value());
  EXPECT_TRUE(v["a"].has_value());
  for (const JSON& notObject : {read("[1]"), read("\"a\""), JSON()})
    EXPECT_EQ(notObject.find("a"), nullptr);
}

TEST(Json, ValueSemantics) {
  JSON a = JSON::object({{"list", JSON::array({1, 2})}});
  JSON b = a;
  b.asObject()["list"].push(3);
  EXPECT_EQ(a.find("list")->asArray().size(), 2u);
  EXPECT_EQ(b.find("list")->asArray().size(), 3u);
}

TEST(Json, Equality) {
  EXPECT_EQ(JSON(5), JSON(5.0));
  EXPECT_EQ(JSON(0.0), JSON(-0.0));
  EXPECT_FALSE(JSON(std::nan("")) == JSON(std::nan("")));
  EXPECT_EQ(read("{\"a\":1,\"b\":[true,null]}"), read("{\"b\":[true,null],\"a\":1}"));
  EXPECT_FALSE(read("[1,2]") == read("[2,1]"));
  EXPECT_FALSE(read("{\"a\":1}") == read("{\"a\":1,\"b\":2}"));
  // Canonically equivalent texts: precomposed é and e with a combining acute accent.
  EXPECT_EQ(JSON("caf\u00e9"), JSON("cafe\u0301"));
  EXPECT_FALSE(JSON("cafe") == JSON("caf\u00e9"));
}

TEST(Json, ReaderModes) {
  EXPECT_EQ(readJSON("42")->asNumber(), 42);
  EXPECT_FALSE(readJSON("42", ReadMode::containerOnly).has_value());
  EXPECT_FALSE(readJSON("\"x\"", ReadMode::containerOnly).has_value());
  EXPECT_TRUE(readJSON("[]", ReadMode::containerOnly).has_value());
  EXPECT_TRUE(readJSON(" {} \n", ReadMode::containerOnly).has_value());
  for (const char* bad : {"", "{", "1 2", "{} x", "[1,]", "nul", "// c\n{}", "\"\xff\""})
    EXPECT_FALSE(readJSON(bad).has_value()) << bad;
}

TEST(Json, PrettySortedLayout) {
  const JSON v = read("{\"b\":[1,\"x\"],\"a\":{},\"c\":[]}");
  EXPECT_EQ(writeJSON(v, WriteMode::prettySorted).value(),
            "{\n  \"a\": {},\n  \"b\": [\n    1,\n    \"x\"\n  ],\n  \"c\": []\n}");
  EXPECT_EQ(writeJSON(JSON(3), WriteMode::prettySorted).value(), "3");
  EXPECT_FALSE(writeJSON(JSON(3), WriteMode::prettySortedContainer).has_value());
  EXPECT_EQ(writeJSON(JSON::object(), WriteMode::prettySortedContainer).value(), "{}");
}

TEST(Json, NonFiniteNumbersCannotBeWritten) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const JSON& v : {JSON(inf), JSON(-inf), JSON(std::nan("")),
                        JSON::object({{"deep", JSON::array({1, inf})}})}) {
    EXPECT_FALSE(writeJSON(v).has_value());
    EXPECT_FALSE(writeJSON(v, WriteMode::prettySorted).has_value());
  }
}

TEST(Json, IntegerRule) {
  EXPECT_TRUE(isWrittenAsInteger(999999999999999.0));
  EXPECT_FALSE(isWrittenAsInteger(1e15));
  EXPECT_FALSE(isWrittenAsInteger(-1e15));
  EXPECT_FALSE(isWrittenAsInteger(0.5));
  EXPECT_FALSE(isWrittenAsInteger(std::nan("")));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

std::string nested(size_t depth, std::string_view open = "[", std::string_view close = "]",
                   std::string_view inner = "") {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(Json, NestingIsBoundedBeforeAnythingRecurses) {
  struct Case {
    std::string text;
    bool readable;
  };
  const Case cases[] = {
      {nested(MAX_JSON_NESTING), true},
      {nested(MAX_JSON_NESTING + 1), false},
      {nested(19000), false},  // deep enough to overflow a recursive conversion
      {nested(MAX_JSON_NESTING / 2, "{\"a\":[", "]}"), true},
      {nested(MAX_JSON_NESTING / 2 + 1, "{\"a\":[", "]}"), false},
      // Brackets inside strings, escaped quotes included, are text and not nesting.
      {"[\"" + std::string(5000, '[') + "\\\"" + std::string(5000, '{') + "\"]", true},
      // Unbalanced input is still bounded, and refused by the parser after the scan.
      {std::string(100000, '['), false},
      {std::string(100000, ']'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readJSON(c.text).has_value(), c.readable) << c.text.substr(0, 40);
  }
  const auto deepest = readJSON(nested(MAX_JSON_NESTING, "[", "]", "7"));
  ASSERT_TRUE(deepest);
  EXPECT_EQ(writeJSON(*deepest), nested(MAX_JSON_NESTING, "[", "]", "7"));
}

}  // namespace
}  // namespace corvane
