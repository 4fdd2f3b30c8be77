#pragma once
// The program's hint window: a frameless tool-tip window, never taking the focus, that draws
// every hint (tool-button and menu hints, any widget's tool tip, the lists' cell hints) with
// the markup renderer. An application filter turns every tool-tip request into this window,
// so the platform's tool tip never shows.
#include "core/view/Lexm_hint.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

constexpr int hintPause = 500;       // ms before a resting mouse asks for a hint
constexpr int hintHidePause = 99999; // ms a hint stays

class TLexmHint : public QWidget {
  Q_OBJECT
public:
  explicit TLexmHint(QWidget *parent = nullptr);

  // The window rectangle for a hint, relative to the hint position; MaxWidth is ignored.
  QRect CalcHintRect(int MaxWidth, const QString &AHint);
  // Shows AHint in rect (global), kept on the virtual desktop, without activation.
  void ActivateHint(const QRect &rect, const QString &AHint);
  // Hides the window and shows a non-empty text at once near the global position pos. over:
  // the widget the hint is about (a list's viewport); the hint may come to lie over the
  // pointer there, and then stands in for it (see event).
  void showHintAt(const QPoint &pos, const QString &text, QWidget *over = nullptr);
  void hideHint();
  const QString &text() const { return m_text; }
  // The pointer is over the shown hint, or over the widget it is about.
  bool holdsPointer() const;

  rGlobalTipParam GlobalTipParam;

protected:
  // Where the window system does not let the pointer through the hint, the hint gets the
  // pointer's moves and crossings in place of the widget under it: a move goes on to that
  // widget as though the hint were not there, and leaving the hint for anywhere but that
  // widget hides it, as leaving the widget would.
  bool event(QEvent *e) override;
  void paintEvent(QPaintEvent *) override; // Paint

private:
  QString m_text;
  QTimer m_hideTimer;
  QPointer<QWidget> m_over;
};

// The window for a measured text: (Left - side, Top, Right + side, Bottom + first-line height
// + foot + top + 4); a blank text's empty rectangle stays empty.
QRect hintWindowRect(const rHintRect &measured, const rGlobalTipParam &tip);

// Where a window of rect's size lands on the virtual desktop: moved back by its overflow past
// the desktop's right or bottom edge, then not left of or above it.
QPoint hintPlacement(const QRect &rect, const QRect &desktop);

// The program's one hint window, made on first use.
TLexmHint *lexmHint();
// Hides the hint window when it exists.
void hideLexmHint();
// Installs the application filter and the hint pause; once per application.
void installLexmHints();
