#pragma once
// A file or folder of an AI app, written relative to the folder it moves with: the home, or the
// configuration folder (XDG_CONFIG_HOME on Linux), or an absolute path that moves with nothing.

#include <string>

namespace corvane {

struct Place {
  enum class Base { home, configDirectory, absolute };
  Base base;
  std::string path;
  friend bool operator==(const Place&, const Place&) = default;
};

// The full path of `place` now: Home::path() and Home::configDirectory() are read at each call.
std::string resolvePlace(const Place& place);

}  // namespace corvane
