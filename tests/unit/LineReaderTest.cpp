// Reading the protocol's lines: terminators, a last line without one, and lines over the limit,
// which are dropped as they arrive and reported instead of being held.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "mcp/LineReader.hpp"

namespace corvane {
namespace {

// Every line `input` yields with a limit of `limit` bytes: the text, or "<too long>".
std::vector<std::string> linesOf(const std::string& input, size_t limit) {
  const int fd = memfd_create("in", 0);
  EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  lseek(fd, 0, SEEK_SET);
  LineReader reader(fd, limit);
  std::vector<std::string> lines;
  while (auto line = reader.next()) lines.push_back(line->tooLong ? "<too long>" : line->text);
  close(fd);
  return lines;
}

TEST(LineReader, SplitsAtLineFeedsAndDropsLinesOverTheLimit) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
  };
  const std::string big(200000, 'x');  // spans several reads
  const Case cases[] = {
      {"terminators", "a\nb\r\n\nc", {"a", "b", "", "c"}},
      {"a line of exactly the limit, with either terminator", "12345678\n12345678\r\nz",
       {"12345678", "12345678", "z"}},
      {"one byte over", "123456789\nok\n", {"<too long>", "ok"}},
      {"a CR that is part of the text counts", "1234567\r8\nok", {"<too long>", "ok"}},
      {"far over, across reads", "a\n" + big + "\nb\n", {"a", "<too long>", "b"}},
      {"over the limit and never terminated", "a\n" + big, {"a", "<too long>"}},
      {"a short last line after a long one", big + "\nlast", {"<too long>", "last"}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.input, 8), c.lines) << c.name;
}

}  // namespace
}  // namespace corvane
