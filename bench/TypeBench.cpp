// Typing throughput through the whole server: type_text calls of 2000 characters with
// per_key_delay_ms 0, on the simulated desktop's demo (virtual clock, no journal), timed from
// the request leaving to its answer arriving.
// Usage: type_bench <calls> -- <corvane-mcp>
// Prints one line: "events_per_s=<rate> us_per_char=<time> events_per_call=<n> call_ms=<median>".

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Subprocess.hpp"

using corvane::testing::Subprocess;
using Clock = std::chrono::steady_clock;
using Env = std::map<std::string, std::optional<std::string>>;

namespace {

constexpr int CHARACTERS = 2000;

// Prose with capitals and punctuation, so strokes with and without shift are both measured.
std::string benchText() {
  const std::string sentence = "The quick brown fox jumps over the lazy dog, 42 times! ";
  std::string text;
  while (text.size() < CHARACTERS) text += sentence;
  return text.substr(0, CHARACTERS);
}

std::string typeRequest(int id, const std::string& text) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"type_text","arguments":{"text":")" + text +
         R"(","per_key_delay_ms":0}}})"
         "\n";
}

std::string answer(Subprocess& server) {
  auto line = server.readLine(std::chrono::seconds(60));
  if (!line || line->find("\"isError\":false") == std::string::npos) {
    std::fprintf(stderr, "bad answer: %s\n", line ? line->c_str() : "(none)");
    std::exit(1);
  }
  return *line;
}

// A server on the demo desktop with the phone window selected. The phone keeps no document, so
// the desktop's own bookkeeping does not grow with every character typed.
void selectPhone(Subprocess& server) {
  server.write(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_windows"}})"
               "\n");
  answer(server);
  server.write(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"select_window",)"
               R"("arguments":{"app":"Corvane","title_contains":"iPhone"}}})"
               "\n");
  answer(server);
}

Env serverEnv(std::optional<std::string> journal) {
  Env env{{"CORVANE_MCP_PLATFORM", "sim"},
          {"CORVANE_MCP_SIM", std::nullopt},
          {"CORVANE_MCP_SIM_JOURNAL", std::move(journal)}};
  for (const char* name : {"KEYS_DEFAULT_APP", "KEYS_ACTIVATE", "KEYS_KEY_DELAY_MS",
                           "KEYS_FOCUS_TIMEOUT_MS", "KEYS_FOCUS_SETTLE_MS"}) {
    env[name] = std::nullopt;
  }
  return env;
}

int postsIn(const std::string& journal) {
  std::ifstream in(journal);
  int posts = 0;
  for (std::string line; std::getline(in, line);)
    posts += line.find("\"op\":\"post\"") != std::string::npos;
  return posts;
}

// Events one call posts, counted once from a journal, outside the timed runs.
int eventsPerCall(const std::string& binary, const std::string& text) {
  const std::string journal = std::filesystem::temp_directory_path() /
                              ("type-bench-" + std::to_string(getpid()) + ".jsonl");
  std::filesystem::remove(journal);
  Subprocess server({binary}, serverEnv(journal));
  selectPhone(server);
  const int before = postsIn(journal);
  server.write(typeRequest(3, text));
  answer(server);  // the journal line of every event is written before the answer
  const int after = postsIn(journal);
  server.wait();
  std::filesystem::remove(journal);
  return after - before;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[2]) != "--") {
    std::fprintf(stderr, "usage: type_bench <calls> -- <corvane-mcp>\n");
    return 2;
  }
  const int calls = std::max(1, std::atoi(argv[1]));
  const std::string binary = argv[3];
  const std::string text = benchText();
  const int events = eventsPerCall(binary, text);

  Subprocess server({binary}, serverEnv(std::nullopt));
  selectPhone(server);
  std::vector<double> seconds;
  for (int i = 0; i < calls; ++i) {
    const auto start = Clock::now();
    server.write(typeRequest(10 + i, text));
    answer(server);
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  server.wait();
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  std::printf("events_per_s=%.0f us_per_char=%.2f events_per_call=%d call_ms=%.2f\n",
              events / median, median * 1e6 / CHARACTERS, events, median * 1e3);
  return 0;
}
