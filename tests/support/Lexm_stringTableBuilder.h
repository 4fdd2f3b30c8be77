#pragma once
// Builds string-table bytes for tests, well-formed or damaged on purpose. It works on raw
// bytes only, so a test states the encoding itself and the reader cannot lean on a shared
// encoder to hide a mistake.
#include <QByteArray>
#include <QList>
#include <optional>

class tStringTableBuilder {
public:
  // listIndex 0 writes STRINGS texts (bytes and NUL), 1 and 2 DLSTRINGS/ILSTRINGS texts
  // (4-byte length counting the NUL, bytes, NUL).
  explicit tStringTableBuilder(int listIndex = 0);

  // Appends a text to the data block and a directory entry pointing at it; returns the
  // text's offset.
  quint32 add(quint32 id, const QByteArray &bytes);
  // Appends a text without a directory entry (for shared offsets); returns its offset.
  quint32 addText(const QByteArray &bytes);
  // A text whose length field says declaredLength instead of the truth (DL/IL only).
  quint32 addTextWithLength(const QByteArray &bytes, quint32 declaredLength);
  // A directory entry with any offset: shared, past the end, inside another text.
  void addEntry(quint32 id, quint32 offset);
  // Bytes in the data block that no entry points at.
  void addStrayBytes(const QByteArray &bytes);
  // Ends the data block with these bytes and no terminating NUL (STRINGS only).
  quint32 addUnterminated(quint32 id, const QByteArray &bytes);

  // Header fields that lie; by default they tell the truth.
  void setCount(quint32 count) { countOverride = count; }
  void setDataSize(quint32 size) { dataSizeOverride = size; }

  QByteArray build() const;

  // Little-endian 32-bit value as 4 bytes.
  static QByteArray le32(quint32 v);
  // Bytes from a hex string, blanks ignored ("02000000 0300").
  static QByteArray fromHex(const char *hex);

  quint32 dataSize() const { return quint32(data.size()); }
  // Offset of the data block in the built file.
  quint32 dataStart() const { return 8 + 8 * quint32(directory.size()); }

private:
  struct rEntry {
    quint32 id;
    quint32 offset;
  };
  int listIndex;
  QList<rEntry> directory;
  QByteArray data;
  std::optional<quint32> countOverride;
  std::optional<quint32> dataSizeOverride;
};
