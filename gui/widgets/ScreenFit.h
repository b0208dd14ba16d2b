#pragma once

#include <QRect>

class QWidget;

namespace torvex {

// Windows are sized from the screen they open on: a small or scaled display
// has fewer logical pixels than the program's own sizes take.

// The frame the window system adds (title bar, borders), not known before a
// window is shown: an allowance of the usual size.
inline constexpr QSize kWindowFrame(8, 36);

// The work area of the screen a window opens on: its parent window's screen,
// else its own, else the primary one.
QRect WorkArea(const QWidget* pWindow);

// A window's place on a work area: the preferred size bounded by the area,
// centred on it.
QRect FittedWindowRect(const QRect& available, const QSize& preferred);
// The same on the work area of the screen a window opens on, its frame allowed for.
QRect WindowRectOn(const QWidget* pWindow, const QSize& preferred);

// From now on every dialog (the program's own, message boxes, file dialogs)
// that would be larger than the work area of its screen is made to fit it,
// and is moved onto it.
void KeepDialogsOnScreen();

} // namespace torvex
