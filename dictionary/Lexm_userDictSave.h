#pragma once
// Saving the user dictionaries (the add-on's and the custom one) with their backups, the
// question asked before unsaved dictionary work would be lost, and opening a dictionary as
// the loaded "file" of modes 1 and 2.
#include "core/Lexm_globals.h"
#include "dictionary/Lexm_userDict.h"

#include <QString>

class tVocabCatalog;

enum class tSaveResult {
  skipped, // nothing to save here: equal languages, nothing loaded, or the wrong mode
  saved,
  failed, // the file on disk is what it was before; isModified stays set
};

// Both saves: over a dictionary opened for editing whose read stopped at damage
// (damagedEditDict), the first save asks "Ask_SaveDamagedVKB" naming the file; No writes
// nothing and fails quietly, Yes saves as always. A successful save ends the question.

// ---- backups ---------------------------------------------------------------------------

// Keeps the content of the user-dictionary folder's file (behind a link: of the file the link
// names) in the backup folder as file + "." + "yyyy_MM_dd_HH_mm_ss" (local time), with a
// counter " (N)" after the last backup of that second when there is one, through
// hooks.backupFile; the file itself stays until the write replaces it. True only when the
// backup now exists and the file is still in place; otherwise "Fbk_RenameErrorWhy" naming the
// file and the cause, with the dialog. backupPath gets the backup's full name.
bool backupVkb(const QString &file, tUserDictHooks &hooks, QString *backupPath = nullptr);
bool backupVkb(const QString &file);
// Moves the file into the backup folder under the name backupVkb gives, through
// hooks.moveFile (the sources of a merge leave the dictionary folder). True only when the
// backup now exists and the file is gone; otherwise "Fbk_RenameErrorWhy" as backupVkb, logged
// with the dialog, or with failure given put there instead, for the caller's one message.
bool moveVkbToBackups(const QString &file, tUserDictHooks &hooks, QString *failure = nullptr);
// Keeps the newest vkbBackupCount distinct versions among the backups of file (a backup belongs
// to file when its name begins with file + "."; newest by name, ignoring case, then by the
// number of the counter " (N)" of a backup made within the same second) and deletes the rest:
// older versions, every further name of a version already kept (same file, or same bytes) and
// empty files. A count of 0 deletes them all. A backup that cannot be deleted is passed over
// without a word.
void pruneVkbBackups(const QString &file);

// ---- saving ----------------------------------------------------------------------------

// The add-on's user dictionary (Ctrl+S), in the game-file modes and in mode 2: the editor is
// committed and closed, the dictionary becomes the only applied one, then the folders made
// where missing, the backup, the write (with alternatives), the pruning of the backups after a
// successful write, "Fbk_UpdateCache" and the reload, as one job. A failed write puts the
// backup just made back in place and gives one message, "Fbk_SavedErrorWhy" with the file and
// the cause (with the dialog in the game-file modes, or always with errorDialog); a failed
// backup is then only a log line, and nothing is reloaded. A failed backup before a write
// that succeeds shows "Fbk_RenameErrorWhy" (the file and the cause) with the dialog.
tSaveResult saveAddonUserDict(tVocabCatalog &catalog, tUserDictHooks &hooks, bool errorDialog = false);
// The custom dictionary, in mode 1 only: the same steps without alternatives, without the
// "Fbk_UpdateCache" line and with the failure always shown in the dialog.
tSaveResult saveCustomUserDict(tVocabCatalog &catalog, tUserDictHooks &hooks);

// Before any command that would lose unsaved dictionary work. Never asks with equal
// languages (the flag is cleared). Yes saves (the custom dictionary in mode 1, the add-on's
// otherwise) and answers True only when nothing unsaved is left; No discards; Cancel stops.
// False means the caller must stop.
bool askSaveIfModified(tVocabCatalog &catalog, tUserDictHooks &hooks);

// ---- editing a dictionary --------------------------------------------------------------

// Unloads the loaded file, switches to mode (1 or 2) and reads the user-dictionary folder's
// fileName into stringLists for editing: texts analysed, every record that is not partial
// shown as translated. A missing file is an empty dictionary. False when the file could not
// be read (the reader has said why); the records before the damage stay loaded for editing,
// and damagedEditDict names the file until a save over it.
bool loadVkbForEdit(const QString &fileName, tMainMode mode, tUserDictHooks &hooks);
// After the save question: the custom dictionary in mode 1.
bool openCustomDictionary(tVocabCatalog &catalog, tUserDictHooks &hooks);
// After the save question: the user dictionary of the tree's focused row in mode 2; nothing
// when that row is not a user dictionary.
bool openUserDictForEdit(tVocabCatalog &catalog, int focusedRow, tUserDictHooks &hooks);
