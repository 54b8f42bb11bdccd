#pragma once

class QWidget;

// Qt tells assistive tools that a plain widget shown as a window of its own (a list manager, Help) is a
// client area, which screen readers do not announce as a window: this one is told as a window.
void announceAsWindow(QWidget* window);
