#include "keys/KeyTables.hpp"

namespace corvane {

const std::array<Modifier, 5> MODIFIERS{{
    {"cmd", 55, 0x100000},
    {"shift", 56, 0x20000},
    {"option", 58, 0x80000},
    {"ctrl", 59, 0x40000},
    {"fn", 63, 0x800000},
}};

// Defined after MODIFIERS in this file, so MODIFIERS is already built.
const NameTable<Modifier> MODIFIER_BY_NAME = [] {
  NameTable<Modifier> byName;
  for (const auto& modifier : MODIFIERS) byName.emplace(modifier.name, modifier);
  return byName;
}();

const NameTable<std::string> MODIFIER_ALIASES{
    {"command", "cmd"}, {"meta", "cmd"},     {"super", "cmd"},
    {"alt", "option"},  {"opt", "option"},   {"control", "ctrl"},
};

const NameTable<std::uint16_t> KEYCODES{
    // letters
    {"a", 0}, {"s", 1}, {"d", 2}, {"f", 3}, {"h", 4}, {"g", 5}, {"z", 6}, {"x", 7}, {"c", 8},
    {"v", 9}, {"b", 11}, {"q", 12}, {"w", 13}, {"e", 14}, {"r", 15}, {"y", 16}, {"t", 17},
    {"o", 31}, {"u", 32}, {"i", 34}, {"p", 35}, {"l", 37}, {"j", 38}, {"k", 40}, {"n", 45},
    {"m", 46},
    // digits
    {"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"6", 22}, {"5", 23}, {"9", 25}, {"7", 26},
    {"8", 28}, {"0", 29},
    // punctuation
    {"=", 24}, {"-", 27}, {"]", 30}, {"[", 33}, {"'", 39}, {";", 41}, {"\\", 42}, {",", 43},
    {"/", 44}, {".", 47}, {"`", 50},
    // named keys; "delete" is backspace
    {"return", 36}, {"tab", 48}, {"space", 49}, {"delete", 51}, {"escape", 53},
    {"forwarddelete", 117}, {"home", 115}, {"end", 119}, {"pageup", 116}, {"pagedown", 121},
    {"left", 123}, {"right", 124}, {"down", 125}, {"up", 126}, {"help", 114}, {"capslock", 57},
    // function keys
    {"f1", 122}, {"f2", 120}, {"f3", 99}, {"f4", 118}, {"f5", 96}, {"f6", 97}, {"f7", 98},
    {"f8", 100}, {"f9", 101}, {"f10", 109}, {"f11", 103}, {"f12", 111}, {"f13", 105},
    {"f14", 107}, {"f15", 113},
};

const NameTable<std::string> ALIASES{
    {"enter", "return"},     {"backspace", "delete"}, {"del", "forwarddelete"},
    {"esc", "escape"},       {"pgup", "pageup"},      {"pgdn", "pagedown"},
    {"arrowleft", "left"},   {"arrowright", "right"}, {"arrowup", "up"},
    {"arrowdown", "down"},
    // The characters themselves, as typed text hands them over.
    {" ", "space"},          {"\n", "return"},        {"\t", "tab"},
};

const NameTable<std::string> SHIFTED{
    {"~", "`"}, {"!", "1"}, {"@", "2"}, {"#", "3"}, {"$", "4"}, {"%", "5"},  {"^", "6"},
    {"&", "7"}, {"*", "8"}, {"(", "9"}, {")", "0"}, {"_", "-"}, {"+", "="},  {"{", "["},
    {"}", "]"}, {"|", "\\"}, {":", ";"}, {"\"", "'"}, {"<", ","}, {">", "."}, {"?", "/"},
};

}  // namespace corvane
