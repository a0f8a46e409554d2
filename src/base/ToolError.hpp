#pragma once
// The failure meant for the AI app. Every layer that validates what the app asked for throws it;
// the server turns its message into the only text of an error result.

#include <stdexcept>
#include <string>

namespace corvane {

// The message is kept whole apart from what(), a C string that would end at a NUL that came in
// with the caller's text.
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message) : std::runtime_error(message), message_(message) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

}  // namespace corvane
