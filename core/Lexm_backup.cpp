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

// Some of the system's words come with a full stop of their own, and the message adds one.
QString causeOf(const QString &reason) {
  QString cause = reason.trimmed();
  if (cause.endsWith(u'.'))
    cause.chop(1);
  return cause;
}

QString saveErrorText(const QString &file, const QString &reason) {
  const QString cause = causeOf(reason);
  return cause.isEmpty() ? getResFmt(QStringLiteral("Fbk_SavedError"), {file})
                         : getResFmt(QStringLiteral("Fbk_SavedErrorWhy"), {file, cause});
}

QString backupErrorText(const QString &file, const QString &reason) {
  const QString cause = causeOf(reason);
  return cause.isEmpty() ? getRes(QStringLiteral("Fbk_RenameError"))
                         : getResFmt(QStringLiteral("Fbk_RenameErrorWhy"), {file, cause});
}

bool moveToBackup(const QString &source, const QString &target, const tFileMover &mover, QString *backupPath,
                  QString *why) {
  if (backupPath)
    backupPath->clear();
  QString cause;
  bool done = false;
  try {
    QString movedTo;
    // The mover's word is not enough: see the header.
    if (mover(source, target, &movedTo, &cause)) {
      if (movedTo.isEmpty())
        movedTo = target;
      done = QFileInfo(movedTo).isFile() && !QFileInfo::exists(source);
      if (done && backupPath)
        *backupPath = movedTo;
      cause.clear();
    }
  } catch (const std::exception &e) {
    cause = QString::fromUtf8(e.what());
  } catch (...) {
    cause.clear();
  }
  if (!done && why)
    *why = cause.isEmpty() ? getResFmt(QStringLiteral("Fbk_NotMoved"), {target}) : cause;
  return done;
}

bool renameNoReplace(const QString &source, const QString &target, QString *movedTo, QString *why) {
  if (movedTo)
    movedTo->clear();
  // QFile::rename refuses an existing target; the explicit test also covers a target that
  // differs only in letter case on a case-sensitive file system.
  const QString taken = resolvePathNoCase(target);
  if (QFileInfo::exists(taken)) {
    if (why)
      *why = getResFmt(QStringLiteral("Fbk_NameTaken"), {taken});
    return false;
  }
  QFile file(source);
  if (!file.rename(target)) {
    if (why)
      *why = file.errorString();
    return false;
  }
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
          [](const QString &s, const QString &t, QString *m, QString *w) {
            return moveFileToFolder(s, t, m, w);
          }};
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
  QString source = fileName;
  QString why;
  bool done = false;
  try {
    source = resolvePathNoCase(fileName);
    const QFileInfo info(source);
    const QString name = info.fileName() + u'.' + backupTimeStamp(hooks.now());
    if (espBackupOptFolder)
      done = moveToBackup(source, joinFolder(espBackupFolder, name), hooks.moveToFolder, backupPath, &why);
    else
      done = moveToBackup(source, QDir(info.absolutePath()).filePath(name), hooks.renameInPlace, backupPath,
                          &why);
  } catch (const std::exception &e) {
    done = false;
    why = QString::fromUtf8(e.what());
  } catch (...) {
    done = false;
  }
  if (!done)
    addLog(backupErrorText(source, why), true, mbOk);
  return done;
}

void logBackupPath(const QString &backupPath) {
  if (!backupPath.isEmpty())
    addLog(getResFmt(QStringLiteral("Fbk_BackupSaved"), {backupPath}));
}
