#pragma once
// The program's application object. Qt cannot carry an exception through its event delivery:
// one that leaves an event handler ends the program. The commands, keys and dropped files the
// main window runs catch memory running out themselves (runReportingNoMemory); this is the net
// under everything else a handler may start (a timer's work, a key in the editor window), so
// that running out of memory stops that work and the program goes on with what it holds.
#include <QApplication>
#include <QString>
#include <functional>

class tApplication : public QApplication {
public:
  tApplication(int &argc, char **argv);
  bool notify(QObject *receiver, QEvent *event) override;

  // What to do when memory ran out under a handler, given the name of the job the exception
  // stopped (empty when it stopped none) and whether a job was running before the handler
  // began: that job is not the handler's to end. The main window installs it while it lives.
  using tNoMemoryReport = std::function<void(const QString &stoppedJob, bool jobRanBefore)>;
  static void setNoMemoryReport(tNoMemoryReport report);
  // A job frame left by an exception notes its job here, so the report can name it.
  static void noteJobStopped(const QString &jobMessage);

private:
  tNoMemoryReport noMemoryReport;
  QString stoppedJob;
};
