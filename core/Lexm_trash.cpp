#include "core/Lexm_trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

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

// A trash's files/ folder: in the home trash, or in a disk's "$topdir/.Trash/$uid" or
// "$topdir/.Trash-$uid".
bool isTrashFilesFolder(const QString &folder) {
  const QFileInfo files(folder);
  if (files.fileName() != QLatin1String("files"))
    return false;
  const QString trash = QDir::cleanPath(files.path());
  if (trash == QDir::cleanPath(homeTrashFolder()))
    return true;
  const QFileInfo trashInfo(trash);
  return trashInfo.fileName().startsWith(QLatin1String(".Trash-")) ||
         QFileInfo(trashInfo.path()).fileName() == QLatin1String(".Trash");
}

// Takes back a move that went somewhere that is no trash, with the note written beside it.
void undoMove(const QString &movedTo, const QString &path) {
  const QFileInfo moved(movedTo);
  if (!QFile::rename(movedTo, path))
    return;
  const QString top = QFileInfo(moved.path()).path();
  QFile::remove(top + QStringLiteral("/info/") + moved.fileName() + QStringLiteral(".trashinfo"));
  // The two folders were made for this move alone; anything else in them stays.
  QDir().rmdir(top + QStringLiteral("/info"));
  QDir().rmdir(moved.path());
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

bool moveToDesktopTrash(const QString &path) {
  if (!QFileInfo(path).isFile() || !ensureHomeTrash())
    return false;
  QString movedTo;
  if (!QFile::moveToTrash(path, &movedTo))
    return false;
  if (QFileInfo::exists(path))
    return false;
  if (movedTo.isEmpty() || !QFileInfo(movedTo).exists() || !isTrashFilesFolder(QFileInfo(movedTo).path())) {
    if (!movedTo.isEmpty())
      undoMove(movedTo, path);
    return false;
  }
  return true;
}
