#pragma once
// The window table: the windows of regular apps, each under a short id ("w1", "w2", ...) that
// stays bound to it for the life of the process, and reads of a window's state.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineContext.hpp"
#include "engine/WindowEntry.hpp"
#include "json/Json.hpp"

namespace corvane {

class WindowTable {
 public:
  explicit WindowTable(const EngineContext& context) : context_(context) {}

  // Owners of layer-0 windows, each once, in window-list order.
  std::vector<Pid> windowOwnerPids() const;
  // The windows of regular apps whose name or bundle id contains `appFilter` (blank: all), in
  // listing order, with their ids. Only a full listing drops windows no longer seen.
  std::vector<ListedWindow> scan(std::string_view appFilter);
  // The seven-member object list_windows shows for a window, with its title read now.
  JSON describe(const std::string& id, const WindowRef& entry, bool selected) const;
  WindowRef entry(std::string_view id) const;
  // The first window of `app` whose title contains `titleContains` (any window when empty).
  ListedWindow find(std::string_view app, std::string_view titleContains);
  // The app is running and its window still answers.
  bool alive(const WindowEntry& entry) const;
  // The window's frame, read now; throws ToolError when it cannot be read or decoded.
  Rect windowFrame(const WindowEntry& entry) const;
  // The number of the next id to issue; ids w1 up to w(nextId-1) have been issued.
  std::int64_t nextId() const { return nextId_; }

 private:
  const EngineContext& context_;
  std::map<std::string, WindowRef, std::less<>> windows_;
  std::int64_t nextId_ = 1;
};

}  // namespace corvane
