#pragma once
// The dictionary files: caches (".cache", built from the game's tables) and user
// dictionaries (".vkb", written from the translator's work), their names, readers and
// writers. Readers put entries into per-table lists kept sorted by cmpStringFull, free of
// exact duplicates, where the entry already present (or read first) wins.
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_typedef.h"
#include "dictionary/Lexm_dictFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <stdexcept>

// Per-table lists that point at entries owned elsewhere (the strings gathered for a save).
using tSkyStrRefLists = std::array<tSkyStrRefs, 3>;

// A dictionary file that could not be written; the message names the file and the reason.
class eDictWriteError : public std::runtime_error {
public:
  eDictWriteError(const QString &fileName, const QString &reason);
  QString message() const { return QString::fromUtf8(what()); }
  // The system's word alone, for a message that names the file itself.
  const QString &reason() const { return why; }

private:
  QString why;
};

// ---- names -----------------------------------------------------------------------------

// "name_source_destination.extension" (the name's own extension dropped), no folder.
QString dictionaryFileName(const QString &name, const QString &extension);
// The cache of a game file, with the cache folder.
QString cacheFileName(const QString &name);

// ---- reading ---------------------------------------------------------------------------

// How one read turns records into entries and joins them to the lists.
struct rDictReadPlan {
  tDictKind kind = tDictKind::cache;
  tTreeNode node = nullptr;
  quint32 id = 0;
  sStrParams maskFlags;
  sStrParams orFlags;
  bool includePartial = true;
  bool isCache = true;      // the entries belong to the loaded dictionaries
  bool initStrings = false; // full text analysis on construction
  // readVkbFile's rule: a duplicate that holds `translated` promotes the entry kept.
  bool promoteTranslated = false;
};

enum class tDictReadResult {
  ok,       // read to its end
  badMagic, // not this kind of dictionary: nothing read, nothing said
  damaged,  // a record did not fit; the records before it were kept
  noMemory, // memory ran out; the records before it were kept
};

// Reads the bytes of a whole file into lists by plan; count grows by the records counted.
// The lists must be sorted by cmpStringFull (they are sorted first when they are not).
// Throws nothing: damage is the result, as is memory that ran out.
tDictReadResult readDictionaryBytes(QByteArrayView bytes, const rDictReadPlan &plan, tSkyStrLists &lists,
                                    qint32 &count);

// A cache into vocabLists as entries of the dictionary node/id. False for a missing file or a
// wrong magic (no message) and for a damaged one ("FbK_CacheLoadError" with the dialog).
bool loadCacheFile(const QString &fileName, tTreeNode node, quint32 id, qint32 &count);
// A missing user dictionary gives false quietly. One that cannot be read, or is empty, not a
// user dictionary or damaged, gives false and is named with what is wrong in the dialog, once
// for each piece of work the user starts (forgetDictDamageReports): an add-on's load reads its
// dictionary twice, to apply it and among the loaded dictionaries.
void forgetDictDamageReports();
// A user dictionary into lists as dictionary entries (isCache). Partial records are left out
// unless includePartial. A stored status without any of maskFlags gains orFlags.
bool loadVkbFile(tSkyStrLists &lists, const QString &fileName, tTreeNode node, quint32 id, qint32 &count,
                 sStrParams maskFlags, sStrParams orFlags, bool includePartial);
// A user dictionary into lists as plain entries (editing, applying, merging); a record equal
// to one present gives it `translated` when its own status holds it.
bool readVkbFile(tSkyStrLists &lists, const QString &fileName, quint32 id, qint32 &count,
                 sStrParams maskFlags, sStrParams orFlags, bool initStrings);

// ---- writing ---------------------------------------------------------------------------

// The cache bytes of lists: tables 0, 1, 2 in list order, each cmpStringFull key once.
QByteArray buildCacheBytes(const tSkyStrLists &lists);
// Writes vocabLists as a cache (through saveBytesAtomic, replacing a file of that name in any
// letter case). Throws eDictWriteError.
void writeCacheFile(const QString &fileName);

// The user-dictionary bytes of lists as they stand; the status is stored without validated.
QByteArray buildVkbBytes(const tSkyStrRefLists &lists);
QByteArray buildVkbBytes(const tSkyStrLists &lists);

// The loaded strings that belong in the add-on's user dictionary, per table in
// cmpStringFull order (the first of equal ones kept). forXml gathers the XML export's set
// instead: script strings not offered for translation stay in, and of the alternatives only
// the loaded dictionaries' ones join (the add-on's own partial records stay out).
void collectVkbEntries(tSkyStrRefLists &lists, bool withAlternatives, bool forXml = false);
// For a string whose translation came from an ambiguous user-dictionary source: every loaded
// dictionary entry of that source, made validated, joins lists ahead of the string.
void addUserAlternatives(tSkyStrRefLists &lists, tSkyStr *sk);
// For the same string: the add-on's own user dictionary's records of that source
// (userDictAlternatives) join lists ahead of it, each with the status it was stored with.
void addOwnUserAlternatives(tSkyStrRefLists &lists, tSkyStr *sk);
// Gathers and writes the add-on's user dictionary; clears isModified on success. A failure
// leaves the file and isModified as they were and is logged with the dialog, or, with
// errorText, only handed back there (the cause, without the file) for the caller to report.
bool saveVkbFile(const QString &fileName, bool withAlternatives, QString *errorText = nullptr);
// Writes tempLists as they stand; isModified and tempLists stay. A failure is logged with the
// dialog, or, with errorText, only handed back there (the cause) for the caller to report.
bool writeVkbFile(const QString &fileName, QString *errorText = nullptr);
