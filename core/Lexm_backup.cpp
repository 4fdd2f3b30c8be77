#include "core/Lexm_backup.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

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

bool keepBackup(const QString &source, const QString &target, const tFileKeeper &keeper, QString *backupPath,
                QString *why) {
  if (backupPath)
    backupPath->clear();
  QString cause;
  bool done = false;
  try {
    QString keptAs;
    // A loop of links or no file at all behind the name: nothing to keep, and the cause says why.
    const QString file = writeTargetOf(source, &cause);
    // The keeper's word is not enough: a backup that is not there protects nothing.
    if (!file.isEmpty() && keeper(file, target, &keptAs, &cause)) {
      if (keptAs.isEmpty())
        keptAs = target;
      done = QFileInfo(keptAs).isFile() && QFileInfo(source).isFile();
      if (done && backupPath)
        *backupPath = keptAs;
      cause.clear();
    }
  } catch (const std::exception &e) {
    cause = exceptionCause(e);
  } catch (...) {
    cause.clear();
  }
  if (!done && why)
    *why = cause.isEmpty() ? getResFmt(QStringLiteral("Fbk_NotMoved"), {target}) : cause;
  return done;
}

bool keepNoReplace(const QString &source, const QString &target, QString *keptAs, QString *why) {
  if (keptAs)
    keptAs->clear();
  // keepFileCopy refuses an existing target; the explicit test also covers a target that
  // differs only in letter case on a case-sensitive file system.
  const QString taken = resolvePathNoCase(target);
  if (QFileInfo::exists(taken) || QFileInfo(taken).isSymLink()) {
    if (why)
      *why = getResFmt(QStringLiteral("Fbk_NameTaken"), {taken});
    return false;
  }
  if (!keepFileCopy(source, target, why))
    return false;
  if (keptAs)
    *keptAs = target;
  return true;
}

bool sameFileContent(const QString &a, const QString &b) {
  struct stat sa {
  }, sb{};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
      ::stat(QFile::encodeName(b).constData(), &sb) != 0)
    return false;
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
    return true;
  if (sa.st_size != sb.st_size)
    return false;
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
    return false;
  constexpr qint64 chunk = 1 << 20;
  while (!fa.atEnd()) {
    const QByteArray x = fa.read(chunk);
    if (x.isEmpty() || x != fb.read(chunk))
      return false;
  }
  return fb.atEnd();
}

void restoreBackup(const QString &backupPath, const QString &original) {
  if (backupPath.isEmpty())
    return;
  try {
    const QString target = writeTargetOf(original);
    if (target.isEmpty())
      return; // nothing a file could be put back at
    if (!QFileInfo::exists(target)) {
      // Across file systems too (a backup folder on another disk), whole or not at all.
      moveFileNoReplace(backupPath, target);
      return;
    }
    // A backup of content that is still in place is only a duplicate: it would count among
    // the kept backups and push an older, different one out.
    if (sameFileContent(backupPath, target))
      QFile::remove(backupPath);
  } catch (...) {
    // Housekeeping after a failure already reported; the original is whole either way.
  }
}

namespace {

// The newest backup of the file named name in folder: name, "." and a time stamp, and a counter
// " (n)" after a second backup of the same second; empty when there is none.
QString newestBackupIn(const QString &folder, const QString &name) {
  static const QRegularExpression stampedTail(
      QStringLiteral("^\\.([0-9]{4}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2})(?: \\(([0-9]{1,9})\\))?$"));
  QString newest;
  QString newestStamp;
  qint64 newestCounter = 0;
  const QDir dir(folder);
  for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
    if (entry.size() <= name.size() || !sameText(entry.left(name.size()), name))
      continue;
    const QRegularExpressionMatch m = stampedTail.match(entry.mid(name.size()));
    if (!m.hasMatch())
      continue;
    const QString stamp = m.captured(1);
    const qint64 counter = m.captured(2).isEmpty() ? 1 : m.captured(2).toLongLong();
    if (newest.isEmpty() || stamp > newestStamp || (stamp == newestStamp && counter > newestCounter)) {
      newest = entry;
      newestStamp = stamp;
      newestCounter = counter;
    }
  }
  return newest.isEmpty() ? QString() : dir.filePath(newest);
}

tGameFileBackupHooks defaultHooks() {
  return {[] { return QDateTime::currentDateTime(); }, keepNoReplace,
          [](const QString &s, const QString &t, QString *m, QString *w) {
            return keepFileCopyInFolder(s, t, m, w);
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
    // Each export killed after its backup would otherwise leave one more name of the same
    // unreplaced file, and the distinct older versions would be lost among them.
    const QString folder = espBackupOptFolder ? resolvePathNoCase(espBackupFolder) : info.absolutePath();
    const QString newest = folder.isEmpty() ? QString() : newestBackupIn(folder, info.fileName());
    if (!newest.isEmpty() && sameFileContent(newest, writeTargetOf(source))) {
      done = true;
      if (backupPath)
        *backupPath = newest;
    } else if (espBackupOptFolder)
      done = keepBackup(source, joinFolder(espBackupFolder, name), hooks.keepInFolder, backupPath, &why);
    else
      done =
          keepBackup(source, QDir(info.absolutePath()).filePath(name), hooks.keepInPlace, backupPath, &why);
  } catch (const std::exception &e) {
    done = false;
    why = exceptionCause(e);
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
