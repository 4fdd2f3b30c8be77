#pragma once
// A modal window nobody answers holds its test in the window's event loop until the run's
// time-out. Every test program starts this guard in its main: a modal window still open after
// far longer than any test takes to answer its own fails the running test, naming the window,
// and is closed the way no button closes it.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class tModalGuard : public QObject {
public:
  // Tests answer their dialogs within milliseconds; the slowest waits for the keyboard focus
  // for 30 s before it gives up on its own.
  static constexpr int defaultLimitMs = 60000;

  explicit tModalGuard(int limitMs = defaultLimitMs);
  ~tModalGuard() override;
  // The guard main started; a test may shorten its limit (and must set it back).
  static tModalGuard *instance();
  void setLimit(int ms) { limitMs = ms; }
  int limit() const { return limitMs; }

private:
  void check();
  QTimer poll;
  QPointer<QWidget> seen;
  QElapsedTimer since;
  int limitMs;
};

// The title and texts of a modal window, the program's message included, for a failure line.
QString modalWindowTexts(QWidget *w);
// Ends a modal window without any answer: a dialog with result 0 (the message dialog then
// gives its most cautious button), any other window by closing it. A dialog's reject() may
// refuse, since Escape does nothing on a question without Cancel.
void closeUnansweredModal(QWidget *w);
