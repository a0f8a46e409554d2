#pragma once
// Wrapping text that shows at most a given number of lines; the last line shown ends in an
// ellipsis when the text goes on. A plain label wraps without limit.

#include <QString>
#include <QWidget>

class QTextLayout;

namespace corvane::setupui {

class ClampedText : public QWidget {
 public:
  ClampedText(const QString& text, int maxLines, QWidget* parent = nullptr);
  const QString& text() const { return text_; }
  // How many lines the text takes at the widget's width, at most maxLines.
  int shownLines() const { return lines(width()).count; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Lines {
    int count = 0;
    bool cut = false;  // the text goes on past the last line shown
    QList<QString> text;
  };
  Lines lines(int width) const;

  QString text_;
  int maxLines_;
};

}  // namespace corvane::setupui
