#pragma once
// Files and folders on a case-sensitive system. Game files come in any letter case
// ("Skyrim_English.STRINGS", "Data/Strings"), so every open, existence test and overwrite
// of a game, language or dictionary file goes through resolvePathNoCase.
#include <QByteArray>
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
// letter case) is taken, " (2)", " (3)" ... is appended to the name. True only when the
// file now exists under the new name and the source is gone; movedTo gets the name used.
// why gets the cause of a failure when one is known (the folder that could not be made, the
// system's word on the move).
bool moveFileToFolder(const QString &source, const QString &target, QString *movedTo = nullptr,
                      QString *why = nullptr);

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

// The file a write to path lands in: path itself, or for a symbolic link the file it names,
// through any chain of links (a mod manager links plugins into the game's folder; the link
// stays a link and its target gets the new content). A dangling link names the file it would
// create.
QString writeTargetOf(const QString &path);

// Writes bytes to fileName (through a link to its target): a temporary file beside the target
// gets the whole content, every write checked, is flushed to the disk and closed, and only then
// renamed over the target, which keeps its permissions. So the path holds the old content or
// the new one, whole, at every moment, a crash included. False with the system's cause in
// errorText otherwise, the temporary file removed; never raises.
bool saveBytesAtomic(const QString &fileName, const QByteArray &bytes, QString *errorText = nullptr);

// Makes target a second name of source's content without touching source: a hard link where
// the file system allows one, else a copy written as saveBytesAtomic writes. Never replaces
// anything at target (that is a failure naming it, "Fbk_NameTaken"). why gets the cause of a
// failure.
bool keepFileCopy(const QString &source, const QString &target, QString *why = nullptr);
// keepFileCopy into target's folder, created when missing; when target (in any letter case) is
// taken, " (2)", " (3)" ... is appended to the name. keptAs gets the name used.
bool keepFileCopyInFolder(const QString &source, const QString &target, QString *keptAs = nullptr,
                          QString *why = nullptr);

// The steps of saveBytesAtomic a test can stop at (a kill there stands in for a crash) or fail
// from (a throw stands in for memory running out): the content is in the temporary file (not
// yet flushed); the temporary file is flushed and closed, and the rename over the target comes
// next.
enum class tWriteStep { written, replacing };
using tWriteStepHook = std::function<void(tWriteStep step, const QString &target)>;
tWriteStepHook &writeStepHook();
void resetWriteStepHook();

// The cause a failed write or backup names when memory ran out ("Fbk_NoMemoryCause"), and
// the cause of any other exception (its own text).
QString exceptionCause(const std::exception &e);
