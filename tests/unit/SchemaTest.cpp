// Schema builders and property titles.

#include <gtest/gtest.h>

#include "mcp/Schema.hpp"

namespace corvane {
namespace {

JSON parse(const char* text) { return readJSON(text).value(); }

TEST(Schema, RequiredOnlyWhenNotEmpty) {
  EXPECT_EQ(schema(JSON::object()), parse(R"({"type":"object","properties":{}})"));
  EXPECT_EQ(schema(JSON::object({{"b", 1}, {"a", 2}}), {"b", "a"}),
            parse(R"({"type":"object","properties":{"a":2,"b":1},"required":["b","a"]})"));
  // The order of `required` is the given order, not sorted.
  EXPECT_EQ(writeJSON(*schema(JSON::object(), {"z", "a"}).find("required")).value(), R"(["z","a"])");
}

TEST(Schema, PropertyShapes) {
  EXPECT_EQ(nullable("integer", "Window Id"),
            parse(R"({"anyOf":[{"type":"integer"},{"type":"null"}],"default":null,"title":"Window Id"})"));
  EXPECT_EQ(stringList("Keys", ListDefault::null),
            parse(R"({"anyOf":[{"type":"array","items":{"type":"string"}},{"type":"null"}],)"
                  R"("default":null,"title":"Keys"})"));
  EXPECT_EQ(stringList("Keys", ListDefault::none),
            parse(R"({"type":"array","items":{"type":"string"},"title":"Keys"})"));
  EXPECT_EQ(property("number", "Dx"), parse(R"({"type":"number","title":"Dx"})"));
  EXPECT_EQ(property("boolean", "Prompt", false),
            parse(R"({"type":"boolean","title":"Prompt","default":false})"));
}

TEST(Schema, TitlesFromNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"per_key_delay_ms", "Per Key Delay Ms"}, {"window_id", "Window Id"}, {"dx", "Dx"},
      {"x", "X"}, {"turn", "Turn"}, {"a__b", "A  B"}, {"", ""},
  };
  for (const auto& [name, title] : cases) EXPECT_EQ(titleFor(name), title) << name;
}

}  // namespace
}  // namespace corvane
