#pragma once
// The setup window as an application: the model, the menus, the one fixed-size window and what
// the application does when it becomes active. Quitting is the application's: closing the
// window, "Done", Return and the quit shortcut all end the event loop.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <memory>

#include "setup/SetupModel.hpp"

class QAction;
class QTimer;

namespace corvane::setupui {

class SetupView;

// The window: a dialog, so that Return presses its default button, with a menu bar. Closing it
// (its close button, Escape) finishes it.
class SetupDialog : public QDialog {
 public:
  SetupDialog();
};

class SetupAppDelegate : public QObject {
 public:
  // `platform` must outlive the delegate.
  explicit SetupAppDelegate(Platform& platform);
  ~SetupAppDelegate() override;

  // Builds the menus and the window with `translocated` and `inApplications` as they are now
  // (InstallLocation), shows it and brings it forward.
  void applicationDidFinishLaunching();
  void applicationDidFinishLaunching(bool translocated, bool inApplications);
  // Reads the grant again and refreshes the rows.
  void applicationDidBecomeActive();

  SetupModel& model() { return *model_; }
  SetupDialog* window() { return window_; }
  SetupView* view();

 private:
  void fitWindow();

  Platform& platform_;
  std::shared_ptr<SetupModel> model_;
  QTimer* poll_;
  QPointer<SetupDialog> window_;
  QPointer<SetupView> view_;
};

}  // namespace corvane::setupui
