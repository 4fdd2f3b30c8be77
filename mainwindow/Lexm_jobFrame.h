#pragma once
// The job frame around every long operation, and the guard that keeps a job's event pumping
// from starting a second command: while a job runs, only the modal dialog in front gets
// input, Escape becomes the cancel request, and everything else the user does is dropped.
#include "core/Lexm_host.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>

class TForm1;
class QAction;
class QWidget;

// The main window's host: log view, message dialog, progress bar, time-paced event pumping.
class tMainHost : public tHost {
public:
  explicit tMainHost(TForm1 *form);

  void appendLog(const QString &line) override;
  int showDialog(const QString &text, int flags, int timeoutMs) override;
  void setProgressMax(int max) override;
  void setProgressPos(int pos) override;
  // Lets events run at most every pumpIntervalMs, so big loops stay fast.
  void processEvents() override;
  bool isCancelRequested() const override;
  bool isStringSelected(const tSkyStr *s) const override;

  // Lets events run now, whatever the pace.
  void pumpNow();

  static constexpr int pumpIntervalMs = 30;

private:
  TForm1 *form;
  QElapsedTimer sincePump;
};

// Application-wide filter of the main window: the key preview while idle, the input guard
// while a job runs.
class tBusyFilter : public QObject {
public:
  explicit tBusyFilter(TForm1 *form);
  bool eventFilter(QObject *watched, QEvent *event) override;

  // True when the object belongs to the modal dialog in front (or one of its popups).
  static bool addressedToModal(QObject *o);

private:
  void keyPreview(QObject *watched, QEvent *event);
  TForm1 *form;
};

// beginJob on construction and endJob on every way out; a job started while another runs
// does neither, since jobs never nest.
class tJobGuard {
public:
  tJobGuard(TForm1 *form, const QString &message, bool logIt = true, bool lockAll = true);
  ~tJobGuard();
  tJobGuard(const tJobGuard &) = delete;
  tJobGuard &operator=(const tJobGuard &) = delete;
  bool active() const { return m_active; }

private:
  TForm1 *form;
  bool m_active;
  QString message;
  int exceptionsAtStart;
};

// Runs work the user asked for while the window is idle (a command, a key, a dropped or recent
// file). Memory that runs out inside it ends that work, not the program: the job frames it
// opened close on the way out, a job it left open is ended, and a message names workName.
// False when the work was stopped so. What the work changed before is its own to undo.
bool runReportingNoMemory(TForm1 *form, const QString &workName, const std::function<void()> &work);
// The message of memory run out under work the user started: with endOpenJob (the work began
// while idle) a job it left open is ended; a job that ran before the work began goes on and
// ends through its own frame. The message names workName, or says only that the work was
// stopped when workName is empty.
void reportNoMemory(TForm1 *form, const QString &workName, bool endOpenJob);
// The name that message gives a command: its caption, or a tool button's hint; fallback
// without an action.
QString commandCaption(const QAction *a, const QString &fallback);

// The elapsed-time line of a finished job: the text of "FbK_Total", then the seconds with
// two decimals and a "." whatever the language file says, then "s".
QString jobTimeLine(const QString &totalText, quint32 elapsedMs);
// The line between jobs in the log.
QString jobSeparatorLine();
// The time line since startTick and the separator: how a job ends in the log, and how a
// command that failed before its job could begin (a backup refused) ends there too, so the
// next job's lines do not run on from its message.
void logJobEnd(quint32 startTick);
