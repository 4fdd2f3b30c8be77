/*
 * Keeps tVocabCatalog's entries, its load-order and disabled lists, and the dictionary loading job
 * in step. Every mutator tells the optional listener before and after a change. resetTo is the one
 * path that replaces the entry vector, and it clears pNode on loaded entries whose folder record
 * is about to be freed. Loading first unloads, then relists the two folders and sorts them by
 * load-order id. It then reads each checked non-empty file, sorts vocabLists and rebuilds the
 * look-up indexes. The indexes are dropped before any sort, because sorting moves the entries they
 * point into.
 */
#include "dictionary/Lexm_vocabCatalog.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_heap.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_text.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_exactIndex.h"
#include "dictionary/Lexm_heuristic.h"
#include "dictionary/Lexm_userDict.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <unordered_set>

namespace {

// Entries of loaded dictionaries point at their folder record; when the records go while
// the entries stay, the entries must not keep a dangling node.
void dropNodesOf(const std::unordered_set<const void *> &folders) {
  // An empty set means no record disappears, so the walk over every loaded entry is skipped.
  if (folders.empty())
    return;
  for (tSkyStrList &list : vocabLists)
    for (const std::unique_ptr<tSkyStr> &sk : list)
      if (sk->pNode && folders.count(sk->pNode))
        sk->pNode = nullptr;
}

// This is a lower-bound search by compareText: it returns the first index whose name is not less
// than name, which is the insert position that keeps the list sorted. For ["a","c"] and "b": mid=1
// and "c" is not less, so hi=1; then mid=0 and "a" is less, so lo=1. It returns 1 with found
// false.
qsizetype findDisabled(const QStringList &list, const QString &name, bool &found) {
  qsizetype lo = 0;
  qsizetype hi = list.size();
  while (lo < hi) {
    const qsizetype mid = lo + (hi - lo) / 2;
    if (compareText(list.at(mid), name) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  found = lo < list.size() && compareText(list.at(lo), name) == 0;
  return lo;
}

// Lists the dictionary files of one folder whose languages are exactly the current pair.
void listFolder(tVocabCatalog &catalog, const QString &folder, const QString &pattern, sFdrParams kind) {
  // With no folder configured there is nothing to list.
  if (folder.isEmpty())
    return;
  QDir dir(folder);
  dir.setNameFilters({pattern});
  dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  const QFileInfoList files = dir.entryInfoList();
  for (const QFileInfo &file : files) {
    QString src, dst, name;
    // The extension is stripped and the name lower-cased before splitting. refreshVocabTree
    // lower-cases sourceLang and destLang beforehand, so the pair test below ignores case.
    splitLangPairName(ansiLowerCase(stripExtension(file.fileName())), src, dst, name);
    if (name.isEmpty() || src != sourceLang || dst != destLang)
      continue;
    sFdrParams flags = kind;
    // A file of four bytes or less is flagged fdrEmpty, and loadCheckedDictionaries never opens
    // it.
    if (file.size() <= 4)
      flags.include(sFdrParam::fdrEmpty);
    auto f = std::make_unique<tSkyFolder>(name, flags);
    // The id is the name's position in loadOrder, and an unknown name is appended. So sortById
    // places dictionaries seen for the first time after all known ones.
    f->id = catalog.getLoadOrder(f->getAuthName());
    const bool checked = !catalog.isDisabled(f->getAuthName());
    catalog.appendEntry(std::move(f), checked);
  }
}

} // namespace

// ---- entries ---------------------------------------------------------------------------

tVocabCatalog::~tVocabCatalog() {
  // The listener is dropped first, so clear() announces nothing to a view while the catalog is
  // being destroyed.
  listener = nullptr;
  clear();
}

bool tVocabCatalog::isUser(int row) const {
  return folder(row)->fparams.contains(sFdrParam::fdrUser);
}

bool tVocabCatalog::isLocked(int row) const {
  return folder(row)->fparams.contains(sFdrParam::fdrLocked);
}

int tVocabCatalog::rowOf(const tSkyFolder *f) const {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].folder.get() == f)
      return int(i);
  return -1;
}

QString tVocabCatalog::displayText(int row) const {
  const tSkyFolder *f = folder(row);
  QString text =
      f->s + (f->fparams.contains(sFdrParam::fdrUser) ? QStringLiteral(" - [User]") : QString()) + u' ';
  if (f->fparams.contains(sFdrParam::fdrLoaded))
    text += QStringLiteral("- [%1]").arg(f->count);
  return text;
}

int tVocabCatalog::appendEntry(std::unique_ptr<tSkyFolder> f, bool checked) {
  // The row is the count before the push, which becomes the new entry's index.
  const int row = count();
  if (listener)
    listener->entryAboutToBeAppended(row);
  entries.push_back(rEntry{std::move(f), checked});
  if (listener)
    listener->entryAppended(row);
  return row;
}

void tVocabCatalog::resetTo(std::vector<rEntry> &&next) {
  if (listener)
    listener->catalogAboutToReset();
  // Only records that are present now and absent from next lose their pNode. Records carried over
  // into next keep theirs.
  std::unordered_set<const void *> gone;
  for (const rEntry &e : entries)
    gone.insert(e.folder.get());
  for (const rEntry &e : next)
    gone.erase(e.folder.get());
  dropNodesOf(gone);
  // The old records are freed after entries already holds next, and before catalogReset tells the
  // listener.
  std::vector<rEntry> old = std::move(entries);
  entries = std::move(next);
  old.clear();
  if (listener)
    listener->catalogReset();
}

void tVocabCatalog::clear() {
  resetTo({});
}

bool tVocabCatalog::setChecked(int row, bool on) {
  rEntry &e = entries[size_t(row)];
  // Asking for the current state succeeds without notifying or recording, even on a locked entry.
  if (e.checked == on)
    return true;
  if (e.folder->fparams.contains(sFdrParam::fdrLocked))
    return false;
  e.checked = on;
  notifyChanged(row);
  // Inside setAllChecks the disabled list is recorded once at the end instead of once per row.
  if (!vtChecking)
    recordCheckStates();
  return true;
}

void tVocabCatalog::setFlag(int row, sFdrParam flag, bool on) {
  folder(row)->fparams.set(flag, on);
  notifyChanged(row);
}

void tVocabCatalog::setCountOf(int row, qint32 n) {
  folder(row)->count = n;
  notifyChanged(row);
}

void tVocabCatalog::notifyChanged(int row) {
  if (listener)
    listener->entryChanged(row);
}

void tVocabCatalog::moveBefore(int from, int beforeRow) {
  const int n = count();
  // Moving an entry before itself or before its own successor leaves the order unchanged, so
  // nothing is announced. For example, from=3 with beforeRow=4 is a no-op.
  if (from < 0 || from >= n || beforeRow < 0 || beforeRow > n || beforeRow == from || beforeRow == from + 1)
    return;
  if (listener)
    listener->entryAboutToMove(from, beforeRow);
  rEntry moved = std::move(entries[size_t(from)]);
  entries.erase(entries.begin() + from);
  // After the erase, rows past from shift down by one, so a later target is one less. Moving from
  // 1 before 4 erases row 1 and inserts at 3, just before the entry that was at 4.
  entries.insert(entries.begin() + (beforeRow > from ? beforeRow - 1 : beforeRow), std::move(moved));
  if (listener)
    listener->entryMoved(from, beforeRow);
  // Tree order is the load order, so loadOrder follows the drag.
  rewriteLoadOrder();
}

void tVocabCatalog::sortByGroupAndName() {
  // The group decides first and the name second: a comparator that adds a weighted group
  // difference to a text difference is no strict weak order once two names differ by more
  // than the weight in one character.
  std::vector<rEntry> next = std::move(entries);
  // entries is empty when resetTo runs, so it finds no vanishing records and a pure reorder drops
  // no pNode.
  entries.clear();
  std::stable_sort(next.begin(), next.end(), [](const rEntry &a, const rEntry &b) {
    const bool ua = a.folder->fparams.contains(sFdrParam::fdrUser);
    const bool ub = b.folder->fparams.contains(sFdrParam::fdrUser);
    // User dictionaries sort before cache dictionaries.
    if (ua != ub)
      return ua;
    return compareText(a.folder->s, b.folder->s) < 0;
  });
  resetTo(std::move(next));
  // Rewritten because the new order differs from loadOrder. sortById skips this step, since its
  // ids already come from loadOrder.
  rewriteLoadOrder();
}

void tVocabCatalog::sortById() {
  std::vector<rEntry> next = std::move(entries);
  entries.clear();
  std::stable_sort(next.begin(), next.end(),
                   [](const rEntry &a, const rEntry &b) { return a.folder->id < b.folder->id; });
  resetTo(std::move(next));
}

// ---- load order, disabled list, locks --------------------------------------------------

int tVocabCatalog::getLoadOrder(const QString &authName) {
  // This is a linear scan that ignores case through compareText, and the first match wins.
  for (qsizetype i = 0; i < loadOrder.size(); ++i)
    if (compareText(loadOrder.at(i), authName) == 0)
      return int(i);
  loadOrder.append(authName);
  return int(loadOrder.size() - 1);
}

void tVocabCatalog::rewriteLoadOrder() {
  loadOrder.clear();
  for (const rEntry &e : entries)
    loadOrder.append(e.folder->getAuthName());
}

bool tVocabCatalog::isDisabled(const QString &authName) const {
  bool found = false;
  findDisabled(cacheDisabledList, authName, found);
  return found;
}

void tVocabCatalog::recordCheckStates() {
  for (const rEntry &e : entries) {
    const QString name = e.folder->getAuthName();
    bool found = false;
    const qsizetype at = findDisabled(cacheDisabledList, name, found);
    // Inserting at the lower-bound position keeps cacheDisabledList sorted and free of duplicates.
    // Removal uses the same index, since found means the name sits there.
    if (!e.checked && !found)
      cacheDisabledList.insert(at, name);
    else if (e.checked && found)
      cacheDisabledList.removeAt(at);
  }
}

void tVocabCatalog::setAllChecks(bool on) {
  // While the flag is set, setChecked leaves the disabled list alone, and the single call after
  // the loop records every row.
  vtChecking = true;
  for (int row = 0; row < count(); ++row)
    setChecked(row, on);
  vtChecking = false;
  recordCheckStates();
}

tSkyFolder *tVocabCatalog::findVocabNode(const QString &name, bool clearLocks) {
  tSkyFolder *result = nullptr;
  for (int row = 0; row < count(); ++row) {
    tSkyFolder *f = folder(row);
    // With clearLocks, every locked row is unlocked, including rows after a match, since the loop
    // always runs to the end.
    if (clearLocks && f->fparams.contains(sFdrParam::fdrLocked))
      setFlag(row, sFdrParam::fdrLocked, false);
    // Only user dictionaries are checked, and the name compare is exact. A later match overwrites
    // an earlier one, so the last row wins.
    if (f->fparams.contains(sFdrParam::fdrUser) && f->s == name)
      result = f;
  }
  return result;
}

void tVocabCatalog::unlockAllDicts() {
  for (int row = 0; row < count(); ++row)
    if (isLocked(row))
      setFlag(row, sFdrParam::fdrLocked, false);
}

bool vocabFilterMatches(const tSkyFolder &f, const QString &filterText) {
  // Only the filter is lower-cased; the stored name is searched case-sensitively.
  return f.s.contains(ansiLowerCase(filterText));
}

bool isFocusedUserDict(const tVocabCatalog &catalog, int focusedRow) {
  // The bounds check comes first, so -1 or a row past the end answers false instead of indexing
  // entries.
  return focusedRow >= 0 && focusedRow < catalog.count() && catalog.isUser(focusedRow);
}

// ---- listing and loading ---------------------------------------------------------------

void refreshVocabTree(tVocabCatalog &catalog) {
  vocabLoaded = false;
  catalog.clear();
  sourceLang = ansiLowerCase(sourceLang);
  destLang = ansiLowerCase(destLang);
  // User dictionaries are listed first, then caches, and sortById then interleaves both by
  // load-order id.
  listFolder(catalog, userDictFolder, QStringLiteral("*.vkb"), {sFdrParam::fdrUser});
  listFolder(catalog, cacheFolder, QStringLiteral("*.cache"), {});
  // In file mode, the user dictionaries named in appliedDictNames get fdrLocked, so setChecked
  // refuses to change them.
  if (isModeFile()) {
    for (const QString &name : std::as_const(appliedDictNames))
      if (tSkyFolder *f = catalog.findVocabNode(name, false))
        catalog.setFlag(catalog.rowOf(f), sFdrParam::fdrLocked, true);
  }
  catalog.sortById();
}

void freeVocabLists() {
  // The indexes are dropped before the lists they refer to are cleared.
  dropHeuristicIndex();
  dropExactIndexes();
  for (tLdPairList &pairs : ldPairs) {
    pairs.A.clear();
    pairs.B.clear();
  }
  oneWordVocab.clear();
  for (tSkyStrList &list : vocabLists)
    list.clear();
  noteLargeFree();
}

void unloadDictionaries(tVocabCatalog &catalog, tDictJobHooks &hooks) {
  // The hooks hear of the unload before anything is freed.
  hooks.dictionariesUnloading();
  freeVocabLists();
  vocabLoaded = false;
  catalog.clear();
}

void buildOneWordVocab() {
  oneWordVocab.clear();
  for (const std::unique_ptr<tSkyStr> &sk : vocabLists[0])
    if (sk->has(sStrInternalParam::isOneWord))
      oneWordVocab.push_back(sk.get());
  oneWordVocab.buildIndex();
}

namespace {

void loadCheckedDictionaries(tVocabCatalog &catalog) {
  for (int row = 0; row < catalog.count(); ++row) {
    tSkyFolder *f = catalog.folder(row);
    // Every row starts unloaded with count 0, checked or not, so a stale "- [count]" never shows.
    f->fparams.exclude(sFdrParam::fdrLoaded);
    f->count = 0;
    if (catalog.isChecked(row) && !f->fparams.contains(sFdrParam::fdrEmpty)) {
      const bool user = f->fparams.contains(sFdrParam::fdrUser);
      // The listed name whole: it may hold a dot ("mod.v1") that dictionaryFileName would
      // take for an extension.
      const QString path = user ? joinFolder(userDictFolder, userDictFileOf(f->s)) : cacheFileName(f->s);
      const QString file = QFileInfo(path).fileName();
      const bool ok = user ? loadVkbFile(vocabLists, path, f, quint32(f->id), f->count, {}, {}, false)
                           : loadCacheFile(path, f, quint32(f->id), f->count);
      if (ok) {
        addLog(file);
        f->fparams.include(sFdrParam::fdrLoaded);
      } else {
        // Unchecking a failed file records it as disabled. A locked entry refuses the change and
        // stays checked.
        catalog.setChecked(row, false);
      }
    }
    // Every row is announced, including those that were not loaded, since all had their flag and
    // count reset.
    catalog.notifyChanged(row);
  }
}

void prepareForLookup() {
  dropHeuristicIndex(); // the sort below moves the entries
  dropExactIndexes();
  // Stable, so that one dictionary's translations of a source keep the order they were read in.
  // The load leaves one dictionary already in this order: a pass that finds it so saves the sort
  // its n log n comparisons through scattered entries.
  const auto before = [](const auto &a, const auto &b) { return cmpHashSourceId(a.get(), b.get()) < 0; };
  for (tSkyStrList &list : vocabLists)
    if (!std::is_sorted(list.begin(), list.end(), before))
      std::stable_sort(list.begin(), list.end(), before);
  initShortStrings(vocabLists, totalCount(vocabLists));
  // This runs after the sort and before the indexes, which are built last, once the lists are in
  // their final order.
  markEqualHashes(vocabLists, sStrInternalParam::nTrans);
  buildOneWordVocab();
  buildExactIndexes();
}

} // namespace

void loadDictionaries(tVocabCatalog &catalog, tDictJobHooks &hooks) {
  // Reloading keeps the loaded file, so its unsaved work must stay flagged.
  const bool modified = isModified;
  {
    // The guard's scope closes before isModified is restored below.
    tDictJobGuard job(hooks, getRes(QStringLiteral("FbK_CacheLoad")));
    try {
      unloadDictionaries(catalog, hooks);
      refreshVocabTree(catalog);
      loadCheckedDictionaries(catalog);
      addLog(getResFmt(QStringLiteral("FbK_cachecount"), {qint64(totalCount(vocabLists))}));
      hooks.showStatus(getRes(QStringLiteral("FbK_Init")));
      prepareForLookup();
    } catch (const std::exception &e) {
      addLog(QString::fromUtf8(e.what()), true, mbOk);
    }
    vocabLoaded = true;
  }
  isModified = modified;
}
