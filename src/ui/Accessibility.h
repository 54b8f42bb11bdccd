#pragma once

class QAbstractButton;
class QWidget;

// Qt tells assistive tools that a plain widget shown as a window of its own (a list manager, Help) is a
// client area, which screen readers do not announce as a window: this one is told as a window.
void announceAsWindow(QWidget* window);

// A checkable button that shows a state (the mode that is on) is still a command: Qt offers assistive
// tools only a Toggle for it, which flips the button and never runs its action. This one is told as a
// push button, checked or not, whose Press clicks it as the mouse does.
void announceAsPushButton(QAbstractButton* button);
