#include "setup/qt/Symbols.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "setup/qt/SetupStyle.hpp"

namespace corvane::setupui {
namespace {

// The marks inside the filled symbols.
const QColor INNER(Qt::white);

void stroke(QPainter& p, const QColor& colour, qreal width) {
  QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
}

void filledCircle(QPainter& p, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
}

// An exclamation mark from `top` to `bottom`, its dot below.
void exclamation(QPainter& p, qreal top, qreal bottom, qreal dot) {
  stroke(p, INNER, 0.11);
  p.drawLine(QPointF(0.5, top), QPointF(0.5, bottom));
  p.setPen(Qt::NoPen);
  p.setBrush(INNER);
  p.drawEllipse(QPointF(0.5, dot), 0.065, 0.065);
}

void keyboard(QPainter& p, const QColor& colour) {
  stroke(p, colour, 0.06);
  p.drawRoundedRect(QRectF(0.05, 0.22, 0.90, 0.56), 0.09, 0.09);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  const qreal key = 0.085;
  for (int row = 0; row < 2; ++row) {
    const int keys = row == 0 ? 7 : 6;
    const qreal left = row == 0 ? 0.14 : 0.19;
    for (int i = 0; i < keys; ++i)
      p.drawRoundedRect(QRectF(left + i * 0.105, 0.31 + row * 0.13, key, key), 0.02, 0.02);
  }
  p.drawRoundedRect(QRectF(0.27, 0.58, 0.46, key), 0.02, 0.02);
}

void check(QPainter& p, const QColor& colour) {
  filledCircle(p, colour);
  stroke(p, INNER, 0.1);
  QPainterPath mark;
  mark.moveTo(0.29, 0.52);
  mark.lineTo(0.44, 0.67);
  mark.lineTo(0.71, 0.35);
  p.drawPath(mark);
}

void dashedCircle(QPainter& p, const QColor& colour) {
  stroke(p, colour, 0.075);
  p.setPen(QPen(colour, 0.075, Qt::SolidLine, Qt::FlatCap));
  const QRectF ring(0.09, 0.09, 0.82, 0.82);
  // Eight dashes with gaps of half their length, the first starting at the top.
  for (int i = 0; i < 8; ++i) p.drawArc(ring, (90 - 7 - i * 45) * 16, 30 * 16);
}

void triangle(QPainter& p, const QColor& colour) {
  QPainterPath shape;
  shape.moveTo(0.5, 0.1);
  shape.lineTo(0.93, 0.86);
  shape.lineTo(0.07, 0.86);
  shape.closeSubpath();
  p.setPen(QPen(colour, 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(colour);
  p.drawPath(shape);
  exclamation(p, 0.38, 0.6, 0.74);
}

void info(QPainter& p, const QColor& colour) {
  filledCircle(p, colour);
  p.setPen(Qt::NoPen);
  p.setBrush(INNER);
  p.drawEllipse(QPointF(0.5, 0.29), 0.068, 0.068);
  stroke(p, INNER, 0.11);
  p.drawLine(QPointF(0.5, 0.45), QPointF(0.5, 0.72));
}

}  // namespace

const char* symbolName(Symbol symbol) {
  switch (symbol) {
    case Symbol::keyboard: return "keyboard";
    case Symbol::checkmarkCircleFill: return "checkmark.circle.fill";
    case Symbol::exclamationmarkCircleFill: return "exclamationmark.circle.fill";
    case Symbol::circleDashed: return "circle.dashed";
    case Symbol::exclamationmarkTriangleFill: return "exclamationmark.triangle.fill";
    case Symbol::infoCircleFill: return "info.circle.fill";
  }
  return "";
}

void paintSymbol(QPainter& p, Symbol symbol, QPointF origin, qreal size, const QColor& colour) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(origin);
  // Drawn in a unit square, so every size and scale is the same path.
  p.scale(size, size);
  switch (symbol) {
    case Symbol::keyboard: keyboard(p, colour); break;
    case Symbol::checkmarkCircleFill: check(p, colour); break;
    case Symbol::exclamationmarkCircleFill:
      filledCircle(p, colour);
      exclamation(p, 0.25, 0.56, 0.73);
      break;
    case Symbol::circleDashed: dashedCircle(p, colour); break;
    case Symbol::exclamationmarkTriangleFill: triangle(p, colour); break;
    case Symbol::infoCircleFill: info(p, colour); break;
  }
  p.restore();
}

SymbolView::SymbolView(Symbol symbol, const QColor& colour, qreal size, int frameWidth,
                       QWidget* parent)
    : QWidget(parent), symbol_(symbol), colour_(colour), size_(size) {
  setFixedSize(frameWidth, static_cast<int>(std::ceil(size)));
  setAccessibleName(symbolName(symbol));
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintSymbol(p, symbol_, QPointF((width() - size_) / 2, (height() - size_) / 2), size_, colour_);
}

SymbolView* statusIcon(bool ok, bool neutral) {
  if (neutral) return new SymbolView(Symbol::circleDashed, colour(Colour::secondary), 18, 22);
  if (ok) return new SymbolView(Symbol::checkmarkCircleFill, colour(Colour::green), 18, 22);
  return new SymbolView(Symbol::exclamationmarkCircleFill, colour(Colour::orange), 18, 22);
}

}  // namespace corvane::setupui
