/*
 * Builds string-table bytes. Texts go into a data block and entries into a directory of id and
 * offset pairs; the two are added separately so that tests can point entries anywhere. build
 * writes the count, the data size, the directory and then the data, all as little-endian 32-bit
 * values.
 */
#include "support/Lexm_stringTableBuilder.h"

QByteArray tStringTableBuilder::le32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i)
    b[i] = char((v >> (8 * i)) & 0xFF);
  return b;
}

QByteArray tStringTableBuilder::fromHex(const char *hex) {
  QByteArray compact(hex);
  compact.replace(' ', QByteArray());
  return QByteArray::fromHex(compact);
}

tStringTableBuilder::tStringTableBuilder(int listIndex) : listIndex(listIndex) {}

quint32 tStringTableBuilder::add(quint32 id, const QByteArray &bytes) {
  const quint32 offset = addText(bytes);
  addEntry(id, offset);
  return offset;
}

quint32 tStringTableBuilder::addText(const QByteArray &bytes) {
  return addTextWithLength(bytes, quint32(bytes.size() + 1));
}

quint32 tStringTableBuilder::addTextWithLength(const QByteArray &bytes, quint32 declaredLength) {
  // The offset is taken before any length prefix, so an entry points at the prefix where there is
  // one.
  const quint32 offset = quint32(data.size());
  // Every list but 0 puts a 32-bit length in front of each text; addText counts the terminating
  // NUL, e.g. "abc" is written with length 4.
  if (listIndex != 0)
    data += le32(declaredLength);
  data += bytes;
  data += '\0';
  return offset;
}

void tStringTableBuilder::addEntry(quint32 id, quint32 offset) {
  directory.append({id, offset});
}

void tStringTableBuilder::addStrayBytes(const QByteArray &bytes) {
  data += bytes;
}

quint32 tStringTableBuilder::addUnterminated(quint32 id, const QByteArray &bytes) {
  const quint32 offset = quint32(data.size());
  // No NUL follows, yet the declared length still counts one.
  if (listIndex != 0)
    data += le32(quint32(bytes.size() + 1));
  data += bytes;
  addEntry(id, offset);
  return offset;
}

QByteArray tStringTableBuilder::build() const {
  QByteArray out;
  out.reserve(8 + 8 * directory.size() + data.size());
  // The overrides let a test write a count or data size that disagrees with the real contents.
  out += le32(countOverride.value_or(quint32(directory.size())));
  out += le32(dataSizeOverride.value_or(quint32(data.size())));
  for (const rEntry &e : directory) {
    out += le32(e.id);
    out += le32(e.offset);
  }
  out += data;
  return out;
}
