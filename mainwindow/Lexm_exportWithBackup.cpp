// The road a plugin and a script export share: the question over an existing file, the backup,
// the job and the write, and the backup taken back when the write does not happen.
#include "mainwindow/Lexm_jobFrame.h"
#include "mainwindow/Lexm_main.h"

#include "core/Lexm_backup.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"

#include <QFileInfo>

void TForm1::exportWithBackup(const QString &target, const QString &fileName, bool noBackup,
                              const QString &jobText, const std::function<bool(QString *why)> &write,
                              const std::function<void()> &written) {
  const bool exists = QFileInfo::exists(target);
  const QString backupNote =
      noBackup || !espBackupOptSimple ? QString() : getRes(QStringLiteral("Fbk_FinalizeBackup"));
  if (exists && host().showDialog(getResFmt(QStringLiteral("Fbk_FinalizeConfirm"), {fileName, backupNote}),
                                  mbYes | mbNo, 0) != mrYes)
    return;
  // A file that is not there (never written, or moved or deleted since it was loaded) has
  // nothing to back up; a backup that failed writes nothing.
  QString backupPath;
  const quint32 backupStart = getTickCount();
  if (!noBackup && exists && !backupEsp(target, &backupPath)) {
    // No job began (a failed backup writes nothing), but the log closes this command's lines
    // as a job would.
    logJobEnd(backupStart);
    return;
  }

  tJobGuard job(this, jobText);
  if (!job.active()) {
    restoreBackup(backupPath, target);
    return;
  }
  QString why;
  bool ok = false;
  try {
    ok = write(&why);
  } catch (...) {
    // Memory run out while the file was built: it was never touched, and its duplicate goes
    // before the job frame reports.
    restoreBackup(backupPath, target);
    throw;
  }
  if (!ok) {
    // The write is atomic, so the original is still whole at its path: the backup made for
    // the write is only a duplicate of it.
    restoreBackup(backupPath, target);
    addLog(saveErrorText(target, why), true, mbOk);
    return;
  }
  logBackupPath(backupPath);
  written();
}
