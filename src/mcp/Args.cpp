#include "mcp/Tool.hpp"

#include <charconv>
#include <cmath>

#include "text/Numbers.hpp"
#include "text/Unicode.hpp"

namespace corvane {

ToolResult::ToolResult(const JSON& value) {
  if (value.isString()) {
    text_ = value.asString();
    return;
  }
  auto text = writeJSON(value, WriteMode::prettySorted);
  text_ = text ? std::move(*text) : "null";  // a value JSON cannot write (NaN)
}

namespace {

ToolError argumentError(std::string_view name, std::string_view what) {
  return ToolError("Argument '" + std::string(name) + "' must be " + std::string(what) + ".");
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (magnitude > limit) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::string missingArgumentMessage(std::string_view name) {
  return "Missing required argument '" + std::string(name) + "'.";
}

const JSON* Args::present(std::string_view name) const {
  const auto it = raw_.find(name);
  if (it == raw_.end() || it->second.isNull()) return nullptr;
  return &it->second;
}

std::optional<JSON> Args::value(std::string_view name) const {
  if (const JSON* v = present(name)) return *v;
  return std::nullopt;
}

std::string Args::string(std::string_view name, std::string_view fallback) const {
  const JSON* v = present(name);
  if (!v) return std::string(fallback);
  if (!v->isString()) throw argumentError(name, "a string");
  return v->asString();
}

std::string Args::requiredString(std::string_view name) const {
  if (!present(name)) throw ToolError(missingArgumentMessage(name));
  return string(name, "");
}

std::optional<std::int64_t> Args::optInt(std::string_view name) const {
  const JSON* v = present(name);
  if (!v) return std::nullopt;
  if (v->isNumber()) {
    const double d = v->asNumber();
    if (isWrittenAsInteger(d)) return static_cast<std::int64_t>(d);
  } else if (v->isString()) {
    if (auto n = parseInteger(text::trimBlanks(v->asString()))) return n;
  }
  throw argumentError(name, "an integer");
}

std::optional<double> Args::optDouble(std::string_view name) const {
  const JSON* v = present(name);
  if (!v) return std::nullopt;
  if (v->isNumber()) return v->asNumber();
  if (v->isString()) {
    if (auto d = text::parseDoubleC(text::trimBlanks(v->asString()))) return d;
  }
  throw argumentError(name, "a number");
}

double Args::requiredDouble(std::string_view name) const {
  if (auto d = optDouble(name)) return *d;
  throw ToolError(missingArgumentMessage(name));
}

bool Args::boolean(std::string_view name, bool fallback) const {
  const JSON* v = present(name);
  if (!v) return fallback;
  if (v->isBool()) return v->asBool();
  if (v->isNumber()) {
    if (v->asNumber() == 1) return true;
    if (v->asNumber() == 0) return false;
  } else if (v->isString()) {
    const std::string word = text::toLower(v->asString());
    if (word == "true" || word == "1" || word == "yes" || word == "on") return true;
    if (word == "false" || word == "0" || word == "no" || word == "off") return false;
  }
  throw argumentError(name, "a boolean");
}

std::optional<std::vector<std::string>> Args::optStringList(std::string_view name) const {
  const JSON* v = present(name);
  if (!v) return std::nullopt;
  if (!v->isArray()) throw argumentError(name, "a list of strings");
  std::vector<std::string> items;
  items.reserve(v->asArray().size());
  for (const auto& e : v->asArray()) {
    if (!e.isString()) throw argumentError(name, "a list of strings");
    items.push_back(e.asString());
  }
  return items;
}

}  // namespace corvane
