#include "core/view/Lexm_hintWindow.h"

#include "core/Lexm_shownText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

// The platform puts a hint this far from the mouse, below its pointer.
static const QPoint hintOffset(2, 16);

// A hint kept on the screen may land under the mouse (a tall one over the lower rows of a
// list). It asks the window system to let the pointer through; where that is not honoured
// (X11 with the Qt of this build), the list ignores the leave the hint causes and the hint
// passes the pointer's moves on to the list (event).
TLexmHint::TLexmHint(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput) {
  setObjectName(QStringLiteral("lexmHint"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  // The moves over the hint are the list's when the hint covers it.
  setMouseTracking(true);
  setFont(QToolTip::font());
  GlobalTipParam.BodyColor = QToolTip::palette().color(QPalette::ToolTipBase);
  GlobalTipParam.FrameColor = QToolTip::palette().color(QPalette::ToolTipText);
  m_hideTimer.setSingleShot(true);
  m_hideTimer.setInterval(hintHidePause);
  connect(&m_hideTimer, &QTimer::timeout, this, &TLexmHint::hideHint);
}

QRect TLexmHint::CalcHintRect(int, const QString &AHint) {
  rHintRect r{0, 0, 500, 0};
  tQtHintCanvas canvas(font(), QToolTip::palette().color(QPalette::ToolTipText));
  rGlobalTipParam tip = GlobalTipParam;
  renderHint(canvas, AHint, r, hintMeasuring, 1.0, tip);
  GlobalTipParam = tip;
  return hintWindowRect(r, tip);
}

QRect hintWindowRect(const rHintRect &r, const rGlobalTipParam &tip) {
  if (r.Right == r.Left && r.Bottom == r.Top)
    return QRect(r.Left, r.Top, 0, 0);
  const qint64 left = qint64(r.Left) - tip.SideBorder;
  const qint64 right = qint64(r.Right) + tip.SideBorder;
  const qint64 bottom = qint64(r.Bottom) + tip.FirstLineHeight + tip.FootBorder + tip.TopBorder + 4;
  // Borders come from the text's body tag: keep the window a size a screen can hold.
  const auto clampSize = [](qint64 v) { return int(std::clamp<qint64>(v, 0, 1 << 15)); };
  return QRect(int(left), r.Top, clampSize(right - left), clampSize(bottom - r.Top));
}

QPoint hintPlacement(const QRect &rect, const QRect &desktop) {
  int left = rect.left();
  int top = rect.top();
  const int deskRight = desktop.left() + desktop.width();
  const int deskBottom = desktop.top() + desktop.height();
  if (top + rect.height() > deskBottom)
    top = deskBottom - rect.height();
  if (left + rect.width() > deskRight)
    left = deskRight - rect.width();
  if (left < desktop.left())
    left = desktop.left();
  if (top < desktop.top())
    top = desktop.top();
  return QPoint(left, top);
}

void TLexmHint::ActivateHint(const QRect &rect, const QString &AHint) {
  m_text = AHint;
  QRect desktop = rect;
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    desktop = screen->virtualGeometry();
  setGeometry(QRect(hintPlacement(rect, desktop), rect.size()));
  show(); // a tool-tip window is topmost by its kind
  update();
  m_hideTimer.start();
}

void TLexmHint::showHintAt(const QPoint &pos, const QString &text, QWidget *over) {
  hideHint();
  if (text.isEmpty())
    return;
  // Every hint comes through here, whatever widget or model gave it: the renderer splits the
  // whole text into words before its 400-pixel cut, so it gets only what a hint can show.
  const QString shown = shownLine(text, shownHintChars);
  const QRect r = CalcHintRect(0, shown);
  if (r.isEmpty())
    return;
  m_over = over;
  ActivateHint(r.translated(pos + hintOffset), shown);
}

void TLexmHint::hideHint() {
  m_hideTimer.stop();
  hide();
  m_text.clear();
  m_over = nullptr;
}

namespace {
bool pointerOver(const QWidget *w, const QPoint &global) {
  return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(global));
}
} // namespace

bool TLexmHint::holdsPointer() const {
  const QPoint pointer = QCursor::pos();
  return (isVisible() && geometry().contains(pointer)) || pointerOver(m_over, pointer);
}

bool TLexmHint::event(QEvent *e) {
  switch (e->type()) {
  case QEvent::MouseMove: {
    const auto *me = static_cast<QMouseEvent *>(e);
    const QPoint global = me->globalPosition().toPoint();
    if (QWidget *under = m_over; pointerOver(under, global)) {
      QMouseEvent passed(QEvent::MouseMove, under->mapFromGlobal(global), global, me->button(), me->buttons(),
                         me->modifiers());
      QApplication::sendEvent(under, &passed);
    }
    return true;
  }
  case QEvent::Leave:
    // A crossing can come late, after the hint was hidden and shown again under the pointer
    // for the next row: where the pointer is now decides.
    if (isVisible() && !holdsPointer())
      hideHint();
    return true;
  default:
    return QWidget::event(e);
  }
}

void TLexmHint::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QRect client = rect();
  p.fillRect(client, GlobalTipParam.BodyColor);
  if (GlobalTipParam.drawFrame) {
    p.setPen(GlobalTipParam.FrameColor);
    p.drawRect(client.adjusted(0, 0, -1, -1));
  }
  rHintRect r{client.left() + GlobalTipParam.SideBorder,
              client.top() + GlobalTipParam.TopBorder + GlobalTipParam.FirstLineHeight,
              client.left() + client.width() - GlobalTipParam.SideBorder, client.top() + client.height()};
  tQtHintCanvas canvas(font(), QToolTip::palette().color(QPalette::ToolTipText), &p);
  rGlobalTipParam drawn = GlobalTipParam; // the window keeps the measuring pass's parameters
  renderHint(canvas, m_text, r, 0, 1.0, drawn);
}

// ---- the program's window and its filter -----------------------------------------------

TLexmHint *lexmHint() {
  static QPointer<TLexmHint> window;
  if (!window)
    window = new TLexmHint;
  return window;
}

void hideLexmHint() {
  lexmHint()->hideHint();
}

namespace {

// Qt's tool-tip wake-up delay is a style hint.
class tHintStyle : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *ret) const override {
    if (hint == SH_ToolTip_WakeUpDelay)
      return hintPause;
    if (hint == SH_ToolTip_FallAsleepDelay)
      return hintHidePause;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

// An item view's tool tip is its model's, at the row or header section under the mouse.
QString itemToolTipAt(const QAbstractItemView *view, const QPoint &pos) {
  if (const auto *header = qobject_cast<const QHeaderView *>(view)) {
    const int section = header->logicalIndexAt(pos);
    return section < 0 || !header->model()
               ? QString()
               : header->model()->headerData(section, header->orientation(), Qt::ToolTipRole).toString();
  }
  return view->indexAt(pos).data(Qt::ToolTipRole).toString();
}

QString toolTipAt(QWidget *w, const QPoint &pos) {
  if (auto *menu = qobject_cast<QMenu *>(w)) {
    const QAction *a = menu->actionAt(pos);
    return a && menu->toolTipsVisible() ? a->toolTip() : QString();
  }
  if (const auto *view = qobject_cast<const QAbstractItemView *>(w->parentWidget()))
    if (view->viewport() == w)
      return itemToolTipAt(view, pos);
  return w->toolTip();
}

class tHintEventFilter : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject *obj, QEvent *event) override {
    switch (event->type()) {
    case QEvent::ToolTip: {
      auto *w = qobject_cast<QWidget *>(obj);
      if (!w)
        return false;
      // A widget without a tool tip (a list viewport after a cell hint) leaves the window as
      // it is. Either way the platform's tool tip stays away.
      const auto *help = static_cast<QHelpEvent *>(event);
      const QString text = toolTipAt(w, help->pos());
      if (!text.isEmpty()) {
        lexmHint()->showHintAt(help->globalPos(), text);
        m_owner = w;
      }
      return true;
    }
    case QEvent::Leave:
    case QEvent::Hide:
      if (obj == m_owner && lexmHint()->isVisible())
        lexmHint()->hideHint();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      if (lexmHint()->isVisible())
        lexmHint()->hideHint();
      break;
    default:
      break;
    }
    return false;
  }

private:
  QPointer<QWidget> m_owner;
};

} // namespace

void installLexmHints() {
  static QPointer<QObject> installed;
  if (installed)
    return;
  auto *filter = new tHintEventFilter(qApp);
  qApp->installEventFilter(filter);
  installed = filter;
  if (!dynamic_cast<tHintStyle *>(QApplication::style()))
    QApplication::setStyle(new tHintStyle(QApplication::style()->name()));
}
