#include "setup/qt/SetupView.hpp"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Version.hpp"
#include "setup/qt/ClampedText.hpp"
#include "setup/qt/SetupStyle.hpp"
#include "setup/qt/Symbols.hpp"

namespace corvane::setupui {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QPushButton* button(const QString& text) {
  auto* b = new QPushButton(text);
  b->setFont(font(TextStyle::body));
  // Return belongs to "Done", whichever button has the focus.
  b->setAutoDefault(false);
  // The style's own margins leave the text touching the bezel.
  b->setMinimumWidth(b->sizeHint().width() + 12);
  return b;
}

// The blue button that asks for the one thing the window is waiting for.
QPushButton* prominentButton(const QString& text) {
  QPushButton* b = button(text);
  const QString accent = colour(Colour::accent).name();
  b->setStyleSheet("QPushButton { background: " + accent +
                   "; color: white; border: none; border-radius: 5px; padding: 3px 12px; }"
                   "QPushButton:pressed { background: " + colour(Colour::accent).darker(130).name() + "; }");
  b->setMinimumWidth(0);  // the padding above is its margin
  return b;
}

// A horizontal line between two rows.
QWidget* divider() {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  QColor c = colour(Colour::primary);
  c.setAlphaF(0.12f);
  palette.setColor(QPalette::Window, c);
  line->setPalette(palette);
  return line;
}

QVBoxLayout* column(int spacing) {
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// Its items are centred vertically unless added with another alignment.
QHBoxLayout* row(int spacing) {
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// A tinted rounded panel with an error or information symbol beside its text.
class Banner : public QWidget {
 public:
  Banner(const QString& text, bool error) {
    setObjectName(error ? "errorBanner" : "infoBanner");
    auto* layout = row(8);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* symbol = error ? new SymbolView(Symbol::exclamationmarkTriangleFill, colour(Colour::red), 14, 16)
                         : new SymbolView(Symbol::infoCircleFill, colour(Colour::secondary), 14, 16);
    symbol->setObjectName("bannerSymbol");
    layout->addWidget(symbol, 0, Qt::AlignTop);
    QLabel* words = label(text, TextStyle::callout, Colour::primary, true);
    words->setObjectName("bannerText");
    layout->addWidget(words, 1);
    setLayout(layout);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour(Colour::secondary);
    fill.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
  }
};

QWidget* header(const std::string& subtitle) {
  auto* box = new QWidget;
  auto* layout = row(12);
  layout->addWidget(new SymbolView(Symbol::keyboard, colour(Colour::accent), 34, 34));
  auto* words = column(2);
  QLabel* title = label("CorvaneMCP", TextStyle::title2, Colour::primary, false);
  title->setFont(font(TextStyle::title2, true));
  words->addWidget(title);
  QLabel* what = label(QString::fromStdString(subtitle), TextStyle::callout, Colour::secondary, true);
  what->setObjectName("subtitle");
  words->addWidget(what);
  layout->addLayout(words, 1);
  box->setLayout(layout);
  return box;
}

QGroupBox* group(const QString& title) {
  auto* box = new QGroupBox(title);
  box->setFont(font(TextStyle::body, true));
  auto* layout = column(0);
  box->setLayout(layout);
  return box;
}

}  // namespace

SetupView::SetupView(SetupModel& model, bool translocated, bool inApplications, QWidget* parent)
    : QWidget(parent), model_(model), translocated_(translocated) {
  setObjectName("setupView");
  setFixedWidth(WIDTH);
  auto* layout = column(SPACING);
  layout->setContentsMargins(PADDING, PADDING, PADDING, PADDING);
  layout->addWidget(header(model_.subtitle()));
  if (const auto note = model_.locationNote(translocated, inApplications)) {
    layout->addWidget(new Banner(QString::fromStdString(note->text), note->error));
  }
  accessGroup_ = group(QString::fromStdString(model_.accessTitle()));
  accessGroup_->setObjectName("accessGroup");
  clientsGroup_ = group("2. Connect your AI apps");
  layout->addWidget(accessGroup_);
  layout->addWidget(clientsGroup_);
  message_ = label("", TextStyle::callout, Colour::secondary, true);
  message_->setObjectName("message");
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  layout->addWidget(message_);
  layout->addWidget(footer());
  setLayout(layout);

  QPointer<SetupView> self(this);
  model_.observe([self](SetupModel::Published) {
    if (self) self->scheduleRedraw();
  });
  redraw();
}

int SetupView::fittingHeight() const { return layout()->totalHeightForWidth(WIDTH); }

void SetupView::scheduleRedraw() {
  if (redrawPending_) return;
  redrawPending_ = true;
  QMetaObject::invokeMethod(this, &SetupView::redraw, Qt::QueuedConnection);
}

void SetupView::redraw() {
  redrawPending_ = false;
  for (auto* old : {access_.data(), rows_.data()})
    if (old) {
      old->hide();
      old->setParent(nullptr);  // out of the window at once, so nothing finds it there
      old->deleteLater();
    }
  access_ = accessSection();
  accessGroup_->layout()->addWidget(access_);
  rows_ = clientRows();
  clientsGroup_->layout()->addWidget(rows_);
  // Shown now rather than by the layout's queued show, so the fitting size counts them.
  access_->show();
  rows_->show();

  const auto& message = model_.message();
  message_->setVisible(message.has_value());
  message_->setText(message ? qs(*message) : QString());
  applyStyle(message_, TextStyle::callout, model_.messageIsError() ? Colour::red : Colour::secondary);
  emit redrawn();
}

QWidget* SetupView::accessSection() {
  const bool trusted = model_.trusted();
  auto* box = new QWidget;
  box->setObjectName("accessibility");
  auto* layout = row(10);
  layout->setContentsMargins(6, 6, 6, 6);
  SymbolView* icon = statusIcon(trusted, false);
  icon->setObjectName("statusIcon");
  layout->addWidget(icon);
  auto* words = column(2);
  // A desktop without the system's grant says what it lacks instead, and there is no button:
  // nothing this window could press would fix it.
  const auto& missing = model_.missingCapability();
  const QString stateText = trusted   ? QString::fromStdString(model_.accessOnText())
                            : missing ? QString::fromStdString(missing->problem)
                                      : QString("Accessibility access is needed.");
  QLabel* state = label(stateText, TextStyle::body, Colour::primary, true);
  state->setObjectName("state");
  words->addWidget(state);
  if (missing && !missing->fix.empty()) {
    QLabel* how = label(QString::fromStdString(missing->fix), TextStyle::caption, Colour::secondary, true);
    how->setObjectName("explanation");
    words->addWidget(how);
  } else if (!trusted && !missing) {
    QLabel* how = label(
        "Click Allow, then turn on CorvaneMCP in System Settings \u203a Privacy & Security \u203a "
        "Accessibility.",
        TextStyle::caption, Colour::secondary, true);
    how->setObjectName("explanation");
    words->addWidget(how);
  }
  layout->addLayout(words, 1);
  if (!trusted && !missing) {
    QPushButton* allow = prominentButton("Allow\u2026");
    allow->setObjectName("allow");
    connect(allow, &QPushButton::clicked, this, [this] { model_.grantAccess(); });
    layout->addWidget(allow);
  }
  box->setLayout(layout);
  return box;
}

QWidget* SetupView::clientRows() {
  auto* box = new QWidget;
  auto* layout = column(0);
  layout->setContentsMargins(6, 0, 6, 0);
  const auto& rows = model_.rows();
  for (const auto& r : rows) {
    layout->addWidget(clientRow(r, r.client->id() == rows.back().client->id()));
  }
  box->setLayout(layout);
  return box;
}

QWidget* SetupView::clientRow(const SetupModel::Row& r, bool last) {
  using Case = ClientStatus::Case;
  const Case status = r.status.kind();
  auto* outer = new QWidget;
  outer->setObjectName(qs("row:" + r.client->id()));
  auto* stack = column(0);
  auto* line = row(10);
  line->setContentsMargins(0, 7, 0, 7);
  SymbolView* icon = statusIcon(status == Case::connected, status == Case::notInstalled);
  icon->setObjectName("statusIcon");
  line->addWidget(icon);

  auto* words = column(1);
  QLabel* name = label(qs(r.client->name()), TextStyle::body,
                       status == Case::notInstalled ? Colour::secondary : Colour::primary, false);
  name->setObjectName("name");
  words->addWidget(name);
  auto* statusText = new ClampedText(qs(r.status.label()), 2);
  applyStyle(statusText, TextStyle::caption, Colour::secondary);
  statusText->setObjectName("label");
  words->addWidget(statusText);
  line->addLayout(words, 1);

  // The button the status calls for: connect for the first two, remove for a connection.
  const SetupModel::Row copy = r;
  QPushButton* action = nullptr;
  if (status == Case::notConnected || status == Case::connectedElsewhere) {
    action = button(status == Case::notConnected ? "Connect" : "Update");
    action->setEnabled(!translocated_);
    connect(action, &QPushButton::clicked, this, [this, copy] { model_.connect(copy); });
  } else if (status == Case::connected) {
    action = button("Remove");
    connect(action, &QPushButton::clicked, this, [this, copy] { model_.remove(copy); });
  }
  if (action) {
    action->setObjectName("button");
    line->addWidget(action);
  }
  stack->addLayout(line);
  if (!last) stack->addWidget(divider());
  outer->setLayout(stack);
  return outer;
}

QWidget* SetupView::footer() {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout;  // the style's own spacing
  layout->setContentsMargins(0, 0, 0, 0);
  QPushButton* copy = button("Copy server path");
  copy->setObjectName("copyPath");
  connect(copy, &QPushButton::clicked, this, [this] { model_.copyPath(); });
  layout->addWidget(copy);
  layout->addWidget(label("for other MCP apps", TextStyle::caption, Colour::secondary, false));
  layout->addStretch(1);
  QLabel* version = label("v" + qs(std::string(serverVersion)), TextStyle::caption, Colour::secondary, false);
  version->setObjectName("version");
  layout->addWidget(version);
  QPushButton* done = button("Done");
  done->setObjectName("done");
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &SetupView::done);
  layout->addWidget(done);
  box->setLayout(layout);
  return box;
}

}  // namespace corvane::setupui
