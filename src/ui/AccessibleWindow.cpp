#include "AccessibleWindow.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr char Marked[] = "quilloryAnnouncedAsWindow";

// Asked before Qt's own factory for every object an assistive tool looks at; it answers only for ours.
QAccessibleInterface* windowInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(Marked).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

} // namespace

void announceAsWindow(QWidget* window) {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    // Before anything has asked for the widget's interface, which Qt keeps once made.
    window->setProperty(Marked, true);
}
