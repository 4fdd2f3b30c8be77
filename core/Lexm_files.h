#pragma once
// Files and folders on a case-sensitive system. Game files come in any letter case
// ("Skyrim_English.STRINGS", "Data/Strings"), so every open, existence test and overwrite
// of a game, language or dictionary file goes through resolvePathNoCase.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Resolves path component by component without regard to letter case. Each component that
// exists as written is kept; otherwise an existing entry that differs only in case is
// taken (so an overwrite replaces it instead of creating a second file). Components below
// the first one that matches nothing are kept as written. "\" counts as a separator.
QString resolvePathNoCase(const QString &path);
// folder + file, whether or not folder ends with a separator.
QString joinFolder(const QString &folder, const QString &file);

// True when fileName is an existing regular file that opens for reading and no one else
// holds a lock on it (an exclusive, non-blocking flock succeeds). Write access is not
// demanded: game installs are often read-only. Never raises.
bool fileCanOpen(const QString &fileName);

// The absolute, clean path of the folder above path, without a trailing separator.
QString parentFolder(const QString &path);

// The Steam folders looked at, in order: ~/.steam/steam, ~/.steam/root,
// ~/.local/share/Steam and the Flatpak Steam data folder.
QStringList steamFolderCandidates();

// The game's data folder below the Steam client's folder (or one of its other libraries),
// resolved without regard to case, with a trailing "/". Without any Steam folder only the
// tail "steamapps/common/skyrim/Data/" is returned; the caller tests that it exists.
QString skyrimDataPath();

// Moves source to target, creating target's folder when missing. When target (in any
// letter case) is taken, " (2)", " (3)" ... is appended to the name. True only when the
// file now exists under the new name and the source is gone; movedTo gets the name used.
bool moveFileToFolder(const QString &source, const QString &target, QString *movedTo = nullptr);

// Decodes a whole text file: a BOM selects UTF-8, UTF-16LE or UTF-16BE; without one, a
// first line with a NUL in most of its odd (even) bytes is UTF-16LE (BE), else the bytes
// are UTF-8 when valid, else windows-1252. Lines end at CR LF, LF or a lone CR. The text
// may still hold NULs (damaged or binary bytes): readers that cannot take them check.
QStringList splitTextLines(const QByteArray &bytes);

// Reads the lines of a text file without filtering them. False when the file is missing,
// not openable (fileCanOpen) or unreadable; lines are then empty.
bool readTextFileLines(const QString &fileName, QStringList &lines);

// Logs and shows the read-error message naming path, with the reason when there is one.
void logReadError(const QString &path, const QString &reason = QString());

// The usable lines of a data file: comment and blank lines dropped, and with keyValueOnly
// (the language files) every line without "=" too. With sorted, the list is ordered by
// compareText with duplicates dropped. A missing or locked file gives an empty list; a read
// failure is logged with the message dialog and gives what was read.
QStringList loadTextList(const QString &fileName, bool sorted, bool keyValueOnly);

// Writes bytes to fileName through QSaveFile: the target changes only when the whole content
// was written and committed. False with the reason in errorText otherwise; never raises.
bool saveBytesAtomic(const QString &fileName, const QByteArray &bytes, QString *errorText = nullptr);
