#pragma once
// Byte layout of the two dictionary kinds. Both are a 4-byte magic followed by records up
// to the end of the file: a list-index byte, a status byte (user dictionaries only), then
// the source and the translation, each as a little-endian 32-bit byte length followed by
// that many bytes of UTF-16LE. There is no count, no terminator and no checksum, so a
// record is found only by reading the one before it.
#include "core/Lexm_byteReader.h"
#include "core/Lexm_textChunks.h"

#include <QByteArray>
#include <QString>

enum class tDictKind {
  cache, // ".cache", magic "VKB2"
  user,  // ".vkb", magic "VKU2"
};

// The magic as the four bytes of the file and as the little-endian value checkMagic reads.
QByteArray dictMagicBytes(tDictKind kind);
quint32 dictMagicValue(tDictKind kind);

struct rDictRecord {
  quint8 listIndex = 0;
  quint8 status = 0; // always 0 in a cache
  QString source;
  QString trans;
};

// Walks the records behind the magic. A list index above 2, an odd text length or a length
// past the end raises eReadError before anything is allocated for that text.
class tDictRecordReader {
public:
  // r must stand just after the magic. With chunks, the texts are carved from its blocks.
  tDictRecordReader(tByteReader &r, tDictKind kind, tTextChunks *chunks = nullptr)
      : r(r), kind(kind), chunks(chunks) {}
  // False at the end of the data; the record is filled otherwise.
  bool next(rDictRecord &rec);
  qsizetype pos() const { return r.pos(); }

private:
  tByteReader &r;
  tDictKind kind;
  tTextChunks *chunks;
};

// Reads one length-prefixed UTF-16LE text, into chunks when given.
QString readDictText(tByteReader &r, tTextChunks *chunks = nullptr);

// Appends the UTF-16LE units of s (the caller writes the byte length first).
void writeStreamString(QByteArray &out, const QString &s);
// Appends the byte length and then the units.
void appendDictText(QByteArray &out, const QString &s);
void appendDictRecord(QByteArray &out, tDictKind kind, quint8 listIndex, quint8 status, const QString &source,
                      const QString &trans);
