#pragma once
// The add-on's user dictionary: its name, the add-on hash that can make the name depend on
// the add-on's content, applying it to a freshly loaded file, and bringing a saved dictionary
// back into the loaded dictionaries. Saving, backups, the save question and opening a
// dictionary for editing are in Lexm_userDictSave.h.
#include "core/Lexm_typedef.h"
#include "dictionary/Lexm_dictJob.h"
#include "dictionary/Lexm_exactTranslate.h"

#include <QDateTime>
#include <QString>

class tVocabCatalog;

// What the user-dictionary commands need from the window besides the job frame. The defaults
// do the real file work and nothing on screen, so a caller without a window gets the logic.
class tUserDictHooks : public tDictJobHooks {
public:
  // Before a save: commit the editor's pending text (validated in, partial out, with the
  // confirmation and the trim) and close the editor.
  virtual void commitAndCloseEditor() {}
  // currentMode has changed: commands, columns and pages follow it.
  virtual void modeChanged() {}
  // stringLists hold a new set of entries: build the rows of the three string lists.
  virtual void fillStringTrees() {}
  // Every category filter button down, then filter.
  virtual void showAllCategories() {}

  // The file operations of a save; tests replace them to make a save or a backup fail.
  // Moves source to target, renaming on collision (the sources of a merge, once the merged
  // file is written); movedTo gets the name used, why the cause of a failure when one is known.
  virtual bool moveFile(const QString &source, const QString &target, QString *movedTo, QString *why);
  // Keeps source's content at target, source left in place (keepFileCopyInFolder: a hard link
  // or a copy, renaming on collision): the backup before a dictionary is written over.
  virtual bool backupFile(const QString &source, const QString &target, QString *keptAs, QString *why);
  // Gathers the loaded strings and writes them as a user dictionary (saveVkbFile); a failure
  // puts its cause in errorText and shows nothing, the caller reports it.
  virtual bool writeUserDict(const QString &fileName, bool withAlternatives, QString *errorText);
  // Moves a file into the desktop's trash (the delete command); tests keep the machine's
  // trash out of it. why gets the cause of a failure when one is known.
  virtual bool moveToTrash(const QString &path, QString *why);
  // The clock of the backup names.
  virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};

// Hooks with every default, for callers without a window.
tUserDictHooks &noUserDictHooks();

// The name every custom-dictionary file is formed from.
inline constexpr QLatin1StringView customDictName("_userCustomDictionary");

// ---- names -----------------------------------------------------------------------------

// The name a dictionary file is listed under in the vocabulary tree when it was written for
// name: lower-cased, an extension of a loaded kind dropped; other dots are the name's own
// ("mymod v8.1_1a2b3c4d", "my.script_pex").
QString userDictNameOf(const QString &name);
// The file of a dictionary known by its listed name: "name_source_destination.vkb". Unlike
// dictionaryFileName nothing is cut at a dot, so a listed "v1.2" opens "v1.2_..." and not "v1_...".
QString userDictFileOf(const QString &dictName);
// The dictionary a save of the loaded file writes: the add-on's base name (with "_mcm" or
// "_pex" by mode) and the add-on hash suffix; in mode 2 the dictionary being edited.
QString savedUserDictName();
// "UserDictionary/Backup/" (userDictBackupFolder, or below userDictFolder when that is unset).
QString userDictBackups();

// ---- add-on hash -----------------------------------------------------------------------

// addonHash := 0, or with useAddonHash the FNV-1a fold of the source hashes of every loaded
// string (tables 0, 1, 2, each in list order), logged as "Hash: _xxxxxxxx".
void computeAddonHash();

// ---- applying --------------------------------------------------------------------------

// The apply step shared by every command that translates from dictionary entries read into
// tempLists: sources translated in more than one way are flagged nTransUser, then each table
// is translated exactly from tempLists, its not-found count logged ("Fbk_TransResultVKB") and
// re-sorted through hooks.tableTranslated, the sources met as match says. tempLists keeps its
// entries. source names the file (or files) they were read from, in the message of strings
// left without a translation that would make the loaded file hold too much text.
void applyTempLists(tDictJobHooks &hooks, const QString &source, tSourceMatch match = tSourceMatch::exact);
// After applyTempLists: the entries flagged nTransUser leave tempLists for
// userDictAlternatives, so that a save of the add-on's dictionary can write every
// translation of an ambiguous source again (partial ones included, which the loaded
// dictionaries leave out).
void keepAmbiguousUserEntries();

// Applies the add-on's user dictionary in folder to the loaded strings; addonName is the
// lower-cased base name. The hash-named file is preferred, the plain one is the fallback, then
// the names earlier versions cut at any dot.
// A listed dictionary that is neither checked nor loaded is used only when the translator
// answers "Ask_VKBResExists" with Yes (which also asks the loader to reload the
// dictionaries); its entry is locked whatever the answer. Each table is translated exactly
// from the dictionary and then re-sorted through hooks.tableTranslated. True when applied.
bool applyVkb(tVocabCatalog &catalog, const QString &folder, const QString &addonName, tDictJobHooks &hooks);

// ---- after a save ----------------------------------------------------------------------

// Takes the entries of a dictionary out of the loaded dictionaries: the candidate list is
// emptied (hooks.dictionariesUnloading), the heuristic pairs and one-word entries that point
// at them dropped, and the entries freed.
void removeEntriesOfNode(tSkyFolder *node, tDictJobHooks &hooks);

// Replaces the loaded copy of the user dictionary name by the file now on disk. A dictionary
// not yet listed becomes a new last entry (unchecked). Only while the dictionaries are
// loaded is the file read (partial records left out), the entry checked on success or
// unchecked on failure, locked either way, and the lists prepared for look-up again.
void reloadUserDict(tVocabCatalog &catalog, const QString &name, tDictJobHooks &hooks);
