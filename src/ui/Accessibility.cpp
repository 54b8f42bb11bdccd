#include "Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

constexpr char AsWindow[] = "quilloryAnnouncedAsWindow";
constexpr char AsDialog[] = "quilloryAnnouncedAsDialog";
constexpr char AsPushButton[] = "quilloryAnnouncedAsPushButton";
constexpr char AsCheckItem[] = "quilloryAnnouncedAsCheckItem";

class PushButtonInterface : public QAccessibleWidget {
public:
    explicit PushButtonInterface(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        const QString text = QAccessibleWidget::text(t);
        // Only the lit twin says so: the plain button keeps the name that tools and users know it by,
        // also while it is hidden behind its twin, still checked from the press that lit the twin.
        if (t != QAccessible::Name || !button()->isCheckable() || !button()->isChecked() || button()->isHidden())
            return text;
        return QStringLiteral("%1, on").arg(text);
    }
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

// "&Date and Time" is read "Date and Time"; "&&" stands for one ampersand.
QString withoutMnemonic(const QString& caption) {
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i)
        plain += caption[i] == QLatin1Char('&') && i + 1 < caption.size() ? caption[++i] : caption[i];
    return plain;
}

// A menu item as a check box: the menu's own item in every other respect.
class CheckItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CheckItemInterface(QAction* item, QMenu* menu) : m_item(item), m_menu(menu) {}

    bool isValid() const override { return m_item && m_menu; }
    QObject* object() const override { return m_item; }
    QWindow* window() const override { return m_menu ? m_menu->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_menu); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QRect rect() const override {
        if (!isValid() || !m_menu->isVisible())
            return {};
        const QRect place = m_menu->actionGeometry(m_item);
        return QRect(m_menu->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.invisible = !m_item->isVisible() || !m_menu->isVisible();
        state.disabled = !m_item->isEnabled();
        state.focusable = true;
        state.focused = m_menu->activeAction() == m_item;
        state.checkable = true;
        state.checked = m_item->isChecked();
        return state;
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return withoutMnemonic(m_item->text());
        if (t == QAccessible::Accelerator)
            return m_item->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        return isValid() && m_item->isEnabled() ? QStringList{toggleAction(), pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (isValid() && m_item->isEnabled() && (name == toggleAction() || name == pressAction()))
            m_item->trigger(); // the command's own toggle, as a click on the item runs it
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QAction> m_item;
    QPointer<QMenu> m_menu;
};

QMenu* menuOf(QAction* item) {
    for (QObject* holder : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder))
            return menu;
    return nullptr;
}

// Asked before Qt's own factory for every object an assistive tool looks at; it answers only for ours.
QAccessibleInterface* ourInterface(const QString&, QObject* object) {
    if (!object)
        return nullptr;
    if (auto* item = qobject_cast<QAction*>(object); item && item->property(AsCheckItem).toBool()) {
        QMenu* menu = menuOf(item);
        return menu ? new CheckItemInterface(item, menu) : nullptr;
    }
    if (!object->isWidgetType())
        return nullptr;
    if (object->property(AsWindow).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (object->property(AsDialog).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    if (object->property(AsPushButton).toBool())
        return new PushButtonInterface(static_cast<QAbstractButton*>(object));
    return nullptr;
}

void installFactory() {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(ourInterface);
        return true;
    }();
}

void mark(QObject* object, const char* property, QAccessible::Role role) {
    installFactory();
    object->setProperty(property, true);
    // Qt keeps an interface once made, and with a tool listening one is made as soon as the object is:
    // one made before the mark is dropped, so that the next question gets ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void announceAsWindow(QWidget* window) {
    mark(window, AsWindow, QAccessible::Window);
}

void announceAsDialog(QWidget* window) {
    mark(window, AsDialog, QAccessible::Dialog);
}

void announceAsPushButton(QAbstractButton* button) {
    mark(button, AsPushButton, QAccessible::Button);
    // The name follows the state: a tool that keeps names hears of the change.
    QObject::connect(button, &QAbstractButton::toggled, button, [button] {
        QAccessibleEvent changed(button, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    });
}

void announceAsCheckItem(QAction* item) {
    mark(item, AsCheckItem, QAccessible::CheckBox);
}
