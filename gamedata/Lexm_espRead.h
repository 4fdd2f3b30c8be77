#pragma once
// Reading plugins: the TES4 header record, then the groups and records into the plugin tree
// (every record, or for a localized plugin only those with string IDs), or flat into the
// compare list. The file is read whole; every size is checked against the bytes present and
// against its group before anything is allocated, so damage gives the read error.
#include "gamedata/Lexm_espRecord.h"

class tByteReader;

using tReadRecordsProc = bool (*)(tByteReader &stream, bool arg);

// Groups in the game's files nest at most six deep; far more is damage, and would only make
// every walk of the tree recurse that deep.
constexpr int maxGrupDepth = 64;

// 1 localized, 0 not, -1 when the file is empty, unreadable or does not start with TES4.
int getLocalizedFlag(const QString &fileName);
// Reads TES4, then readProc when its localized flag equals expectedLoc. Failures are logged
// with the message dialog and give false; a flag other than expectedLoc gives false quietly.
bool readEspFile(const QString &fileName, tReadRecordsProc readProc, bool addTES4, int expectedLoc,
                 bool readArg);
// The same over bytes in memory (the fuzz target and the tests read this way).
bool readEspBytes(const QByteArray &bytes, tReadRecordsProc readProc, bool addTES4, int expectedLoc,
                  bool readArg);

int readTES4(tByteReader &stream, bool addTES4);
bool readRecordsTree(tByteReader &stream, bool keepAll);
bool readRecordsFlat(tByteReader &stream, bool arg);

// Keeps a localized plugin's record only when it holds string IDs (or is a DIAL); drops the
// other fields. False when the record is to be freed.
bool filterRecord(trecord &record);
// Drops every field that is not translatable; false when none is left.
bool pruneToStrings(trecord &record);
