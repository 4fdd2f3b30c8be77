#pragma once
// Where a window kept in the settings file opens. The stored numbers are text anyone can edit:
// a window larger than the screen, one off every screen, or a lower panel taller than its
// window would open with parts out of reach (a panel of two thousand million pixels leaves
// the window nothing but its menu; a window 100 pixels on the screen, its menu bar and its
// Ok button off it).
#include "core/Lexm_typedef.h"

#include <QMargins>
#include <QRect>

class QWidget;

struct tWindowPlace {
  QRect geometry;         // for setGeometry: within the screen, never under the minimum size
  qint32 panelHeight = 0; // the lower panel, leaving panelReserve pixels of the window above it
};

// stored as the settings give it, fitted wholly to the available area of the screen it lands
// on (the one it overlaps most, else the window's own): the size no larger than that area and
// no smaller than the window's minimum (nor than 100 pixels); the position moved so that every
// edge of the window, its frame included where the window system has told it, lies on the
// area. The panel, as the window's own resize keeps it, no taller than the stored height less
// panelReserve, nor than the height the window gets less panelReserve, nor below 0.
tWindowPlace storedWindowPlace(const QWidget *window, const rwindowpos &stored, int panelReserve);

// The client rectangle of a window wanting (left, top, width, height), fitted to area as
// above with frame around it. A window whose minimum is larger than the area keeps its top
// left corner on it.
QRect fittedWindowRect(qint64 left, qint64 top, qint64 width, qint64 height, QSize minimum,
                       const QMargins &frame, const QRect &area);

// The frame the window system draws around window, once it is known (nothing before the
// window exists on the platform).
QMargins knownFrameMargins(const QWidget *window);

// Moves and shrinks a shown window so that it lies wholly, frame included, on the available
// area of its screen: a window placed from the settings before its frame was known.
void fitShownWindow(QWidget *window);
