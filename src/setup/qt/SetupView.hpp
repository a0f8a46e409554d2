#pragma once
// The setup window's content, drawn from the model: the header, the location banner, the
// Accessibility group, one row per AI app, the last message and the footer. It redraws once
// after any change the model announces, from the event loop, so a button that started the
// change is never deleted under its own click.

#include <QPointer>
#include <QWidget>

#include "setup/SetupModel.hpp"

class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvane::setupui {

class SetupView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int WIDTH = 540;
  static constexpr int PADDING = 24;
  static constexpr int SPACING = 16;

  // `translocated` and `inApplications` are fixed for the window's life.
  SetupView(SetupModel& model, bool translocated, bool inApplications, QWidget* parent = nullptr);

  // The height the content needs at its width.
  int fittingHeight() const;

 signals:
  // "Done" was pressed.
  void done();
  // The content was redrawn; its fitting height may have changed.
  void redrawn();

 private:
  void scheduleRedraw();
  void redraw();
  QWidget* accessSection();
  QWidget* clientRows();
  QWidget* clientRow(const SetupModel::Row& row, bool last);
  QWidget* footer();

  SetupModel& model_;
  const bool translocated_;
  QGroupBox* accessGroup_ = nullptr;
  QGroupBox* clientsGroup_ = nullptr;
  QPointer<QWidget> access_;
  QPointer<QWidget> rows_;
  QLabel* message_ = nullptr;
  bool redrawPending_ = false;
};

}  // namespace corvane::setupui
