#pragma once
// The window's symbols, drawn here as vector paths so they stay sharp at every scale: a
// keyboard, a check in a filled circle, an exclamation mark in a filled circle, a dashed circle,
// an exclamation mark in a filled triangle and an "i" in a filled circle. Named after the Mac's
// system symbols they stand for.

#include <QColor>
#include <QWidget>

class QPainter;

namespace corvane::setupui {

enum class Symbol {
  keyboard,
  checkmarkCircleFill,
  exclamationmarkCircleFill,
  circleDashed,
  exclamationmarkTriangleFill,
  infoCircleFill,
};

const char* symbolName(Symbol symbol);

// Draws the symbol in a square of side `size` whose top-left corner is `origin`.
void paintSymbol(QPainter& painter, Symbol symbol, QPointF origin, qreal size, const QColor& colour);

// A symbol of `size` points centred in a frame of `frameWidth` by `size` points.
class SymbolView : public QWidget {
 public:
  SymbolView(Symbol symbol, const QColor& colour, qreal size, int frameWidth, QWidget* parent = nullptr);
  Symbol symbol() const { return symbol_; }
  const QColor& colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Symbol symbol_;
  QColor colour_;
  qreal size_;
};

// The status of the Accessibility grant or of a client: a dashed circle when neutral, else a
// green check when ok, else an orange exclamation mark; 18 points in a frame 22 wide.
SymbolView* statusIcon(bool ok, bool neutral);

}  // namespace corvane::setupui
