#pragma once
// Core Foundation values to and from ours. Reads never throw: a value of another type, or none,
// is an empty optional.

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/macos/CFRef.hpp"

namespace corvane::macos {

// A new CFString holding `text` (UTF-8). Bytes that are not UTF-8 give an empty reference.
CFRef<CFStringRef> cfString(std::string_view text);

// The text of a CFString (an NSString too: the two are toll-free bridged).
std::optional<std::string> utf8(CFTypeRef value);

// The integer value of a CFNumber that holds one.
std::optional<std::int64_t> int64(CFTypeRef value);

// The value of a CFBoolean.
std::optional<bool> boolean(CFTypeRef value);

}  // namespace corvane::macos
