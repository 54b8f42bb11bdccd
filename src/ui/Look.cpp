#include "Look.h"

#include <QLabel>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QFont sansFont(double points, bool bold, bool italic) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont fitFont(QFont font, const QString& text, int width, qreal smallest) {
    while (QFontMetrics(font).horizontalAdvance(text) > width && font.pointSizeF() > smallest)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    return font;
}

QFont fitWrapped(QFont font, const QString& text, const QRect& box) {
    while (font.pointSizeF() > 6 &&
           QFontMetrics(font).boundingRect(box, Qt::TextWordWrap, text).height() > box.height())
        font.setPointSizeF(font.pointSizeF() - 0.25);
    return font;
}

void showCount(QLabel* label, long long count, const QFont& font) {
    const QString text = QString::number(count);
    if (label->text() == text)
        return;
    // Smaller than any caption may go: a count too large for its place is rare, and a cut one is wrong.
    label->setFont(fitFont(font, text, label->contentsRect().width() - 2, 4));
    label->setText(text);
    label->setAccessibleName(text);
}

void setTextColour(QWidget* widget, const QColor& text, const QColor& base) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    if (base.isValid()) {
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Window, base);
    }
    widget->setPalette(palette);
}

namespace {

// The window manager's frame as last seen around one of our windows: the best guess for the next
// window's frame before it has one.
QMargins g_lastFrame;

void placeFrame(QWidget* window, const QMargins& frame) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->size().grownBy(frame);
    // For a window, move() places the top left corner of its frame.
    window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

bool hasFrame(const QWidget* window) {
    return window->windowType() != Qt::SplashScreen && !window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

// The frame exists only once the window manager has taken the window in, which is when the window is
// first exposed: centre again then by the real frame.
class CentreWhenFramed : public QObject {
public:
    explicit CentreWhenFramed(QWidget* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        QWindow* handle = m_window->windowHandle();
        if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
            g_lastFrame = handle->frameMargins();
            placeFrame(m_window, g_lastFrame);
            handle->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

void centreOnScreen(QWidget* window) {
    if (!hasFrame(window)) {
        placeFrame(window, {});
        return;
    }
    window->winId(); // a native window to watch
    const QMargins known = window->windowHandle()->frameMargins();
    placeFrame(window, known.isNull() ? g_lastFrame : known);
    window->windowHandle()->installEventFilter(new CentreWhenFramed(window));
}
