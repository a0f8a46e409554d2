// What the configuration code does with files that are not plain files (FIFOs, devices, sockets,
// links to them), files too large to read, a disk that fills up during the write, another run
// holding the lock, and an app that rewrites its own file while we edit it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "AppPlaces.hpp"
#include "ScratchHome.hpp"
#include "clients/command/AllClients.hpp"
#include "clients/claudecode/ClaudeCodeClient.hpp"
#include "clients/files/ConfigEdit.hpp"
#include "clients/files/ConfigFile.hpp"
#include "clients/files/ConfigLock.hpp"

namespace corvane::testing {
namespace {

const ServerEntry ENTRY{"/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP",
                        {{"KEYS_DEFAULT_APP", "Corvane"}}};

const MCPClient& client(const std::string& id) {
  for (const auto& c : allClients())
    if (c->id() == id) return *c;
  throw std::logic_error("no client " + id);
}

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

enum class Node { fifo, characterDevice, blockDevice, socket };

// Makes the node at `path`; false when this machine does not allow it.
bool makeNode(Node node, const std::string& path) {
  switch (node) {
    case Node::fifo: return mkfifo(path.c_str(), 0600) == 0;
    case Node::characterDevice: return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    case Node::blockDevice: return mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0;
    case Node::socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
      path.copy(address.sun_path, path.size());
      const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      return bound;
    }
  }
  return false;
}

struct NodeCase {
  const char* what;
  std::string id;
  std::string config;  // relative to the home
  Node node;
  bool throughLink;
  std::string kind;
};

class HostileNode : public ::testing::TestWithParam<NodeCase> {
 protected:
  ScratchHome home;
};

// The fault: install replaced a device node with a file of JSON and said Connected, and a FIFO
// made every command hang in open().
TEST_P(HostileNode, IsNamedAndLeftAlone) {
  const auto& c = GetParam();
  const std::string config = home.path(c.config);
  const std::string node = c.throughLink ? home.path("elsewhere/node") : config;
  home.makeDirectory(std::filesystem::path(c.config).parent_path().string());
  home.makeDirectory("elsewhere");
  if (!makeNode(c.node, node)) GTEST_SKIP() << "cannot make " << c.kind << " here";
  if (c.throughLink) std::filesystem::create_symlink(node, config);
  struct stat before {};
  lstat(node.c_str(), &before);

  const std::string expected =
      (c.throughLink ? config + " links to " + node + ", " : config + " is ") + c.kind +
      ", not a regular file, so it was left untouched.";
  EXPECT_EQ(client(c.id).status(ENTRY), ClientStatus::unreadable(expected));
  expectChangesRefused(client(c.id), ENTRY, expected);
  struct stat after {};
  ASSERT_EQ(lstat(node.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(std::filesystem::is_symlink(config), c.throughLink);
  EXPECT_EQ(namesIn(std::filesystem::path(config).parent_path()),
            std::vector<std::string>{std::filesystem::path(config).filename().string()});
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, HostileNode,
    ::testing::Values(
        NodeCase{"fifo", "cursor", ".cursor/mcp.json", Node::fifo, false, "a FIFO"},
        NodeCase{"link to a fifo", "codex", ".codex/config.toml", Node::fifo, true, "a FIFO"},
        NodeCase{"character device", "codex", ".codex/config.toml", Node::characterDevice,
                 false, "a character device"},
        NodeCase{"link to a character device", "cursor", ".cursor/mcp.json",
                 Node::characterDevice, true, "a character device"},
        NodeCase{"link to a block device", "vscode", VSCODE_CONFIG, Node::blockDevice, true,
                 "a block device"},
        NodeCase{"socket", "windsurf", ".codeium/windsurf/mcp_config.json", Node::socket, false,
                 "a socket"}),
    [](const auto& info) { return caseName(info.param.what); });

// Claude Code's file is only read for the status; a FIFO there must not hang it either.
TEST(ClaudeFile, FifoReadsAsNotConnected) {
  ScratchHome home;
  if (!makeNode(Node::fifo, home.path(".claude.json"))) GTEST_SKIP() << "no FIFOs here";
  EXPECT_EQ(ClaudeCodeClient().status(ENTRY), ClientStatus::notConnected());
}

TEST(ConfigFile, FileOverTheLimitIsNotRead) {
  ScratchHome home;
  home.write(".cursor/mcp.json", "{}");
  std::filesystem::resize_file(home.path(".cursor/mcp.json"), MAX_CONFIG_BYTES + 1);
  const std::string message = "mcp.json is larger than 16 MB, so it was left untouched.";
  EXPECT_EQ(client("cursor").status(ENTRY), ClientStatus::unreadable(message));
  EXPECT_THROW(client("cursor").install(ENTRY), InstallError);
  EXPECT_EQ(std::filesystem::file_size(home.path(".cursor/mcp.json")), MAX_CONFIG_BYTES + 1);
  EXPECT_FALSE(home.exists(".cursor/mcp.json.corvane-mcp-backup"));

  std::filesystem::resize_file(home.path(".cursor/mcp.json"), MAX_CONFIG_BYTES);
  EXPECT_EQ(readConfigFile(home.path(".cursor/mcp.json"))->size(), MAX_CONFIG_BYTES);
}

// A file-size limit makes writes fail part way, as a full disk does, without special rights.
TEST(ConfigFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
  ScratchHome home;
  const std::string old = R"({"mcpServers": {}})";
  home.write(".cursor/mcp.json", old);
  const ServerEntry longEntry{"/Applications/" + std::string(4096, 'x'), ENTRY.env};

  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string what;
  try {
    client("cursor").install(longEntry);
  } catch (const std::system_error& e) {
    what = e.what();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(what, "cannot write " + home.path(".cursor/mcp.json") + ": File too large");
  EXPECT_EQ(home.read(".cursor/mcp.json"), old);
  EXPECT_EQ(namesIn(home.path(".cursor")),
            (std::vector<std::string>{"mcp.json", "mcp.json.corvane-mcp-backup"}));
}

TEST(ConfigLockTest, SecondHolderGivesUpAfterItsPatience) {
  ScratchHome home;
  const std::string file = home.path("config.toml");
  {
    const ConfigLock first(file);
    EXPECT_TRUE(home.exists("config.toml.corvane-mcp-lock"));
    try {
      const ConfigLock second(file, std::chrono::milliseconds(0));
      ADD_FAILURE() << "two holders";
    } catch (const InstallError& e) {
      EXPECT_EQ(e.description,
                "config.toml is being changed by another run of CorvaneMCP, so it was left "
                "untouched. Try again when that run has finished.");
    }
  }
  EXPECT_FALSE(home.exists("config.toml.corvane-mcp-lock"));
  { const ConfigLock again(file, std::chrono::milliseconds(0)); }
  EXPECT_FALSE(home.exists("config.toml.corvane-mcp-lock"));
}

TEST(ConfigLockTest, LinkAtTheLockPathIsNotFollowed) {
  ScratchHome home;
  std::filesystem::create_symlink(home.path("planted"), home.path("f.corvane-mcp-lock"));
  EXPECT_THROW(ConfigLock(home.path("f")), std::system_error);
  EXPECT_FALSE(home.exists("planted"));
}

// The app rewrites its own file between our read and our rename: its change must survive.
TEST(ConfigEdit, ChangeMadeMeanwhileIsKept) {
  ScratchHome home;
  const std::string path = home.path("app/settings");
  home.write("app/settings", "one\n");
  int calls = 0;
  editConfigFile(path, [&](const std::optional<std::string>& current) {
    if (++calls == 2) home.write("app/settings", "one\ntwo\n");  // the app, after our read
    return std::optional<std::string>(current.value_or("") + "ours\n");
  });
  EXPECT_EQ(home.read("app/settings"), "one\ntwo\nours\n");
  EXPECT_EQ(home.read("app/settings.corvane-mcp-backup"), "one\ntwo\n");
  EXPECT_EQ(namesIn(home.path("app")),
            (std::vector<std::string>{"settings", "settings.corvane-mcp-backup"}));
}

TEST(ConfigEdit, FileThatKeepsChangingIsLeftToTheApp) {
  ScratchHome home;
  const std::string path = home.path("app/settings");
  int calls = 0;
  try {
    editConfigFile(path, [&](const std::optional<std::string>& current) {
      home.write("app/settings", "app " + std::to_string(++calls) + "\n");
      return std::optional<std::string>(current.value_or("") + "ours\n");
    });
    ADD_FAILURE() << "no error";
  } catch (const InstallError& e) {
    EXPECT_EQ(e.description,
              "settings kept changing while CorvaneMCP was updating it, so it was left "
              "untouched. Quit the app that is writing it, then try again.");
  }
  EXPECT_EQ(home.read("app/settings"), "app " + std::to_string(calls) + "\n");
  EXPECT_EQ(namesIn(home.path("app")),
            (std::vector<std::string>{"settings", "settings.corvane-mcp-backup"}));
}

TEST(ConfigEdit, NothingToChangeLeavesNoTrace) {
  ScratchHome home;
  editConfigFile(home.path("app/settings"),
                 [](const std::optional<std::string>&) { return std::optional<std::string>(); });
  EXPECT_FALSE(home.exists("app"));
}

}  // namespace
}  // namespace corvane::testing
