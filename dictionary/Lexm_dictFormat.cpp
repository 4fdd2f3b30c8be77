/*
 * Reads and writes the dictionary record format: a four-byte magic per kind, then records holding
 * a table index byte, a status byte for user dictionaries only, and the source and translation
 * texts. Each text is a little-endian 32-bit byte length followed by UTF-16LE units. Reading goes
 * through tByteReader and throws eReadError on a bad index or an odd length.
 */
#include "dictionary/Lexm_dictFormat.h"

#include <QtEndian>
#include <cstring>

QByteArray dictMagicBytes(tDictKind kind) {
  return kind == tDictKind::cache ? QByteArrayLiteral("VKB2") : QByteArrayLiteral("VKU2");
}

quint32 dictMagicValue(tDictKind kind) {
  // Read as little-endian, so a file's first four bytes compare equal to the literal on any host.
  return qFromLittleEndian<quint32>(dictMagicBytes(kind).constData());
}

QString readDictText(tByteReader &r, tTextChunks *chunks) {
  const quint32 len = r.u32();
  // A text is whole UTF-16 units; the check against the remaining bytes comes before the
  // string is sized, so a damaged length never allocates.
  if (len % 2 != 0)
    throw eReadError();
  const char *bytes = r.take(qsizetype(len));
  if (chunks)
    return chunks->addUtf16Le(bytes, qsizetype(len / 2));
  QString s(qsizetype(len / 2), Qt::Uninitialized);
  if (len != 0) {
    std::memcpy(s.data(), bytes, len);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    for (QChar &c : s)
      c = QChar(qFromLittleEndian<quint16>(c.unicode()));
#endif
  }
  return s;
}

bool tDictRecordReader::next(rDictRecord &rec) {
  if (r.atEnd())
    return false;
  rec.listIndex = r.u8();
  // Only tables 0 to 2 exist; any other index marks the record as damaged.
  if (rec.listIndex > 2)
    throw eReadError();
  // Cache records carry no status byte, so their status is 0.
  rec.status = kind == tDictKind::user ? r.u8() : 0;
  rec.source = readDictText(r, chunks);
  rec.trans = readDictText(r, chunks);
  return true;
}

void writeStreamString(QByteArray &out, const QString &s) {
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
  for (QChar c : s) {
    const quint16 u = qToLittleEndian<quint16>(c.unicode());
    out.append(reinterpret_cast<const char *>(&u), 2);
  }
#else
  out.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
#endif
}

void appendDictText(QByteArray &out, const QString &s) {
  // The length counts bytes, not units: a five-unit text stores 10.
  const quint32 len = qToLittleEndian<quint32>(quint32(s.size() * 2));
  out.append(reinterpret_cast<const char *>(&len), 4);
  writeStreamString(out, s);
}

void appendDictRecord(QByteArray &out, tDictKind kind, quint8 listIndex, quint8 status, const QString &source,
                      const QString &trans) {
  out.append(char(listIndex));
  if (kind == tDictKind::user)
    out.append(char(status));
  appendDictText(out, source);
  appendDictText(out, trans);
}
