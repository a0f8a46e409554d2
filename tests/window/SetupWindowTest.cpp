// The setup window on the simulated desktop and a scratch home, driven with QTest: the location
// banner, the rows and their buttons, the Accessibility section, the message, the footer, the
// menus and the ways the window ends the application.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "AppPlaces.hpp"
#include "DescribedDesktop.hpp"
#include "RefusingDesktop.hpp"
#include "ScratchHome.hpp"
#include "clients/command/AllClients.hpp"
#include "platform/NoDesktop.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "setup/qt/ClampedText.hpp"
#include "setup/qt/SetupAppDelegate.hpp"
#include "setup/qt/SetupStyle.hpp"
#include "setup/qt/SetupView.hpp"
#include "setup/qt/Symbols.hpp"
#include "setup/qt/ToolkitDesktop.hpp"

namespace corvane::testing {
namespace {

using setupui::Colour;
using setupui::SetupAppDelegate;
using setupui::Symbol;
using setupui::SymbolView;

const MCPClient& client(const std::string& id) {
  for (const auto& c : allClients())
    if (c->id() == id) return *c;
  throw std::runtime_error("no client " + id);
}

// The platform's quit key, or Ctrl+Q where it names none.
QKeySequence quitKey() {
  const auto keys = QKeySequence::keyBindings(QKeySequence::Quit);
  return keys.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : keys.front();
}

// Queued redraws run and the widgets they replaced are gone.
void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SetupWindowTest : public ::testing::Test {
 protected:
  SetupWindowTest() {
    scenario.grants.accessibility = false;
    home.env().set("CODEX_HOME", std::nullopt);
  }

  // Opens the window from where the location flags say the program runs; on `platform` when
  // given (it must outlive the window), else on the simulated desktop.
  SetupAppDelegate& open(bool translocated = false, bool inApplications = true,
                         Platform* platform = nullptr) {
    desk_ = std::make_unique<sim::SimDesktop>(scenario, options());
    delegate_ = std::make_unique<SetupAppDelegate>(platform ? *platform : *desk_);
    delegate_->applicationDidFinishLaunching(translocated, inApplications);
    settle();
    return *delegate_;
  }
  static sim::SimOptions options() {
    sim::SimOptions o;
    o.keepJournal = true;
    return o;
  }
  sim::SimDesktop& desk() { return *desk_; }
  // Closes the window before a platform of the test's own goes.
  void close() { delegate_.reset(); }
  SetupAppDelegate& delegate() { return *delegate_; }
  QWidget* view() { return delegate_->view(); }

  template <typename T = QWidget>
  T* find(const QString& name, QWidget* in = nullptr) {
    T* found = (in ? in : view())->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  QWidget* row(const std::string& id) { return find(QString::fromStdString("row:" + id)); }
  QPushButton* rowButton(const std::string& id) {
    return row(id)->findChild<QPushButton*>("button");
  }
  std::vector<std::string> journalOps() {
    std::vector<std::string> ops;
    for (const JSON& line : desk().journal()) ops.push_back(line.find("op")->asString());
    return ops;
  }

  // A home with Codex installed, Cursor connected to another copy and Windsurf connected here.
  void installSomeApps() {
    home.makeDirectory(".codex");
    home.write(CURSOR_CONFIG,
               R"({"mcpServers": {"corvane-mcp": {"command": "/elsewhere/corvane-mcp"}}})");
    home.makeDirectory(".codeium/windsurf");
    client("windsurf").install(thisProgramEntry());
  }

  ScratchHome home;
  sim::Scenario scenario = sim::demoScenario();

 private:
  std::unique_ptr<sim::SimDesktop> desk_;
  std::unique_ptr<SetupAppDelegate> delegate_;
};

TEST_F(SetupWindowTest, LocationBanner) {
  const struct {
    const char* what;
    bool translocated, inApplications;
    const char* banner;  // object name, or none
    const char* text;
    Symbol symbol;
    Colour colour;
  } CASES[] = {
      {"translocated", true, false, "errorBanner",
       "Move CorvaneMCP to your Applications folder, then open it again. It is running from a "
       "temporary copy, so AI apps could not find it later.",
       Symbol::exclamationmarkTriangleFill, Colour::red},
      {"translocated, in Applications", true, true, "errorBanner", nullptr,
       Symbol::exclamationmarkTriangleFill, Colour::red},
      {"elsewhere", false, false, "infoBanner",
       "CorvaneMCP is not in Applications. It works from here, but if you move it later, connect "
       "your AI apps again.",
       Symbol::infoCircleFill, Colour::secondary},
      {"in Applications", false, true, nullptr, nullptr, Symbol::infoCircleFill, Colour::secondary},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.what);
    open(c.translocated, c.inApplications);
    auto* error = view()->findChild<QWidget*>("errorBanner");
    auto* info = view()->findChild<QWidget*>("infoBanner");
    if (!c.banner) {
      EXPECT_EQ(error, nullptr);
      EXPECT_EQ(info, nullptr);
      continue;
    }
    QWidget* banner = find(c.banner);
    EXPECT_EQ((error ? 1 : 0) + (info ? 1 : 0), 1);
    if (c.text) {
      EXPECT_EQ(find<QLabel>("bannerText", banner)->text().toStdString(), c.text);
    }
    auto* symbol = find<SymbolView>("bannerSymbol", banner);
    EXPECT_EQ(symbol->symbol(), c.symbol);
    EXPECT_EQ(symbol->colour(), setupui::colour(c.colour));
  }
}

TEST_F(SetupWindowTest, RowsShowTheirStatusAndTheButtonItCallsFor) {
  installSomeApps();
  open();
  const struct {
    const char* id;
    const char* name;
    const char* label;
    Symbol icon;
    const char* button;  // none: no button
    Colour nameColour;
  } CASES[] = {
      {"codex", "OpenAI Codex", "Not connected", Symbol::exclamationmarkCircleFill, "Connect", Colour::primary},
      {"cursor", "Cursor", "Connected to a different copy", Symbol::exclamationmarkCircleFill, "Update",
       Colour::primary},
      {"windsurf", "Windsurf", "Connected", Symbol::checkmarkCircleFill, "Remove", Colour::primary},
      {"vscode", "VS Code", "Not installed", Symbol::circleDashed, nullptr, Colour::secondary},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.id);
    QWidget* r = row(c.id);
    EXPECT_EQ(find<QLabel>("name", r)->text().toStdString(), c.name);
    EXPECT_EQ(find<QLabel>("name", r)->palette().color(QPalette::WindowText), setupui::colour(c.nameColour));
    EXPECT_EQ(find<setupui::ClampedText>("label", r)->text().toStdString(), c.label);
    EXPECT_EQ(find<SymbolView>("statusIcon", r)->symbol(), c.icon);
    QPushButton* button = rowButton(c.id);
    if (!c.button) {
      EXPECT_EQ(button, nullptr);
      continue;
    }
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().toStdString(), c.button);
    EXPECT_TRUE(button->isEnabled());
  }
  EXPECT_EQ(find<SymbolView>("statusIcon", row("windsurf"))->colour(), setupui::colour(Colour::green));
  EXPECT_EQ(find<SymbolView>("statusIcon", row("cursor"))->colour(), setupui::colour(Colour::orange));
}

TEST_F(SetupWindowTest, TranslocatedCopyCannotConnectButCanRemove) {
  installSomeApps();
  open(true, false);
  EXPECT_FALSE(rowButton("codex")->isEnabled());
  EXPECT_FALSE(rowButton("cursor")->isEnabled());
  EXPECT_TRUE(rowButton("windsurf")->isEnabled());
  QTest::mouseClick(rowButton("windsurf"), Qt::LeftButton);
  settle();
  EXPECT_EQ(find<setupui::ClampedText>("label", row("windsurf"))->text(), "Not connected");
  EXPECT_EQ(find<QLabel>("message")->text(), "Disconnected Windsurf. Restart Windsurf to load it.");
}

TEST_F(SetupWindowTest, StatusLabelShowsAtMostTwoLines) {
  home.makeDirectory(CURSOR_CONFIG);  // a folder where the file should be: unreadable
  open();
  auto* label = find<setupui::ClampedText>("label", row("cursor"));
  EXPECT_EQ(rowButton("cursor"), nullptr);
  EXPECT_TRUE(label->text().startsWith("Can't read its config: "));
  label->resize(120, label->heightForWidth(120));
  EXPECT_EQ(label->shownLines(), 2);
  EXPECT_EQ(label->heightForWidth(120), 2 * label->fontMetrics().lineSpacing());
}

TEST_F(SetupWindowTest, MessageAppearsOnlyAfterAnActionInItsColour) {
  home.write(CURSOR_CONFIG, R"({"mcpServers": {)");
  home.makeDirectory(".codex");
  open();
  auto* message = find<QLabel>("message");
  EXPECT_TRUE(message->isHidden());
  const int before = delegate().window()->height();

  QTest::mouseClick(find<QPushButton>("copyPath"), Qt::LeftButton);
  settle();
  EXPECT_FALSE(message->isHidden());
  EXPECT_EQ(message->text(), "Copied the server path. Paste it as the command in any MCP client.");
  EXPECT_EQ(message->palette().color(QPalette::WindowText), setupui::colour(Colour::secondary));
  EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_GT(delegate().window()->height(), before) << "the window grows to show it";

  QTest::mouseClick(rowButton("codex"), Qt::LeftButton);
  settle();
  EXPECT_EQ(message->text(), "Connected OpenAI Codex. Start a new Codex session to load it.");
  EXPECT_EQ(rowButton("codex")->text(), "Remove");
}

TEST_F(SetupWindowTest, CopyFallsBackOnTheToolkitsClipboardWhereTheBackendRefuses) {
  sim::SimDesktop own(scenario, options());
  RefusingDesktop refusing(own);
  setupui::SetupPlatform platform(refusing);
  QGuiApplication::clipboard()->clear();
  open(false, true, &platform);
  QTest::mouseClick(find<QPushButton>("copyPath"), Qt::LeftButton);
  settle();
  EXPECT_EQ(find<QLabel>("message")->text(),
            "Copied the server path. Paste it as the command in any MCP client.");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), delegate().model().entry().command);
  EXPECT_EQ(own.pasteboard(), std::nullopt) << "the refusing backend got nothing";
  close();
}

TEST_F(SetupWindowTest, WithoutADesktopTheGrantRowSaysWhyAndOffersNoButton) {
  NoDesktop none("CORVANE_MCP_PLATFORM=x11 and DISPLAY is not set", "corvane-mcp");
  open(false, true, &none);
  QWidget* access = find("accessibility");
  EXPECT_EQ(find<QLabel>("state", access)->text().toStdString(), *none.missingDesktop());
  EXPECT_EQ(access->findChild<QLabel*>("explanation"), nullptr);
  EXPECT_EQ(access->findChild<QPushButton*>("allow"), nullptr);
  EXPECT_EQ(find<SymbolView>("statusIcon", access)->symbol(), Symbol::exclamationmarkCircleFill);
  close();
}

TEST_F(SetupWindowTest, ADesktopWithoutGrantsIsNamedAndOffersNothingToAllow) {
  scenario.grants.accessibility = true;
  sim::SimDesktop own(scenario, options());
  DescribedDesktop wayland(own, DesktopFacts{.backend = "Wayland",
                                             .display = "wayland-1",
                                             .windowManager = "sway",
                                             .extensions = {},
                                             .inputReady = "The compositor takes input."});
  open(false, true, &wayland);
  EXPECT_EQ(find<QLabel>("subtitle")->text(),
            "Lets AI apps send keystrokes and mouse input to Corvane and other Wayland windows.");
  EXPECT_EQ(find<QGroupBox>("accessGroup")->title(), "1. Keyboard and mouse control");
  QWidget* access = find("accessibility");
  EXPECT_EQ(find<QLabel>("state", access)->text(), "The compositor takes input.");
  EXPECT_EQ(access->findChild<QPushButton*>("allow"), nullptr);
  close();
}

TEST_F(SetupWindowTest, FailedConnectIsRed) {
  home.write(CURSOR_CONFIG, R"({"mcpServers": {"other": {"command": "x"}}} trailing)");
  open();
  ASSERT_EQ(rowButton("cursor"), nullptr) << "an unreadable file offers no button";
  delegate().model().connect(delegate().model().rows().front());
  settle();
  auto* message = find<QLabel>("message");
  EXPECT_TRUE(message->text().startsWith("Cursor: "));
  EXPECT_EQ(message->palette().color(QPalette::WindowText), setupui::colour(Colour::red));
}

TEST_F(SetupWindowTest, AccessibilitySection) {
  scenario.grants.accessibilityAfterPrompt = true;
  open();
  QWidget* access = find("accessibility");
  EXPECT_EQ(find<QLabel>("state", access)->text(), "Accessibility access is needed.");
  EXPECT_EQ(find<QLabel>("explanation", access)->text(),
            "Click Allow, then turn on CorvaneMCP in System Settings \u203a Privacy & Security \u203a "
            "Accessibility.");
  EXPECT_EQ(find<SymbolView>("statusIcon", access)->symbol(), Symbol::exclamationmarkCircleFill);
  auto* allow = find<QPushButton>("allow", access);
  EXPECT_EQ(allow->text(), "Allow\u2026");

  QTest::mouseClick(allow, Qt::LeftButton);
  const auto ops = journalOps();
  EXPECT_NE(std::find(ops.begin(), ops.end(), "prompt"), ops.end());
  EXPECT_NE(std::find(ops.begin(), ops.end(), "openURL"), ops.end());

  // Coming back to the app reads the grant again.
  delegate().applicationDidBecomeActive();
  settle();
  access = find("accessibility");
  EXPECT_EQ(find<QLabel>("state", access)->text(), "Accessibility access is on.");
  EXPECT_EQ(find<SymbolView>("statusIcon", access)->symbol(), Symbol::checkmarkCircleFill);
  EXPECT_EQ(access->findChild<QLabel*>("explanation"), nullptr);
  EXPECT_EQ(access->findChild<QPushButton*>("allow"), nullptr);
}

TEST_F(SetupWindowTest, WindowMenusAndFooter) {
  open();
  QDialog* window = delegate().window();
  EXPECT_EQ(window->windowTitle(), "CorvaneMCP Setup");
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
  EXPECT_EQ(view()->width(), 540);
  EXPECT_EQ(find<QLabel>("version")->text(), "v2.1.5");
  EXPECT_TRUE(find<QPushButton>("done")->isDefault());

  auto* menus = window->findChild<QMenuBar*>();
  ASSERT_NE(menus, nullptr);
  std::vector<std::pair<std::string, QKeySequence>> items;
  for (QAction* menu : menus->actions())
    for (QAction* item : menu->menu()->actions()) items.emplace_back(item->text().toStdString(), item->shortcut());
  EXPECT_EQ(items, (std::vector<std::pair<std::string, QKeySequence>>{
                       {"Quit CorvaneMCP", quitKey()},
                       {"Copy", QKeySequence(QKeySequence::Copy)},
                       {"Select All", QKeySequence(QKeySequence::SelectAll)}}));
  EXPECT_EQ(menus->actions().at(1)->text(), "Edit");
}

// Each way out ends the event loop with status 0.
TEST_F(SetupWindowTest, EveryWayOutQuits) {
  const std::vector<std::pair<const char*, std::function<void(SetupAppDelegate&)>>> WAYS{
      {"Return", [](SetupAppDelegate& d) { QTest::keyClick(d.window(), Qt::Key_Return); }},
      {"Done", [](SetupAppDelegate& d) {
         QTest::mouseClick(d.view()->findChild<QPushButton*>("done"), Qt::LeftButton);
       }},
      {"close button", [](SetupAppDelegate& d) { d.window()->close(); }},
      {"quit shortcut", [](SetupAppDelegate& d) {
         // Shortcuts reach the active window only.
         ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
         QTest::keySequence(d.window(), quitKey());
       }},
  };
  for (const auto& way : WAYS) {
    SCOPED_TRACE(way.first);
    SetupAppDelegate& d = open();
    QTimer::singleShot(0, [&] { way.second(d); });
    // A safety net only: a way that fails to quit ends the loop with another status.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
  }
}

}  // namespace
}  // namespace corvane::testing
