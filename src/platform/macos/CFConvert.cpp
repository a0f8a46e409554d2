#include "platform/macos/CFConvert.hpp"

#include <vector>

namespace corvane::macos {

CFRef<CFStringRef> cfString(std::string_view text) {
  return CFRef<CFStringRef>::adopt(CFStringCreateWithBytes(
      kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
      static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false));
}

std::optional<std::string> utf8(CFTypeRef value) {
  if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return std::nullopt;
  const auto string = static_cast<CFStringRef>(value);
  // Copied out by range rather than as a C string, so a NUL inside the text survives.
  const CFIndex length = CFStringGetLength(string);
  const CFIndex room = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8);
  if (room < 0) return std::nullopt;
  std::vector<UInt8> bytes(static_cast<size_t>(room));
  CFIndex used = 0;
  CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, bytes.data(),
                   room, &used);
  return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(used));
}

std::optional<std::int64_t> int64(CFTypeRef value) {
  if (!value || CFGetTypeID(value) != CFNumberGetTypeID()) return std::nullopt;
  std::int64_t number = 0;
  // False when the number is not an integer or does not fit; the value is then not ours.
  if (!CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number)) {
    return std::nullopt;
  }
  return number;
}

std::optional<bool> boolean(CFTypeRef value) {
  if (!value || CFGetTypeID(value) != CFBooleanGetTypeID()) return std::nullopt;
  return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) != 0;
}

}  // namespace corvane::macos
