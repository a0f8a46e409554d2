#include "setup/qt/ClampedText.hpp"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace corvane::setupui {

ClampedText::ClampedText(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), text_(text), maxLines_(maxLines) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

ClampedText::Lines ClampedText::lines(int width) const {
  Lines out;
  if (text_.isEmpty()) return out;
  QTextLayout layout(text_, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(width, 1));
    if (out.count == maxLines_) {
      out.cut = true;
      break;
    }
    out.text.append(text_.mid(line.textStart(), line.textLength()));
    ++out.count;
  }
  layout.endLayout();
  if (out.cut) {
    // The last line shown takes the rest of the text, cut to fit with an ellipsis.
    qsizetype start = 0;
    for (int i = 0; i + 1 < out.count; ++i) start += out.text[i].size();
    out.text.back() = fontMetrics().elidedText(text_.mid(start).simplified(), Qt::ElideRight, width);
  }
  return out;
}

int ClampedText::heightForWidth(int width) const {
  return std::max(lines(width).count, 1) * fontMetrics().lineSpacing();
}

QSize ClampedText::sizeHint() const {
  return {fontMetrics().horizontalAdvance(text_) + 1, fontMetrics().lineSpacing()};
}

QSize ClampedText::minimumSizeHint() const { return {0, fontMetrics().lineSpacing()}; }

void ClampedText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  const Lines shown = lines(width());
  const int step = fontMetrics().lineSpacing();
  for (int i = 0; i < shown.count; ++i)
    p.drawText(QRect(0, i * step, width(), step), Qt::AlignLeft | Qt::AlignVCenter,
               shown.text[i].trimmed());
}

}  // namespace corvane::setupui
