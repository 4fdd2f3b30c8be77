#include "core/Lexm_textChunks.h"

#include <QtEndian>
#include <cstring>

QString sliceOfText(const QString &block, const QChar *start, qsizetype n) {
  Q_ASSERT(start >= block.constData() && start + n <= block.constData() + block.size());
  Q_ASSERT(start[n].unicode() == 0);
  QString text = block;
  QString::DataPointer &d = text.data_ptr();
  d.ptr = const_cast<char16_t *>(reinterpret_cast<const char16_t *>(start));
  d.size = n;
  return text;
}

tSliceBatch::tSliceBatch(const QString &block, qsizetype count) : block(block) {
  QArrayData *d = const_cast<QString &>(block).data_ptr().d_ptr();
  if (!d || count <= 0)
    return;
  // A new reference needs no ordering with anything (as QArrayData::ref).
  d->ref_.fetchAndAddRelaxed(int(count));
  left = count;
}

tSliceBatch::~tSliceBatch() {
  if (left == 0)
    return;
  // The block is still held by its owner, so these are never the last references.
  const_cast<QString &>(block).data_ptr().d_ptr()->ref_.fetchAndSubRelaxed(int(left));
}

QString tSliceBatch::take(const QChar *start, qsizetype n) {
  Q_ASSERT(left > 0);
  Q_ASSERT(start >= block.constData() && start + n <= block.constData() + block.size());
  Q_ASSERT(start[n].unicode() == 0);
  --left;
  QString::DataPointer &d = const_cast<QString &>(block).data_ptr();
  return QString(
      QString::DataPointer(d.d_ptr(), const_cast<char16_t *>(reinterpret_cast<const char16_t *>(start)), n));
}

QString tTextChunks::addUtf16Le(const char *bytes, qsizetype n) {
  if (n <= 0)
    return QString();
  QString own;
  char16_t *at = nullptr;
  if (n + 1 > chunkUnits / 4) {
    own = QString(n, Qt::Uninitialized);
    at = reinterpret_cast<char16_t *>(own.data());
  } else {
    if (chunk.isNull() || used + n + 1 > chunk.size()) {
      chunk = QString(chunkUnits, Qt::Uninitialized);
      used = 0;
    }
    // Written through the data pointer: data() would detach the block its slices share. The
    // units past used belong to no slice.
    at = chunk.data_ptr().data() + used;
  }
  std::memcpy(at, bytes, size_t(n) * 2);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
  for (qsizetype i = 0; i < n; ++i)
    at[i] = qFromLittleEndian<quint16>(at[i]);
#endif
  if (!own.isNull())
    return own;
  at[n] = 0;
  const QString text = sliceOfText(chunk, reinterpret_cast<const QChar *>(at), n);
  used += n + 1;
  return text;
}
