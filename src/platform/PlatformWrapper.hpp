#pragma once
// A platform that hands every group to another one, for wrappers that change one group and keep
// the rest: fault injection in tests and fuzzing (count or refuse events, interrupt the clock).

#include <optional>
#include <string>

#include "platform/Platform.hpp"

namespace corvane {

class PlatformWrapper : public Platform {
 public:
  // `inner` must outlive the wrapper.
  explicit PlatformWrapper(Platform& inner) : inner_(inner) {}

  Clock& clock() override { return inner_.clock(); }
  Accessibility& accessibility() override { return inner_.accessibility(); }
  WindowServer& windowServer() override { return inner_.windowServer(); }
  Events& events() override { return inner_.events(); }
  Capture& capture() override { return inner_.capture(); }
  ProcessIdentity& processIdentity() override { return inner_.processIdentity(); }
  Desktop& desktop() override { return inner_.desktop(); }
  std::string description() const override { return inner_.description(); }
  std::optional<std::string> missingDesktop() const override { return inner_.missingDesktop(); }
  std::uint64_t desktopGeneration() const override { return inner_.desktopGeneration(); }
  std::optional<DesktopFacts> desktopFacts() override { return inner_.desktopFacts(); }
  std::optional<std::string> windowPlacesUnknown() const override {
    return inner_.windowPlacesUnknown();
  }

 protected:
  Platform& inner() const { return inner_; }

 private:
  Platform& inner_;
};

}  // namespace corvane
