#include "mainwindow/Lexm_application.h"

#include "core/Lexm_globals.h"

#include <new>
#include <utility>

namespace {
tApplication *programApp() {
  return dynamic_cast<tApplication *>(QCoreApplication::instance());
}
} // namespace

tApplication::tApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool tApplication::notify(QObject *receiver, QEvent *event) {
  // A timer's handler may run inside a job's event pumping: that job goes on after the
  // handler failed, and ends through its own frame.
  const bool jobRanBefore = !isIdle;
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc &) {
    // The handler's own frames, job guards among them, have been left; what it changed before
    // is its own to undo, as with any failed work.
  }
  const QString job = std::exchange(stoppedJob, QString());
  try {
    if (noMemoryReport)
      noMemoryReport(job, jobRanBefore);
  } catch (const std::bad_alloc &) {
    // Not even the message fits: the program goes on without it rather than ending.
  }
  return true;
}

void tApplication::setNoMemoryReport(tNoMemoryReport report) {
  if (tApplication *app = programApp())
    app->noMemoryReport = std::move(report);
}

void tApplication::noteJobStopped(const QString &jobMessage) {
  if (tApplication *app = programApp())
    app->stoppedJob = jobMessage;
}
