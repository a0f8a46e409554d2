#include "app/Doctor.hpp"

#include <algorithm>
#include <ostream>
#include <optional>

#include "base/Version.hpp"
#include "engine/Engine.hpp"
#include "engine/Permissions.hpp"
#include "json/Json.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

constexpr size_t SHOWN_WINDOWS = 10;
constexpr size_t ID_WIDTH = 4;
constexpr size_t APP_WIDTH = 28;
constexpr size_t TITLE_WIDTH = 40;
// Seconds for the system's grant dialog to appear and be answered before trust is read again.
constexpr Seconds PROMPT_PAUSE{1.0};

// The first `width` user-perceived characters of `text`, padded with blanks to `width` when
// `pad` is set. Counting clusters, not bytes, keeps accented names from being cut mid-letter.
std::string fitted(const std::string& text, size_t width, bool pad) {
  std::string out;
  size_t count = 0;
  for (const std::string& cluster : text::graphemeClusters(text)) {
    if (count == width) break;
    out += cluster;
    ++count;
  }
  if (pad) out.append(width - count, ' ');
  return out;
}

std::optional<std::string> memberText(const JSON& object, std::string_view key) {
  const JSON* member = object.find(key);
  if (member && member->isString()) return member->asString();
  return std::nullopt;
}

std::string pidText(const JSON& holder) {
  const JSON* pid = holder.find("pid");
  if (!pid || pid->isNull()) return "?";
  return writeJSON(*pid).value_or("null");
}

void line(std::ostream& out, const std::string& text) { out << text << '\n'; }

void listWindowsInto(std::ostream& out, const WindowListing& listWindows, const char* label) {
  const std::vector<DoctorWindow> windows = listWindows();
  line(out, "");
  line(out, label + std::to_string(windows.size()));
  for (size_t i = 0; i < windows.size() && i < SHOWN_WINDOWS; ++i) {
    line(out, "    " + fitted(windows[i].id, ID_WIDTH, true) + " " +
                  fitted(windows[i].app, APP_WIDTH, true) + " " +
                  fitted(windows[i].title, TITLE_WIDTH, false));
  }
}

// A row of the desktop report: the name padded into its column, `width` wide.
std::string fact(const std::string& name, const std::string& value, size_t width) {
  return "  " + fitted(name, width, true) + " : " + value;
}

// A desktop that has no system grant: what it is, who manages its windows and what each
// extension the backend uses is worth. Succeeds when input can be sent.
int desktopDoctor(Platform& platform, const DesktopFacts& facts,
                  const WindowListing& listWindows, std::ostream& out) {
  // Wayland's protocols have long names: the column is as wide as the longest.
  size_t width = 15;
  for (const DesktopExtension& e : facts.extensions) width = std::max(width, e.name.size());
  const std::string indent(width + 5, ' ');
  line(out, "corvane-mcp doctor (v" + std::string(serverVersion) + ")");
  line(out, fact("Backend", facts.backend, width));
  if (const auto missing = platform.missingDesktop()) {
    line(out, fact("Desktop", *missing, width));
    out.flush();
    return 1;
  }
  line(out, fact("Display", facts.display, width));
  if (!facts.windowManager) {
    line(out, fact("Window manager", "none - windows are the top-level ones that carry WM_STATE, "
                                     "and focus cannot be confirmed", width));
    line(out, indent + "Fix: start an EWMH window manager (openbox, xfwm4, KWin, Mutter and most "
                       "others are one).");
  } else {
    line(out, fact("Window manager",
                   facts.windowManager->empty() ? "running (it gives no name)" : *facts.windowManager,
                   width));
  }
  for (const DesktopExtension& e : facts.extensions) {
    if (e.present) {
      line(out, fact(e.name, "present", width));
      continue;
    }
    line(out, fact(e.name, (e.required ? "MISSING - " : "missing - ") + e.lacking, width));
    line(out, indent + "Fix: " + e.fix);
  }
  listWindowsInto(out, listWindows, "  Visible windows : ");
  out.flush();
  return missingRequired(facts).empty() ? 0 : 1;
}

}  // namespace

int doctor(Platform& platform, const WindowListing& listWindows, std::ostream& out) {
  if (const auto facts = platform.desktopFacts()) {
    return desktopDoctor(platform, *facts, listWindows, out);
  }
  // Only the grant's holder is read from the report; the activate setting is not shown.
  const JSON report = trustReport(platform, true);
  const JSON holder = report.find("grant_applies_to") ? *report.find("grant_applies_to") : JSON();
  const bool trusted = platform.accessibility().isTrusted();

  line(out, "corvane-mcp doctor (v" + std::string(serverVersion) + ")");
  line(out, std::string("  Accessibility granted : ") + (trusted ? "YES" : "NO"));
  line(out, std::string("  Screen Recording      : ") +
                (platform.capture().screenCaptureGranted() ? "YES" : "NO - capture_window only"));
  line(out, "  macOS checks          : " + memberText(holder, "name").value_or("?") + " (pid " +
                pidText(holder) + ")");
  line(out, "  bundle id             : " +
                memberText(holder, "bundle_id").value_or("(none - not an app bundle)"));
  line(out, "  executable            : " + memberText(holder, "path").value_or("?"));

  if (trusted) {
    listWindowsInto(out, listWindows, "  Visible windows       : ");
    out.flush();
    return 0;
  }

  line(out, "");
  // Without a desktop the System Settings steps below cannot help; say first what is missing.
  if (const auto missing = platform.missingDesktop()) line(out, "  Desktop   : " + *missing);
  line(out, "  Problem   : " + memberText(report, "problem").value_or(""));
  line(out, "  Next step : " + memberText(report, "next_step").value_or(""));
  line(out, "");
  line(out, "  Requesting the system prompt now ...");
  out.flush();  // seen before the pause, not after it
  platform.accessibility().promptForTrust();
  platform.clock().sleep(PROMPT_PAUSE);
  line(out, std::string("  After prompt: ") +
                (platform.accessibility().isTrusted() ? "granted" : "still denied"));
  out.flush();
  // The status describes the run as it started: no window was listed, even when the grant
  // arrived during the pause.
  return 1;
}

int doctor(Engine& engine, std::ostream& out) {
  const WindowListing engineListing = [&engine] {
    std::vector<DoctorWindow> rows;
    for (const ListedWindow& listed : engine.windows().scan("")) {
      rows.push_back({listed.id, listed.entry->app, listed.entry->title});
    }
    return rows;
  };
  return doctor(engine.platform(), engineListing, out);
}

}  // namespace corvane
