// Choosing the window that input goes to, and obtaining it at the start of every input tool.

#include "engine/Engine.hpp"
#include "mcp/Tool.hpp"
#include "text/Unicode.hpp"

namespace corvane {

void Engine::select(const WindowRef& entry) {
  selected_ = entry;
  try {
    entry->frameAtSelect = windowFrame(*entry);
  } catch (const ToolError&) {
    entry->frameAtSelect.reset();  // an unreadable frame only means nothing to compare later
  }
  entry->titleAtSelect = std::string(text::trimBlanks(entry->title));
  // Choosing a window always brings it forward, whatever the activation setting says.
  entry->focusConfirmed = focus(*entry);
  chordEnter(entry);
}

WindowRef Engine::target() {
  requireTrust(true);
  if (!selected_ && !settings_.defaultApp.empty()) {
    // Automatic selection skips select(): focusing follows below, once.
    selected_ = find(settings_.defaultApp, settings_.defaultWindow).entry;
    chordEnter(selected_);
  }
  if (!selected_) throw ToolError("No window selected. Call list_windows, then select_window.");

  if (alive(*selected_)) {
    selected_->focusConfirmed =
        settings_.activate ? std::optional<bool>(focus(*selected_)) : std::nullopt;
    return selected_;
  }

  const WindowRef gone = std::exchange(selected_, nullptr);
  chordLeave();
  throw ToolError("The selected window ('" + gone->title + "') no longer exists. Select another.");
}

}  // namespace corvane
