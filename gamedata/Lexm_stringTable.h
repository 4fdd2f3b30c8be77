#pragma once
// The game's string tables (STRINGS, DLSTRINGS, ILSTRINGS): reading a table into string
// entries, merging them into a list, and writing one table of the loaded strings.
#include "core/Lexm_codepage.h"
#include "core/Lexm_typedef.h"
#include "core/Lexm_undecoded.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <memory>

// Header: count and data size, then count pairs of ID and offset.
constexpr qint64 stringTableHeaderSize = 8;
constexpr qint64 stringTableDirEntrySize = 8;

// How parsed entries join a list.
enum : int {
  mergeAdd = 0,       // appended as read
  mergeInitAdd = 1,   // analysed, then appended
  mergeMatchById = 2, // give their text to the plugin strings of the same ID (matchStringById)
  mergeSetTrans = 3,  // become the translation of the entry of the same ID (setTransById)
};

// The stored bytes of the text at offset (counted from dataStart) of a table of kind
// listIndex, never past the end of table: an offset at or past the end, or a length field
// that does not fit, gives an empty text; a DLSTRINGS/ILSTRINGS length past the end takes
// the bytes up to the end; the table's last byte is never part of a STRINGS text (it is the
// final NUL of a sound table). repaired, when given, is set when the text had to be cut or
// emptied that way, and left alone otherwise.
QByteArrayView stringTableText(QByteArrayView table, qint64 dataStart, quint32 offset, int listIndex,
                               bool *repaired = nullptr);

// Texts whose bytes may overlap a text decoded before (a damaged directory pointing inside
// another text) are decoded and analysed up to this many times the table's data block in all;
// beyond it they are cut or emptied as damage. Only a text that starts before the end of one
// decoded earlier (in directory order) draws on it; entries that give one offset share one
// text, and the texts of a sound table do not overlap, so all of them together draw at most
// the data block once, in any order: a sound table is never cut. Once a damaged table has spent
// the budget, though, a later text that starts before the end of an earlier one is cut or
// emptied even where it overlaps nothing.
constexpr qint64 stringTableOverlapBudget = 4;

// What the entries of one table may stand for in all: the stored bytes of every entry's text,
// counted for each entry even where entries share one text, at most this many times the
// table's size (or stringTableShareFloor, where that is more). Entries that share a text cost
// no memory at load, but any edit that gives each entry a translation of its own (a search and
// replace over every string) copies the text once per entry: a damaged directory pointing
// thousands of entries at one long text would turn a 1 MB file into gigabytes there. Entries
// past the bound get an empty text and are counted as repaired, like the overlap budget's.
// A table without sharing stands for its data block at most; one that shares equal texts
// spends 8 directory bytes per entry, so 16 times the table means entries sharing texts of
// 128 bytes on average, where the texts shared by real tables are names of a few words and
// the rare long text (a book in two records) is given to a handful of IDs. After such an edit
// a 1 MB table holds at most 32 MB of copies (two bytes a character).
constexpr qint64 stringTableShareBudget = 16;
// Small tables may share one long text a few more times: this many bytes cost at most 8 MB.
constexpr qint64 stringTableShareFloor = qint64(4) << 20;

// Parses the table and merges every entry into list by mergeMode; ld is the entries'
// LDResult (99 for files to translate, 0 for dictionary caches) and idOffset is added to
// each ID. Entries whose directory gives one offset share one text (the same data) and, in
// the modes that analyse, one analysis of it. Returns the orphans of mergeMatchById, else 0.
// Throws eReadError when the header or the directory do not fit in the bytes; entries merged
// before stay in the list. A table whose texts had to be cut or emptied (see stringTableText,
// stringTableOverlapBudget and stringTableShareBudget) gets a log line with name and their
// count.
int parseStringTable(QByteArrayView table, tSkyStrList &list, int mergeMode, quint32 idOffset, int listIndex,
                     int ld, const rCodepage &codepage, const QString &name = QString());

// list: the strings of a localized plugin, sorted by ID. The first entry of sk's ID takes
// its text and the others of that ID give up their field to it; an unknown ID is inserted as
// an orphan when keepOrphan. False for an orphan. Takes sk.
bool matchStringById(std::unique_ptr<tSkyStr> sk, tSkyStrList &list, bool keepOrphan);
// list sorted by ID: an entry of sk's ID takes sk's text as its translation; an unknown ID
// is dropped. Takes sk.
void setTransById(std::unique_ptr<tSkyStr> sk, tSkyStrList &list);

// Reads a loose table (found without regard to letter case) and parses it; the code page
// comes from the file name, or is UTF-8 with forceUtf8Load. Returns the parser's result, 0
// for an empty file, -1 after any failure (logged and shown). shownName gets the name
// without its folder, for the status bar.
int readStringTableFile(const QString &fileName, tSkyStrList &list, int mergeMode, quint32 idOffset,
                        int listIndex, int ld, bool forceUtf8Load, QString *shownName = nullptr);
// The same for the bytes of an archive entry; name chooses the code page and is shown.
int readStringTableBsa(const QByteArray &buffer, const QString &name, tSkyStrList &list, int mergeMode,
                       quint32 idOffset, int listIndex, int ld, bool forceUtf8Load,
                       QString *shownName = nullptr);

// The bytes of table listIndex for list: the list is sorted by ID in place, every entry gets
// a directory slot, and equal translations (by cmpExportTrans) share one text. A
// one-character source without translation is given the translation " " and keeps it. A
// translation equal to its source whose load replaced bytes (undecodedTexts) is written from
// the bytes read, in a text of its own, when codepage is the load's page; else it is counted
// in undecoded.
QByteArray buildStringTable(tSkyStrList &list, int listIndex, const rCodepage &codepage,
                            tUndecodedTally *undecoded = nullptr);
// Writes list as basePath + the table's extension in upper case; an existing file of that
// name in any letter case is replaced. The code page comes from basePath, or is UTF-8 with
// forceUtf8Export. False after a failure, with nothing written; its cause is logged and
// shown, or, with why, only handed back there for the caller to show once with the file.
// writtenFile gets the path written (or tried). Characters the code page cannot hold are
// written as "?" and counted: a log line names the file, the count and the page, and unmappedNote gets
// that line (empty when nothing was replaced). Unchanged texts whose load replaced bytes and
// that are written in another page than the load's get a line of their own, also in
// unmappedNote.
bool writeStringTable(const QString &basePath, tSkyStrList &list, int listIndex, bool forceUtf8Export,
                      QString *writtenFile = nullptr, QString *unmappedNote = nullptr,
                      QString *why = nullptr);
// Writes the three tables of lists (0 STRINGS, 1 DLSTRINGS, 2 ILSTRINGS) as writeStringTable
// writes each, but as one set (saveBytesAtomicSet): a failure in building or writing any of
// them replaces none, so the folder never holds old and new tables of one add-on side by side.
// Only a rename failing after others were done can part the set (each table whole, old or new).
// False after a failure, with the table that failed in failedFile and the cause in why; nothing
// is shown, for the caller to say it once. notes gets the lines on characters the code pages
// could not hold, as unmappedNote does, for the tables written; replaced gets the tables
// written before a failed rename (empty after any other failure).
bool writeStringTableSet(const QString &basePath, std::array<tSkyStrList, 3> &lists, bool forceUtf8Export,
                         QStringList *notes = nullptr, QString *failedFile = nullptr, QString *why = nullptr,
                         QStringList *replaced = nullptr);
