#pragma once
// Building the dictionary caches from the game's own string tables: for every game file
// that vocabulary.txt names, the source-language tables are paired by string ID with the
// destination-language ones and written as one ".cache".
#include "dictionary/Lexm_dictJob.h"

#include <QString>

class tVocabCatalog;

// The job: the loaded file and the dictionaries are unloaded (the catalog emptied), every
// cache is built, vocabLoaded is cleared. The job always ends, also when a cache cannot be
// written.
void rebuildCacheJob(tVocabCatalog &catalog, tDictJobHooks &hooks, bool forceUtf8Load = false);

// One cache per line of vocabularyList; a line that does not name a game file ("strings"
// and a separator first) gives a cache without records. A cache that cannot be written is
// logged as a failed save naming the file and the cause, and the next line goes on; only the
// first such failure is shown with the dialog.
void buildCache(tDictJobHooks &hooks, bool forceUtf8Load = false);

// Fills vocabLists with the pairs of one game file (line index i): each of the six tables
// loose in folder or inside the game file's archive beside folder's parent; none read unless
// all six are found. Entries whose ID has no translation are dropped.
void buildCacheEntry(int i, const QString &folder, const QString &name, bool forceUtf8Load = false);

// The game file named by a vocabulary line (trimmed, lower-cased, from its ninth character),
// and the name its cache takes: its last path component.
QString vocabLineGameFile(const QString &line);
QString vocabCacheName(const QString &gameFile);
