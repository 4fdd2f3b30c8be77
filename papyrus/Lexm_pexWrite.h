#pragma once
// Writing a compiled script back: the head as read (string count included), the new string
// table, the tail as read. The body refers to strings by index only, so nothing in the tail
// moves. A string the translator did not change is written with the bytes it was read with.
#include "core/Lexm_typedef.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct tPexScript;

// The most bytes one string of the table can hold (its length is 16 bits).
constexpr qsizetype pexMaxStringBytes = 65535;

// One text per table entry: the text to write, or nothing for the bytes as read.
using tPexTexts = std::vector<std::optional<QString>>;

// Appends s as UTF-8 after its BE u16 length; a text over 65,535 bytes is cut before the
// first character that does not fit. True when it was cut.
bool pexWriteString(const QString &s, QByteArray &stream);

// What writePex hands the writer for the loaded entries (one per table entry, in order): an
// entry kept from translation writes its source, any other its translation with every line
// break a single LF; a text equal to the entry's source keeps the bytes it was read with.
tPexTexts pexTextsToWrite(const tSkyStrList &entries);

// The whole file. cutIndexes gets the indexes of the texts that were cut. Raises eUiTextError
// when texts does not hold one text per table entry.
QByteArray pexBuildFile(const tPexScript &script, const tPexTexts &texts, std::vector<int> *cutIndexes);

// pexBuildFile saved through saveBytesAtomic: the target changes only when all was written. A cut
// text logs a warning naming its index; a failure is False and is logged with the dialog, or,
// with why, only handed back there (the system's cause; empty when the texts do not fit the
// script) for the caller to report once.
bool pexSaveFile(const tPexScript &script, const tPexTexts &texts, const QString &fileName,
                 QString *why = nullptr);
