#pragma once
// Builders for the JSON Schemas of tool arguments.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/Json.hpp"

namespace corvane {

// {"type": "object", "properties": ..., "required": [...]}; no "required" when the list is empty.
JSON schema(JSON properties, const std::vector<std::string>& required = {});

// {"anyOf": [{"type": type}, {"type": "null"}], "default": null, "title": title}
JSON nullable(std::string_view type, std::string_view title);

enum class ListDefault { none, null };
// A list of texts; with ListDefault::null it may also be null and defaults to null.
JSON stringList(std::string_view title, ListDefault listDefault);

// {"type": type, "title": title} plus "default" when one is given.
JSON property(std::string_view type, std::string_view title, std::optional<JSON> fallback = {});

// "per_key_delay_ms" -> "Per Key Delay Ms": split at underscores, first letter of each piece up.
std::string titleFor(std::string_view name);

}  // namespace corvane
