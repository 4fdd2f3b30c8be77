#pragma once
// The game's string tables (STRINGS, DLSTRINGS, ILSTRINGS): reading a table into string
// entries, merging them into a list, and writing one table of the loaded strings.
#include <QByteArrayView>
#include <QtGlobal>

// Header: count and data size, then count pairs of ID and offset.
constexpr qint64 stringTableHeaderSize = 8;
constexpr qint64 stringTableDirEntrySize = 8;

// The stored bytes of the text at offset (counted from dataStart) of a table of kind
// listIndex, never past the end of table: an offset at or past the end, or a length field
// that does not fit, gives an empty text; a DLSTRINGS/ILSTRINGS length past the end takes
// the bytes up to the end; the table's last byte is never part of a STRINGS text (it is the
// final NUL of a sound table).
QByteArrayView stringTableText(QByteArrayView table, qint64 dataStart, quint32 offset, int listIndex);
