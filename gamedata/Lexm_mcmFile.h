#pragma once
// MCM translation files: the text files of an add-on's in-game configuration menu, one line
// per text as "$KEY", a tab and the text, one file per language (add-on + "_" + language +
// ".txt"), loose in interface/translations/ or inside the add-on's archive. Reading keeps the
// "$" lines in order (an entry's id is its key's index); writing gives the lines back as
// UTF-16LE with a BOM and CR LF between lines, as the game's own files are. The compare takes
// the texts of another MCM file by key. Costs: one pass over the lines; the compare builds one
// hash of the loaded keys and looks each compared key up once.
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_typedef.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Appends an entry (table 0, id = its key's index in keys) and its key for every line that
// is not empty, starts with "$" and holds a tab. The key runs up to the first tab ("$"
// included); the text is the rest, further tabs and all. Other lines are skipped. Entries are
// fully initialised (their source analysed) unless analyse is false: a compared file's
// entries only carry their texts, and a big menu is read twice as fast without it.
void parseMcmLines(const QStringList &lines, tSkyStrList &list, QStringList &keys, bool analyse = true);

// The most texts ("$" lines) an MCM file may hold. Real menus have a few hundred, the biggest
// a few thousand; every text is an entry with its key and its row, so a file of millions of
// tiny lines (a few bytes each, or a small archive entry that inflates to them) is damage.
// Loading the most costs about 12 MB (four times as many took 46 MB for a 786 KB file of
// empty texts, before their rows).
constexpr qsizetype mcmMaxTexts = 65536;

// The text of an MCM file's bytes: decodeTextBytes's reading, unless it yields no entry (no
// text line, or a NUL) where another plausible reading does. Without a BOM the guess may
// take 8-bit text with a stray NUL, or UTF-16 in the wrong byte order, for what it is not;
// a menu file holds "$" keys, so the reading that finds them wins: 8-bit, then UTF-16 LE and
// BE where readsAsUtf16Text allows. When none does, the 8-bit reading stands for a UTF-16
// guess without a single text line, so that a damaged file is called so whatever the guess.
QString decodeMcmBytes(const QByteArray &bytes);

// The line rule over a decoded MCM file, path naming it in messages. Lines that are not
// texts cost nothing. Refused (false, nothing appended, the message logged with the dialog):
// text that still holds a NUL: binary bytes rather than text (isBinaryText: a file of NULs,
// say) with "Fbk_NotTextFile", else damaged text (or UTF-16 that could not be recognised)
// with the read error; more than mcmMaxTexts texts, with "Fbk_McmTooManyTexts"; text without
// a single text line, with "Fbk_McmNoTexts" (an empty text, as of an empty file, loads no
// entry without a word).
bool parseMcmText(const QString &text, const QString &path, tSkyStrList &list, QStringList &keys,
                  bool analyse = true);

// The MCM file addon + "_" + language + ".txt" in the archive's folder interface/translations.
// A missing entry logs "MCMnotFoundinBSA" with the dialog; an entry that cannot be read
// (damaged, or over the loose file's limit, maxTextFileBytes, once inflated: refused before
// it is inflated) logs the archive's message naming the entry. False then, nothing appended.
// Both readers decode with decodeMcmBytes, then apply parseMcmText.
bool loadMcmFromBsa(const QString &addon, const QString &language, const QString &bsaFileName,
                    tSkyStrList &list, QStringList &keys, bool analyse = true);
// The loose file folder + addon + "_" + language + ".txt", found without regard to case. A
// missing, oversized (maxTextFileBytes) or unreadable file is logged with the dialog, with
// the message that says which; false then, nothing appended.
bool loadMcmFromFile(const QString &folder, const QString &addon, const QString &language, tSkyStrList &list,
                     QStringList &keys, bool analyse = true);

// The bytes of an MCM file: per entry in list order its key (keys[id]), a tab and its
// translation, whose line breaks (CR LF, CR, LF) are written as the two characters "\n" so
// that a text stays on its line. Lines are separated by CR LF, none after the last; UTF-16LE
// with FF FE. An entry whose id names no key is refused: false, out untouched.
bool mcmFileBytes(const tSkyStrList &list, const QStringList &keys, QByteArray &out);
// Writes the loaded MCM file (stringLists[0] with mcmKeys) to fileName, found without regard
// to case, through an atomic save. A failure gives false; its cause goes to why (empty when
// the list itself could not be written), or without why is logged (without the dialog, the
// caller says what failed). writtenFile gets the path written (or tried): an existing case
// variant's name.
bool writeMcm(const QString &fileName, QString *writtenFile = nullptr, QString *why = nullptr);

// The name saveMcm writes: folder + addonName + "_" + the upper-cased language + ".txt", the
// game's own spelling ("Campfire_FRENCH.txt").
QString mcmExportName(const QString &folder, const QString &addonName, const QString &language);

// For each compared entry in file order: the first loaded key equal to its key without regard
// to case names loaded entry i; when the filter accepts it, it takes the compared text as a
// partial translation (takeComparedText). Returns the number of entries that took a text.
int applyMcmCompare(tStringFilter filter, const tSkyStrList &compared, const QStringList &comparedKeys,
                    const tSkyStrList &loaded, const QStringList &loadedKeys);
