#include "platform/sim/SimWindows.hpp"

#include <algorithm>

namespace corvane::sim {

SimApp* SimWindows::app(Pid pid) {
  auto it = apps_.find(pid);
  return it == apps_.end() ? nullptr : &it->second;
}

const SimApp* SimWindows::app(Pid pid) const {
  auto it = apps_.find(pid);
  return it == apps_.end() ? nullptr : &it->second;
}

SimWindow* SimWindows::window(WindowSerial serial) {
  auto it = windows_.find(serial);
  return it == windows_.end() ? nullptr : &it->second;
}

const SimWindow* SimWindows::window(WindowSerial serial) const {
  auto it = windows_.find(serial);
  return it == windows_.end() ? nullptr : &it->second;
}

SimApp* SimWindows::addApp(const AppSpec& spec) {
  if (apps_.count(spec.pid)) return nullptr;
  SimApp& a = apps_[spec.pid];
  a.spec = spec;
  a.spec.windows.clear();
  return &a;
}

WindowSerial SimWindows::addWindow(SimApp& a, const WindowSpec& spec, Placement placement) {
  const WindowSerial serial = nextSerial_++;
  SimWindow& w = windows_[serial];
  w.serial = serial;
  w.pid = a.spec.pid;
  w.spec = spec;
  w.mirror = spec.mirror.value_or(a.spec.mirror);
  if (w.mirror) w.phone.emplace(spec.icons.value_or(defaultPhoneIcons()), spec.pointerGain, spec.frame.size());
  auto at = order_.end();
  if (placement == Placement::onTopOfAll) {
    at = order_.begin();
  } else if (placement == Placement::onTop) {
    at = std::find_if(order_.begin(), order_.end(),
                      [&](WindowSerial s) { return windows_.at(s).pid == w.pid && s != serial; });
  }
  order_.insert(at, serial);
  return serial;
}

void SimWindows::removeWindow(WindowSerial serial) {
  std::erase(order_, serial);
  windows_.erase(serial);
}

void SimWindows::removeApp(Pid pid) { apps_.erase(pid); }

std::vector<WindowSerial> SimWindows::windowsOf(Pid pid) const {
  std::vector<WindowSerial> out;
  for (auto serial : order_) {
    if (windows_.at(serial).pid == pid) out.push_back(serial);
  }
  return out;
}

std::optional<WindowSerial> SimWindows::find(Pid pid, std::string_view ref) const {
  const auto mine = windowsOf(pid);
  for (auto serial : mine) {
    const auto& spec = windows_.at(serial).spec;
    if (!spec.id.empty() && spec.id == ref) return serial;
  }
  for (auto serial : mine) {
    if (windows_.at(serial).spec.title == ref) return serial;
  }
  return std::nullopt;
}

void SimWindows::bringToFront(Pid pid) {
  std::stable_partition(order_.begin(), order_.end(),
                        [&](WindowSerial s) { return windows_.at(s).pid == pid; });
}

void SimWindows::raise(WindowSerial serial, std::optional<Pid> front) {
  const SimWindow* w = window(serial);
  if (!w) return;
  std::erase(order_, serial);
  auto at = order_.begin();
  if (front && *front != w->pid) {
    at = std::find_if(order_.begin(), order_.end(),
                      [&](WindowSerial s) { return windows_.at(s).pid != *front; });
  }
  order_.insert(at, serial);
}

std::vector<WindowSerial> SimWindows::stackingOrder() const {
  std::vector<WindowSerial> order = order_;
  std::stable_sort(order.begin(), order.end(), [this](WindowSerial a, WindowSerial b) {
    return windows_.at(a).spec.layer > windows_.at(b).spec.layer;
  });
  return order;
}

}  // namespace corvane::sim
