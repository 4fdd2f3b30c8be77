#include "core/view/Lexm_windowPlace.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// What must stay on the desktop of a window placed partly off it, so it can be dragged back.
constexpr int visibleStrip = 100;
} // namespace

tWindowPlace storedWindowPlace(const QWidget *window, const rwindowpos &stored, int panelReserve) {
  const QScreen *screen = window->screen();
  const QSize minimum = window->minimumSize();
  // Without a screen there is nothing to fit; a size still has to be one a window can take.
  const QSize screenSize = screen ? screen->size() : QSize(qMax(stored.width, 1), qMax(stored.height, 1));
  // A window narrower than the strip kept on the desktop could not be found again either.
  const int w = std::max({minimum.width(), visibleStrip, qMin(screenSize.width(), stored.width)});
  const int h = std::max({minimum.height(), visibleStrip, qMin(screenSize.height(), stored.height)});
  int left = stored.left;
  int top = stored.top;
  if (screen) {
    const QRect desktop = screen->virtualGeometry();
    // Bounds are worked out from the desktop, never by adding to a stored number, which may
    // be as large as an int holds.
    left = qBound(desktop.left() - w + visibleStrip, left, desktop.right() + 1 - visibleStrip);
    top = qBound(desktop.top(), top, desktop.bottom() + 1 - visibleStrip);
  }
  tWindowPlace place;
  place.geometry = QRect(left, top, w, h);
  const qint64 room = qMin(qint64(stored.height), qint64(h)) - panelReserve;
  place.panelHeight = qint32(qBound(qint64(0), qint64(stored.Control1), qMax(qint64(0), room)));
  return place;
}
