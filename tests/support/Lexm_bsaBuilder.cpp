/*
 * Builds BSA archive bytes in memory from the folders and files registered through addFile;
 * build() then writes the header, one folder record per folder, each folder's block of name and
 * file records, the file-name block and the stored entries. build() prepares every stored entry
 * first so that all sizes are known, writes zeroed file records and fills them once each entry's
 * offset is fixed, and keeps those positions in folderRecords, folderBlocks, files and nameBlock.
 * The hash helpers compute name hashes on their own, apart from any reader.
 */
#include "support/Lexm_bsaBuilder.h"

#include <zlib.h>

tBsaBuilder::tBsaBuilder(quint32 version, quint32 flags) : version(version), flags(flags) {}

int tBsaBuilder::addFile(const QString &folder, const QString &fileName, const QByteArray &data,
                         bool toggleCompression) {
  // Folders match by exact string, so a repeated folder reuses its index and keeps the position
  // where it first appeared.
  int fi = folders.indexOf(folder);
  if (fi < 0) {
    folders.append(folder);
    fi = int(folders.size()) - 1;
  }
  input.append({fi, fileName, data, toggleCompression, std::nullopt, std::nullopt});
  return int(input.size()) - 1;
}

void tBsaBuilder::setEmbeddedName(int file, const QByteArray &name) {
  // file is an index returned by addFile and must be in range; the same holds for setOriginalSize.
  input[file].embeddedName = name;
}

void tBsaBuilder::setOriginalSize(int file, quint32 size) {
  input[file].originalSize = size;
}

// Written apart from the reader on purpose: the three parts of the hash are built as separate
// 32-bit words and bytes, not as one running 64-bit sum.
quint64 tBsaBuilder::hash(const QByteArray &root, const QByteArray &ext) {
  auto mix = [](const QByteArray &s) {
    quint32 h = 0;
    for (char c : s)
      h = h * 65599u + quint8(c); // 65599 == 0x1003F
    return h;
  };
  const int n = int(root.size());
  quint8 low[4] = {0, 0, 0, 0};
  quint32 lenPart = 0;
  quint32 high = 0;
  // An empty root leaves the low word and the middle part zero, so only the extension feeds the
  // hash. For root "ab" with no extension: low[0] is 'b' (0x62), low[1] stays 0 since n is not
  // above 2, low[3] is 'a' (0x61), lenPart is 0x20000 and high is 0, giving 0x61020062.
  if (n > 0) {
    low[0] = quint8(root[n - 1]);
    low[1] = n > 2 ? quint8(root[n - 2]) : 0;
    low[3] = quint8(root[0]);
    lenPart = quint32(n) << 16;
    // Characters from the second up to, but not including, the last two go into the high word; a
    // root of three or fewer characters adds nothing there.
    high = n > 3 ? mix(root.mid(1, n - 3)) : 0;
  }
  high += mix(ext);
  // These adjustments add to single bytes, so they wrap within 8 bits instead of carrying into the
  // next byte.
  if (ext == ".nif") {
    low[1] += 0x80;
  } else if (ext == ".kf") {
    low[0] += 0x80;
  } else if (ext == ".dds") {
    low[0] += 0x80;
    low[1] += 0x80;
  } else if (ext == ".wav") {
    low[3] += 0x80;
  }
  // low[2] is never set: the third byte comes only from the length, which is added after the bytes
  // are packed.
  const quint32 lo = (quint32(low[0]) | quint32(low[1]) << 8 | quint32(low[3]) << 24) + lenPart;
  return (quint64(high) << 32) | lo;
}

quint64 tBsaBuilder::fileHash(const QString &fileName) {
  const QByteArray lower = fileName.toLower().toLatin1();
  // Splitting at the last dot gives "a.b.dds" the root "a.b" and the extension ".dds"; a name
  // without a dot hashes with an empty extension.
  const qsizetype dot = lower.lastIndexOf('.');
  if (dot < 0)
    return hash(lower, QByteArray());
  return hash(lower.left(dot), lower.mid(dot));
}

quint64 tBsaBuilder::folderHash(const QString &folder) {
  return hash(folder.toLower().toLatin1(), QByteArray());
}

void tBsaBuilder::put32(QByteArray &bytes, qint64 pos, quint32 v) {
  // Little-endian; pos must leave four bytes inside bytes. put64 writes the low word first, then
  // the high word.
  for (int i = 0; i < 4; ++i)
    bytes[pos + i] = char((v >> (8 * i)) & 0xFF);
}

void tBsaBuilder::put64(QByteArray &bytes, qint64 pos, quint64 v) {
  put32(bytes, pos, quint32(v));
  put32(bytes, pos + 4, quint32(v >> 32));
}

QByteArray tBsaBuilder::le32(quint32 v) {
  QByteArray b(4, '\0');
  put32(b, 0, v);
  return b;
}

QByteArray tBsaBuilder::fromHex(const char *hex) {
  QByteArray compact(hex);
  compact.replace(' ', QByteArray());
  return QByteArray::fromHex(compact);
}

QByteArray tBsaBuilder::zlibCompress(const QByteArray &data, int level) {
  // The buffer starts at zlib's bound for this input and is shrunk to the length compress2
  // reports.
  uLongf len = compressBound(uLong(data.size()));
  QByteArray out(qsizetype(len), '\0');
  compress2(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(data.constData()),
            uLong(data.size()), level);
  out.resize(qsizetype(len));
  return out;
}

QByteArray tBsaBuilder::build() {
  const bool archiveCompressed = flags & compressed;
  // Names are embedded only for version 104 with the flag set; other versions ignore the flag.
  const bool embed = version == 104 && (flags & embeddedNames);

  // Files in record order: folder by folder, each folder's files in add order.
  QList<QList<int>> byFolder(folders.size());
  for (int i = 0; i < input.size(); ++i)
    byFolder[input[i].folder].append(i);

  // Stored entries first, so that every size is known before the records are written.
  QList<QByteArray> stored(input.size());
  for (int i = 0; i < input.size(); ++i) {
    const rFile &f = input[i];
    QByteArray s;
    if (embed) {
      QByteArray path = f.embeddedName.value_or(
          (folders[f.folder] == QLatin1String(".") ? f.name : folders[f.folder] + u'\\' + f.name).toLatin1());
      // The path's length takes a single byte.
      s += char(path.size());
      s += path;
    }
    // An entry is compressed when exactly one of the archive flag and the file's toggle is set; a
    // compressed entry is its original size in four bytes, followed by the zlib stream.
    if (archiveCompressed != f.toggle) {
      s += le32(f.originalSize.value_or(quint32(f.data.size())));
      s += zlibCompress(f.data);
    } else {
      s += f.data;
    }
    stored[i] = s;
  }

  QByteArray names;
  if (flags & fileNames)
    for (const QList<int> &list : byFolder)
      for (int i : list)
        names += input[i].name.toLatin1() + '\0';
  // Counts each folder name plus its NUL, but not the length byte written before it in the folder
  // blocks.
  qint64 folderNamesLength = 0;
  for (const QString &name : folders)
    folderNamesLength += name.toLatin1().size() + 1;

  QByteArray out;
  // Cut or padded with NULs to exactly four bytes.
  out += signature.leftJustified(4, '\0', true);
  out += le32(version);
  // The header-size field is written as set, but the folder records always follow these nine
  // 4-byte fields.
  out += le32(headerSize);
  out += le32(flags);
  out += le32(quint32(folders.size()));
  out += le32(quint32(input.size()));
  out += le32(quint32(folderNamesLength));
  out += le32(quint32(names.size()));
  out += le32(0); // file flags

  folderRecords.clear();
  folderBlocks.clear();
  files = QList<rFileLayout>(input.size());
  const qint64 recordsStart = out.size();
  out += QByteArray(16 * folders.size(), '\0');

  for (int fi = 0; fi < folders.size(); ++fi) {
    const qint64 rec = recordsStart + 16 * fi;
    folderRecords.append(rec);
    folderBlocks.append(out.size());
    put64(out, rec, folderHash(folders[fi]));
    put32(out, rec + 8, quint32(byFolder[fi].size()));
    // The stored offset is the folder block's own position plus the length of the file-name block.
    put32(out, rec + 12, quint32(out.size() + names.size()));
    if (flags & folderNames) {
      const QByteArray n = folders[fi].toLatin1();
      // The length byte counts the trailing NUL.
      out += char(n.size() + 1);
      out += n + '\0';
    }
    for (int i : byFolder[fi]) {
      files[i].folder = fi;
      files[i].record = out.size();
      // Left zeroed until the entry's position is known in the loop below.
      out += QByteArray(16, '\0');
    }
  }
  nameBlock = out.size();
  out += names;

  for (const QList<int> &list : byFolder)
    for (int i : list) {
      rFileLayout &l = files[i];
      l.data = out.size();
      l.storedSize = quint32(stored[i].size());
      put64(out, l.record, fileHash(input[i].name));
      // The toggle bit is set in the size field; the offset counts from the archive's first byte.
      put32(out, l.record + 8, l.storedSize | (input[i].toggle ? sizeToggle : 0));
      put32(out, l.record + 12, quint32(l.data));
      out += stored[i];
    }
  return out;
}
