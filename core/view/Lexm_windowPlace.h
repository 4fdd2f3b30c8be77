#pragma once
// Where a window kept in the settings file opens. The stored numbers are text anyone can edit:
// a window larger than the screen, one off every screen, or a lower panel taller than its
// window would open with parts out of reach (a panel of two thousand million pixels leaves
// the window nothing but its menu).
#include "core/Lexm_typedef.h"

#include <QRect>

class QWidget;

struct tWindowPlace {
  QRect geometry;         // for setGeometry: within the screen, never under the minimum size
  qint32 panelHeight = 0; // the lower panel, leaving panelReserve pixels of the window above it
};

// stored as the settings give it, fitted to the screen of window: the size no larger than the
// screen and no smaller than the window's minimum (nor than 100 pixels); the position such that the title
// stays on the desktop and at least a strip of the window shows; the panel, as the window's own resize keeps
// it, no taller than the stored height less panelReserve, nor than the height the window gets less
// panelReserve, nor below 0.
tWindowPlace storedWindowPlace(const QWidget *window, const rwindowpos &stored, int panelReserve);
