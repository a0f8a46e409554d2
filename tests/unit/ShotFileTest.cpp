// The capture's temporary file: in a fresh folder of its own that only this user can enter,
// nothing read through a link or from anything but a regular file, and nothing left behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "base/RandomUuid.hpp"
#include "engine/ShotFile.hpp"
#include "mcp/Tool.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

const std::regex UUID_FORM("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");

TEST(RandomUuid, IsAFreshVersionFourUuidInUpperCase) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string uuid = randomUuid();
    EXPECT_TRUE(std::regex_match(uuid, UUID_FORM)) << uuid;
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 64u);
}

class ShotFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cvmcp-shotfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
  }
  void TearDown() override { fs::remove_all(dir); }

  void plant(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
  }
  std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string toolError(const std::function<void()>& f) {
    try {
      f();
    } catch (const ToolError& e) {
      return e.message();
    }
    return "no error";
  }

  std::string dir;
};

TEST_F(ShotFileTest, IsCreatedEmptyAndPrivateInAFolderOfItsOwnAndGoesWithTheObject) {
  std::string path;
  std::string folder;
  {
    const ShotFile file(dir);
    path = file.path();
    folder = file.folder();
    const std::string name = fs::path(path).filename();
    ASSERT_TRUE(name.starts_with("cvmcp-shot-") && name.ends_with(".png")) << name;
    EXPECT_TRUE(std::regex_match(name.substr(11, 36), UUID_FORM)) << name;
    EXPECT_EQ(fs::path(path).parent_path().string(), folder);
    EXPECT_EQ(fs::path(folder).parent_path().string() + "/", dir);
    EXPECT_TRUE(fs::path(folder).filename().string().starts_with("cvmcp-shot-")) << folder;
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(file.read(), "");
    std::ofstream(path, std::ios::binary) << "captured";
    EXPECT_EQ(file.read(), "captured");
    // Whatever else the capture command leaves in the folder goes with it.
    std::ofstream(folder + "/cvmcp-shot-extra.png") << "more";
  }
  EXPECT_FALSE(fs::exists(folder));

  {
    const ShotFile file(dir);
    fs::remove(file.path());  // gone already: no value, and the removal at the end is harmless
    EXPECT_EQ(file.read(), std::nullopt);
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ShotFileTest, EveryFileHasAFreshFolderAndNothingAlreadyThereIsTouched) {
  plant("cvmcp-shot-AAAAAA", "someone else's");
  {
    const ShotFile first(dir);
    const ShotFile second(dir);
    EXPECT_NE(first.folder(), second.folder());
    EXPECT_NE(first.folder(), dir + "cvmcp-shot-AAAAAA");
  }
  EXPECT_EQ(contents(dir + "cvmcp-shot-AAAAAA"), "someone else's");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  EXPECT_EQ(toolError([&] { ShotFile(dir + "missing/"); }),
            "Cannot create a temporary file for the capture in " + dir +
                "missing/: No such file or directory.");
  EXPECT_EQ(diskFullMessage(dir),
            "The capture could not be saved because the disk that holds the temporary folder " +
                dir + " is full; free some space there and try again.");
}

TEST_F(ShotFileTest, WhatWasPutInTheFilesPlaceIsNotRead) {
  plant("secret", "not for the AI app");
  const ShotFile file(dir);
  const std::string prefix = "The capture file " + file.path() + " could not be read: ";

  fs::remove(file.path());
  fs::create_symlink(dir + "secret", file.path());
  EXPECT_EQ(toolError([&] { file.read(); }), prefix + "it is a symbolic link.");

  fs::remove(file.path());
  ASSERT_EQ(mkfifo(file.path().c_str(), 0600), 0);
  EXPECT_EQ(toolError([&] { file.read(); }), prefix + "it is not a regular file.");

  fs::remove(file.path());
  fs::create_directory(file.path());
  EXPECT_EQ(toolError([&] { file.read(); }), prefix + "it is not a regular file.");
  fs::remove(file.path());
}

TEST_F(ShotFileTest, AFileBeyondTheLimitIsRefused) {
  const ShotFile file(dir);
  std::ofstream(file.path(), std::ios::binary) << std::string(11, 'x');
  EXPECT_EQ(toolError([&] { file.read(10); }),
            "screencapture produced 11 bytes, more than the 10 a capture may have.");
  EXPECT_EQ(file.read(11), std::string(11, 'x'));
}

}  // namespace
}  // namespace corvane
