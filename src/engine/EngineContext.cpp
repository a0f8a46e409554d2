#include "engine/EngineContext.hpp"

namespace corvane {
namespace {

// Every call on an app's element gives up after this long, so a hung app cannot stall a tool
// for more than a second per call.
constexpr double MESSAGING_TIMEOUT = 1.0;

}  // namespace

Element EngineContext::appElement(Pid pid) const {
  Accessibility& ax = platform_.accessibility();
  Element app = ax.applicationElement(pid);
  ax.setMessagingTimeout(app, MESSAGING_TIMEOUT);
  return app;
}

bool EngineContext::axBool(const Element& element, std::string_view attribute) const {
  return axAs<bool>(platform_.accessibility().attribute(element, attribute)).value_or(false);
}

bool EngineContext::post(Pid pid, const Event& event) const {
  if (!guard_.allows(event)) return false;
  if (platform_.events().postToPid(pid, event)) return true;
  ++refused_;
  return false;
}

bool EngineContext::postToSystem(const Event& event) const {
  if (!guard_.allows(event)) return false;
  if (platform_.events().postToSystem(event)) return true;
  ++refused_;
  return false;
}

bool EngineContext::pollUntil(double deadline, Seconds interval,
                              const std::function<bool()>& done) const {
  Clock& clock = platform_.clock();
  while (clock.uptime() < deadline && !clock.interrupted()) {
    if (done()) return true;
    clock.sleep(interval);
  }
  return false;
}

}  // namespace corvane
