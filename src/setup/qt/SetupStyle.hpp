#pragma once
// The text styles and colours the setup window is described in, as the toolkit draws them:
// sizes in points as the Mac's roles have them, colours as the Mac's system colours.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace corvane::setupui {

enum class TextStyle { title2, body, callout, caption };
enum class Colour { primary, secondary, accent, red, green, orange };

QFont font(TextStyle style, bool bold = false);
QColor colour(Colour role);

// Gives the widget's text this style and colour.
void applyStyle(QWidget* widget, TextStyle style, Colour role, bool bold = false);
// A label in that style; wrapping ones grow downward as their text needs.
QLabel* label(const QString& text, TextStyle textStyle, Colour role, bool wrap);

}  // namespace corvane::setupui
