#include "setup/qt/SetupAppDelegate.hpp"

#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/command/InstallLocation.hpp"
#include "setup/qt/SetupView.hpp"

namespace corvane::setupui {

SetupDialog::SetupDialog() {
  setWindowTitle("CorvaneMCP Setup");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
  setSizeGripEnabled(false);
}

SetupAppDelegate::SetupAppDelegate(Platform& platform)
    : platform_(platform), model_(std::make_shared<SetupModel>(platform)), poll_(new QTimer(this)) {
  // The poll holds the model weakly: a tick after the model is gone does nothing.
  std::weak_ptr<SetupModel> weak = model_;
  poll_->setInterval(static_cast<int>(SetupModel::TRUST_POLL_SECONDS * 1000));
  connect(poll_, &QTimer::timeout, this, [weak] {
    if (const auto model = weak.lock()) model->pollTrust();
  });
  poll_->start();
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) applicationDidBecomeActive();
  });
}

SetupAppDelegate::~SetupAppDelegate() { delete window_.data(); }

SetupView* SetupAppDelegate::view() { return view_; }

void SetupAppDelegate::applicationDidFinishLaunching() {
  applicationDidFinishLaunching(InstallLocation::translocated(), InstallLocation::isInApplications());
}

void SetupAppDelegate::applicationDidFinishLaunching(bool translocated, bool inApplications) {
  window_ = new SetupDialog;
  view_ = new SetupView(*model_, translocated, inApplications);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* menus = new QMenuBar;
  QMenu* app = menus->addMenu("CorvaneMCP");
  QAction* quit = app->addAction("Quit CorvaneMCP", qApp, &QCoreApplication::quit);
  // Ctrl+Q where the platform names no quit key (its generic key scheme has none).
  QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
  if (quitKeys.isEmpty()) quitKeys = {QKeySequence(Qt::CTRL | Qt::Key_Q)};
  quit->setShortcuts(quitKeys);
  QMenu* edit = menus->addMenu("Edit");
  // Both serve the selectable message, the only text in the window one can select.
  auto* message = view_->findChild<QLabel*>("message");
  QAction* copy = edit->addAction("Copy", this, [message] {
    if (message && message->hasSelectedText()) QGuiApplication::clipboard()->setText(message->selectedText());
  });
  copy->setShortcut(QKeySequence::Copy);
  QAction* selectAll = edit->addAction("Select All", this, [message] {
    if (message && message->isVisible()) message->setSelection(0, static_cast<int>(message->text().size()));
  });
  selectAll->setShortcut(QKeySequence::SelectAll);
  layout->setMenuBar(menus);
  layout->addWidget(view_);

  connect(view_, &SetupView::done, qApp, &QCoreApplication::quit);
  // A dialog that is closed is only hidden; the application ends with it.
  connect(window_, &QDialog::finished, qApp, &QCoreApplication::quit);
  connect(view_, &SetupView::redrawn, this, &SetupAppDelegate::fitWindow);
  fitWindow();
  if (QScreen* screen = window_->screen()) {
    QRect frame = window_->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window_->move(frame.topLeft());
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void SetupAppDelegate::applicationDidBecomeActive() {
  model_->setTrusted(platform_.accessibility().isTrusted());
  model_->refreshClients();
}

// The window keeps its content's fitting size, also when a message appears later.
void SetupAppDelegate::fitWindow() {
  if (!window_ || !view_) return;
  view_->setFixedHeight(view_->fittingHeight());
  window_->layout()->activate();
  window_->setFixedSize(window_->layout()->totalSizeHint());
}

}  // namespace corvane::setupui
