#pragma once
// Backups made before a file is written over: the plugin and script exports, and the user
// dictionaries. A backup is a second name of the file's content (a hard link, else a copy)
// and the original stays where it is until the atomic write replaces it, so the path holds a
// whole file at every moment, a crash between the two steps included. A backup counts only
// when it is really there; a write that fails afterwards removes the backup it no longer
// needs. The messages of a failed write or backup name the file and the cause, in one dialog.
#include <QDateTime>
#include <QString>

#include <functional>

// Makes target hold source's content, source left as it is (keepFileCopy); keptAs gets the
// name actually used (empty: target). A keeper that fails puts the cause in why when it knows
// one.
using tFileKeeper =
    std::function<bool(const QString &source, const QString &target, QString *keptAs, QString *why)>;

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

// Keeps source's content at target through keeper (source behind a link: the content of the
// file it names) and checks the result on disk. An exception counts as a failure. backupPath
// (when given) gets the backup's path, or is emptied on failure; why gets the cause of a
// failure, never empty: the keeper's, the exception's, or that the file is not where the
// backup should be.
bool keepBackup(const QString &source, const QString &target, const tFileKeeper &keeper,
                QString *backupPath = nullptr, QString *why = nullptr);

// keepFileCopy beside the file; never replaces an existing file (a second backup within the
// same second fails instead of overwriting the first).
bool keepNoReplace(const QString &source, const QString &target, QString *keptAs, QString *why = nullptr);

// After a write that did not happen: the backup made for it goes. Only when original holds the
// same content (the same file or the same bytes), which a failed atomic write leaves there;
// when nothing is at original, the backup is moved back to it (moveFileNoReplace).
void restoreBackup(const QString &backupPath, const QString &original);

// Whether a and b hold the same content: one file under two names (the same inode), or files
// of the same size and the same bytes. False when either cannot be read.
bool sameFileContent(const QString &a, const QString &b);

// What the game-file backup needs from outside; tests replace members to fail a move or fix
// the clock, and put the defaults back with resetGameFileBackupHooks.
struct tGameFileBackupHooks {
  std::function<QDateTime()> now;
  tFileKeeper keepInPlace;  // without the backup folder option
  tFileKeeper keepInFolder; // with it (renames on collision)
};
tGameFileBackupHooks &gameFileBackupHooks();
void resetGameFileBackupHooks();

// The backup before a plugin or script is exported over itself. With espBackupOptSimple off
// nothing happens and the answer is True. Otherwise the file's content is kept under its own
// name + "." + the time stamp, in its folder, or with espBackupOptFolder in espBackupFolder;
// the file itself stays in place (behind a link, the content of the file the link names). When the
// newest backup of the file there already holds its content (an export killed after its
// backup left it, and the file was not replaced), that one is the backup and no second name of
// the same content is made. A failure logs
// "Fbk_RenameErrorWhy" naming the file and the cause with the dialog and answers False. backupPath gets the
// backup's path (empty when none was made).
bool backupEsp(const QString &fileName, QString *backupPath = nullptr);
// After an export over a backed-up file: logs where the backup is ("Fbk_BackupSaved");
// nothing for an empty path (no backup made).
void logBackupPath(const QString &backupPath);
