#pragma once
// Writing a plain plugin back: the translatable fields take their new texts, record and group
// sizes are recomputed, compressed records are compressed again at the level they were read
// with, and everything that was never parsed is copied byte for byte. The file is assembled
// in memory and saved in one atomic write.
#include "gamedata/Lexm_espRecord.h"

// The zlib level of a record's compression.
int zlibLevel(tZCompression z);

// trecord::rebuildData for every record of the plugin tree.
void rebuildAll();
// Every group's size from its subtree, in one pass over the tree.
void computeGrupSizes();
// Flags the groups that hold a parsed record; with hideEmpty the others are hidden.
void markGrupStrings(bool hideEmpty);
// The whole tree as the file's bytes (rebuildAll and computeGrupSizes must have run).
QByteArray espFileBytes();
// Rebuilds and writes the tree. A failure gives false and writes nothing; it is logged with
// the message dialog, or, with why, only handed back there (the cause, without the file) for
// the caller to report once.
bool writeEspFile(const QString &fileName, QString *why = nullptr);
