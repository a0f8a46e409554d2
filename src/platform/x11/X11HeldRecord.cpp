#include "platform/x11/X11HeldRecord.hpp"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string_view>

#include "base/Log.hpp"
#include "os/linux/ProcFs.hpp"
#include "text/Numbers.hpp"
#include "platform/x11/X11Batch.hpp"

namespace corvane::x11 {
namespace {

// More entries than any run holds at once.
constexpr long MAX_RECORD_ITEMS = 2 * 1024;

std::string recordName(unsigned long pid) { return HELD_RECORD_PREFIX + std::to_string(pid); }

// The pid a record's name carries; none for any other property.
std::optional<unsigned long> pidOfRecord(std::string_view name) {
  return text::pidAfterPrefix(name, HELD_RECORD_PREFIX);
}

struct Abandoned {
  Atom record;
  unsigned long pid;
};

// The records on the root window whose run is gone.
std::vector<Abandoned> abandonedRecords(X11Connection& x) {
  Display* d = x.display();
  int count = 0;
  std::unique_ptr<Atom, int (*)(void*)> atoms(XListProperties(d, x.root(), &count), XFree);
  if (!atoms || count <= 0) return {};
  std::vector<char*> names(static_cast<std::size_t>(count), nullptr);
  if (!XGetAtomNames(d, atoms.get(), count, names.data())) return {};
  std::vector<Abandoned> records;
  for (int i = 0; i < count; ++i) {
    if (const auto pid = pidOfRecord(names[static_cast<std::size_t>(i)])) records.push_back({atoms.get()[i], *pid});
    XFree(names[static_cast<std::size_t>(i)]);
  }
  if (records.empty()) return records;
  // A run is alive while it is a client of this server; without X-Resource, while it runs.
  const auto connected = connectedPids(x);
  const auto self = static_cast<unsigned long>(getpid());
  std::erase_if(records, [&](const Abandoned& r) {
    if (r.pid == self) return false;
    const auto pid = static_cast<Pid>(r.pid);
    return os::processRuns(pid) && (!connected || connected->contains(pid));
  });
  return records;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void X11HeldRecord::write(const std::set<HeldEntry>& held) {
  Display* d = x_.display();
  if (!d || held == written_) return;
  const Atom record = x_.atom(recordName(static_cast<unsigned long>(getpid())).c_str());
  if (held.empty()) {
    XDeleteProperty(d, x_.root(), record);
  } else {
    std::vector<long> items;
    for (const HeldEntry& e : held) items.insert(items.end(), {long(e.kind), long(e.code)});
    XChangeProperty(d, x_.root(), record, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
  }
  written_ = held;
}

void releaseAbandonedHeld(X11Connection& x) {
  X11Connection::CallGuard guard(x);
  Display* d = x.display();
  if (!d) return;
  std::size_t keys = 0, buttons = 0;
  std::string pids;
  for (const Abandoned& r : abandonedRecords(x)) {
    const auto record = x.property(x.root(), r.record, MAX_RECORD_ITEMS);
    XDeleteProperty(d, x.root(), r.record);
    if (!record || record->format != 32) continue;
    const auto& items = record->items;
    bool any = false;
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
      const unsigned long code = items[i + 1];
      switch (static_cast<HeldKind>(items[i])) {
        case HeldKind::key:
          if (code < 8 || code > 255 || !x.hasXTest) break;
          XTestFakeKeyEvent(d, static_cast<unsigned>(code), False, CurrentTime);
          ++keys;
          any = true;
          break;
        case HeldKind::button:
          if (code < 1 || code > 255 || !x.hasXTest) break;
          XTestFakeButtonEvent(d, static_cast<unsigned>(code), False, CurrentTime);
          ++buttons;
          any = true;
          break;
        case HeldKind::repeatOff: {
          if (code < 8 || code > 255) break;
          XKeyboardControl on{};
          on.key = static_cast<int>(code);
          on.auto_repeat_mode = AutoRepeatModeOn;
          XChangeKeyboardControl(d, KBKey | KBAutoRepeatMode, &on);
          break;
        }
      }
    }
    if (any) pids += (pids.empty() ? "" : ", ") + std::to_string(r.pid);
  }
  XSync(d, False);
  if (keys + buttons > 0) {
    log("released " + counted(keys, "key", "keys") + " and " + counted(buttons, "button", "buttons") +
        " left held by an earlier run that ended without letting go (pid " + pids + ")");
  }
}

}  // namespace corvane::x11
