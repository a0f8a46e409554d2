#include "Subprocess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace corvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

void makePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

}  // namespace

std::string binaryPath() {
  const char* path = std::getenv("CORVANE_MCP_BIN");
  if (!path || !*path) throw std::runtime_error("CORVANE_MCP_BIN is not set");
  return path;
}

Subprocess::Subprocess(std::vector<std::string> argv,
                       std::map<std::string, std::optional<std::string>> env,
                       std::optional<std::string> stdinPath) {
  int in[2] = {-1, -1}, out[2], err[2];
  makePipe(out);
  makePipe(err);
  ChildOptions options;
  if (stdinPath) {
    in[0] = ::open(stdinPath->c_str(), O_RDONLY | O_CLOEXEC);
    if (in[0] < 0) throw std::runtime_error("cannot open " + *stdinPath);
  } else {
    makePipe(in);
    in_ = in[1];
  }
  options.stdinFd = in[0];
  options.stdoutFd = out[1];
  options.stderrFd = err[1];

  std::map<std::string, std::string> merged = ourEnvironment();
  // A test's server reaches only a display that the test itself started and names.
  merged.erase("DISPLAY");
  merged.erase("WAYLAND_DISPLAY");
  for (const auto& [k, v] : env) {
    if (v) merged[k] = *v;
    else merged.erase(k);
  }
  options.environment = std::move(merged);

  child_ = ChildProcess(argv, options);
  for (int fd : {in[0], out[1], err[1]}) ::close(fd);
  out_ = out[0];
  err_ = err[0];
  if (!child_.started()) throw std::runtime_error("spawn failed: " + child_.error());
}

Subprocess::~Subprocess() {
  child_.kill();
  for (int fd : {in_, out_, err_})
    if (fd >= 0) ::close(fd);
}

void Subprocess::write(const std::string& bytes) {
  // A child that exits before reading all its input (a refused start-up) must not end the test
  // process with SIGPIPE; what it did not read is simply dropped.
  static const bool pipeSignalIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)pipeSignalIgnored;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) return;
    if (n < 0) throw std::runtime_error("write to child failed");
    done += static_cast<size_t>(n);
  }
}

void Subprocess::closeStdin() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

void Subprocess::closeStdout() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

bool Subprocess::pump(std::chrono::milliseconds timeout) {
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  const int n = ::poll(fds, 2, static_cast<int>(timeout.count()));
  if (n <= 0) return false;
  char buf[65536];
  bool any = false;
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
    if (got > 0) {
      (i == 0 ? outBuf_ : errBuf_).append(buf, static_cast<size_t>(got));
      any = true;
    } else if (got == 0) {
      ::close(fds[i].fd);
      (i == 0 ? out_ : err_) = -1;
    }
  }
  return any;
}

std::optional<std::string> Subprocess::readLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const size_t nl = outBuf_.find('\n', outTaken_);
    if (nl != std::string::npos) {
      std::string line = outBuf_.substr(outTaken_, nl - outTaken_);
      outTaken_ = nl + 1;
      return line;
    }
    if (out_ < 0 && err_ < 0) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A zero timeout still takes whatever has already arrived.
    if (!pump(std::max(left, std::chrono::milliseconds(0))) && left.count() <= 0) return std::nullopt;
  }
}

bool Subprocess::waitForStderr(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (errBuf_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || (out_ < 0 && err_ < 0)) return false;
    pump(left);
  }
  return true;
}

void Subprocess::sendSignal(int signal) { child_.signal(signal); }

ExitResult Subprocess::wait(std::chrono::milliseconds timeout, Stdin stdinAtWait) {
  if (stdinAtWait == Stdin::close) closeStdin();
  const auto deadline = Clock::now() + timeout;
  while (out_ >= 0 || err_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pump(left);
  }
  ExitResult r;
  const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
  if (!child_.wait(std::max(left, 0.0))) child_.kill();
  const int status = child_.status().value_or(0);
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.out = outBuf_.substr(outTaken_);
  r.err = errBuf_;
  return r;
}

ExitResult runToEnd(std::vector<std::string> argv, const std::string& input,
                    std::map<std::string, std::optional<std::string>> env) {
  Subprocess p(std::move(argv), std::move(env));
  if (!input.empty()) p.write(input);
  return p.wait();
}

}  // namespace corvane::testing
