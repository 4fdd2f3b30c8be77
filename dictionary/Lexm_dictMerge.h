#pragma once
// The commands on the user dictionaries selected in the vocabulary tree: merging several into
// one under a new name (the merged files go to the backup folder), moving one to the trash,
// and applying the selected ones to the loaded file ahead of the loaded dictionaries. Caches
// are never merged, deleted or applied here. Every dictionary is found through its listed
// name (userDictFileOf), so a name holding a dot opens its own file.
#include "dictionary/Lexm_userDict.h"

#include <QList>
#include <QString>
#include <QStringList>

class tVocabCatalog;

// ---- the merge name --------------------------------------------------------------------

// a's first n characters, n being the number of equal UTF-16 code units (case counts) before
// the first difference, or the length of the shorter text when there is none.
QString longestCommonPrefix(const QString &a, const QString &b);
// The prefix every name shares; empty for an empty list or as soon as two names share none.
QString commonPrefixOfList(const QStringList &names);
// The rule of the dialog's Ok button: no refused file-name character, not the prompt text
// ("inputMergeName"), and something left after trimming blanks and control characters.
bool isAcceptableMergeName(const QString &text);
// The name the merge writes: trimmed and without refused characters.
QString mergeNameOf(const QString &text);

// ---- merging ---------------------------------------------------------------------------

// The listed names of the user dictionaries among rows (checked or not, loaded or not), in
// tree order; rows out of range and caches are left out.
QStringList selectedUserDictNames(const tVocabCatalog &catalog, QList<int> rows);

// True when a merge into name would write over an existing user dictionary (any letter case)
// that is not among names (letter case aside either): its records would not be in the result.
bool mergeReplacesAnother(const QString &name, const QStringList &names);
// Reads every listed dictionary that still exists into tempLists (partial records kept, any
// other record translated; a pair partial in one and not in another ends translated). Then an
// existing target is backed up (backupVkb) and the merge written as userDictFileOf(name):
// the target's backups pruned, and only then each source other than the target moved into the
// backup folder when vkbBackupCount > 0 (moveVkbToBackups) and its backups pruned, then
// "Fbk_Saved" as a notice; when a source could not be moved, instead one dialog,
// "Fbk_MergeSourcesKept" naming the target followed by each source's "Fbk_RenameErrorWhy" (the
// sources stay where they were); or "Fbk_SavedErrorWhy" naming the target and the cause with the dialog, the
// target's backup dropped and every source left in place. A target whose backup failed is not written over:
// its "Fbk_RenameErrorWhy" is the one dialog, the unwritten merge a log line. Nothing at all for an empty
// name. True when written.
bool mergeVkbFiles(const QString &name, const QStringList &names, tUserDictHooks &hooks);

// ---- deleting --------------------------------------------------------------------------

// Asks "Ask_DeleteVkb" naming the dictionary (Yes, No); on Yes moves path (any letter case)
// into the trash through hooks.moveToTrash. A move that fails, or a file that is gone,
// logs "Fbk_DeleteVkbErrorWhy" naming the file and the cause (or "Fbk_DeleteVkbError" when no
// cause is known) with the dialog and deletes nothing. True when moved.
bool deleteToRecycleBin(const QString &path, const QString &dictName, tUserDictHooks &hooks);
// The delete command on the tree's focused row: only for a user dictionary, after the save
// question. True when the file went to the trash (the caller then reloads the dictionaries).
bool deleteUserDict(tVocabCatalog &catalog, int focusedRow, tUserDictHooks &hooks);

// ---- applying --------------------------------------------------------------------------

// Every entry unlocked and appliedDictNames emptied; then the rows (in tree order) that are
// checked, loaded user dictionaries become the locked, applied ones and applyVkbList
// translates from them. The add-on's earlier alternatives are dropped: the translations they
// stood beside have been reset by the caller. Returns the names applied.
QStringList applySelectedVkb(tVocabCatalog &catalog, QList<int> rows, tUserDictHooks &hooks);
// One job: the listed dictionaries that exist read into tempLists, the shared apply step,
// a line of 41 "-", then exact translation from the loaded dictionaries for what is left.
void applyVkbList(const QStringList &names, tUserDictHooks &hooks);
