#include "platform/macos/portable/InfoPlist.hpp"

#include <string_view>

namespace corvane::macos {
namespace {

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string stringEntry(std::string_view key, std::string_view value) {
  return "\t<key>" + escaped(key) + "</key>\n\t<string>" + escaped(value) + "</string>\n";
}

std::string trueEntry(std::string_view key) {
  return "\t<key>" + escaped(key) + "</key>\n\t<true/>\n";
}

}  // namespace

std::string infoPlistText(const BundleInfo& info) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  text += stringEntry("CFBundleDevelopmentRegion", "en");
  text += stringEntry("CFBundleDisplayName", info.name);
  text += stringEntry("CFBundleExecutable", info.executable);
  text += stringEntry("CFBundleIdentifier", info.identifier);
  text += stringEntry("CFBundleInfoDictionaryVersion", "6.0");
  text += stringEntry("CFBundleName", info.name);
  text += stringEntry("CFBundlePackageType", "APPL");
  text += stringEntry("CFBundleShortVersionString", info.version);
  text += stringEntry("CFBundleVersion", info.version);
  text += stringEntry("LSMinimumSystemVersion", info.minimumSystem);
  text += trueEntry("LSUIElement");
  text += trueEntry("NSHighResolutionCapable");
  text += stringEntry("NSPrincipalClass", "NSApplication");
  text += "</dict>\n</plist>\n";
  return text;
}

}  // namespace corvane::macos
