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

// The contrast of two colours by their relative luminance (WCAG 2), from 1 (the same) to 21.
double contrastRatio(const QColor& a, const QColor& b);
// Text needs 4.5:1 to be read with low vision; a line that only outlines needs 3:1.
constexpr double TextContrast = 4.5;
constexpr double LineContrast = 3.0;
// `foreground` where it keeps `minimum` against `background`, otherwise `fallback`: the desktop's own
// colour for that role, which its theme made to read on its own background.
QColor readableOn(const QColor& foreground, const QColor& background, const QColor& fallback,
                  double minimum = TextContrast);

// Our colour for a widget's text, on each background the widget draws text on (the window's face, an
// edit's base, a button), wherever it reads there; elsewhere the theme's. With `base` the background is
// ours as well, so the pair looks and reads the same under every theme.
void setTextColour(QWidget* widget, const QColor& text, const QColor& base = QColor());
// A window face of our own colour and the text that goes with it; its edits and buttons keep the theme's.
void setWindowFace(QWidget* window, const QColor& face, const QColor& text = Qt::black);
// Every window of the program opens in the middle of its screen.
void centreOnScreen(QWidget* window);
