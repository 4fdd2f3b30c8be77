#pragma once
// The string entries of a loaded plugin: made from its translatable fields (the texts
// themselves for a plain plugin, the string IDs for a localized one), linked both ways with
// their fields, weeded after a localized plugin's tables were merged in, and written back
// into the fields before an export. One pass over the tree or the lists each; nothing is
// inserted into or removed from the middle of a list one by one.
#include "core/Lexm_codepage.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_undecoded.h"
#include "gamedata/Lexm_espRecord.h"

// What a build found: records with translatable fields, and the fields.
struct rEspCounts {
  int records = 0;
  int fields = 0;
};

// What checkOrphans did.
struct rEspOrphanCounts {
  int espOrphans = 0;    // plugin strings whose ID the tables lack, dropped
  int sharedCount = 0;   // first entries of an ID that further fields use
  int sharedIdCount = 0; // the further entries, moved to sharedIdList
};

// The text a plain field holds: its bytes without the closing NUL, in the page's encoding.
QString espFieldText(const tField &field, const tTextDecoder &decoder);

// Plain plugin: one fully analysed entry per translatable field, in tree and field order,
// ids running from 1 across the three tables, translations empty, heuristic value 99; each
// appended to lists[its table] and linked with its field, whose limits are set. A text whose
// decode replaced bytes leaves them in undecodedTexts.
void buildEspStrings(const tEspTree &tree, tSkyStrLists &lists, const rCodepage &codepage,
                     rEspCounts &counts);
// Localized plugin: per record the fields last to first, one light entry per translatable
// field whose id is the field's 4-byte string ID (a shorter field gives ID 0); both counts
// count fields.
void buildEspStringIds(const tEspTree &tree, tSkyStrLists &lists, rEspCounts &counts);
// The lists sorted by ID, fields of one ID kept in the order they were made, so the first
// field of an ID is the one that takes the table's text.
void sortListsById(tSkyStrLists &lists);
// After the tables were merged (mergeMatchById): a plugin string whose ID has no table entry
// is logged ("Fbk_RecOrphean") and freed, its field left without an entry; a later string
// of an ID already used moves to sharedIdList (sorted by ID afterwards). Table orphans stay.
rEspOrphanCounts checkOrphans(tSkyStrLists &lists, tSkyStrList &sharedIdList);
// Every entry's translation into its field, encoded with codepage. A translation equal to
// its source whose load replaced bytes (undecodedTexts) is written from the bytes read when
// codepage is the load's page, else counted in undecoded. Returns the number of characters
// the page could not hold (written as "?").
quint64 updateEspFields(const tSkyStrLists &lists, const rCodepage &codepage,
                        tUndecodedTally *undecoded = nullptr);
// The entry of the record's first translatable field that has one, or null: a field whose
// entry was dropped as an orphan opens nothing.
tSkyStr *firstFieldEntry(const trecord &record);
