#include "keys/PyRepr.hpp"

#include "text/Unicode.hpp"

namespace corvane {

std::string pyRepr(std::string_view text) {
  const bool doubleQuoted =
      text.find('\'') != std::string_view::npos && text.find('"') == std::string_view::npos;
  const char quote = doubleQuoted ? '"' : '\'';

  std::string out(1, quote);
  // Whole user-perceived characters: a CR LF pair, or a quote carrying a combining mark, is one
  // character that matches no escape and is copied as it is.
  for (const auto& character : text::graphemeClusters(text)) {
    if (character == "\\") out += "\\\\";
    else if (character == "\n") out += "\\n";
    else if (character == "\t") out += "\\t";
    else if (character == "\r") out += "\\r";
    else if (character == "'" && quote == '\'') out += "\\'";
    else out += character;
  }
  out += quote;
  return out;
}

}  // namespace corvane
