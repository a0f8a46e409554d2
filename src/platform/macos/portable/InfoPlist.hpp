#pragma once
// The Info.plist of CorvaneMCP.app, written by the build (packaging/macos/) from these
// values so that the bundle and the program never disagree on them.

#include <string>

namespace corvane::macos {

inline constexpr const char* BUNDLE_ID = "com.corvanemcp.CorvaneMCP";
inline constexpr const char* BUNDLE_NAME = "CorvaneMCP";
inline constexpr const char* BUNDLE_EXECUTABLE = "corvane-mcp";
inline constexpr const char* MINIMUM_MACOS = "13.0";

struct BundleInfo {
  std::string identifier = BUNDLE_ID;
  std::string name = BUNDLE_NAME;
  std::string executable = BUNDLE_EXECUTABLE;
  std::string version;  // the program's version, "2.1.5"
  std::string minimumSystem = MINIMUM_MACOS;
};

// The XML property list. The app starts as a background agent (LSUIElement): an AI app starts
// the same executable as its server, which must not show in the Dock; the setup window makes
// itself a regular app while it runs.
std::string infoPlistText(const BundleInfo& info);

}  // namespace corvane::macos
