#include "setup/qt/SetupStyle.hpp"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace corvane::setupui {

QFont font(TextStyle style, bool bold) {
  QFont f = QApplication::font();
  switch (style) {
    case TextStyle::title2: f.setPixelSize(17); break;
    case TextStyle::body: f.setPixelSize(13); break;
    case TextStyle::callout: f.setPixelSize(12); break;
    case TextStyle::caption: f.setPixelSize(10); break;
  }
  f.setBold(bold);
  return f;
}

QColor colour(Colour role) {
  const QColor text = QApplication::palette().color(QPalette::WindowText);
  switch (role) {
    case Colour::primary: return text;
    case Colour::secondary: {
      QColor c = text;
      c.setAlphaF(0.55f);
      return c;
    }
    case Colour::accent: return QColor(0x00, 0x7a, 0xff);
    case Colour::red: return QColor(0xff, 0x3b, 0x30);
    case Colour::green: return QColor(0x28, 0xcd, 0x41);
    case Colour::orange: return QColor(0xff, 0x95, 0x00);
  }
  return text;
}

void applyStyle(QWidget* widget, TextStyle textStyle, Colour role, bool bold) {
  widget->setFont(font(textStyle, bold));
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour(role));
  palette.setColor(QPalette::Text, colour(role));
  widget->setPalette(palette);
}

QLabel* label(const QString& text, TextStyle textStyle, Colour role, bool wrap) {
  auto* l = new QLabel(text);
  applyStyle(l, textStyle, role);
  l->setWordWrap(wrap);
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace corvane::setupui
