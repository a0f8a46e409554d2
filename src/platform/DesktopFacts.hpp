#pragma once
// What a desktop with no system grant to ask for (X11) says about itself, for --doctor and the
// setup window: which backend, where it is, who manages its windows, and each extension the
// backend uses, present or missing with what that costs and how to get it.

#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct DesktopExtension {
  std::string name;      // as the server calls it: "XTEST"
  bool present = false;
  bool required = false;  // without it no input can be sent at all
  std::string lacking;    // what goes without it, a sentence
  std::string fix;        // how to get it, a sentence
};

struct DesktopFacts {
  std::string backend;  // "X11"; "none" when no backend could start
  std::string display;  // where, as the user named it (":1"); empty without a desktop
  // The window manager's own name; none when no EWMH manager runs.
  std::optional<std::string> windowManager;
  std::vector<DesktopExtension> extensions;
  // The sentence for a desktop that takes input, naming what makes it so.
  std::string inputReady;
};

// The extensions that are required and missing; none on a desktop that can take input.
inline std::vector<const DesktopExtension*> missingRequired(const DesktopFacts& facts) {
  std::vector<const DesktopExtension*> missing;
  for (const DesktopExtension& e : facts.extensions)
    if (e.required && !e.present) missing.push_back(&e);
  return missing;
}

}  // namespace corvane
