#pragma once
// The window's toolkit has a clipboard and a URL handler of its own: the setup window's platform
// falls back on them wherever the desktop backend has none or refuses (the X11 backend cannot
// serve a selection without an event loop of its own; the toolkit's loop runs while the window
// is open).

#include <memory>

#include "platform/PlatformWrapper.hpp"

namespace corvane::setupui {

class ToolkitDesktop final : public Desktop {
 public:
  bool setPasteboardText(const std::string& text) override;
  bool openURL(const std::string& url) override;
};

// The backend's desktop first, then the toolkit's for what it refuses.
class FallbackDesktop final : public Desktop {
 public:
  explicit FallbackDesktop(Platform& inner) : inner_(inner) {}
  bool setPasteboardText(const std::string& text) override;
  bool openURL(const std::string& url) override;
  void becomeRegularApp() override;

 private:
  Desktop* backend();  // none when the process has no desktop backend
  Platform& inner_;
  ToolkitDesktop toolkit_;
};

// A wrapper over the process's platform (which it must outlive) whose desktop services fall back
// on the toolkit's.
class SetupPlatform final : public PlatformWrapper {
 public:
  explicit SetupPlatform(Platform& inner) : PlatformWrapper(inner), desktop_(inner) {}
  Desktop& desktop() override { return desktop_; }

 private:
  FallbackDesktop desktop_;
};

}  // namespace corvane::setupui
