#pragma once

class QLabel;

#include <QColor>
#include <QFont>
#include <QRect>

class QWidget;

// Places and sizes come in twips; 15 twips make one pixel at 96 dots per inch.
constexpr int px(int twips) {
    return twips / 15;
}
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

// The classic dialog face maps onto the desktop's sans-serif face.
QFont sansFont(double points, bool bold = false, bool italic = false);

namespace Colour {
inline const QColor Navy(0x00, 0x00, 0x80);
inline const QColor Purple(0x80, 0x00, 0x80);
inline const QColor Teal(0x00, 0x80, 0x80);
inline const QColor Grey(0x80, 0x80, 0x80);
inline const QColor LightGrey(0xC0, 0xC0, 0xC0);
} // namespace Colour

// The desktop's sans-serif face runs wider than the classic one: the font, shrunk until the text fits.
QFont fitFont(QFont font, const QString& text, int width, qreal smallest = 6);
// The same for a text wrapped in `box`: shrunk until every line fits its height.
QFont fitWrapped(QFont font, const QString& text, const QRect& box);
// Shows a count in a label of fixed size, in `font` or smaller: a number is never cut. A screen reader
// reads the count as the label's name.
void showCount(QLabel* label, long long count, const QFont& font);

void setTextColour(QWidget* widget, const QColor& text, const QColor& base = QColor());
// Every window of the program opens in the middle of its screen.
void centreOnScreen(QWidget* window);
