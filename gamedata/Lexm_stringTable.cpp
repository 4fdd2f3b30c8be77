#include "gamedata/Lexm_stringTable.h"

#include <cstring>

QByteArrayView stringTableText(QByteArrayView table, qint64 dataStart, quint32 offset, int listIndex) {
  const qint64 size = table.size();
  qint64 pos = dataStart + qint64(offset);
  if (pos >= size)
    return {};
  const char *base = table.data();
  if (listIndex == 0) {
    // The last byte of the table never belongs to a text: either it is the final NUL or the
    // text was cut there.
    const qint64 end = size - 1;
    const void *nul = std::memchr(base + pos, 0, size_t(end - pos));
    const qint64 stop = nul ? static_cast<const char *>(nul) - base : end;
    return QByteArrayView(base + pos, stop - pos);
  }
  if (size - pos < 4)
    return {};
  const auto *p = reinterpret_cast<const uchar *>(base + pos);
  const quint32 declared = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
  pos += 4;
  if (declared == 0)
    return {};
  const qint64 length = qMin<qint64>(qint64(declared) - 1, size - pos);
  return QByteArrayView(base + pos, length);
}
