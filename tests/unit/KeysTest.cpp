// Key names, chords, modifiers and the quoting used in messages.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <type_traits>

#include "keys/KeyTables.hpp"
#include "keys/Keys.hpp"
#include "keys/PyRepr.hpp"
#include "mcp/Tool.hpp"

namespace corvane {
namespace {

using Names = std::vector<std::string>;

const std::string MODIFIER_HINT = "'. Use: cmd, shift, option, ctrl, fn.";

// The tables hang together: every alias and shifted character leads to a key, and no two keys
// share a code (a typo in a code would otherwise go unnoticed).
TEST(KeyTables, AreConsistent) {
  EXPECT_EQ(KEYCODES.size(), 78u);
  EXPECT_EQ(ALIASES.size(), 13u);
  EXPECT_EQ(SHIFTED.size(), 21u);

  std::set<std::uint16_t> codes;
  for (const auto& [name, code] : KEYCODES) {
    EXPECT_TRUE(codes.insert(code).second) << "code " << code << " repeated at " << name;
    for (const char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
  }
  for (const auto& [alias, target] : ALIASES) EXPECT_TRUE(KEYCODES.contains(target)) << alias;
  for (const auto& [shifted, base] : SHIFTED) {
    EXPECT_TRUE(KEYCODES.contains(base)) << shifted;
    EXPECT_FALSE(KEYCODES.contains(shifted)) << shifted;
  }
}

TEST(KeyTables, ModifiersInTableOrderWithCodesAndFlags) {
  const Names order{"cmd", "shift", "option", "ctrl", "fn"};
  const std::vector<std::uint16_t> keycodes{55, 56, 58, 59, 63};
  const std::vector<std::uint64_t> masks{0x100000, 0x20000, 0x80000, 0x40000, 0x800000};
  ASSERT_EQ(MODIFIERS.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(MODIFIERS[i].name, order[i]);
    EXPECT_EQ(MODIFIERS[i].keycode, keycodes[i]);
    EXPECT_EQ(MODIFIERS[i].mask, masks[i]);
    EXPECT_EQ(MODIFIER_BY_NAME.at(order[i]).keycode, keycodes[i]);
  }
  EXPECT_EQ(MODIFIER_BY_NAME.size(), 5u);
  for (const auto& [alias, target] : MODIFIER_ALIASES)
    EXPECT_TRUE(MODIFIER_BY_NAME.contains(target)) << alias;
}

struct KeyCase {
  std::string name;
  std::uint16_t keycode;
  Names modifiers;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.name); }

class ResolveKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ResolveKeyTest, GivesCodeAndShift) {
  const auto& c = GetParam();
  const ResolvedKey resolved = resolveKey(c.name);
  EXPECT_EQ(resolved.keycode, c.keycode);
  EXPECT_EQ(resolved.modifiers, c.modifiers);
  EXPECT_EQ(resolveKeyOrFail(c.name), resolved);
}

INSTANTIATE_TEST_SUITE_P(
    NamesAndAliases, ResolveKeyTest,
    ::testing::Values(KeyCase{"return", 36, {}}, KeyCase{"Return", 36, {}},
                      KeyCase{" \treturn  ", 36, {}}, KeyCase{"ENTER", 36, {}},
                      KeyCase{"esc", 53, {}}, KeyCase{"backspace", 51, {}},
                      KeyCase{"del", 117, {}}, KeyCase{"PgDn", 121, {}},
                      KeyCase{"ArrowUp", 126, {}}, KeyCase{"F5", 96, {}},
                      KeyCase{"f15", 113, {}}, KeyCase{"capslock", 57, {}},
                      // A no-break space is a blank too.
                      KeyCase{"\u00A0tab\u00A0", 48, {}}));

INSTANTIATE_TEST_SUITE_P(
    SingleCharacters, ResolveKeyTest,
    ::testing::Values(KeyCase{"a", 0, {}}, KeyCase{"A", 0, {"shift"}},
                      KeyCase{"R", 15, {"shift"}}, KeyCase{"7", 26, {}},
                      KeyCase{" ", 49, {}}, KeyCase{"\n", 36, {}}, KeyCase{"\t", 48, {}},
                      KeyCase{"=", 24, {}}, KeyCase{"`", 50, {}}, KeyCase{"\\", 42, {}},
                      KeyCase{"'", 39, {}},
                      // Blanks around a single character are trimmed; then it is no longer
                      // taken as typed, so case is folded.
                      KeyCase{" A ", 0, {}}));

INSTANTIATE_TEST_SUITE_P(
    ShiftedCharacters, ResolveKeyTest,
    ::testing::Values(KeyCase{"!", 18, {"shift"}}, KeyCase{"+", 24, {"shift"}},
                      KeyCase{"~", 50, {"shift"}}, KeyCase{"_", 27, {"shift"}},
                      KeyCase{"\"", 39, {"shift"}}, KeyCase{"|", 42, {"shift"}},
                      KeyCase{"?", 44, {"shift"}}, KeyCase{")", 29, {"shift"}}));

class UnknownKeyTest : public ::testing::TestWithParam<std::string> {};

TEST_P(UnknownKeyTest, NamesTheKeyAsPassed) {
  const std::string& name = GetParam();
  const std::string expected = "Unknown key '" + name + "'.";
  try {
    resolveKey(name);
    FAIL() << "resolved " << name;
  } catch (const UnknownKey& e) {
    EXPECT_EQ(e.message(), expected);
  }
  try {
    resolveKeyOrFail(name);
    FAIL() << "resolved " << name;
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnknownKeyTest,
    ::testing::Values("", "  ", "\u00E9", "\u00C9", "e\u0301", "\u00DF", "\u20AC", "hyper",
                      // Capitals whose lowercase is a key letter but whose shifted key types
                      // another character: Kelvin sign, dotted capital I.
                      "\u212A", "\u0130",
                      " Return\n", "\n\n", "f16", "ctrl", "shift", "a b",
                      // The text as the caller passed it, case and blanks kept.
                      "  PageUpp "));

TEST(UnknownKey, MalformedBytesAreRepairedInTheMessage) {
  try {
    resolveKey("\xFF");
    FAIL();
  } catch (const UnknownKey& e) {
    EXPECT_EQ(e.message(), "Unknown key '\xEF\xBF\xBD'.");
  }
}

TEST(UnknownKey, IsNotAToolError) {
  // Character typing catches UnknownKey alone and must not swallow tool failures.
  EXPECT_FALSE((std::is_base_of_v<ToolError, UnknownKey>));
  EXPECT_FALSE((std::is_base_of_v<UnknownKey, ToolError>));
}

struct ModifierCase {
  Names in;
  Names out;
};

class NormModifiersTest : public ::testing::TestWithParam<ModifierCase> {};

TEST_P(NormModifiersTest, CanonicalInOrderOfFirstAppearance) {
  EXPECT_EQ(normModifiers(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, NormModifiersTest,
    ::testing::Values(ModifierCase{{}, {}}, ModifierCase{{"ctrl", "option"}, {"ctrl", "option"}},
                      ModifierCase{{"Command", " alt\t", "CONTROL"}, {"cmd", "option", "ctrl"}},
                      ModifierCase{{"meta", "super", "cmd"}, {"cmd"}},
                      ModifierCase{{"shift", "opt", "fn", "Shift"}, {"shift", "option", "fn"}},
                      ModifierCase{{"fn", "cmd"}, {"fn", "cmd"}}));

struct BadModifierCase {
  Names in;
  std::string named;
};

class BadModifierTest : public ::testing::TestWithParam<BadModifierCase> {};

TEST_P(BadModifierTest, NamesTheTrimmedLowercasedModifier) {
  try {
    normModifiers(GetParam().in);
    FAIL();
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message(), "Unknown modifier '" + GetParam().named + MODIFIER_HINT);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BadModifierTest,
    ::testing::Values(BadModifierCase{{"cmd", " Hyper "}, "hyper"}, BadModifierCase{{""}, ""},
                      BadModifierCase{{"  "}, ""}, BadModifierCase{{"Ä"}, "ä"},
                      BadModifierCase{{"shift\n"}, "shift\n"}, BadModifierCase{{"a"}, "a"}));

struct ComboCase {
  std::string text;
  std::uint16_t keycode;
  Names modifiers;
};

void PrintTo(const ComboCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class ParseComboTest : public ::testing::TestWithParam<ComboCase> {};

TEST_P(ParseComboTest, GivesKeyAndModifiers) {
  const ResolvedKey combo = parseCombo(GetParam().text);
  EXPECT_EQ(combo.keycode, GetParam().keycode);
  EXPECT_EQ(combo.modifiers, GetParam().modifiers);
}

INSTANTIATE_TEST_SUITE_P(
    Chords, ParseComboTest,
    ::testing::Values(
        ComboCase{"cmd+a", 0, {"cmd"}}, ComboCase{"cmd+shift+t", 17, {"cmd", "shift"}},
        ComboCase{"cmd+shift+A", 0, {"cmd", "shift"}}, ComboCase{"cmd+A", 0, {"cmd", "shift"}},
        ComboCase{"shift+cmd+A", 0, {"shift", "cmd"}},
        ComboCase{"Command + Alt + Left", 123, {"cmd", "option"}},
        ComboCase{"\n ctrl+option+space\t\n", 49, {"ctrl", "option"}},
        ComboCase{"ctrl+!", 18, {"ctrl", "shift"}}, ComboCase{"return", 36, {}},
        ComboCase{"A", 0, {"shift"}}, ComboCase{"cmd+cmd+q", 12, {"cmd"}},
        ComboCase{"fn+f1", 122, {"fn"}}, ComboCase{"cmd+space", 49, {"cmd"}},
        // The plus key: alone, after modifiers, and with the empty pieces dropped.
        ComboCase{"+", 24, {"shift"}}, ComboCase{" + ", 24, {"shift"}},
        ComboCase{"ctrl++", 24, {"ctrl", "shift"}}, ComboCase{"cmd++", 24, {"cmd", "shift"}},
        ComboCase{"++", 24, {"shift"}}, ComboCase{"cmd+shift++", 24, {"cmd", "shift"}},
        // Trailing blanks are trimmed first, so this is the plus key too.
        ComboCase{"cmd+", 24, {"cmd", "shift"}}, ComboCase{"cmd+ ", 24, {"cmd", "shift"}},
        ComboCase{"cmd+=", 24, {"cmd"}}));

struct BadComboCase {
  std::string text;
  std::string message;
};

class BadComboTest : public ::testing::TestWithParam<BadComboCase> {};

TEST_P(BadComboTest, FailsWithMessage) {
  try {
    const auto combo = parseCombo(GetParam().text);
    FAIL() << "parsed to " << combo.keycode;
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chords, BadComboTest,
    ::testing::Values(
        BadComboCase{"", "Empty key combo."}, BadComboCase{" \t\n ", "Empty key combo."},
        BadComboCase{"hyper+a", "Unknown modifier 'hyper" + MODIFIER_HINT},
        BadComboCase{"cmd++a", "Unknown modifier '" + MODIFIER_HINT},
        BadComboCase{"+a", "Unknown modifier '" + MODIFIER_HINT},
        BadComboCase{"cmd+ +", "Unknown modifier '" + MODIFIER_HINT},
        BadComboCase{"cmd+\u00E9", "Unknown key '\u00E9'."},
        // The key piece as split, blanks kept.
        BadComboCase{"cmd + Nope", "Unknown key ' Nope'."},
        // The key is resolved first, so a bad key wins over a bad modifier.
        BadComboCase{"hyper+nope", "Unknown key 'nope'."}));

struct ReprCase {
  std::string in;
  std::string out;
};

class PyReprTest : public ::testing::TestWithParam<ReprCase> {};

TEST_P(PyReprTest, Quotes) { EXPECT_EQ(pyRepr(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Texts, PyReprTest,
    ::testing::Values(
        ReprCase{"abc", "'abc'"}, ReprCase{"", "''"}, ReprCase{"it's", "\"it's\""},
        ReprCase{"it's \"x\"", "'it\\'s \"x\"'"}, ReprCase{"say \"hi\"", "'say \"hi\"'"},
        ReprCase{"\n", "'\\n'"}, ReprCase{"a\tb\rc", "'a\\tb\\rc'"},
        ReprCase{"C:\\dir", "'C:\\\\dir'"}, ReprCase{"\\'\"", "'\\\\\\'\"'"},
        // A CR LF pair is one character and matches no escape.
        ReprCase{"a\r\nb", "'a\r\nb'"}, ReprCase{"\r\n\r", "'\r\n\\r'"},
        ReprCase{"\n\r", "'\\n\\r'"},
        // Other control characters and non-ASCII text are copied as they are.
        ReprCase{"\x01\x7F", "'\x01\x7F'"},
        ReprCase{"Caf\u00E9 \u20AC \U0001F600", "'Caf\u00E9 \u20AC \U0001F600'"},
        // A backslash carrying a combining mark is one character, copied unchanged.
        ReprCase{"\\\u0301", "'\\\u0301'"},
        // Malformed bytes become U+FFFD so the message stays valid text.
        ReprCase{"a\xFF", "'a\xEF\xBF\xBD'"}));

}  // namespace
}  // namespace corvane
