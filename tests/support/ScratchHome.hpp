#pragma once
// A throw-away home directory for the AI-app connection tests: files are written and read by
// paths relative to it, and the environment variables a test changes are put back afterwards.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <ostream>
#include <string>
#include <string_view>

#include "clients/command/ClientModel.hpp"

namespace corvane {
// Failures show the status as the user would read it.
inline void PrintTo(const ClientStatus& status, std::ostream* out) { *out << status.label(); }
}  // namespace corvane

namespace corvane::testing {

// Sets environment variables for the lifetime of the object and restores them afterwards.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (const auto& [name, old] : saved_) {
      if (old) setenv(name.c_str(), old->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  // nullopt removes the variable.
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Both changes, install and uninstall, fail with an InstallError saying `message`.
inline void expectChangesRefused(const MCPClient& client, const ServerEntry& entry,
                                 const std::string& message) {
  for (const bool connect : {true, false}) {
    try {
      if (connect) client.install(entry);
      else client.uninstall();
      ADD_FAILURE() << (connect ? "install" : "uninstall") << " went through";
    } catch (const InstallError& e) {
      EXPECT_EQ(e.description, message);
    }
  }
}

// A parameterised case's description as a test name: "no file, typed entry" -> NoFileTypedEntry.
inline std::string caseName(std::string_view description) {
  std::string name;
  bool upper = true;
  for (const char c : description) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) {
      upper = true;
      continue;
    }
    name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return name;
}

enum class HomeVariable { override, userHome };

class ScratchHome {
 public:
  // `override` points CORVANE_MCP_HOME at the directory; `userHome` points HOME at it and
  // removes the override and XDG_CONFIG_HOME, as a run by a real user would see it.
  explicit ScratchHome(HomeVariable variable = HomeVariable::override) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    if (variable == HomeVariable::override) {
      env_.set("CORVANE_MCP_HOME", root_);
    } else {
      env_.set("CORVANE_MCP_HOME", std::nullopt);
      env_.set("HOME", root_);
      // The caller's own configuration folder would lead outside the scratch home.
      env_.set("XDG_CONFIG_HOME", std::nullopt);
    }
  }
  ~ScratchHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  ScopedEnv& env() { return env_; }

  void write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
    std::ofstream(path(relative), std::ios::binary) << bytes;
  }
  // The file's bytes, or nothing when it does not exist.
  std::optional<std::string> read(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool exists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::symlink_status(path(relative)));
  }
  void makeDirectory(const std::string& relative) const {
    std::filesystem::create_directories(path(relative));
  }
  unsigned mode(const std::string& relative) const {
    struct stat st {};
    stat(path(relative).c_str(), &st);
    return st.st_mode & 07777;
  }
  // Puts the file `source` at `relative` (a hard link, or a copy across file systems) and
  // returns the full path: a program run from there sees that path as its own.
  std::string placeProgram(const std::string& source, const std::string& relative) const {
    const std::filesystem::path target = path(relative);
    std::filesystem::create_directories(target.parent_path());
    std::error_code linked;
    std::filesystem::create_hard_link(source, target, linked);
    if (linked) std::filesystem::copy_file(source, target);
    return target.string();
  }
  void chmod(const std::string& relative, unsigned mode) const {
    ::chmod(path(relative).c_str(), static_cast<mode_t>(mode));
  }

 private:
  std::string root_;
  ScopedEnv env_;
};

}  // namespace corvane::testing
