#include "core/Lexm_trash.h"

#include "core/Lexm_files.h"
#include "core/Lexm_resText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <exception>

namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Creates path and whichever folders above it are missing, each owner-only.
bool makeOwnerOnlyPath(const QString &path) {
  QStringList missing;
  QString dir = QDir::cleanPath(path);
  while (!QFileInfo::exists(dir)) {
    missing.prepend(dir);
    const QString up = QFileInfo(dir).path();
    if (up == dir)
      break;
    dir = up;
  }
  for (const QString &d : missing)
    if (!QDir().mkdir(d, ownerOnly) && !QFileInfo(d).isDir())
      return false;
  return QFileInfo(path).isDir();
}

// The name the file gets in the trash at the n-th try: its own, then with " (n)" before its
// extension, so that it still opens as what it is once restored by hand.
QString trashNameFor(const QFileInfo &file, int n) {
  if (n == 1)
    return file.fileName();
  const QString counter = QStringLiteral(" (") + QString::number(n) + u')';
  const QString suffix = file.suffix();
  return suffix.isEmpty() ? file.fileName() + counter : file.completeBaseName() + counter + u'.' + suffix;
}

// The note that lets a file manager put the file back: its path, escaped as in a URL, and the
// time of deletion in local time.
QByteArray trashInfoOf(const QString &path, const QDateTime &when) {
  return QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(path, "/") +
         QByteArrayLiteral("\nDeletionDate=") +
         when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

QString systemCause(int err) {
  return QString::fromLocal8Bit(::strerror(err));
}

// The reason as the messages take it, without a full stop of its own.
QString trimmedCause(const QString &reason) {
  QString cause = reason.trimmed();
  if (cause.endsWith(u'.'))
    cause.chop(1);
  return cause;
}

bool moveIntoHomeTrash(const QString &path, QString &cause) {
  const QFileInfo file(path);
  if (!file.isFile()) {
    cause = systemCause(file.exists() ? EISDIR : ENOENT);
    return false;
  }
  const QString trash = homeTrashFolder();
  if (!ensureHomeTrash()) {
    for (const QString &folder : {trash + QStringLiteral("/files"), trash + QStringLiteral("/info")})
      if (!QFileInfo(folder).isDir()) {
        cause = getResFmt(QStringLiteral("Fbk_FolderNotMade"), {folder});
        return false;
      }
  }
  const QString source = file.absoluteFilePath();
  const QByteArray info = trashInfoOf(source, QDateTime::currentDateTime());
  for (int n = 1; n < 10000; ++n) {
    const QString name = trashNameFor(file, n);
    const QString infoPath = trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
    const QString trashedPath = trash + QStringLiteral("/files/") + name;
    // The note first, whole, as a new file: its name is the claim on the name in files/, and
    // a file in the trash without its note could never be put back.
    QString failure;
    bool taken = false;
    if (!saveNewFile(infoPath, info, &failure, &taken)) {
      if (taken)
        continue;
      cause = getResFmt(QStringLiteral("Fbk_TrashInfoNotSaved"), {infoPath, trimmedCause(failure)});
      return false;
    }
    if (moveFileNoReplace(source, trashedPath, &failure, &taken))
      return true;
    // Undone: the note goes again, and the file is still where it was.
    QFile::remove(infoPath);
    if (!taken) {
      cause = trimmedCause(failure);
      return false;
    }
  }
  cause = systemCause(EEXIST);
  return false;
}

} // namespace

QString homeTrashFolder() {
  // The data folder Qt's own move uses, so that both mean the same trash.
  return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Trash"));
}

bool ensureHomeTrash() {
  const QString trash = homeTrashFolder();
  return makeOwnerOnlyPath(trash + QStringLiteral("/files")) &&
         makeOwnerOnlyPath(trash + QStringLiteral("/info"));
}

bool moveToDesktopTrash(const QString &path, QString *why) {
  QString cause;
  bool moved = false;
  try {
    moved = moveIntoHomeTrash(path, cause);
  } catch (const std::exception &e) {
    cause = exceptionCause(e);
  }
  if (!moved && why)
    *why = cause;
  return moved;
}
