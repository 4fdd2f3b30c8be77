/*
 * Builds the dictionary caches from the game's string tables. buildCache walks vocabularyList, and
 * buildCacheEntry handles each line that begins with "strings". buildCacheEntry first locates all
 * six tables: three table kinds, each in the source and the destination language, either loose in
 * the strings folder or inside the game file's archive. It then reads each kind into the shared
 * vocabLists: sources first, sorted by ID, then translations matched onto them, then unmatched
 * entries dropped. buildCache writes the cache from vocabLists and frees the lists before the next
 * line. rebuildCacheJob wraps all this as a job.
 */
#include "dictionary/Lexm_cacheBuild.h"

#include "core/Lexm_backup.h"
#include "core/Lexm_fileNames.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_text.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_exactIndex.h"
#include "dictionary/Lexm_vocabCatalog.h"
#include "gamedata/Lexm_bsa.h"
#include "gamedata/Lexm_stringTable.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// A separator in the log after a skipped game file or after dropped entries; it is built once.
const QString &dashLine() {
  static const QString line(41, u'-');
  return line;
}

// Where one of the six tables was found.
enum class tTableSource { missing, loose, archive };

// For an archive entry, loosePath holds the unresolved base name without extension, which
// readTable hands on as the table's name.
struct rTableFind {
  tTableSource where = tTableSource::missing;
  QString loosePath; // resolved path of the loose file, or the loose name the archive entry stands for
};

QString tableBase(const QString &folder, const QString &name, const QString &lang) {
  return joinFolder(folder, name + u'_' + lang);
}

// Reads table kind t, an index into both stringTableExts and vocabLists, into vocabLists[t]. Any
// source other than loose is read from the archive, so it must be called only once all tables were
// found. The same bsa object used while probing is passed in, so one archive object serves the
// whole game file.
void readTable(const rTableFind &find, std::unique_ptr<TbxBSAFile> &bsa, const QString &bsaPath,
               const QString &entryName, int t, int mergeMode, quint32 idOffset, bool forceUtf8Load) {
  const QString ext = QString(stringTableExts[size_t(t)]);
  if (find.where == tTableSource::loose) {
    addLog(getRes(QStringLiteral("Fbk_ReadFile")));
    readStringTableFile(find.loosePath, vocabLists[size_t(t)], mergeMode, idOffset, t, 0, forceUtf8Load);
    return;
  }
  addLog(getRes(QStringLiteral("Fbk_ReadBsa")));
  QByteArray buffer;
  QString entryError;
  if (getBsaFile(bsa, buffer, bsaPath, QStringLiteral("strings"), entryName, ext, true, &entryError))
    readStringTableBsa(buffer, find.loosePath, vocabLists[size_t(t)], mergeMode, idOffset, t, 0,
                       forceUtf8Load);
  else if (!entryError.isEmpty())
    addLog(entryError); // the archive listed the table but could not give it: the cache lacks it
}

} // namespace

// Example: "Strings\Skyrim.esm " trims and lower-cases to "strings\skyrim.esm", and from index 8
// gives "skyrim.esm".
QString vocabLineGameFile(const QString &line) {
  return ansiLowerCase(trimBlanksAndControls(line)).mid(8);
}

// With no slash of either kind, lastIndexOf gives -1 and the whole name is kept; "a/b\c.esm" gives
// "c.esm".
QString vocabCacheName(const QString &gameFile) {
  const qsizetype cut = std::max(gameFile.lastIndexOf(u'/'), gameFile.lastIndexOf(u'\\'));
  return gameFile.mid(cut + 1);
}

void buildCacheEntry(int i, const QString &folder, const QString &name, bool forceUtf8Load) {
  dropExactIndexes(); // the tables are read into vocabLists and sorted by ID below
  const QString bsaPath = resolvePathNoCase(joinFolder(parentFolder(folder), name + QStringLiteral(".bsa")));
  const bool bsaPresent = fileCanOpen(bsaPath);
  const std::array<QString, 2> langs = {sourceLang, destLang};
  std::unique_ptr<TbxBSAFile> bsa;

  // found[t][l] holds table kind t, with l 0 for the source language and 1 for the destination. A
  // loose file is preferred, and the archive is tried only when its file can be opened.
  std::array<std::array<rTableFind, 2>, 3> found;
  bool complete = true;
  for (int t = 0; t < 3; ++t) {
    const QString ext = QString(stringTableExts[size_t(t)]);
    for (int l = 0; l < 2; ++l) {
      rTableFind &f = found[size_t(t)][size_t(l)];
      const QString base = tableBase(folder, name, langs[size_t(l)]);
      const QString loose = resolvePathNoCase(base + ext);
      QByteArray none;
      if (fileCanOpen(loose)) {
        f = {tTableSource::loose, loose};
      } else if (bsaPresent && getBsaFile(bsa, none, bsaPath, QStringLiteral("strings"),
                                          name + u'_' + langs[size_t(l)], ext, false)) {
        f = {tTableSource::archive, base};
      } else {
        complete = false;
      }
    }
  }
  // One missing table skips the whole game file before anything is read, so vocabLists is left as
  // it was.
  if (!complete) {
    addLog(getResFmt(QStringLiteral("Fbk_MissingVocabStr"), {name}));
    addLog(dashLine());
    return;
  }

  // Unsigned arithmetic on purpose: the offset only has to keep the game files apart.
  const quint32 idOffset = (quint32(i) + 1u) * 200000u;
  // The order per kind matters: sources are read and sorted by ID before the translations are
  // read. Unmatched entries can only be told apart after that.
  for (int t = 0; t < 3; ++t) {
    tSkyStrList &list = vocabLists[size_t(t)];
    readTable(found[size_t(t)][0], bsa, bsaPath, name + u'_' + langs[0], t, mergeAdd, idOffset,
              forceUtf8Load);
    // The translations are matched by a binary search on the ID.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return cmpId(a.get(), b.get()) < 0; });
    readTable(found[size_t(t)][1], bsa, bsaPath, name + u'_' + langs[1], t, mergeSetTrans, idOffset,
              forceUtf8Load);
    // remove_if keeps the survivors in their order, so the list stays sorted by ID.
    const auto unmatched = std::remove_if(list.begin(), list.end(), [](const std::unique_ptr<tSkyStr> &sk) {
      return !sk->has(sStrInternalParam::matchedIDfound);
    });
    if (unmatched != list.end()) {
      list.erase(unmatched, list.end());
      addLog(getRes(QStringLiteral("Fbk_CacheStrNoMatch")));
      addLog(dashLine());
    }
  }
}

void buildCache(tDictJobHooks &hooks, bool forceUtf8Load) {
  hooks.showStatus(getRes(QStringLiteral("Fbk_BuildingCache")));
  // A full disk fails every cache alike: the first failure is shown, the others only logged.
  bool failureShown = false;
  // A cache file is written for every line from whatever vocabLists holds; only lines starting
  // with "strings" fill it.
  for (qsizetype i = 0; i < vocabularyList.size(); ++i) {
    const QString &line = vocabularyList.at(i);
    const QString name = vocabLineGameFile(line);
    if (ansiLowerCase(trimBlanksAndControls(line)).startsWith(QStringLiteral("strings")))
      buildCacheEntry(int(i), stringsFolder, name, forceUtf8Load);
    const QString file = cacheFileName(vocabCacheName(name));
    try {
      writeCacheFile(file);
    } catch (const eDictWriteError &e) {
      addLog(saveErrorText(file, e.reason()), !failureShown, mbOk);
      failureShown = true;
    }
    // Emptied after every line, written or not, so the next game file starts from an empty list.
    freeVocabLists();
  }
}

// Any std::exception from unloading or building is logged with a dialog and the lists are freed.
// vocabLoaded is cleared whether or not one was thrown.
void rebuildCacheJob(tVocabCatalog &catalog, tDictJobHooks &hooks, bool forceUtf8Load) {
  hooks.clearLoadedData();
  tDictJobGuard job(hooks, getRes(QStringLiteral("Build_Cache")));
  try {
    hooks.dictionariesUnloading();
    freeVocabLists();
    catalog.clear();
    buildCache(hooks, forceUtf8Load);
  } catch (const std::exception &e) {
    addLog(QString::fromUtf8(e.what()), true, mbOk);
    freeVocabLists();
  }
  vocabLoaded = false;
}
