#include "platform/sim/SimJournal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <system_error>

#include "base/WriteAll.hpp"
#include "base/Log.hpp"

namespace corvane::sim {

SimJournal::SimJournal(const std::optional<std::string>& path, bool keepInMemory)
    : keep_(keepInMemory) {
  if (!path) return;
  fd_ = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open the journal");
}

SimJournal::~SimJournal() {
  if (fd_ >= 0) ::close(fd_);
}

void SimJournal::write(double t, std::string_view op, JSON::Object members) {
  // Microseconds are plenty and keep sums of virtual pauses from printing as 0.6000000000000001.
  const double seconds = std::round(t * 1e6) / 1e6;
  members.erase("t");
  members.erase("op");
  if (fd_ >= 0) {
    // "t" and "op" lead every line so a reader's eye finds them.
    std::string text = "{\"t\":" + writeJSON(JSON(seconds)).value_or("0") + ",\"op\":" +
                       writeJSON(JSON(op)).value_or("\"\"");
    const std::string rest = writeJSON(JSON(members)).value_or("{}");
    text += rest.size() > 2 ? "," + rest.substr(1) : std::string("}");
    text += "\n";
    if (!writeAll(fd_, text) && !writeFailed_) {
      writeFailed_ = true;
      log("simulated desktop: cannot write the journal; later lines are lost too");
    }
  }
  if (keep_) {
    JSON line(std::move(members));
    line.set("t", seconds);
    line.set("op", op);
    lines_.push_back(std::move(line));
  }
}

JSON journalNumber(double value) {
  if (std::isfinite(value)) return value;
  if (std::isnan(value)) return "nan";
  return value > 0 ? "inf" : "-inf";
}

}  // namespace corvane::sim
