#include "Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr char AsWindow[] = "quilloryAnnouncedAsWindow";
constexpr char AsPushButton[] = "quilloryAnnouncedAsPushButton";

class PushButtonInterface : public QAccessibleWidget {
public:
    explicit PushButtonInterface(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        // At once, as Qt's own tool buttons are pressed, so the tool finds the command done on return.
        if (name == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// Asked before Qt's own factory for every object an assistive tool looks at; it answers only for ours.
QAccessibleInterface* ourInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (object->property(AsWindow).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (object->property(AsPushButton).toBool())
        return new PushButtonInterface(static_cast<QAbstractButton*>(object));
    return nullptr;
}

void mark(QWidget* widget, const char* property, QAccessible::Role role) {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(ourInterface);
        return true;
    }();
    widget->setProperty(property, true);
    // Qt keeps an interface once made, and with a tool listening one is made as soon as the widget is:
    // one made before the mark is dropped, so that the next question gets ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void announceAsWindow(QWidget* window) {
    mark(window, AsWindow, QAccessible::Window);
}

void announceAsPushButton(QAbstractButton* button) {
    mark(button, AsPushButton, QAccessible::Button);
}
