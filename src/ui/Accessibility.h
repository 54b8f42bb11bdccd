#pragma once

class QAbstractButton;
class QAction;
class QWidget;

// Qt tells assistive tools that a plain widget shown as a window of its own (a list manager, Help) is a
// client area, which screen readers do not announce as a window: this one is told as a window.
void announceAsWindow(QWidget* window);
// The same for a window that shows a command's progress and its Cancel: a screen reader announces a
// dialog, and reads out what it says, when it comes up.
void announceAsDialog(QWidget* window);

// A checkable button that shows a state (the mode that is on) is still a command: Qt offers assistive
// tools only a Toggle for it, which flips the button and never runs its action. This one is told as a
// push button whose Press clicks it as the mouse does, and its name says whether its state is on or off,
// since screen readers do not speak a push button's checked state.
void announceAsPushButton(QAbstractButton* button);

// A checkable menu item: Qt tells it as a plain menu item, checked or not, and the bus carries no
// "checkable" from Qt, so an item without its check mark is read without a state. This one is told as
// a check box in the menu.
void announceAsCheckItem(QAction* item);
