#pragma once
// Files and folders on a case-sensitive system. Game files come in any letter case
// ("Skyrim_English.STRINGS", "Data/Strings"), so every open, existence test and overwrite
// of a game, language or dictionary file goes through resolvePathNoCase.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <exception>
#include <functional>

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
// letter case) is taken, " (2)", " (3)" ... is appended to the name; only a name taken moves on
// to the next, any other failure stops there. True only when the file now exists under the new
// name and the source is gone; movedTo gets the name used. why gets the cause of a failure when
// one is known (the folder that could not be made, the system's word on the move). The move is
// moveFileNoReplace's: a failed one leaves the source where it was and nothing at the target.
bool moveFileToFolder(const QString &source, const QString &target, QString *movedTo = nullptr,
                      QString *why = nullptr);

// Moves source to target, never replacing anything there. Within one file system a rename;
// across file systems (or where a rename cannot refuse to replace) a second name made as
// keepFileCopy makes it (a link, or a copy through a temporary file, every write and the sync
// checked) and only once that is whole at target does the source go. A failure leaves the
// source in place and nothing at target; why gets its cause, nameTaken (when given) whether it
// was that target is taken. A kill in the middle of a copy leaves the source whole and at most
// a hidden temporary file beside target.
bool moveFileNoReplace(const QString &source, const QString &target, QString *why = nullptr,
                       bool *nameTaken = nullptr);

// Data files, settings, language and MCM files are a few hundred kilobytes; a text file
// beyond this is not one of them and is not read into memory.
constexpr qint64 maxTextFileBytes = 64 * 1024 * 1024;

// Decodes a whole text file: a BOM selects UTF-8, UTF-16LE or UTF-16BE; without one, UTF-16
// is recognised by its NULs in the first 4 KB (line breaks followed by a NUL at even offsets
// and NULs mostly in odd bytes: LE; the mirror image: BE; with no line break there, a first
// line with a NUL in most of its odd or even bytes), or failing that by every second byte
// there being the high byte of one letter script from U+0100 to U+1FFF whose byte is a
// control byte in 8-bit text (0x04 for Cyrillic, 0x03 for Greek; text of that script, Latin-1
// text and a few other characters, in one byte order only), or failing that by text of any
// script (a line of CJK text) whose every character is assigned and no control, whose
// Latin-range units, NULs in one byte order, outnumber the units with a NUL in the other and
// hold whitespace, and which is not Latin-1 text read as pairs of its bytes behind a UTF-16
// key; else the bytes are UTF-8 when valid, else windows-1252. Line breaks whose NULs are the
// only ones tell nothing. The text may still hold NULs (damaged or binary bytes): readers
// that cannot take them check (isBinaryText tells which).
QString decodeTextBytes(const QByteArray &bytes);
// The readings of a text file: by its byte-order mark, or without one as 8-bit text (UTF-8
// when valid, else windows-1252) or UTF-16 of either byte order.
enum class tTextEncoding { utf8Bom, utf16LeBom, utf16BeBom, eightBit, utf16Le, utf16Be };
// The reading decodeTextBytes takes, and the bytes decoded by a given one (a mark's reading
// skips the mark it names; an odd last byte of UTF-16 is no character).
tTextEncoding textEncodingOf(const QByteArray &bytes);
QString decodeTextBytes(const QByteArray &bytes, tTextEncoding encoding);
// Whether UTF-16 in that byte order is a plausible reading of bytes without a BOM, where the
// guess of decodeTextBytes took another: the first 4 KB hold characters, each assigned and no
// control but tab and line breaks, no NUL, surrogates in pairs, and are no Latin-1 text read
// as pairs of its bytes. A reader that can tell a right reading from a wrong one by what it
// yields asks this before it tries one.
bool readsAsUtf16Text(const QByteArray &bytes, bool little);
// Whether decoded text is no text at all rather than damaged text: at least one character in
// eight is a control character other than tab, line feed and carriage return (NULs, binary
// bytes) or U+FFFD, and the first of them comes before the first line break and within the
// first 64 characters. A damaged text file (a NUL in a line, a NUL-filled end after a crash)
// starts as text or has few of them.
bool isBinaryText(QStringView text);
// Calls f(QStringView) with each line of text in order: lines end at CR LF, LF or a lone CR,
// and text that ends with a line break has no empty line after it. The views point into text.
template <class F> void forEachTextLine(QStringView text, F &&f) {
  qsizetype start = 0;
  const qsizetype len = text.size();
  for (qsizetype i = 0; i < len; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n')
      continue;
    f(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < len && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  if (start < len)
    f(text.mid(start));
}
// The lines of decodeTextBytes(bytes), as forEachTextLine cuts them.
QStringList splitTextLines(const QByteArray &bytes);

// Reads the lines of a text file without filtering them. False when the file is missing,
// not openable (fileCanOpen) or unreadable; lines are then empty.
bool readTextFileLines(const QString &fileName, QStringList &lines);

// Reads and decodes (decodeTextBytes) a whole text file found without regard to case. False
// when it is missing or not openable (fileCanOpen), larger than maxTextFileBytes or not
// readable: failure then holds the message that says which, naming the file.
bool readTextFile(const QString &fileName, QString &text, QString &failure);
// readTextFile's bytes, undecoded, for a reader that chooses its reading (textEncodingOf).
bool readTextFileBytes(const QString &fileName, QByteArray &bytes, QString &failure);

// The read-error message naming path, with the reason when there is one; logReadError logs
// and shows it.
QString readErrorText(const QString &path, const QString &reason = QString());
void logReadError(const QString &path, const QString &reason = QString());
// A read given up for a cause that is no damage of the file (memory run out, the system's own
// refusal): the message naming path and the cause, without the read error's word that the file
// is damaged. logReadFailure logs and shows it.
QString readFailureText(const QString &path, const QString &reason);
void logReadFailure(const QString &path, const QString &reason);
// The cause readFailureText gives for a file that could not be opened, from the system's
// words. A name that reached the program as undecodable bytes (Linux allows any, the program's
// names are Unicode) holds U+FFFD and names no file: the cause then says the name is at fault.
QString openFailureCause(const QString &path, const QString &systemReason);
// True when path opens for reading; otherwise the read failure is logged with the dialog,
// naming path and openFailureCause. A load asks this before it lets go of what is loaded.
bool opensForReading(const QString &path);
// The message of a file (or archive entry) of size bytes where its reader takes at most limit.
QString tooLargeText(const QString &path, qint64 size, qint64 limit);

// The usable lines of a data file: comment and blank lines dropped, and with keyValueOnly
// (the language files) every line without "=" too. With sorted, the list is ordered by
// compareText with duplicates dropped. A missing or locked file gives an empty list; a read
// failure is logged with the message dialog and gives what was read.
QStringList loadTextList(const QString &fileName, bool sorted, bool keyValueOnly);

// The file a write to path lands in, resolved as the system resolves it: path itself, or for a
// symbolic link the file it names, through any chain of links (a mod manager links plugins
// into the game's folder, and folders too; the link stays a link and its target gets the new
// content). A link's relative target is taken from the folder the link really lies in, not from
// the path as typed, and the folder of the result is its real one. A dangling link names the
// file it would create. Empty, with the cause in why, when no file can be written there: a
// loop of links (the system's "Too many levels of symbolic links"), a folder ("Is a
// directory"), a named pipe, device or socket ("Fbk_NotRegularFile"), a folder on the way that
// is missing or may not be entered.
QString writeTargetOf(const QString &path, QString *why = nullptr);

// Writes bytes to fileName (through a link to its target): a temporary file beside the target
// gets the whole content, every write checked, is flushed to the disk and closed, and only then
// renamed over the target, which keeps its owner, group, mode, ACL and extended attributes as
// far as the file system and the user's rights allow, never giving wider access
// (keepAttributesOf). So the path holds the old content or the new one, whole, at every moment,
// a crash included. A read-only target, or another user's in a sticky folder, is not replaced
// (refusalToReplace gives the cause). False with the cause in errorText otherwise, the
// temporary file removed; never raises. After a save the temporary files that killed saves of
// the same file left beside it go (removeLeftoverTempFiles).
bool saveBytesAtomic(const QString &fileName, const QByteArray &bytes, QString *errorText = nullptr);

// Writes bytes as a new file at fileName, as saveBytesAtomic writes them, but never replaces
// anything there (that is a failure naming it, "Fbk_NameTaken", with nameTaken set when given).
bool saveNewFile(const QString &fileName, const QByteArray &bytes, QString *errorText = nullptr,
                 bool *nameTaken = nullptr);

// The leading part of the name of a temporary file that will replace the file name:
// "." + name + ".", name cut at a whole character where needed so that the stem, eight hex
// digits and ".part" fit in the 255 bytes a file system allows a name (in the bytes of
// QFile::encodeName). The temporary file is tempNameStem(name) + eight lowercase hex digits
// + ".part": a name the file system takes is never refused for its temporary's length.
QString tempNameStem(const QString &name);
// Removes the temporary files that killed writes left in folder: each hidden name of the
// writer's form ("." ... eight hexadecimal digits ".part"); with target set, only those of
// writes to target's name. A temporary file a running write (of any process) holds is locked
// by it and stays. Run at start-up for the program's own folders; saveBytesAtomic runs it for
// the file it saved.
void removeLeftoverTempFiles(const QString &folder, const QString &target = QString());

// Makes folder and the folders above it as needed. False with why saying which folder could not
// be made and the system's cause ("Fbk_FolderNotMadeWhy"): a read-only file system, no right
// to write in the folder above.
bool makeFolder(const QString &folder, QString *why = nullptr);

// Writes a set of files that belong together (an add-on's three string tables) as
// saveBytesAtomic writes each one, but every file is written to its temporary file, synced and
// closed before the first rename: a failure there (a full disk, a quota) replaces none of them
// and leaves no temporary file. Only the renames remain after that; a rename that fails there
// leaves the files before it new and the rest old, each whole, which replaced (the count of
// files renamed) tells. failedFile gets the name (as given) of the file that failed and
// errorText the system's cause; never raises.
bool saveBytesAtomicSet(const QList<QPair<QString, QByteArray>> &files, QString *failedFile = nullptr,
                        QString *errorText = nullptr, int *replaced = nullptr);

// Makes target a second name of source's content without touching source: a hard link where
// the file system allows one, else a copy written as saveBytesAtomic writes. Never replaces
// anything at target (that is a failure naming it, "Fbk_NameTaken", with nameTaken set when
// given). why gets the cause of a failure.
bool keepFileCopy(const QString &source, const QString &target, QString *why = nullptr,
                  bool *nameTaken = nullptr);
// keepFileCopy into target's folder, created when missing; when target (in any letter case) is
// taken, " (2)", " (3)" ... is appended to the name. keptAs gets the name used.
bool keepFileCopyInFolder(const QString &source, const QString &target, QString *keptAs = nullptr,
                          QString *why = nullptr);

// The steps of saveBytesAtomic a test can stop at (a kill there stands in for a crash) or fail
// from (a throw stands in for memory running out): the content is in the temporary file (not
// yet flushed); the temporary file is flushed to the disk and not yet closed (keepFileCopy's
// copy reaches it too); the temporary file is flushed and closed, and the rename over the
// target comes next. The temporary's descriptor is open at the first two, so a test can make
// the sync or the close fail for real.
enum class tWriteStep { written, synced, replacing };
using tWriteStepHook = std::function<void(tWriteStep step, const QString &target)>;
tWriteStepHook &writeStepHook();
// Also puts otherFileSystemHook back.
void resetWriteStepHook();
// A test's second file system on one: true for a target makes every rename and link into it
// fail as across file systems (EXDEV), so that the copy is what a move or a kept copy does.
using tOtherFileSystemHook = std::function<bool(const QString &target)>;
tOtherFileSystemHook &otherFileSystemHook();

// The cause a failed write or backup names when memory ran out ("Fbk_NoMemoryCause"), and
// the cause of any other exception (its own text).
QString exceptionCause(const std::exception &e);
