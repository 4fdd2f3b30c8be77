#include "core/view/Lexm_windowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// No window opens smaller than this, whatever its own minimum: it could not be found again.
constexpr qint64 smallestSide = 100;

qint64 overlap(qint64 a0, qint64 aLength, qint64 b0, qint64 bLength) {
  return std::max<qint64>(0, std::min(a0 + aLength, b0 + bLength) - std::max(a0, b0));
}

// The screen the stored rectangle overlaps most; one off every screen opens on the window's.
// Sums are taken in 64 bits: a stored number may be as large as an int holds.
const QScreen *landingScreen(const QWidget *window, qint64 left, qint64 top, qint64 w, qint64 h) {
  const QScreen *best = nullptr;
  qint64 bestArea = 0;
  for (const QScreen *s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    const qint64 area = overlap(left, std::max<qint64>(w, 1), g.left(), g.width()) *
                        overlap(top, std::max<qint64>(h, 1), g.top(), g.height());
    if (area > bestArea) {
      best = s;
      bestArea = area;
    }
  }
  if (best)
    return best;
  return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}
} // namespace

QRect fittedWindowRect(qint64 left, qint64 top, qint64 width, qint64 height, QSize minimum,
                       const QMargins &frame, const QRect &area) {
  const qint64 roomW = qint64(area.width()) - frame.left() - frame.right();
  const qint64 roomH = qint64(area.height()) - frame.top() - frame.bottom();
  const qint64 w = std::max({qint64(minimum.width()), smallestSide, std::min(width, roomW)});
  const qint64 h = std::max({qint64(minimum.height()), smallestSide, std::min(height, roomH)});
  // The low bound wins where the window cannot fit: its title and menu stay in reach.
  const qint64 firstX = qint64(area.left()) + frame.left();
  const qint64 lastX = qint64(area.left()) + area.width() - frame.right() - w;
  const qint64 firstY = qint64(area.top()) + frame.top();
  const qint64 lastY = qint64(area.top()) + area.height() - frame.bottom() - h;
  const qint64 x = std::max(firstX, std::min(left, lastX));
  const qint64 y = std::max(firstY, std::min(top, lastY));
  return QRect(int(x), int(y), int(w), int(h));
}

QMargins knownFrameMargins(const QWidget *window) {
  if (!window->windowHandle())
    return QMargins();
  const QRect inner = window->geometry();
  const QRect outer = window->frameGeometry();
  return QMargins(std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
                  std::max(0, outer.right() - inner.right()), std::max(0, outer.bottom() - inner.bottom()));
}

tWindowPlace storedWindowPlace(const QWidget *window, const rwindowpos &stored, int panelReserve) {
  const QSize minimum = window->minimumSize();
  const QScreen *screen = landingScreen(window, stored.left, stored.top, stored.width, stored.height);
  // Without a screen there is nothing to fit to; the window still gets a place and a size that
  // a desktop could hold.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
  const QRect geometry = fittedWindowRect(stored.left, stored.top, stored.width, stored.height, minimum,
                                          knownFrameMargins(window), area);
  tWindowPlace place;
  place.geometry = geometry;
  const qint64 room = qMin(qint64(stored.height), qint64(geometry.height())) - panelReserve;
  place.panelHeight = qint32(qBound(qint64(0), qint64(stored.Control1), qMax(qint64(0), room)));
  return place;
}

void fitShownWindow(QWidget *window) {
  const QScreen *screen = window->screen();
  if (!screen || window->isMaximized() || window->isFullScreen())
    return;
  const QRect now = window->geometry();
  const QRect fitted =
      fittedWindowRect(now.left(), now.top(), now.width(), now.height(), window->minimumSize(),
                       knownFrameMargins(window), screen->availableGeometry());
  if (fitted != now)
    window->setGeometry(fitted);
}
