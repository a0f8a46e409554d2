#pragma once
// The window engine: which windows exist and under which ids, which one the AI app chose, how
// it is focused and how keys reach it. main builds the process's one over its platform; tests
// build their own on a simulated desktop.
//
// Construction and the selection over parts with one concern each, which callers reach
// directly: the window table (WindowTable.hpp), focusing (Focus.hpp), the key sender
// (KeySender.hpp), the trust gate (TrustGate.hpp), the mouse mode (MouseMode.hpp), pointer
// events (Pointer.hpp) and window capture (WindowCapture.hpp), all over one EngineContext. The
// engine itself keeps the selection, which ties them together (Selection.cpp).
//
// Threading: every operation runs on the request thread with the server lock held (the shutdown
// path takes the same lock), so the engine keeps no lock of its own. Every pause goes through the
// platform's clock.
//
// Failures meant for the AI app are ToolError; reads from other apps that fail are never errors
// here, they give empty texts, no windows or "not confirmed".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineContext.hpp"
#include "engine/Focus.hpp"
#include "engine/KeySender.hpp"
#include "engine/MouseMode.hpp"
#include "engine/Pointer.hpp"
#include "engine/TrustGate.hpp"
#include "engine/WindowCapture.hpp"
#include "engine/WindowEntry.hpp"
#include "engine/WindowTable.hpp"
#include "json/Json.hpp"

namespace corvane {

class Engine {
 public:
  using LogSink = EngineLogSink;

  // `log` receives every log line of the engine and of the tools that use it.
  Engine(Platform& platform, Settings settings, LogSink log);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Platform& platform() { return context_.platform(); }
  const Settings& settings() const { return context_.settings(); }
  void log(std::string_view line) const { context_.log(line); }

  // ---- The parts, reached directly: engine.keys().keyStroke(...) ----
  // Pauses, the shutdown, and where input lands (context().guard(), InputGuard.hpp).
  const EngineContext& context() const { return context_; }
  WindowTable& windows() { return windows_; }
  const WindowTable& windows() const { return windows_; }
  const Focuser& focuser() const { return focus_; }
  const KeySender& keys() const { return keys_; }
  TrustGate& trust() { return trust_; }
  MouseMode& mouseMode() { return mouseMode_; }
  const MouseMode& mouseMode() const { return mouseMode_; }
  Pointer& pointer() { return pointer_; }
  const Pointer& pointer() const { return pointer_; }
  const WindowCapture& capture() const { return capture_; }

  // ---- Selection (Selection.cpp) ----
  void select(const WindowRef& entry);
  // The window every input tool sends to: the gate, the default app's window when nothing is
  // selected, the check that it still exists, and focusing.
  WindowRef target();
  // The selected window for a tool that only reads: the gate and target()'s checks that it
  // still exists, without choosing the default app's window or focusing anything. ToolError
  // "No window selected. ..." when nothing is selected.
  WindowRef selectedWindow();
  const WindowRef& selected() const { return selected_; }
  void clearSelection() { selected_.reset(); }
  // A listed window as the tools show it, marked when it is the selected one.
  JSON describe(const std::string& id, const WindowRef& entry) const {
    return windows_.describe(id, entry, selected_ != nullptr && selected_ == entry);
  }

 private:
  // The selection, checked: there is one, the desktop is the one it was chosen on, and the
  // window still exists; ToolError otherwise, and the selection is forgotten.
  WindowRef checkedSelection();

  EngineContext context_;
  WindowTable windows_{context_};
  Focuser focus_{context_, windows_};
  KeySender keys_{context_};
  TrustGate trust_{context_};
  MouseMode mouseMode_{context_, windows_, focus_, keys_};
  Pointer pointer_{context_, windows_, focus_, mouseMode_};
  WindowCapture capture_{context_, windows_};
  WindowRef selected_;
  std::uint64_t selectedGeneration_ = 0;  // the desktop's generation when selected_ was chosen
};

}  // namespace corvane
