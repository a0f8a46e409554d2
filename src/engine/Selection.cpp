// Choosing the window that input goes to, and obtaining it at the start of every input tool.

#include "engine/Engine.hpp"
#include "base/ToolError.hpp"
#include "text/Unicode.hpp"

namespace corvane {

void Engine::select(const WindowRef& entry) {
  selected_ = entry;
  selectedGeneration_ = platform().desktopGeneration();
  try {
    entry->frameAtSelect = windows_.windowFrame(*entry);
  } catch (const ToolError&) {
    entry->frameAtSelect.reset();  // an unreadable frame only means nothing to compare later
  }
  entry->titleAtSelect = std::string(text::trimBlanks(entry->title));
  // Choosing a window always brings it forward, whatever the activation setting says.
  entry->focusConfirmed = focus_.focus(*entry);
  mouseMode_.chordEnter(entry);
}

WindowRef Engine::target() {
  trust_.requireTrust(true);
  if (!selected_ && !settings().defaultApp.empty()) {
    // Automatic selection skips select(): focusing follows below, once.
    selected_ = windows_.find(settings().defaultApp, settings().defaultWindow).entry;
    selectedGeneration_ = platform().desktopGeneration();
    mouseMode_.chordEnter(selected_);
  }
  const WindowRef entry = checkedSelection();
  entry->focusConfirmed =
      settings().activate ? std::optional<bool>(focus_.focus(*entry)) : std::nullopt;
  // From here on every press waits for the window to still be there and in front.
  context_.guard().watch(*entry);
  return entry;
}

WindowRef Engine::selectedWindow() {
  trust_.requireTrust(true);
  return checkedSelection();
}

WindowRef Engine::checkedSelection() {
  if (!selected_) throw ToolError("No window selected. Call list_windows, then select_window.");
  if (selectedGeneration_ != platform().desktopGeneration()) {
    // The desktop was lost and reached again: what was selected may be gone or another window.
    const WindowRef before = std::exchange(selected_, nullptr);
    mouseMode_.chordLeave();
    throw ToolError("The connection to the desktop was lost and made again since '" +
                    before->title +
                    "' was selected, so select it again. Call list_windows, then select_window.");
  }

  if (windows_.alive(*selected_)) return selected_;

  const WindowRef gone = std::exchange(selected_, nullptr);
  mouseMode_.chordLeave();
  throw ToolError("The selected window ('" + gone->title + "') no longer exists. Select another.");
}

}  // namespace corvane
