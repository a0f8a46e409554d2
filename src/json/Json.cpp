#include "json/Json.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "text/Unicode.hpp"

namespace corvane {

using Tree = nlohmann::json;  // std::map-backed objects: keys come out sorted

JSON JSON::object(std::initializer_list<std::pair<std::string_view, JSON>> pairs) {
  Object o;
  for (const auto& [key, value] : pairs) o.insert_or_assign(std::string(key), value);
  return JSON(std::move(o));
}

JSON JSON::array(std::initializer_list<JSON> items) { return JSON(Array(items)); }

const JSON* JSON::find(std::string_view key) const {
  if (!isObject()) return nullptr;
  const auto& o = asObject();
  const auto it = o.find(key);
  return it == o.end() ? nullptr : &it->second;
}

std::optional<JSON> JSON::operator[](std::string_view key) const {
  if (const JSON* v = find(key)) return *v;
  return std::nullopt;
}

JSON& JSON::set(std::string_view key, JSON value) {
  if (!isObject()) value_ = Object{};
  asObject().insert_or_assign(std::string(key), std::move(value));
  return *this;
}

JSON& JSON::push(JSON value) {
  if (!isArray()) value_ = Array{};
  asArray().push_back(std::move(value));
  return *this;
}

namespace {

bool textsEqual(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // Only texts with non-ASCII characters can be canonically equal with other bytes.
  const auto ascii = [](const std::string& s) {
    for (unsigned char c : s)
      if (c >= 0x80) return false;
    return true;
  };
  if (ascii(a) && ascii(b)) return false;
  return text::normalizeNfc(a) == text::normalizeNfc(b);
}

}  // namespace

bool operator==(const JSON& a, const JSON& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JSON::Kind::boolean: return a.asBool() == b.asBool();
    case JSON::Kind::number: return a.asNumber() == b.asNumber();
    case JSON::Kind::string: return textsEqual(a.asString(), b.asString());
    case JSON::Kind::array: return a.asArray() == b.asArray();
    case JSON::Kind::object: {
      const auto& x = a.asObject();
      const auto& y = b.asObject();
      if (x.size() != y.size()) return false;
      for (const auto& [key, value] : x) {
        const auto it = y.find(key);
        if (it == y.end() || !(it->second == value)) return false;
      }
      return true;
    }
    case JSON::Kind::null: return true;
  }
  return false;
}

bool isWrittenAsInteger(double d) { return std::round(d) == d && std::fabs(d) < 1e15; }

namespace {

JSON fromTree(const Tree& t) {
  switch (t.type()) {
    case Tree::value_t::boolean: return JSON(t.get<bool>());
    case Tree::value_t::number_integer: return JSON(static_cast<double>(t.get<std::int64_t>()));
    case Tree::value_t::number_unsigned: return JSON(static_cast<double>(t.get<std::uint64_t>()));
    case Tree::value_t::number_float: return JSON(t.get<double>());
    case Tree::value_t::string: return JSON(t.get_ref<const std::string&>());
    case Tree::value_t::array: {
      JSON::Array items;
      items.reserve(t.size());
      for (const auto& e : t) items.push_back(fromTree(e));
      return JSON(std::move(items));
    }
    case Tree::value_t::object: {
      JSON::Object members;
      for (const auto& [key, value] : t.items()) members.emplace(key, fromTree(value));
      return JSON(std::move(members));
    }
    default: return JSON();
  }
}

// Fails (returns false) on a number that JSON text cannot hold.
bool toTree(const JSON& v, Tree& out) {
  switch (v.kind()) {
    case JSON::Kind::boolean: out = v.asBool(); return true;
    case JSON::Kind::number: {
      const double d = v.asNumber();
      if (!std::isfinite(d)) return false;
      if (isWrittenAsInteger(d)) out = static_cast<std::int64_t>(d);
      else out = d;
      return true;
    }
    case JSON::Kind::string: out = v.asString(); return true;
    case JSON::Kind::array: {
      out = Tree::array();
      for (const auto& e : v.asArray()) {
        Tree t;
        if (!toTree(e, t)) return false;
        out.push_back(std::move(t));
      }
      return true;
    }
    case JSON::Kind::object: {
      out = Tree::object();
      for (const auto& [key, value] : v.asObject()) {
        Tree t;
        if (!toTree(value, t)) return false;
        out.emplace(key, std::move(t));
      }
      return true;
    }
    case JSON::Kind::null: out = nullptr; return true;
  }
  return false;
}

}  // namespace

bool nestedDeeperThan(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character cannot end the string
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::optional<JSON> readJSON(std::string_view text, ReadMode mode) {
  if (nestedDeeperThan(text, MAX_JSON_NESTING)) return std::nullopt;
  Tree t = Tree::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (t.is_discarded()) return std::nullopt;
  if (mode == ReadMode::containerOnly && !t.is_object() && !t.is_array()) return std::nullopt;
  return fromTree(t);
}

std::optional<JSON> readJSON(std::string_view text, std::string& problem) {
  if (nestedDeeperThan(text, MAX_JSON_NESTING)) {
    problem = "nested deeper than " + std::to_string(MAX_JSON_NESTING) + " levels";
    return std::nullopt;
  }
  try {
    return fromTree(Tree::parse(text.begin(), text.end()));
  } catch (const nlohmann::json::exception& e) {
    // The library's text starts with its own error code in brackets, which helps nobody.
    problem = e.what();
    if (const size_t close = problem.find("] ");
        problem.starts_with("[json.exception") && close != std::string::npos) {
      problem.erase(0, close + 2);
    }
    return std::nullopt;
  }
}

std::optional<std::string> writeJSON(const JSON& value, WriteMode mode) {
  if (mode == WriteMode::prettySortedContainer && !value.isObject() && !value.isArray())
    return std::nullopt;
  Tree t;
  if (!toTree(value, t)) return std::nullopt;
  const int indent = mode == WriteMode::compact ? -1 : 2;
  // Texts are written as UTF-8 as they are; stray invalid bytes become U+FFFD instead of failing.
  return t.dump(indent, ' ', /*ensure_ascii=*/false, Tree::error_handler_t::replace);
}

}  // namespace corvane
