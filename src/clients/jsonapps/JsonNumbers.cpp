#include "clients/jsonapps/JsonNumbers.hpp"

#include <nlohmann/json.hpp>

namespace corvane {
namespace {

using Tree = nlohmann::json;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNumberPart(char c) {
  return isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Reads the text without building anything and notes the first number whose value would not
// survive: only this reader sees a number as written.
class NumberWatch : public nlohmann::json_sax<Tree> {
 public:
  std::optional<std::string> unkept;
  size_t numbersBefore = 0;  // how many numbers come before the unkept one
  bool syntaxError = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return counted(); }
  bool number_unsigned(number_unsigned_t) override { return counted(); }
  bool number_float(number_float_t value, const string_t& parsed) override {
    // The parser hands the text over with the locale's decimal point (the setup window's
    // toolkit sets the user's locale); a number as written has a full stop there.
    string_t text = parsed;
    for (char& c : text)
      if (!isNumberPart(c)) c = '.';
    // An integer as written arrives here only when it does not fit in 64 bits.
    const bool integer = text.find_first_not_of("-0123456789") == string_t::npos;
    const std::string_view mantissa = std::string_view(text).substr(0, text.find_first_of("eE"));
    const bool underflow =
        value == 0 && mantissa.find_first_of("123456789") != std::string_view::npos;
    if (integer || underflow) note(text);
    return counted();
  }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string& token, const Tree::exception& error) override {
    // 406: a number beyond a double's range, where the reader stops; anything else is a syntax
    // error, and the file is not JSON at all.
    if (error.id == 406) note(token);
    else syntaxError = true;
    return false;
  }

 private:
  void note(const std::string& text) {
    if (!unkept) {
      unkept = text;
      numbersBefore = numbers_;
    }
  }
  bool counted() {
    ++numbers_;
    return true;
  }
  size_t numbers_ = 0;
};

// The line of the number that follows `before` others. Outside strings, JSON has digits and
// minus signs only in numbers, so counting their runs finds it.
size_t lineOfNumber(std::string_view json, size_t before) {
  size_t line = 1;
  size_t seen = 0;
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character cannot end the string
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '\n') {
      ++line;
    } else if (c == '-' || isDigit(c)) {
      if (seen++ == before) return line;
      while (i + 1 < json.size() && isNumberPart(json[i + 1])) ++i;
    }
  }
  return line;
}

}  // namespace

std::optional<UnkeptNumber> firstUnkeptNumber(std::string_view json) {
  NumberWatch watch;
  Tree::sax_parse(json.begin(), json.end(), &watch);
  if (!watch.unkept || watch.syntaxError) return std::nullopt;
  return UnkeptNumber{*watch.unkept, lineOfNumber(json, watch.numbersBefore)};
}

}  // namespace corvane
