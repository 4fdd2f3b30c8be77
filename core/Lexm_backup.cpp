#include "core/Lexm_backup.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString backupTimeStamp(const QDateTime &now) {
  return now.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
}

bool moveToBackup(const QString &source, const QString &target, const tFileMover &mover,
                  QString *backupPath) {
  if (backupPath)
    backupPath->clear();
  try {
    QString movedTo;
    // The mover's word is not enough: see the header.
    if (!mover(source, target, &movedTo))
      return false;
    if (movedTo.isEmpty())
      movedTo = target;
    const bool done = QFileInfo(movedTo).isFile() && !QFileInfo::exists(source);
    if (done && backupPath)
      *backupPath = movedTo;
    return done;
  } catch (...) {
    return false;
  }
}

bool renameNoReplace(const QString &source, const QString &target, QString *movedTo) {
  if (movedTo)
    movedTo->clear();
  // QFile::rename refuses an existing target; the explicit test also covers a target that
  // differs only in letter case on a case-sensitive file system.
  if (QFileInfo::exists(resolvePathNoCase(target)) || !QFile::rename(source, target))
    return false;
  if (movedTo)
    *movedTo = target;
  return true;
}

void restoreBackup(const QString &backupPath, const QString &original) {
  if (backupPath.isEmpty() || QFileInfo::exists(original))
    return;
  QFile::rename(backupPath, original);
}

namespace {

tGameFileBackupHooks defaultHooks() {
  return {[] { return QDateTime::currentDateTime(); }, renameNoReplace,
          [](const QString &s, const QString &t, QString *m) { return moveFileToFolder(s, t, m); }};
}

} // namespace

tGameFileBackupHooks &gameFileBackupHooks() {
  static tGameFileBackupHooks hooks = defaultHooks();
  return hooks;
}

void resetGameFileBackupHooks() {
  gameFileBackupHooks() = defaultHooks();
}

bool backupEsp(const QString &fileName, QString *backupPath) {
  if (backupPath)
    backupPath->clear();
  if (!espBackupOptSimple)
    return true;
  const tGameFileBackupHooks &hooks = gameFileBackupHooks();
  bool done = false;
  try {
    const QString source = resolvePathNoCase(fileName);
    const QFileInfo info(source);
    const QString name = info.fileName() + u'.' + backupTimeStamp(hooks.now());
    if (espBackupOptFolder)
      done = moveToBackup(source, joinFolder(espBackupFolder, name), hooks.moveToFolder, backupPath);
    else
      done = moveToBackup(source, QDir(info.absolutePath()).filePath(name), hooks.renameInPlace, backupPath);
  } catch (...) {
    done = false;
  }
  if (!done)
    addLog(getRes(QStringLiteral("Fbk_RenameError")), true, mbOk);
  return done;
}

void logBackupPath(const QString &backupPath) {
  if (!backupPath.isEmpty())
    addLog(getResFmt(QStringLiteral("Fbk_BackupSaved"), {backupPath}));
}
