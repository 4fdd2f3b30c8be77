#pragma once
// Builds BSA archive bytes for tests and fuzz seeds: version 103 or 104, any archive flags,
// folders, files, the per-file compression toggle, embedded names and zlib entries. Its name
// hash is its own copy, pinned by known values, so that a mistake in the reader's hash cannot
// hide behind a builder that shares it. Damage is done on the built bytes through the layout
// it reports (put32 at a record's position).
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class tBsaBuilder {
public:
  // Archive flag bits as the format defines them.
  static constexpr quint32 folderNames = 0x1;
  static constexpr quint32 fileNames = 0x2;
  static constexpr quint32 compressed = 0x4;
  static constexpr quint32 embeddedNames = 0x100;
  static constexpr quint32 sizeToggle = 0x40000000;

  explicit tBsaBuilder(quint32 version = 104, quint32 flags = folderNames | fileNames);

  // Adds fileName (with its extension) to folder; the entry is compressed when the archive
  // flag says so, inverted by toggleCompression (bit 30 of its size). Returns the file's index
  // in add order. Folders and files keep the order in which they were first added.
  int addFile(const QString &folder, const QString &fileName, const QByteArray &data,
              bool toggleCompression = false);
  // The path written in front of the entry when names are embedded; by default
  // "folder\fileName" ("fileName" alone for the folder ".").
  void setEmbeddedName(int file, const QByteArray &name);
  // Writes this original size in front of a compressed entry instead of the true one.
  void setOriginalSize(int file, quint32 size);
  void setSignature(const QByteArray &sig) { signature = sig; }
  void setHeaderSize(quint32 size) { headerSize = size; }

  QByteArray build();

  // Where build() put things, for tests that damage the bytes.
  struct rFileLayout {
    int folder = 0;
    qint64 record = 0;      // the 16-byte file record: hash, size, offset
    qint64 data = 0;        // first byte of the stored entry
    quint32 storedSize = 0; // without bit 30
  };
  QList<qint64> folderRecords; // the 16-byte folder records: hash, file count, offset
  QList<qint64> folderBlocks;
  QList<rFileLayout> files; // in add order
  qint64 nameBlock = 0;
  static constexpr qint64 folderCountPos = 16;
  static constexpr qint64 fileNameLengthPos = 28;

  // The game's name hash of a lower-case name split as root and extension ("" for a folder).
  static quint64 hash(const QByteArray &root, const QByteArray &ext);
  // The hash of a file name as archives store it: lower-cased, split at its last dot.
  static quint64 fileHash(const QString &fileName);
  static quint64 folderHash(const QString &folder);

  static void put32(QByteArray &bytes, qint64 pos, quint32 v);
  static void put64(QByteArray &bytes, qint64 pos, quint64 v);
  static QByteArray le32(quint32 v);
  // Bytes from a hex string, blanks ignored ("42534100 68000000").
  static QByteArray fromHex(const char *hex);
  // A zlib stream at a zlib level (-1: zlib's default), as compress2 writes it.
  static QByteArray zlibCompress(const QByteArray &data, int level = -1);

private:
  struct rFile {
    int folder;
    QString name;
    QByteArray data;
    bool toggle;
    std::optional<QByteArray> embeddedName;
    std::optional<quint32> originalSize;
  };
  quint32 version;
  quint32 flags;
  QByteArray signature = QByteArrayLiteral("BSA\0");
  quint32 headerSize = 36;
  QList<QString> folders;
  QList<rFile> input;
};
