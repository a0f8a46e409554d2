// Typed access to tool arguments: accepted values, coercions and the exact error messages.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mcp/Tool.hpp"

namespace corvane {
namespace {

Args argsWith(const JSON& value) { return Args(JSON::object({{"n", value}}).asObject()); }

// Runs `f` and returns the ToolError's message, or "<no error>".
template <typename F>
std::string errorOf(F f) {
  try {
    f();
  } catch (const ToolError& e) {
    return e.what();
  }
  return "<no error>";
}

const std::string INTEGER_ERROR = "Argument 'n' must be an integer.";
const std::string NUMBER_ERROR = "Argument 'n' must be a number.";
const std::string BOOLEAN_ERROR = "Argument 'n' must be a boolean.";
const std::string STRING_ERROR = "Argument 'n' must be a string.";
const std::string LIST_ERROR = "Argument 'n' must be a list of strings.";

struct IntCase {
  JSON value;
  std::optional<std::int64_t> expected;  // no value: the integer error
};

TEST(Args, OptInt) {
  const IntCase cases[] = {
      {5.0, 5},
      {-3, -3},
      {999999999999999.0, 999999999999999},
      {5.5, {}},
      {1e15, {}},
      {-1e15, {}},
      {std::nan(""), {}},
      {std::numeric_limits<double>::infinity(), {}},
      {" 42 ", 42},
      {"\t+7\u00a0", 7},
      {"-0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", {}},
      {"4.0", {}},
      {"1e3", {}},
      {"4 2", {}},
      {"+", {}},
      {"", {}},
      {"  ", {}},
      {"\n42", {}},
      {"０", {}},  // a fullwidth digit is not an ASCII digit
      {true, {}},
      {JSON::array({1}), {}},
      {JSON::object(), {}},
  };
  for (const auto& c : cases) {
    const Args args = argsWith(c.value);
    const auto shown = writeJSON(c.value).value_or("<nan>");
    if (c.expected) EXPECT_EQ(args.optInt("n"), c.expected) << shown;
    else EXPECT_EQ(errorOf([&] { args.optInt("n"); }), INTEGER_ERROR) << shown;
  }
}

struct DoubleCase {
  JSON value;
  std::optional<double> expected;  // no value: the number error
};

TEST(Args, OptDouble) {
  const DoubleCase cases[] = {
      {2.5, 2.5},   {"2.5", 2.5}, {" -1e2 ", -100}, {"0x10", 16},     {".5", 0.5},
      {"abc", {}},  {"", {}},     {"2.5px", {}},    {"2,5", {}},      {"\n2", {}},
      {true, {}},   {JSON::array(), {}},
  };
  for (const auto& c : cases) {
    const Args args = argsWith(c.value);
    const auto shown = writeJSON(c.value).value();
    if (c.expected) EXPECT_EQ(args.optDouble("n"), c.expected) << shown;
    else EXPECT_EQ(errorOf([&] { args.optDouble("n"); }), NUMBER_ERROR) << shown;
  }
  EXPECT_TRUE(std::isinf(*argsWith("inf").optDouble("n")));
  EXPECT_TRUE(std::isnan(*argsWith("nan").optDouble("n")));
}

TEST(Args, Boolean) {
  const std::pair<JSON, std::optional<bool>> cases[] = {
      {true, true},   {false, false}, {1, true},       {0, false},      {"Yes", true},
      {"OFF", false}, {"on", true},   {"TRUE", true},  {"0", false},    {"No", false},
      {2, {}},        {" true", {}},  {"", {}},        {"y", {}},       {JSON::array(), {}},
  };
  for (const auto& [value, expected] : cases) {
    const Args args = argsWith(value);
    const auto shown = writeJSON(value).value();
    if (expected) EXPECT_EQ(args.boolean("n", !*expected), *expected) << shown;
    else EXPECT_EQ(errorOf([&] { args.boolean("n", false); }), BOOLEAN_ERROR) << shown;
  }
}

TEST(Args, AbsentAndNullTakeTheDefault) {
  for (const Args& args : {Args(), argsWith(nullptr)}) {
    EXPECT_FALSE(args.value("n").has_value());
    EXPECT_EQ(args.string("n", "dflt"), "dflt");
    EXPECT_FALSE(args.optInt("n").has_value());
    EXPECT_FALSE(args.optDouble("n").has_value());
    EXPECT_TRUE(args.boolean("n", true));
    EXPECT_FALSE(args.optStringList("n").has_value());
    EXPECT_EQ(errorOf([&] { args.requiredString("n"); }), "Missing required argument 'n'.");
    EXPECT_EQ(errorOf([&] { args.requiredDouble("n"); }), "Missing required argument 'n'.");
  }
}

TEST(Args, Strings) {
  EXPECT_EQ(argsWith(" a ").string("n", "x"), " a ");
  EXPECT_EQ(argsWith("").requiredString("n"), "");
  EXPECT_EQ(errorOf([] { argsWith(3).string("n", ""); }), STRING_ERROR);
  EXPECT_EQ(errorOf([] { argsWith(false).requiredString("n"); }), STRING_ERROR);
  EXPECT_EQ(errorOf([] { argsWith("abc").requiredDouble("n"); }), NUMBER_ERROR);
  EXPECT_EQ(argsWith(JSON::array({1})).value("n"), JSON::array({1}));
}

TEST(Args, StringLists) {
  EXPECT_EQ(argsWith(JSON::array()).optStringList("n"), std::vector<std::string>{});
  EXPECT_EQ(argsWith(JSON::array({"a", "b"})).optStringList("n"),
            (std::vector<std::string>{"a", "b"}));
  for (const JSON& bad : {JSON("a"), JSON::array({"a", 1}), JSON::array({nullptr}), JSON(1)})
    EXPECT_EQ(errorOf([&] { argsWith(bad).optStringList("n"); }), LIST_ERROR);
}

}  // namespace
}  // namespace corvane
