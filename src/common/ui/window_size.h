#pragma once
// The first size of a large window: the size it is laid out for, made smaller where the screen
// it opens on has less room, so that its frame and its bottom row of buttons stay in view
// (1366 × 768 laptops are common).
#include <QSize>

class QWidget;

QSize sizeOnScreen(const QWidget *window, QSize wanted);
