// Writes CorvaneMCP.app's Info.plist to standard output, from the same values the program
// itself uses, so that the bundle's version is always the executable's.

#include <cstdio>
#include <string>

#include "base/Version.hpp"
#include "platform/macos/portable/InfoPlist.hpp"

int main() {
  corvane::macos::BundleInfo info;
  info.version = std::string(corvane::serverVersion);
  const std::string text = corvane::macos::infoPlistText(info);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
