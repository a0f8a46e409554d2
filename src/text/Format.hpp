#pragma once
// Numbers written the way the tools' texts and log lines show them.

#include <string>

namespace corvane::text {

// printf's "%.0f": rounded to a whole number, ties to even ("-5", "400").
std::string fixed0(double value);
// The shortest text that reads back as the same double, always with a fraction or an exponent:
// 40 is "40.0", 0.1 is "0.1", 1e16 is "1e+16"; "inf", "-inf" and "nan" for the rest.
std::string shortestFloat(double value);
// Rounded to two decimals (halves away from zero), then printf's "%g": 2 is "2", 1.3333 "1.33".
std::string twoDecimals(double value);

}  // namespace corvane::text
