#pragma once
// The JSON value used for every protocol message, tool argument, schema, result and report.
//
// Six cases; numbers are always doubles (there is no integer case). Values are plain values:
// copies are independent. Objects keep unique keys; building one from pairs lets a later
// pair replace an earlier one with the same key.

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace corvane {

class JSON {
 public:
  enum class Kind { boolean, number, string, array, object, null };
  using Array = std::vector<JSON>;
  using Object = std::map<std::string, JSON, std::less<>>;

  JSON() = default;  // null
  JSON(std::nullptr_t) {}
  JSON(bool b) : value_(b) {}
  template <typename N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>, int> = 0>
  JSON(N n) : value_(static_cast<double>(n)) {}
  JSON(const char* s) : value_(std::string(s)) {}
  JSON(std::string_view s) : value_(std::string(s)) {}
  JSON(std::string s) : value_(std::move(s)) {}
  JSON(Array a) : value_(std::move(a)) {}
  JSON(Object o) : value_(std::move(o)) {}

  // Object literal from key-value pairs; a later pair with the same key wins.
  static JSON object(std::initializer_list<std::pair<std::string_view, JSON>> pairs = {});
  static JSON array(std::initializer_list<JSON> items = {});

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool isBool() const { return kind() == Kind::boolean; }
  bool isNumber() const { return kind() == Kind::number; }
  bool isString() const { return kind() == Kind::string; }
  bool isArray() const { return kind() == Kind::array; }
  bool isObject() const { return kind() == Kind::object; }
  bool isNull() const { return kind() == Kind::null; }

  // Payload access; the caller checks the kind first (a wrong kind throws std::bad_variant_access).
  bool asBool() const { return std::get<bool>(value_); }
  double asNumber() const { return std::get<double>(value_); }
  const std::string& asString() const { return std::get<std::string>(value_); }
  const Array& asArray() const { return std::get<Array>(value_); }
  const Object& asObject() const { return std::get<Object>(value_); }
  Array& asArray() { return std::get<Array>(value_); }
  Object& asObject() { return std::get<Object>(value_); }

  // Member lookup: nullptr when this is not an object or has no such member.
  // A member that is present with the value null is returned (as a null value).
  const JSON* find(std::string_view key) const;
  // The same as an optional copy, for call sites that want a value.
  std::optional<JSON> operator[](std::string_view key) const;

  // Sets a member, turning a non-object into an empty object first.
  JSON& set(std::string_view key, JSON value);
  // Appends an element, turning a non-array into an empty array first.
  JSON& push(JSON value);

  // Same case and equal payloads; numbers compare as doubles, texts canonically, objects unordered.
  friend bool operator==(const JSON& a, const JSON& b);

 private:
  std::variant<bool, double, std::string, Array, Object, std::monostate> value_{std::monostate{}};
};

// ---- Text forms ----

enum class ReadMode { fragmentsAllowed, containerOnly };
enum class WriteMode { compact, prettySorted, prettySortedContainer };

// The deepest nesting of arrays and objects a reader accepts. Values are converted and freed
// recursively, so the depth that input can reach must stay far below what the stack holds.
inline constexpr size_t MAX_JSON_NESTING = 256;

// True when arrays and objects in `text` open more than `limit` levels deep (brackets inside
// strings do not count). Linear, allocation-free, and safe on text that is not JSON at all.
bool nestedDeeperThan(std::string_view text, size_t limit);

// Whole input must be one JSON value (white space around it allowed), nested at most
// MAX_JSON_NESTING deep. No value on failure.
std::optional<JSON> readJSON(std::string_view text, ReadMode mode = ReadMode::fragmentsAllowed);
// The same with fragments allowed, saying on failure why in `problem` (the parser's own words,
// with line and column), for readers that show it to a person.
std::optional<JSON> readJSON(std::string_view text, std::string& problem);

// No value when the value cannot be written: a NaN or infinite number anywhere, or a
// non-container top level in the container-only mode.
std::optional<std::string> writeJSON(const JSON& value, WriteMode mode = WriteMode::compact);

// True for doubles written as integers: integral with magnitude below 10^15.
bool isWrittenAsInteger(double d);

}  // namespace corvane
