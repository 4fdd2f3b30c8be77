#include "gamedata/Lexm_bsa.h"

#include "core/Lexm_byteReader.h"
#include "core/Lexm_compress.h"
#include "core/Lexm_files.h"
#include "core/Lexm_text.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 headerSize = 36;
constexpr qint64 recordSize = 16;
// Folder records are scanned in slices so that a damaged count never needs a large read.
constexpr quint32 recordSlice = 4096;

inline quint32 lowByte(QChar c) {
  return c.unicode() & 0xFF;
}

// Adds 0x80 to one byte of h without carrying into the next.
quint64 addToByte(quint64 h, int byte) {
  const int shift = byte * 8;
  const quint64 v = ((h >> shift) + 0x80) & 0xFF;
  return (h & ~(quint64(0xFF) << shift)) | (v << shift);
}

QString asciiLower(QString s) {
  for (QChar &c : s)
    if (c >= u'A' && c <= u'Z')
      c = QChar(c.unicode() + 32);
  return s;
}

// Archive names are bytes; each byte becomes one UTF-16 unit, as the hash reads them back.
QString nameFromBytes(const char *p, qsizetype n) {
  return QString::fromLatin1(p, n);
}

} // namespace

quint32 hashBsaString(const QString &s) {
  quint32 h = 0;
  for (QChar c : s)
    h = h * 0x1003F + lowByte(c);
  return h;
}

quint64 hashBsaName(const QString &name, const QString &ext) {
  quint64 h = 0;
  const qsizetype len = name.size();
  if (len > 0) {
    h = lowByte(name.at(len - 1));
    if (len > 2)
      h += quint64(lowByte(name.at(len - 2))) << 8;
    h += quint64(len) << 16;
    h += quint64(lowByte(name.at(0))) << 24;
    if (len > 3)
      h += quint64(hashBsaString(name.mid(1, len - 3))) << 32;
  }
  if (!ext.isEmpty())
    h += quint64(hashBsaString(ext)) << 32;
  if (ext == QLatin1String(".nif")) {
    h = addToByte(h, 1);
  } else if (ext == QLatin1String(".kf")) {
    h = addToByte(h, 0);
  } else if (ext == QLatin1String(".dds")) {
    h = addToByte(addToByte(h, 0), 1);
  } else if (ext == QLatin1String(".wav")) {
    h = addToByte(h, 3);
  }
  return h;
}

// ---------------------------------------------------------------------------------------------

void tBsaNameMap::sort() {
  std::stable_sort(items.begin(), items.end(),
                   [](const auto &a, const auto &b) { return compareText(a.first, b.first) < 0; });
}

int tBsaNameMap::find(const QString &name) const {
  auto it = std::lower_bound(items.begin(), items.end(), name, [](const auto &item, const QString &n) {
    return compareText(item.first, n) < 0;
  });
  if (it == items.end() || compareText(it->first, name) != 0)
    return -1;
  return it->second;
}

// ---------------------------------------------------------------------------------------------

TbxBSAFile::TbxBSAFile(const QString &aFileName, const QString &foldername) : bfFileName(aFileName) {
  // Add-ons ship "MyMod.BSA" as often as "mymod.bsa".
  auto file = std::make_unique<QFile>(resolvePathNoCase(aFileName));
  // Unbuffered: every read is a block the reader wants whole, so Qt's buffer only adds a copy.
  if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    throw eBsaError((aFileName + QStringLiteral(" cannot be opened")).toStdString());
  bfStream = std::move(file);
  open(foldername);
}

TbxBSAFile::TbxBSAFile(std::unique_ptr<QIODevice> stream, const QString &aFileName, const QString &foldername)
    : bfFileName(aFileName), bfStream(std::move(stream)) {
  if (!bfStream || !bfStream->isOpen() || bfStream->isSequential())
    throw eBsaError((aFileName + QStringLiteral(" cannot be opened")).toStdString());
  open(foldername);
}

TbxBSAFile::~TbxBSAFile() = default;

void TbxBSAFile::open(const QString &foldername) {
  bfSize = bfStream->size();
  readHeader();
  if (!foldername.isEmpty()) {
    hashFdrMode = true;
    readHashedFolder(hashBsaName(foldername, QString()));
  } else {
    readDirectory();
  }
}

QByteArray TbxBSAFile::readAt(qint64 pos, qint64 count) {
  if (pos < 0 || count < 0 || pos > bfSize || count > bfSize - pos)
    throw eReadError();
  if (count == 0)
    return QByteArray();
  QByteArray bytes(count, Qt::Uninitialized);
  if (!bfStream->seek(pos))
    throw eReadError();
  qint64 got = 0;
  while (got < count) {
    const qint64 n = bfStream->read(bytes.data() + got, count - got);
    if (n <= 0)
      throw eReadError();
    got += n;
  }
  return bytes;
}

void TbxBSAFile::readHeader() {
  const QByteArray head = readAt(0, headerSize);
  tByteReader r(head);
  const char *sig = r.take(4);
  if (QByteArray(sig, qsizetype(strnlen(sig, 4))) != "BSA")
    throw eBsaError((bfFileName + QStringLiteral(" is not a valid BSA file")).toStdString());
  bfVersion = r.u32();
  if (bfVersion != 103 && bfVersion != 104)
    throw eBsaError(
        (bfFileName + QStringLiteral(" has unknown version: ") + QString::number(bfVersion)).toStdString());
  bfOffset = r.u32();
  if (bfOffset != headerSize)
    throw eBsaError(
        (bfFileName + QStringLiteral(" has unexpected Offset: ") + QString::number(bfOffset)).toStdString());
  bfFlags = r.u32();
  bfFolderCount = r.u32();
  r.skip(4); // file count
  r.skip(4); // total length of the folder names
  bfFileNameLength = r.u32();
  bfFileFlags = r.u32();
  if (qint64(bfFolderCount) * recordSize > bfSize - headerSize)
    throw eReadError();
}

qint64 TbxBSAFile::readFolderBlock(quint32 fileCount, quint32 offset, TbxBSAFolderRec &folder) {
  // The record's offset counts the file-name block as if it came first.
  if (offset < bfFileNameLength)
    throw eReadError();
  qint64 pos = qint64(offset) - bfFileNameLength;
  if (bfFlags & bsaFolderNames) {
    const quint8 len = quint8(readAt(pos, 1).at(0));
    const QByteArray name = readAt(pos + 1, len);
    // The length counts the closing NUL, which is not part of the name.
    folder.Name = nameFromBytes(name.constData(), len > 0 ? len - 1 : 0);
    pos += 1 + len;
  }
  const QByteArray records = readAt(pos, qint64(fileCount) * recordSize);
  tByteReader r(records);
  folder.Files.reserve(fileCount);
  for (quint32 i = 0; i < fileCount; ++i) {
    TbxBSAFileRec f;
    f.Hash = r.u64();
    f.Size = r.u32();
    f.Offset = r.u32();
    folder.Files.append(f);
  }
  return pos + qint64(fileCount) * recordSize;
}

void TbxBSAFile::readHashedFolder(quint64 hash) {
  for (quint32 first = 0; first < bfFolderCount; first += recordSlice) {
    const quint32 n = std::min(recordSlice, bfFolderCount - first);
    const QByteArray records = readAt(headerSize + qint64(first) * recordSize, qint64(n) * recordSize);
    tByteReader r(records);
    for (quint32 i = 0; i < n; ++i) {
      const quint64 h = r.u64();
      const quint32 fileCount = r.u32();
      const quint32 offset = r.u32();
      if (h != hash)
        continue;
      TbxBSAFolderRec folder;
      folder.Hash = h;
      readFolderBlock(fileCount, offset, folder);
      bfFolders.append(std::move(folder));
      bfHashFolder = &bfFolders.last();
      return;
    }
  }
}

void TbxBSAFile::readDirectory() {
  const QByteArray records = readAt(headerSize, qint64(bfFolderCount) * recordSize);
  tByteReader r(records);
  // Folder blocks of a sound archive never overlap, so all file records together fit in the
  // file; a damaged directory that repeats one big block is refused before it is multiplied.
  qint64 totalFiles = 0;
  qint64 nameBlock = headerSize + qint64(bfFolderCount) * recordSize;
  bfFolders.reserve(bfFolderCount);
  for (quint32 i = 0; i < bfFolderCount; ++i) {
    TbxBSAFolderRec folder;
    folder.Hash = r.u64();
    const quint32 fileCount = r.u32();
    const quint32 offset = r.u32();
    totalFiles += fileCount;
    if (totalFiles * recordSize > bfSize)
      throw eReadError();
    nameBlock = std::max(nameBlock, readFolderBlock(fileCount, offset, folder));
    folder.Name = asciiLower(folder.Name);
    bfFolders.append(std::move(folder));
  }

  // The file names follow the last folder block, in the order of the file records.
  QByteArray names;
  if (bfFlags & bsaFileNames)
    names = readAt(nameBlock, bfFileNameLength);
  tByteReader nr(names);
  for (int i = 0; i < bfFolders.size(); ++i) {
    TbxBSAFolderRec &folder = bfFolders[i];
    bfFolderMap.add(folder.Name, i);
    if (!(bfFlags & bsaFileNames))
      continue;
    for (int k = 0; k < folder.Files.size(); ++k) {
      const char *start = nr.current();
      const void *nul = std::memchr(start, 0, size_t(nr.remaining()));
      if (!nul)
        throw eReadError();
      const qsizetype len = static_cast<const char *>(nul) - start;
      folder.Files[k].Name = nameFromBytes(start, len);
      nr.skip(len + 1);
      folder.Map.add(folder.Files[k].Name, k);
    }
    folder.Map.sort();
  }
  bfFolderMap.sort();
}

// ---------------------------------------------------------------------------------------------

bool TbxBSAFile::getFile(const QString &folder, const QString &filename, const QString &ext, bool wantData,
                         QByteArray &buffer, qint64 maxBytes) {
  buffer.clear();
  if (hashFdrMode)
    return getFileByHash(filename, ext, wantData, buffer, maxBytes);
  const int fi = bfFolderMap.find(folder);
  if (fi < 0)
    return false;
  const TbxBSAFolderRec &f = bfFolders.at(fi);
  const int k = f.Map.find(filename + ext);
  if (k < 0)
    return false;
  if (wantData)
    readEntryData(f.Files.at(k).Offset, f.Files.at(k).Size, buffer, maxBytes);
  return true;
}

bool TbxBSAFile::getFileByHash(const QString &filename, const QString &ext, bool wantData, QByteArray &buffer,
                               qint64 maxBytes) {
  buffer.clear();
  if (!bfHashFolder)
    return false;
  const quint64 h = hashBsaName(filename, ext);
  // With several records of one hash the last one's bytes are the answer; reading only that
  // one gives the same bytes without inflating the others.
  const TbxBSAFileRec *found = nullptr;
  for (const TbxBSAFileRec &f : std::as_const(bfHashFolder->Files))
    if (f.Hash == h)
      found = &f;
  if (!found)
    return false;
  if (wantData)
    readEntryData(found->Offset, found->Size, buffer, maxBytes);
  return true;
}

void TbxBSAFile::readEntryData(quint32 offset, quint32 size, QByteArray &buffer, qint64 maxBytes) {
  buffer.clear();
  bool compressed = bfFlags & bsaCompressed;
  if (size & bsaSizeToggle) {
    compressed = !compressed;
    size &= ~bsaSizeToggle;
  }
  // The stored bytes hold at most the name, the size word and a zlib stream, which is never
  // much larger than what it inflates to: an entry stored beyond the bound is refused unread.
  constexpr qint64 storedSlack = 256 + 4 + 1024;
  if (qint64(offset) > bfSize || qint64(size) > bfSize - offset)
    throw eReadError(); // cut short, whatever its size
  if (qint64(size) > maxBytes + maxBytes / 1000 + storedSlack)
    throw eBsaEntryTooLarge(size, maxBytes);
  QByteArray stored = readAt(offset, size);
  tByteReader r(stored);
  // Version 104 may put the entry's path in front of its data; the stored size counts it.
  if (bfVersion == 104 && (bfFlags & bsaEmbeddedNames))
    r.skip(r.u8());

  if (!compressed) {
    if (r.remaining() > maxBytes)
      throw eBsaEntryTooLarge(r.remaining(), maxBytes);
    buffer = r.pos() == 0 ? std::move(stored) : stored.sliced(r.pos());
    return;
  }
  const quint32 original = r.u32();
  if (qint64(original) > maxBytes)
    throw eBsaEntryTooLarge(original, maxBytes);
  QByteArray out;
  if (!inflateExact(r.current(), r.remaining(), original, out))
    throw eBsaError((bfFileName + QStringLiteral(" holds a damaged entry")).toStdString());
  buffer = std::move(out);
}

// ---------------------------------------------------------------------------------------------

QString bsaEntryPath(const QString &bsaFileName, const QString &folder, const QString &filename,
                     const QString &ext) {
  return bsaFileName + u'\\' + folder + u'\\' + filename + ext;
}

bool getBsaFile(std::unique_ptr<TbxBSAFile> &bsa, QByteArray &buffer, const QString &bsaFileName,
                const QString &folder, const QString &filename, const QString &ext, bool getFile,
                QString *entryError, qint64 maxBytes) {
  buffer.clear();
  if (entryError)
    entryError->clear();
  try {
    if (!bsa)
      bsa = std::make_unique<TbxBSAFile>(bsaFileName, folder);
  } catch (...) {
    // The callers treat an unreadable archive as one that holds nothing.
    return false;
  }
  // The directory is read: what fails now is the entry itself, which the archive does list.
  QString error;
  try {
    if (bsa->getFile(folder, filename, ext, getFile, buffer, maxBytes))
      return true;
  } catch (const eBsaEntryTooLarge &e) {
    error = tooLargeText(bsaEntryPath(bsaFileName, folder, filename, ext), e.declaredSize, e.maxSize);
  } catch (...) {
    error = readErrorText(bsaEntryPath(bsaFileName, folder, filename, ext));
  }
  if (entryError)
    *entryError = error;
  buffer.clear();
  return false;
}
