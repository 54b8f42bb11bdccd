#include "Look.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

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

namespace {
double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}
} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor readableOn(const QColor& foreground, const QColor& background, const QColor& fallback, double minimum) {
    return contrastRatio(foreground, background) >= minimum ? foreground : fallback;
}

void setTextColour(QWidget* widget, const QColor& text, const QColor& base) {
    QPalette palette = widget->palette();
    if (base.isValid()) {
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Window, base);
    }
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> onGround[] = {{QPalette::WindowText, QPalette::Window},
                                                                            {QPalette::Text, QPalette::Base},
                                                                            {QPalette::ButtonText, QPalette::Button}};
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const auto& [role, ground] : onGround) {
            // Where ours does not read, the theme's stays, and goes on following the theme.
            const QColor chosen = readableOn(text, palette.color(group, ground), palette.color(group, role));
            if (chosen != palette.color(group, role))
                palette.setColor(group, role, chosen);
        }
    widget->setPalette(palette);
}

void setWindowFace(QWidget* window, const QColor& face, const QColor& text) {
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::WindowText, text);
    window->setPalette(palette);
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
    const QRect usable = screen->availableGeometry();
    // A window larger than the screen (Help, a long prompt, at a large scale) shrinks as far as it may.
    const QSize room = usable.size().shrunkBy(frame);
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    const QSize outer = window->size().grownBy(frame);
    QPoint corner(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
    // Whatever cannot shrink keeps its title bar on the screen.
    corner.setX(std::max(usable.left(), std::min(corner.x(), usable.right() + 1 - outer.width())));
    corner.setY(std::max(usable.top(), std::min(corner.y(), usable.bottom() + 1 - outer.height())));
    // The client's own place, not move()'s frame corner: Qt adds the frame to that only when it already
    // knows the frame, and otherwise puts the client where the frame belongs, a title bar too high.
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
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
