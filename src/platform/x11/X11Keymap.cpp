#include "platform/x11/X11Keymap.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/x11/X11Batch.hpp"
#include "os/linux/ProcFs.hpp"
#include "platform/x11/X11WindowServer.hpp"

namespace corvane::x11 {
namespace {

// How many free key codes are lent in turn to characters the keymap lacks.
constexpr std::size_t SPARE_CODES = 8;

// The record's entries: three values each.
struct Lend {
  unsigned long pid, code, keysym;
};
// More than any number of lenders could have lent.
constexpr long MAX_RECORD_ITEMS = 3 * 1024;

std::vector<Lend> readRecord(X11Connection& x) {
  const auto replies = readProperties(x, {{x.root(), x.atom(LENT_RECORD), MAX_RECORD_ITEMS}});
  std::vector<Lend> lends;
  if (replies.empty() || !replies[0].value || replies[0].value->format != 32) return lends;
  const auto& items = replies[0].value->items;
  for (std::size_t i = 0; i + 2 < items.size(); i += 3) lends.push_back({items[i], items[i + 1], items[i + 2]});
  return lends;
}

void writeRecord(X11Connection& x, const std::vector<Lend>& lends) {
  Display* d = x.display();
  if (!d) return;  // lost meanwhile: the next run cleans up after us
  const Atom record = x.atom(LENT_RECORD);
  if (lends.empty()) {
    XDeleteProperty(d, x.root(), record);
    return;
  }
  std::vector<long> items;
  for (const Lend& l : lends) items.insert(items.end(), {long(l.pid), long(l.code), long(l.keysym)});
  XChangeProperty(d, x.root(), record, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
}

}  // namespace

bool X11Keymap::loadMap() {
  Display* d = x_.display();
  if (!d) return false;
  // Someone changed the keymap since it was read: read it again.
  XEvent event;
  bool changed = false;
  while (XCheckTypedEvent(d, MappingNotify, &event)) changed = true;
  if (layout_.takeMapChange()) changed = true;
  if (!map_.empty() && !changed) return true;
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(d, &minCode, &maxCode);
  int perCode = 0;
  std::unique_ptr<KeySym, int (*)(void*)> map(
      XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode), XFree);
  if (!map || perCode <= 0) return false;
  minCode_ = minCode;
  perCode_ = perCode;
  map_.assign(map.get(), map.get() + std::size_t(maxCode - minCode + 1) * perCode);
  return true;
}

std::optional<KeyStroke> X11Keymap::strokeFor(KeySym keysym) {
  if (keysym == NoSymbol || !loadMap()) return std::nullopt;
  const int codes = static_cast<int>(map_.size()) / perCode_;
  // Lower levels first, so a key that gives the keysym unshifted wins.
  for (int level = 0; level < std::min(perCode_, 2); ++level) {
    for (int i = 0; i < codes; ++i) {
      const KeySym* syms = map_.data() + std::size_t(i) * perCode_;
      KeySym want = syms[level];
      // A letter listed once stands for both its cases.
      if (level == 1 && want == NoSymbol) {
        KeySym lower = NoSymbol, upper = NoSymbol;
        XConvertCase(syms[0], &lower, &upper);
        if (lower != upper) want = upper;
      }
      if (want == keysym) return KeyStroke{static_cast<KeyCode>(minCode_ + i), level == 1};
    }
  }
  return std::nullopt;
}

X11Keymap::X11Keymap(X11Connection& x) : x_(x), layout_(x) { giveBackAbandoned(); }

std::vector<KeyCode> X11Keymap::findSpares() {
  std::vector<KeyCode> spares;
  if (!loadMap()) return spares;
  const int codes = static_cast<int>(map_.size()) / perCode_;
  // From the top: the highest codes are the least likely to be real keys.
  for (int i = codes - 1; i >= 0 && spares.size() < SPARE_CODES; --i) {
    const auto code = static_cast<KeyCode>(minCode_ + i);
    if (isFree(code)) spares.push_back(code);
  }
  return spares;
}

std::span<const KeySym> X11Keymap::symbolsOf(KeyCode code) {
  if (!loadMap() || code < minCode_) return {};
  const std::size_t first = std::size_t(code - minCode_) * perCode_;
  if (first + perCode_ > map_.size()) return {};
  return std::span<const KeySym>(map_).subspan(first, std::size_t(perCode_));
}

bool X11Keymap::isFree(KeyCode code) {
  const auto syms = symbolsOf(code);
  return !syms.empty() && std::all_of(syms.begin(), syms.end(), [](KeySym s) { return s == NoSymbol; });
}

void X11Keymap::setMapping(KeyCode code, KeySym keysym) {
  KeySym syms[2] = {keysym, keysym};
  if (Display* d = x_.display()) XChangeKeyboardMapping(d, code, 2, syms, 1);
}

std::optional<KeyCode> X11Keymap::bindSpare(KeySym keysym) {
  Display* d = x_.display();
  if (!d) return std::nullopt;
  for (const auto& [code, sym] : lent_) {
    if (sym == keysym) return code;
  }
  // An empty finding is not kept: another lender may give codes back later.
  if (!spares_ || spares_->empty()) spares_ = findSpares();
  // Another server on this display may be taking a code right now: with the X server grabbed,
  // the look at the code, the record and the mapping are one step for every client.
  XGrabServer(d);
  std::optional<KeyCode> taken;
  while (!spares_->empty()) {
    const KeyCode code = (*spares_)[next_++ % spares_->size()];
    const bool ours = std::any_of(lent_.begin(), lent_.end(), [&](const auto& l) { return l.first == code; });
    if (!ours && !freeOnServer(code)) {
      // Someone else (another lender, a keymap tool) has taken it since.
      std::erase(*spares_, code);
      continue;
    }
    taken = code;
    break;
  }
  if (taken) {
    // On the record before the keymap changes, so that no moment leaves a lent code unrecorded.
    const auto self = static_cast<unsigned long>(getpid());
    std::vector<Lend> lends = readRecord(x_);
    std::erase_if(lends, [&](const Lend& l) { return l.pid == self && l.code == *taken; });
    lends.push_back({self, *taken, keysym});
    writeRecord(x_, lends);
    std::erase_if(lent_, [&](const auto& l) { return l.first == *taken; });
    setMapping(*taken, keysym);
    lent_.emplace_back(*taken, keysym);
    map_.clear();
  }
  if (Display* still = x_.display()) {
    XUngrabServer(still);
    XSync(still, False);
  }
  return taken;
}

bool X11Keymap::freeOnServer(KeyCode code) {
  Display* d = x_.display();
  if (!d) return false;
  int perCode = 0;
  std::unique_ptr<KeySym, int (*)(void*)> syms(XGetKeyboardMapping(d, code, 1, &perCode), XFree);
  if (!syms || perCode <= 0) return false;
  return std::all_of(syms.get(), syms.get() + perCode, [](KeySym s) { return s == NoSymbol; });
}

void X11Keymap::giveBackLentKeys() {
  Display* d = x_.display();
  if (!d || lent_.empty()) return;
  for (const auto& lent : lent_) setMapping(lent.first, NoSymbol);
  lent_.clear();
  dropOwnRecord();
  XSync(d, False);
  map_.clear();
}

void X11Keymap::dropOwnRecord() {
  const auto self = static_cast<unsigned long>(getpid());
  std::vector<Lend> lends = readRecord(x_);
  std::erase_if(lends, [&](const Lend& l) { return l.pid == self; });
  writeRecord(x_, lends);
}

bool X11Keymap::gives(KeyCode code, KeySym keysym) {
  const auto syms = symbolsOf(code);
  return std::find(syms.begin(), syms.end(), keysym) != syms.end();
}

void X11Keymap::giveBackAbandoned() {
  X11Connection::CallGuard guard(x_);
  Display* d = x_.display();
  if (!d) return;
  const std::vector<Lend> lends = readRecord(x_);
  if (lends.empty()) return;
  // A lender is gone when it is no client of this server any more (it cannot be us: we have
  // lent nothing yet, so an entry with our pid is from a dead run whose pid came round again).
  const auto connected = connectedPids(x_);
  const auto self = static_cast<unsigned long>(getpid());
  const auto alive = [&](unsigned long pid) {
    if (pid == self || pid == 0 || pid > 0x7fffffff) return false;
    return connected ? connected->contains(static_cast<Pid>(pid)) : os::processRuns(static_cast<Pid>(pid));
  };
  std::vector<Lend> kept;
  std::set<unsigned long> keptCodes;
  for (const Lend& l : lends) {
    if (alive(l.pid)) {
      kept.push_back(l);
      keptCodes.insert(l.code);
    }
  }
  for (const Lend& l : lends) {
    // A code that gives something else now was mapped again since (a keymap tool): not ours.
    if (alive(l.pid) || keptCodes.contains(l.code) || l.code > 0xff) continue;
    const auto code = static_cast<KeyCode>(l.code);
    if (gives(code, static_cast<KeySym>(l.keysym))) setMapping(code, NoSymbol);
  }
  writeRecord(x_, kept);
  XSync(d, False);
  map_.clear();
}

void X11Keymap::forget() {
  layout_.forget();
  spares_.reset();
  lent_.clear();
  next_ = 0;
  map_.clear();
}

}  // namespace corvane::x11
