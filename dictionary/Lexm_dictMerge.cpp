#include "dictionary/Lexm_dictMerge.h"

#include "core/Lexm_backup.h"
#include "core/Lexm_fileNames.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_exactTranslate.h"
#include "dictionary/Lexm_userDictSave.h"
#include "dictionary/Lexm_vocabCatalog.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString existingFile(const QString &path) {
  const QString resolved = resolvePathNoCase(path);
  return QFileInfo(resolved).isFile() ? resolved : QString();
}

void freeTempLists() {
  for (tSkyStrList &list : tempLists)
    list.clear();
}

// What the merge and the apply read: partial records stay partial, every other record is
// translated, and a pair met twice keeps translated when either copy had it.
bool readForMergeOrApply(const QString &path) {
  qint32 count = 0;
  return readVkbFile(tempLists, path, 0, count, {sStrParam::incompleteTrans}, {sStrParam::translated}, false);
}

std::vector<int> inTreeOrder(QList<int> rows, const tVocabCatalog &catalog) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<int> out;
  for (int row : rows)
    if (row >= 0 && row < catalog.count())
      out.push_back(row);
  return out;
}

} // namespace

// ---- the merge name --------------------------------------------------------------------

QString longestCommonPrefix(const QString &a, const QString &b) {
  const qsizetype n = std::min(a.size(), b.size());
  qsizetype i = 0;
  while (i < n && a[i] == b[i])
    ++i;
  return a.left(i);
}

QString commonPrefixOfList(const QStringList &names) {
  if (names.isEmpty())
    return QString();
  QString prefix = names.first();
  for (qsizetype i = 1; i < names.size() && !prefix.isEmpty(); ++i)
    prefix = longestCommonPrefix(prefix, names[i]);
  return prefix;
}

bool isAcceptableMergeName(const QString &text) {
  if (std::any_of(text.begin(), text.end(), [](QChar c) { return badFileNameChars.contains(c); }))
    return false;
  return text != getRes(QStringLiteral("inputMergeName")) && !trimBlanksAndControls(text).isEmpty();
}

QString mergeNameOf(const QString &text) {
  // Trimmed again after the refused characters went: " a/ b " must not become " a b".
  return trimBlanksAndControls(cleanFileName(text));
}

// ---- merging ---------------------------------------------------------------------------

QStringList selectedUserDictNames(const tVocabCatalog &catalog, QList<int> rows) {
  QStringList names;
  for (int row : inTreeOrder(std::move(rows), catalog))
    if (catalog.isUser(row))
      names.append(catalog.folder(row)->s);
  return names;
}

bool mergeReplacesAnother(const QString &name, const QStringList &names) {
  if (name.isEmpty() || names.contains(name, Qt::CaseInsensitive))
    return false;
  return !existingFile(joinFolder(userDictFolder, userDictFileOf(name))).isEmpty();
}

bool mergeVkbFiles(const QString &name, const QStringList &names, tUserDictHooks &hooks) {
  if (name.isEmpty())
    return false;
  freeTempLists();
  tDictJobGuard job(hooks, getRes(QStringLiteral("Fbk_MergeVkb")));
  QString folderWhy;
  if (!makeFolder(userDictFolder, &folderWhy)) {
    addLog(saveErrorText(joinFolder(userDictFolder, userDictFileOf(name)), folderWhy), true, mbOk);
    freeTempLists();
    return false;
  }
  QDir().mkpath(userDictBackups());

  QStringList read;
  for (const QString &source : names) {
    const QString file = userDictFileOf(source);
    const QString path = existingFile(joinFolder(userDictFolder, file));
    if (path.isEmpty())
      continue;
    // A damaged file has been reported by the reader; its records before the damage are
    // merged and the file itself is kept among the backups.
    readForMergeOrApply(path);
    read.append(file);
  }
  host().processEvents();

  const QString target = userDictFileOf(name);
  const QString targetPath = joinFolder(userDictFolder, target);
  const QString original = existingFile(targetPath);
  QString backupPath;
  // Without its backup the target would be written over as the only copy.
  const bool backedUp = vkbBackupCount <= 0 || original.isEmpty() || backupVkb(target, hooks, &backupPath);
  QString why;
  const bool ok = backedUp && writeVkbFile(targetPath, &why);
  if (ok) {
    pruneVkbBackups(target);
    // Only now that their merge is on disk do the sources leave the dictionary folder; one
    // merged into itself is the file just written, its old content already in its backup.
    QStringList notMoved;
    for (const QString &file : read) {
      if (sameText(file, target))
        continue;
      QString failure;
      if (vkbBackupCount > 0 && !moveVkbToBackups(file, hooks, &failure))
        notMoved.append(failure);
      pruneVkbBackups(file);
    }
    // A merge whose sources stayed behind is no plain success: one message says what was
    // written and which sources stay, and why.
    if (notMoved.isEmpty())
      addLog(getResFmt(QStringLiteral("Fbk_Saved"), {target}), true, mbNotice);
    else
      addLog(resLines(QStringList{getResFmt(QStringLiteral("Fbk_MergeSourcesKept"), {target})} + notMoved),
             true, mbOk);
  } else {
    restoreBackup(backupPath, original);
    // A failed backup has shown its cause already: that the merge was not written is then
    // only a log line, one failure being one message.
    addLog(saveErrorText(resolvePathNoCase(targetPath), why), backedUp, mbOk);
  }
  freeTempLists();
  return ok;
}

// ---- deleting --------------------------------------------------------------------------

bool deleteToRecycleBin(const QString &path, const QString &dictName, tUserDictHooks &hooks) {
  if (host().showDialog(getResFmt(QStringLiteral("Ask_DeleteVkb"), {dictName}), mbYes | mbNo, 0) != mrYes)
    return false;
  const QString file = existingFile(path);
  bool moved = false;
  QString why;
  try {
    moved = !file.isEmpty() && hooks.moveToTrash(file, &why) && !QFileInfo::exists(file);
  } catch (const std::exception &e) {
    moved = false;
    why = exceptionCause(e);
  } catch (...) {
    moved = false;
  }
  if (!moved) {
    const QString named = file.isEmpty() ? path : file;
    const QString cause = causeOf(why);
    addLog(cause.isEmpty() ? getResFmt(QStringLiteral("Fbk_DeleteVkbError"), {named})
                           : getResFmt(QStringLiteral("Fbk_DeleteVkbErrorWhy"), {named, cause}),
           true, mbOk);
  }
  return moved;
}

bool deleteUserDict(tVocabCatalog &catalog, int focusedRow, tUserDictHooks &hooks) {
  if (!isFocusedUserDict(catalog, focusedRow))
    return false;
  // Taken before the question: a save on Yes may rebuild the tree.
  const QString name = catalog.folder(focusedRow)->s;
  if (!askSaveIfModified(catalog, hooks))
    return false;
  return deleteToRecycleBin(joinFolder(userDictFolder, userDictFileOf(name)), name, hooks);
}

// ---- applying --------------------------------------------------------------------------

QStringList applySelectedVkb(tVocabCatalog &catalog, QList<int> rows, tUserDictHooks &hooks) {
  appliedDictNames.clear();
  catalog.unlockAllDicts();
  for (tSkyStrList &l : userDictAlternatives)
    l.clear();
  QStringList names;
  for (int row : inTreeOrder(std::move(rows), catalog)) {
    const tSkyFolder *f = catalog.folder(row);
    if (!catalog.isChecked(row) || !catalog.isUser(row) || !f->fparams.contains(sFdrParam::fdrLoaded))
      continue;
    names.append(f->s);
    catalog.setFlag(row, sFdrParam::fdrLocked, true);
    appliedDictNames.append(f->s);
  }
  if (!names.isEmpty())
    applyVkbList(names, hooks);
  return names;
}

void applyVkbList(const QStringList &names, tUserDictHooks &hooks) {
  freeTempLists();
  tDictJobGuard job(hooks, getRes(QStringLiteral("Fbk_applyVKB")));
  QStringList read;
  for (const QString &name : names) {
    const QString path = existingFile(joinFolder(userDictFolder, userDictFileOf(name)));
    if (path.isEmpty())
      continue;
    // A damaged file keeps what was read before the damage: it is applied too.
    readForMergeOrApply(path);
    read.append(QFileInfo(path).fileName());
  }
  applyTempLists(hooks, read.join(QStringLiteral(", ")));
  keepAmbiguousUserEntries();
  addLog(QString(41, u'-'));
  exactTranslateAll(hooks);
  freeTempLists();
}
