#pragma once
// Backups made before a file is written over: the plugin and script exports, and the user
// dictionaries. A backup counts only when the moved file is really there and the original is
// really gone, or the write that follows would overwrite the only copy; a write that fails
// afterwards puts the backup back, so the original path always holds a whole file. The
// messages of a failed write or backup name the file and the cause, in one dialog.
#include <QDateTime>
#include <QString>

#include <functional>

// Moves source to target; movedTo gets the name actually used (empty: target). A mover that
// fails puts the cause in why when it knows one.
using tFileMover =
    std::function<bool(const QString &source, const QString &target, QString *movedTo, QString *why)>;

// A reason as the messages end it, without a full stop of its own.
QString causeOf(const QString &reason);
// "Fbk_SavedErrorWhy" naming file and reason; "Fbk_SavedError" with the file alone when no
// reason is known.
QString saveErrorText(const QString &file, const QString &reason);
// "Fbk_RenameErrorWhy": the backup of file could not be made, and why; "Fbk_RenameError"
// when no reason is known.
QString backupErrorText(const QString &file, const QString &reason);

// The time stamp appended to a backup name: "yyyy_MM_dd_HH_mm_ss" in local time.
QString backupTimeStamp(const QDateTime &now);

// Moves source to target through mover and checks the result on disk. An exception counts as
// a failure. backupPath (when given) gets the backup's path, or is emptied on failure; why
// gets the cause of a failure, never empty: the mover's, the exception's, or that the file is
// not where the move should have put it.
bool moveToBackup(const QString &source, const QString &target, const tFileMover &mover,
                  QString *backupPath = nullptr, QString *why = nullptr);

// Renames source to target in its folder; never replaces an existing file (a second backup
// within the same second fails instead of overwriting the first).
bool renameNoReplace(const QString &source, const QString &target, QString *movedTo, QString *why = nullptr);

// After a failed write: moves the backup back to original, unless something is at original.
void restoreBackup(const QString &backupPath, const QString &original);

// What the game-file backup needs from outside; tests replace members to fail a move or fix
// the clock, and put the defaults back with resetGameFileBackupHooks.
struct tGameFileBackupHooks {
  std::function<QDateTime()> now;
  tFileMover renameInPlace; // without the backup folder option
  tFileMover moveToFolder;  // with it (renames on collision)
};
tGameFileBackupHooks &gameFileBackupHooks();
void resetGameFileBackupHooks();

// The backup before a plugin or script is exported over itself. With espBackupOptSimple off
// nothing happens and the answer is True. Otherwise the file becomes its own name + "." +
// the time stamp, renamed in its folder, or with espBackupOptFolder moved into
// espBackupFolder. A failure logs "Fbk_RenameErrorWhy" naming the file and the cause with
// the dialog and answers False.
// backupPath gets the backup's path (empty when none was made).
bool backupEsp(const QString &fileName, QString *backupPath = nullptr);
// After an export over a backed-up file: logs where the backup is ("Fbk_BackupSaved");
// nothing for an empty path (no backup made).
void logBackupPath(const QString &backupPath);
