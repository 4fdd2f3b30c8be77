#pragma once
// Reading plugins: the TES4 header record, then the groups and records into the plugin tree
// (every record, or for a localized plugin only those with string IDs), or flat into the
// compare list. The file is read whole; every size is checked against the bytes present and
// against its group before anything is allocated, so damage gives the read error.
#include "gamedata/Lexm_espRecord.h"

// Groups in the game's files nest at most six deep; far more is damage, and would only make
// every walk of the tree recurse that deep.
constexpr int maxGrupDepth = 64;

// The fields of one record that are read into objects of their own (EDID, EPFT, those a rule
// names and the XXXX before them; the rest are kept as raw runs). The game's records hold at
// most a few thousand; far more is damage: a compressed record of 140 KB can inflate to
// millions of empty translatable fields, each of which would become an object and an entry.
constexpr size_t maxRecordFields = 65536;
// The same bound for a whole plugin: such records repeated make twenty-seven million fields
// out of 256 KB. Every object parsed counts, kept or not. A translatable field costs about 300
// bytes with its entry and row once loaded, and more again while it is exported, so the bound
// follows what real plugins hold rather than what their bytes could pack: the densest read so
// far (small plugins of named records) make one object per 82 bytes, a large add-on one per
// 200, a game-sized master one per 470. One object per 16 bytes of the file leaves five times
// the densest, and holds a plugin of 1 MB to about 130,000 objects (some 40 MB); small plugins
// may make as many as one record may.
constexpr qint64 minPluginFieldBudget = qint64(maxRecordFields);
constexpr qint64 pluginBytesPerFieldObject = 16;
inline qint64 pluginFieldBudget(qint64 fileSize) {
  return minPluginFieldBudget + fileSize / pluginBytesPerFieldObject;
}

// 1 localized, 0 not, -1 when the file is empty, cut short or does not start with TES4; -2
// when it cannot be opened (missing, refused), which is said here with the dialog.
int getLocalizedFlag(const QString &fileName);

// The three reads of a plugin, one for each use. Each reads the file whole, then its TES4
// header record, and goes on only when the plugin's localized flag is the one of its use:
// otherwise it gives false quietly (the job reads the flag first, with getLocalizedFlag, and
// says what does not fit). Damage, or a file that does not fit in memory, is logged with the
// message dialog naming the file, the record and the cause, and gives false with what the
// read was filling emptied.
//
// Plain load: a plugin that holds its own texts, into the emptied plugin tree, TES4 first,
// every record. The tree keeps the file (pluginTree.image): its raw records and the raw runs
// of its parsed records point into it.
bool readEspPlain(const QString &fileName);
// Localized load: a plugin whose texts are string IDs, into the emptied plugin tree without
// TES4, only the records that hold string IDs (filterRecord). No file is kept: the few
// fields kept own their bytes and must not pin the whole file.
bool readEspLocalized(const QString &fileName);
// Compare load: the translatable fields of a plain plugin, record by record, into the
// emptied compare list; the plugin tree is left as it is. No file is kept.
bool readEspCompare(const QString &fileName);

// The same reads over bytes in memory (the tests, the benches and the fuzz target); name
// stands for the file in messages. The plain load keeps bytes as the tree's file.
bool readEspPlainBytes(const QByteArray &bytes, const QString &name);
bool readEspLocalizedBytes(const QByteArray &bytes, const QString &name);
bool readEspCompareBytes(const QByteArray &bytes, const QString &name);

// Keeps a localized plugin's record only when it holds string IDs (or is a DIAL); drops the
// other fields. False when the record is to be freed.
bool filterRecord(trecord &record);
// Drops every field that is not translatable; false when none is left.
bool pruneToStrings(trecord &record);
