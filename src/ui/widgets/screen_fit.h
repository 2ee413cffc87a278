#pragma once
// Windows that open inside the screen they open on: a window larger than the screen's free area
// (the area without task bars) is made smaller, and one that would stand partly outside it is
// moved in. The main window does this with its saved placement; every other window (dialogs, the
// print preview, the user guide) when it is first shown.

#include <QRect>

class QWidget;

namespace delvo {

// Room left around a window for its frame and title bar, which a window does not count in its size.
constexpr int kWindowFrameWidth = 16;
constexpr int kWindowFrameHeight = 40;

// The geometry (without frame) that keeps `wanted` inside `available`: no larger than the free
// area less the frame, and moved in where it stood outside.
QRect FittedGeometry(const QRect &wanted, const QRect &available);

// The free area of the screen a window stands on (the primary screen before it has one).
QRect AvailableArea(const QWidget *window);

// Fits every top-level window the application shows from now on to its screen, once, when it
// is shown for the first time. Installing it again does nothing.
void InstallScreenFit();

}  // namespace delvo
