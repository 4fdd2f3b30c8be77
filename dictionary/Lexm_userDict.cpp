#include "dictionary/Lexm_userDict.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_text.h"
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_trash.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_exactIndex.h"
#include "dictionary/Lexm_exactTranslate.h"
#include "dictionary/Lexm_heuristic.h"
#include "dictionary/Lexm_vocabCatalog.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

// ---- hooks -----------------------------------------------------------------------------

bool tUserDictHooks::moveFile(const QString &source, const QString &target, QString *movedTo, QString *why) {
  return moveFileToFolder(source, target, movedTo, why);
}

bool tUserDictHooks::backupFile(const QString &source, const QString &target, QString *keptAs, QString *why) {
  return keepFileCopyInFolder(source, target, keptAs, why);
}

bool tUserDictHooks::writeUserDict(const QString &fileName, bool withAlternatives, QString *errorText) {
  return saveVkbFile(fileName, withAlternatives, errorText);
}

bool tUserDictHooks::moveToTrash(const QString &path, QString *why) {
  return moveToDesktopTrash(path, why);
}

tUserDictHooks &noUserDictHooks() {
  // Stateless: the defaults only forward to the file routines.
  static tUserDictHooks none;
  return none;
}

// ---- names -----------------------------------------------------------------------------

QString userDictNameOf(const QString &name) {
  return ansiLowerCase(stripLoadedExtension(name));
}

QString userDictFileOf(const QString &dictName) {
  return QStringLiteral("%1_%2_%3.vkb").arg(dictName, sourceLang, destLang);
}

QString savedUserDictName() {
  // In mode 2 the add-on name is the listed name of the dictionary being edited; cutting it
  // again at a dot would save into another file than the one that was opened.
  if (currentMode == modeVkbViewEdit)
    return ansiLowerCase(currentAddon);
  return userDictNameOf(addonBaseName(true) + addonHashSuffix());
}

QString userDictBackups() {
  if (!userDictBackupFolder.isEmpty())
    return userDictBackupFolder;
  return joinFolder(userDictFolder, QStringLiteral("Backup/"));
}

// ---- add-on hash -----------------------------------------------------------------------

void computeAddonHash() {
  addonHash = 0;
  if (!useAddonHash)
    return;
  quint32 h = 0;
  for (const tSkyStrList &table : stringLists)
    for (const std::unique_ptr<tSkyStr> &sk : table)
      h = fnv1aStep(h, sk->hash);
  addonHash = h;
  addLog(QStringLiteral("Hash: %1").arg(addonHashSuffix()));
}

// ---- applying --------------------------------------------------------------------------

namespace {

bool isFile(const QString &path) {
  return QFileInfo(resolvePathNoCase(path)).isFile();
}

// Earlier versions cut a name at any last dot, the add-on's base name once more, so a
// dictionary saved by them under "mymod v8" for "MyMod v8.1" is still found.
QString legacyUserDictName(const QString &name) {
  return ansiLowerCase(stripExtension(name));
}

// The names the add-on's dictionary may have, best first: the hash-named and the plain one,
// then the same as earlier versions made them from the name given or from the loaded add-on.
QStringList userDictCandidates(const QString &addonName) {
  const QString hash = addonHashSuffix();
  QStringList names;
  const auto add = [&names](const QString &name) {
    if (!names.contains(name))
      names.append(name);
  };
  add(userDictNameOf(addonName + hash));
  add(userDictNameOf(addonName));
  QStringList legacyBases = {addonName};
  if (addonName == addonBaseName(true))
    legacyBases.append(legacyAddonBaseName());
  for (const QString &base : legacyBases) {
    add(legacyUserDictName(base + hash));
    add(legacyUserDictName(base));
  }
  return names;
}

// Decides whether the listed entry of the add-on's dictionary may be used, and locks it.
bool mayUseListedDictionary(tVocabCatalog &catalog, tSkyFolder *f) {
  const int row = catalog.rowOf(f);
  bool use = catalog.isChecked(row) || f->fparams.contains(sFdrParam::fdrLoaded);
  if (!use) {
    use = host().showDialog(getRes(QStringLiteral("Ask_VKBResExists")), mbYes | mbNo, 0) == mrYes;
    // The loader reloads the dictionaries when this is clear, this one included.
    if (use)
      vocabLoaded = false;
  }
  if (use)
    catalog.setChecked(row, true);
  catalog.setFlag(row, sFdrParam::fdrLocked, true);
  return use;
}

} // namespace

void applyTempLists(tDictJobHooks &hooks, const QString &source, tSourceMatch match) {
  // A source these dictionaries translate in more than one way.
  markEqualHashes(tempLists, sStrInternalParam::nTransUser);
  const tOriginName named = [&source](tTreeNode) { return source; };
  for (int t = 0; t < 3; ++t) {
    const int notFound = exactTranslateList(tempLists[size_t(t)], stringLists[size_t(t)], match, named);
    addLog(getResFmt(QStringLiteral("Fbk_TransResultVKB"), {QString(stringTableExts[size_t(t)]), notFound}));
    hooks.tableTranslated(t);
  }
}

bool applyVkb(tVocabCatalog &catalog, const QString &folder, const QString &addonName, tDictJobHooks &hooks) {
  computeAddonHash();
  for (tSkyStrList &l : userDictAlternatives)
    l.clear();
  catalog.unlockAllDicts();
  appliedDictNames.clear();

  QString path;
  const QStringList names = userDictCandidates(addonName);
  for (const QString &name : names) {
    path = joinFolder(folder, userDictFileOf(name));
    if (isFile(path)) {
      appliedDictNames.append(name);
      break;
    }
  }
  if (appliedDictNames.isEmpty()) {
    appliedDictNames.append(userDictNameOf(addonName));
    addLog(getResFmt(QStringLiteral("Fbk_NOVKBfound"), {currentAddon}));
    return false;
  }

  // Named as the loaded dictionaries name it: the pass over those that follows at load meets
  // the same file, and the bound and its message count it as one source.
  QString source = QFileInfo(path).fileName();
  if (tSkyFolder *f = catalog.findVocabNode(appliedDictNames[0], true)) {
    if (!mayUseListedDictionary(catalog, f))
      return false;
    source = loadedDictionaryFile(f);
  }

  addLog(getRes(QStringLiteral("Fbk_applyVKB")));
  for (tSkyStrList &list : tempLists)
    list.clear();
  qint32 count = 0;
  // A damaged file has been reported by the reader; what was read before the damage is
  // applied all the same.
  loadVkbFile(tempLists, path, nullptr, 0, count, {}, {}, true);
  applyTempLists(hooks, source);
  keepAmbiguousUserEntries();
  for (tSkyStrList &list : tempLists)
    list.clear();
  return true;
}

void keepAmbiguousUserEntries() {
  // The loaded dictionaries leave partial records out, so a save could not find these again.
  for (int t = 0; t < 3; ++t) {
    tSkyStrList &list = tempLists[size_t(t)];
    for (std::unique_ptr<tSkyStr> &e : list)
      if (e->has(sStrInternalParam::nTransUser))
        userDictAlternatives[size_t(t)].push_back(std::move(e));
    std::erase(list, nullptr);
  }
}

// ---- after a save ----------------------------------------------------------------------

void removeEntriesOfNode(tSkyFolder *node, tDictJobHooks &hooks) {
  hooks.dictionariesUnloading();
  dropHeuristicIndex();
  dropExactIndexes();
  dropPairsOfNode(node);
  oneWordVocab.removeIf([node](const tSkyStr *sk) { return sk->pNode == node; });
  for (tSkyStrList &list : vocabLists)
    std::erase_if(list, [node](const std::unique_ptr<tSkyStr> &sk) { return sk->pNode == node; });
}

namespace {

// The look-up order of the loaded dictionaries after one of them was read again. The new
// entries get the analysis a full load gives the short ones, so that the heuristic and the
// one-word list see the saved work at once.
void prepareAfterReload(const tSkyFolder *node) {
  dropHeuristicIndex(); // new entries, and the sort below moves them all
  dropExactIndexes();
  for (tSkyStrList &list : vocabLists) {
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return cmpHashSourceId(a.get(), b.get()) < 0; });
    for (const std::unique_ptr<tSkyStr> &sk : list)
      if (sk->pNode == node && sk->gS.size() < 150)
        sk->initStrings();
  }
  markEqualHashes(vocabLists, sStrInternalParam::nTrans);
  buildOneWordVocab();
  buildExactIndexes();
}

} // namespace

void reloadUserDict(tVocabCatalog &catalog, const QString &name, tDictJobHooks &hooks) {
  const QString dictName = ansiLowerCase(name);
  const QString path = joinFolder(userDictFolder, userDictFileOf(dictName));
  const QFileInfo file(resolvePathNoCase(path));
  int row = -1;
  if (tSkyFolder *f = catalog.findVocabNode(dictName, true)) {
    removeEntriesOfNode(f, hooks);
    row = catalog.rowOf(f);
    catalog.setCountOf(row, 0);
    catalog.setFlag(row, sFdrParam::fdrLoaded, false);
  } else if (file.isFile()) {
    // A failed first save leaves no file, and the tree lists no dictionary without one.
    auto created = std::make_unique<tSkyFolder>(dictName, sFdrParams{sFdrParam::fdrUser});
    created->id = catalog.getLoadOrder(created->getAuthName());
    row = catalog.appendEntry(std::move(created), false);
  }
  if (row < 0)
    return;
  tSkyFolder *f = catalog.folder(row);
  catalog.setFlag(row, sFdrParam::fdrLocked, false);
  catalog.setFlag(row, sFdrParam::fdrEmpty, !file.isFile() || file.size() <= 4);
  if (!vocabLoaded)
    return;

  qint32 count = 0;
  const bool ok = loadVkbFile(vocabLists, path, f, quint32(f->id), count, {}, {}, false);
  catalog.setCountOf(row, count);
  if (ok) {
    addLog(file.absoluteFilePath());
    catalog.setChecked(row, true);
    catalog.setFlag(row, sFdrParam::fdrLoaded, true);
  } else {
    catalog.setChecked(row, false);
  }
  catalog.setFlag(row, sFdrParam::fdrLocked, true);
  prepareAfterReload(f);
}
