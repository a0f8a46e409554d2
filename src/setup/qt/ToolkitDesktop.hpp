#pragma once
// When the process has no desktop backend, the window's toolkit still has a clipboard and a URL
// handler: the setup window's platform then takes those two services from the toolkit.

#include <memory>

#include "platform/PlatformWrapper.hpp"

namespace corvane::setupui {

class ToolkitDesktop final : public Desktop {
 public:
  bool setPasteboardText(const std::string& text) override;
  bool openURL(const std::string& url) override;
};

// `platform` itself when it has a desktop; otherwise a wrapper over it (which it must outlive)
// whose pasteboard and URL opening are the toolkit's.
class SetupPlatform final : public PlatformWrapper {
 public:
  explicit SetupPlatform(Platform& inner) : PlatformWrapper(inner) {}
  Desktop& desktop() override;

 private:
  ToolkitDesktop toolkit_;
};

}  // namespace corvane::setupui
