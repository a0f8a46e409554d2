#pragma once
// A registered tool, the arguments of one call with typed accessors, and the error a handler
// throws to report a failure to the AI app.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ToolError.hpp"
#include "json/Json.hpp"

namespace corvane {

// The arguments of one tools/call. An argument is absent when its name is missing or its
// value is null; accessors treat the two alike. Failing accessors throw ToolError.
class Args {
 public:
  Args() = default;
  explicit Args(JSON::Object raw) : raw_(std::move(raw)) {}

  const JSON::Object& raw() const { return raw_; }

  std::optional<JSON> value(std::string_view name) const;
  std::string string(std::string_view name, std::string_view fallback) const;
  std::string requiredString(std::string_view name) const;
  std::optional<std::int64_t> optInt(std::string_view name) const;
  std::optional<double> optDouble(std::string_view name) const;
  double requiredDouble(std::string_view name) const;
  bool boolean(std::string_view name, bool fallback) const;
  std::optional<std::vector<std::string>> optStringList(std::string_view name) const;

 private:
  const JSON* present(std::string_view name) const;
  JSON::Object raw_;
};

// An image that goes back with a tool's text, its bytes already in Base64.
struct ToolImage {
  std::string mimeType;
  std::string base64;
};

// What a tool answers: a text, or a text and an image. A JSON value that is not a string is
// answered as its text, pretty-printed with sorted keys.
class ToolResult {
 public:
  ToolResult(std::string text) : text_(std::move(text)) {}
  ToolResult(const char* text) : text_(text) {}
  ToolResult(const JSON& value);
  ToolResult(std::string text, ToolImage image)
      : text_(std::move(text)), image_(std::move(image)) {}

  const std::string& text() const { return text_; }
  const std::optional<ToolImage>& image() const { return image_; }

 private:
  std::string text_;
  std::optional<ToolImage> image_;
};

struct Tool {
  std::string name;
  std::string description;
  JSON inputSchema;
  std::function<ToolResult(const Args&)> handler;
};

// Message texts shared by the accessors and by tools that validate arguments themselves.
std::string missingArgumentMessage(std::string_view name);

}  // namespace corvane
