#include "mcp/Schema.hpp"

namespace corvane {

JSON schema(JSON properties, const std::vector<std::string>& required) {
  JSON s = JSON::object({{"type", "object"}, {"properties", std::move(properties)}});
  if (!required.empty()) {
    JSON::Array names(required.begin(), required.end());
    s.set("required", std::move(names));
  }
  return s;
}

JSON nullable(std::string_view type, std::string_view title) {
  return JSON::object({
      {"anyOf", JSON::array({JSON::object({{"type", type}}), JSON::object({{"type", "null"}})})},
      {"default", nullptr},
      {"title", title},
  });
}

JSON stringList(std::string_view title, ListDefault listDefault) {
  const JSON arrayOfStrings =
      JSON::object({{"type", "array"}, {"items", JSON::object({{"type", "string"}})}});
  if (listDefault == ListDefault::null) {
    return JSON::object({
        {"anyOf", JSON::array({arrayOfStrings, JSON::object({{"type", "null"}})})},
        {"default", nullptr},
        {"title", title},
    });
  }
  JSON s = arrayOfStrings;
  s.set("title", title);
  return s;
}

JSON property(std::string_view type, std::string_view title, std::optional<JSON> fallback) {
  JSON p = JSON::object({{"type", type}, {"title", title}});
  if (fallback) p.set("default", std::move(*fallback));
  return p;
}

std::string titleFor(std::string_view name) {
  std::string title;
  bool pieceStart = true;
  for (char c : name) {
    if (c == '_') {
      title += ' ';
      pieceStart = true;
      continue;
    }
    title += pieceStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    pieceStart = false;
  }
  return title;
}

}  // namespace corvane
