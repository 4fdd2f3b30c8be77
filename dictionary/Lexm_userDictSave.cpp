#include "dictionary/Lexm_userDictSave.h"

#include "core/Lexm_backup.h"
#include "core/Lexm_files.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_vocabCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

// ---- backups ---------------------------------------------------------------------------

namespace {

// A backup's name split into its time-stamped part and the counter a second backup within
// the same second gets (" (2)", " (3)", ...; 1 when there is none). The counter is compared
// as a number: by name, "(10)" would come before "(2)" and a newer copy be pruned first.
struct rBackupOrder {
  QString stamped;
  qint64 counter = 1;
};

rBackupOrder backupOrderOf(const QString &name) {
  static const QRegularExpression counterAtEnd(QStringLiteral(" \\(([0-9]{1,9})\\)$"));
  const QRegularExpressionMatch m = counterAtEnd.match(name);
  if (!m.hasMatch())
    return {name, 1};
  return {name.left(m.capturedStart()), m.captured(1).toLongLong()};
}

bool olderBackup(const QString &a, const QString &b) {
  const rBackupOrder x = backupOrderOf(a), y = backupOrderOf(b);
  const int byStamp = compareText(x.stamped, y.stamped);
  return byStamp != 0 ? byStamp < 0 : x.counter < y.counter;
}

// The name of a new backup made at stamp: after the last one of that second, so that it
// never takes the free name of a pruned earlier one and is pruned first as the oldest.
QString newBackupName(const QString &file, const QString &stamp) {
  const QString stamped = file + u'.' + stamp;
  qint64 last = 0;
  for (const QString &name : QDir(userDictBackups()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const rBackupOrder order = backupOrderOf(name);
    if (sameText(order.stamped, stamped))
      last = std::max(last, order.counter);
  }
  return last == 0 ? stamped : stamped + QStringLiteral(" (%1)").arg(last + 1);
}

} // namespace

namespace {

// The dictionary's path in the user-dictionary folder, as the backup and the messages name it.
QString vkbPath(const QString &file) {
  return resolvePathNoCase(joinFolder(userDictFolder, file));
}

QString newBackupTarget(const QString &file, tUserDictHooks &hooks) {
  return joinFolder(userDictBackups(), newBackupName(file, backupTimeStamp(hooks.now())));
}

bool keepVkbBackup(const QString &file, tUserDictHooks &hooks, QString *backupPath, QString *why) {
  return keepBackup(
      vkbPath(file), newBackupTarget(file, hooks),
      [&hooks](const QString &s, const QString &t, QString *m, QString *w) {
        return hooks.backupFile(s, t, m, w);
      },
      backupPath, why);
}

} // namespace

bool backupVkb(const QString &file, tUserDictHooks &hooks, QString *backupPath) {
  QString why;
  const bool done = keepVkbBackup(file, hooks, backupPath, &why);
  if (!done)
    addLog(backupErrorText(vkbPath(file), why), true, mbOk);
  return done;
}

bool backupVkb(const QString &file) {
  return backupVkb(file, noUserDictHooks());
}

bool moveVkbToBackups(const QString &file, tUserDictHooks &hooks, QString *failure) {
  const QString source = vkbPath(file);
  const QString target = newBackupTarget(file, hooks);
  QString cause;
  bool done = false;
  try {
    QString movedTo;
    // The mover's word is not enough: the file must be there and gone from here.
    if (hooks.moveFile(source, target, &movedTo, &cause)) {
      done = QFileInfo(movedTo.isEmpty() ? target : movedTo).isFile() && !QFileInfo::exists(source) &&
             !QFileInfo(source).isSymLink();
      cause.clear();
    }
  } catch (const std::exception &e) {
    cause = exceptionCause(e);
  } catch (...) {
    cause.clear();
  }
  if (!done) {
    const QString text = backupErrorText(
        source, cause.isEmpty() ? getResFmt(QStringLiteral("Fbk_NotMoved"), {target}) : cause);
    if (failure)
      *failure = text;
    else
      addLog(text, true, mbOk);
  }
  return done;
}

void pruneVkbBackups(const QString &file) {
  try {
    const QString prefix = file + u'.';
    const QDir dir(userDictBackups());
    // A name prefix, not a wildcard pattern: add-on names may hold "[" or "*", and the
    // counter of a second backup in the same second follows the time stamp.
    QStringList names;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
      if (name.size() >= prefix.size() && sameText(name.left(prefix.size()), prefix))
        names.append(name);
    std::sort(names.begin(), names.end(), olderBackup);
    names.erase(std::unique(names.begin(), names.end(), sameText), names.end());
    const qsizetype keep = std::max<qint32>(vkbBackupCount, 0);
    // The count is of distinct versions, newest first. A save killed after its backup leaves a
    // second name of the file it did not replace, and the next save's backup is a third: each
    // further name of a content already kept goes, and so does an empty file (no dictionary
    // has 0 bytes: a copy cut short by a full disk), so that neither pushes an older version out.
    QStringList kept;
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
      const QString path = dir.filePath(*it);
      const bool extra = kept.size() >= keep || QFileInfo(path).size() == 0 ||
                         std::any_of(kept.cbegin(), kept.cend(),
                                     [&path](const QString &k) { return sameFileContent(path, k); });
      if (!extra)
        kept.append(path);
      else
        QFile::remove(path);
    }
  } catch (...) {
    // Pruning is housekeeping; the save it follows must not fail because of it.
  }
}

// ---- saving ----------------------------------------------------------------------------

namespace {

struct rSavePlan {
  QString name; // as the vocabulary tree lists it
  QString file; // in the user-dictionary folder
  QString jobText;
  bool withAlternatives = false;
  bool errorDialog = false;
  bool updateCacheLine = false;
};

// A dictionary opened for editing whose read stopped at damage holds only the records before
// it: a save writes those alone, and the translator decides whether the rest may go.
bool mayOverwrite(const rSavePlan &plan) {
  if (damagedEditDict.isEmpty() || !sameText(damagedEditDict, plan.file))
    return true;
  return host().showDialog(getResFmt(QStringLiteral("Ask_SaveDamagedVKB"), {plan.file}), mbYes | mbNo, 0) ==
         mrYes;
}

tSaveResult runSave(tVocabCatalog &catalog, tUserDictHooks &hooks, const rSavePlan &plan) {
  if (!mayOverwrite(plan))
    return tSaveResult::failed;
  tDictJobGuard job(hooks, plan.jobText);
  const QString path = joinFolder(userDictFolder, plan.file);
  const QString original = resolvePathNoCase(path);
  // The folders may have gone while the program ran; a save that could not write for want
  // of them would leave the close question no way out but losing the work.
  QString folderWhy;
  if (!makeFolder(userDictFolder, &folderWhy)) {
    // The folder's own cause (a read-only file system), not the file's "No such file".
    addLog(saveErrorText(original, folderWhy), plan.errorDialog, mbOk);
    return tSaveResult::failed;
  }
  QDir().mkpath(userDictBackups()); // a backup that cannot be made there says why itself
  QString backupPath;
  QString backupWhy;
  const bool backupFailed = vkbBackupCount > 0 && QFileInfo(original).isFile() &&
                            !keepVkbBackup(plan.file, hooks, &backupPath, &backupWhy);

  bool ok = false;
  QString reason;
  try {
    ok = hooks.writeUserDict(path, plan.withAlternatives, &reason);
  } catch (const std::exception &e) {
    reason = exceptionCause(e);
  }
  if (!ok) {
    // The write is atomic: the file is still whole, and its backup only a duplicate.
    restoreBackup(backupPath, original);
    // One failure, one message: a backup that failed too is only its cause in the log, and
    // nothing afterwards may read as if the file had been written and read back.
    if (backupFailed)
      addLog(backupErrorText(original, backupWhy));
    addLog(saveErrorText(original, reason), plan.errorDialog, mbOk);
    return tSaveResult::failed;
  }
  if (backupFailed)
    addLog(backupErrorText(original, backupWhy), true, mbOk);
  // Only now: after a failed write the backups must still number what the setting asks.
  pruneVkbBackups(plan.file);
  // The file is whole now: a later save has nothing more to lose.
  if (sameText(damagedEditDict, plan.file))
    damagedEditDict.clear();
  addLog(getResFmt(QStringLiteral("Fbk_Saved"), {plan.file}), true, mbNotice);
  if (plan.updateCacheLine)
    addLog(getRes(QStringLiteral("Fbk_UpdateCache")));
  reloadUserDict(catalog, plan.name, hooks);
  return tSaveResult::saved;
}

} // namespace

tSaveResult saveAddonUserDict(tVocabCatalog &catalog, tUserDictHooks &hooks, bool errorDialog) {
  if (sameLanguages() || currentAddon.isEmpty() || !(isModeFile() || currentMode == modeVkbViewEdit))
    return tSaveResult::skipped;
  hooks.commitAndCloseEditor();
  rSavePlan plan;
  plan.name = savedUserDictName();
  appliedDictNames = QStringList{plan.name};
  plan.file = userDictFileOf(plan.name);
  plan.jobText = getRes(QStringLiteral("Fbk_SaveVKB"));
  plan.withAlternatives = true;
  plan.errorDialog = errorDialog || isModeFile();
  plan.updateCacheLine = true;
  return runSave(catalog, hooks, plan);
}

tSaveResult saveCustomUserDict(tVocabCatalog &catalog, tUserDictHooks &hooks) {
  if (sameLanguages() || currentMode != modeVkbEditCustom)
    return tSaveResult::skipped;
  hooks.commitAndCloseEditor();
  rSavePlan plan;
  plan.name = userDictNameOf(customDictName);
  plan.file = dictionaryFileName(customDictName, QStringLiteral("vkb"));
  plan.jobText = getRes(QStringLiteral("Fbk_SaveCustom"));
  plan.errorDialog = true;
  return runSave(catalog, hooks, plan);
}

bool askSaveIfModified(tVocabCatalog &catalog, tUserDictHooks &hooks) {
  if (sameLanguages())
    isModified = false;
  if (!isModified)
    return true;
  const int answer = host().showDialog(getResFmt(QStringLiteral("Ask_SavingVKB"), {currentAddon}),
                                       mbYes | mbNo | mbCancel, 0);
  if (answer == mrYes) {
    const tSaveResult r = currentMode == modeVkbEditCustom ? saveCustomUserDict(catalog, hooks)
                                                           : saveAddonUserDict(catalog, hooks, true);
    // Nothing is loaded that a save could keep: the flag is stale, and refusing would trap
    // the window open for good.
    if (r == tSaveResult::skipped)
      isModified = false;
    // The caller goes on to close, load or clear: only safe once the work is on disk.
    return !isModified;
  }
  if (answer == mrNo) {
    isModified = false;
    return true;
  }
  return false;
}

// ---- editing a dictionary --------------------------------------------------------------

bool loadVkbForEdit(const QString &fileName, tMainMode mode, tUserDictHooks &hooks) {
  hooks.clearLoadedData();
  // A save in mode 2 writes back the file that was opened: no add-on hash may be added.
  addonHash = 0;
  appliedDictNames.clear();
  isModified = false;
  damagedEditDict.clear();
  bool ok = true;
  {
    tDictJobGuard job(hooks, getRes(QStringLiteral("Fbk_LoadCustom")));
    currentMode = mode;
    hooks.modeChanged();
    const QString path = joinFolder(userDictFolder, fileName);
    if (QFileInfo::exists(resolvePathNoCase(path))) {
      qint32 count = 0;
      ok = readVkbFile(stringLists, path, 0, count, {sStrParam::incompleteTrans}, {sStrParam::translated},
                       true);
      if (!ok)
        damagedEditDict = fileName;
    }
    hooks.fillStringTrees();
  }
  hooks.showAllCategories();
  return ok;
}

bool openCustomDictionary(tVocabCatalog &catalog, tUserDictHooks &hooks) {
  if (!askSaveIfModified(catalog, hooks))
    return false;
  currentAddon = customDictName;
  return loadVkbForEdit(dictionaryFileName(customDictName, QStringLiteral("vkb")), modeVkbEditCustom, hooks);
}

bool openUserDictForEdit(tVocabCatalog &catalog, int focusedRow, tUserDictHooks &hooks) {
  if (!isFocusedUserDict(catalog, focusedRow))
    return false;
  // Taken before the question: a save on Yes may change the tree.
  const QString name = catalog.folder(focusedRow)->s;
  if (!askSaveIfModified(catalog, hooks))
    return false;
  currentAddon = name;
  return loadVkbForEdit(userDictFileOf(name), modeVkbViewEdit, hooks);
}
