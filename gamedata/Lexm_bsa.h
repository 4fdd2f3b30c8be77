#pragma once
// Read-only access to the game's BSA archives (versions 103 and 104): does the archive hold a
// file, and what are its bytes. Only the directory is read when the archive is opened; an
// entry is read straight from the file when it is asked for, so archives of any size are cheap,
// and an entry is bounded by what its reader can use before it is read or inflated.
#include "core/Lexm_byteReader.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// The game's name hash. Characters count by the low byte of their UTF-16 unit and no case is
// folded: callers pass lower-case names.
quint32 hashBsaString(const QString &s);
quint64 hashBsaName(const QString &name, const QString &ext);

// Archive flag bits the reader looks at.
enum : quint32 {
  bsaFolderNames = 0x1,    // each folder block starts with the folder's name
  bsaFileNames = 0x2,      // the file-name block follows the folder blocks
  bsaCompressed = 0x4,     // entries are compressed unless their size says otherwise
  bsaEmbeddedNames = 0x100 // version 104: each entry's data starts with its path
};
// Bit 30 of a file record's size inverts the archive's compression default for that entry.
constexpr quint32 bsaSizeToggle = 0x40000000;

// Names in an archive's directory, sorted for look-ups that ignore the case of a-z.
class tBsaNameMap {
public:
  void add(const QString &name, int index) { items.emplace_back(name, index); }
  void sort();
  // The index of name, or -1; with several equal names the first added wins.
  int find(const QString &name) const;
  int count() const { return int(items.size()); }

private:
  std::vector<std::pair<QString, int>> items;
};

struct TbxBSAFileRec {
  QString Name; // directory mode only
  quint64 Hash = 0;
  quint32 Size = 0; // raw size field, bit 30 included
  quint32 Offset = 0;
};

struct TbxBSAFolderRec {
  QString Name;
  quint64 Hash = 0;
  QList<TbxBSAFileRec> Files;
  tBsaNameMap Map; // directory mode only
};

// A malformed archive header; never shown, getBsaFile turns it into "no entry".
class eBsaError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The most bytes an entry the program reads may hold once inflated unless its reader says
// otherwise. The entries read are string tables and MCM texts; the game's own tables are a
// few megabytes, so an entry far beyond that is damage, and trusting its declared size would
// allocate whatever the archive claims (up to 4 GB) before anything could look at it.
constexpr qint64 bsaEntryMaxBytes = 64 * 1024 * 1024;

// An entry whose size (inflated, as its record or its compressed data declares it) is beyond
// what its reader takes: damage, raised before anything of that size is allocated.
class eBsaEntryTooLarge : public eReadError {
public:
  eBsaEntryTooLarge(qint64 size, qint64 limit) : declaredSize(size), maxSize(limit) {}
  qint64 declaredSize;
  qint64 maxSize;
};

class TbxBSAFile {
public:
  // Opens the archive and reads its directory: with a folder name only the record of that
  // folder (folder mode), else every folder with its file names (directory mode). Throws
  // eBsaError or eReadError when the archive is not readable.
  TbxBSAFile(const QString &aFileName, const QString &foldername);
  // The same over an open, seekable device (fuzzing and tests); the archive owns it.
  TbxBSAFile(std::unique_ptr<QIODevice> stream, const QString &aFileName, const QString &foldername);
  ~TbxBSAFile();
  TbxBSAFile(const TbxBSAFile &) = delete;
  TbxBSAFile &operator=(const TbxBSAFile &) = delete;

  // Empties buffer; true when the archive holds filename + ext in folder, and with
  // wantData buffer then holds the entry's bytes. In folder mode the folder argument is not
  // consulted: the folder chosen at creation is searched. Throws on a damaged entry, and
  // eBsaEntryTooLarge for one beyond maxBytes.
  bool getFile(const QString &folder, const QString &filename, const QString &ext, bool wantData,
               QByteArray &buffer, qint64 maxBytes = bsaEntryMaxBytes);
  // Folder mode: matches the name's hash against the chosen folder's records; with several
  // matches the last one's bytes are returned.
  bool getFileByHash(const QString &filename, const QString &ext, bool wantData, QByteArray &buffer,
                     qint64 maxBytes = bsaEntryMaxBytes);
  // The bytes of the entry at offset with the raw size field of its record. An entry whose
  // data (for a compressed one: the size it declares once inflated) is beyond maxBytes raises
  // eBsaEntryTooLarge before it is read or inflated.
  void readEntryData(quint32 offset, quint32 size, QByteArray &buffer, qint64 maxBytes = bsaEntryMaxBytes);

  QString bfFileName;
  quint32 bfVersion = 0;
  quint32 bfOffset = 0;
  quint32 bfFlags = 0;
  quint32 bfFileFlags = 0;
  quint32 bfFileNameLength = 0;
  // Directory mode: every folder in record order. Folder mode: only the chosen folder, if found.
  QList<TbxBSAFolderRec> bfFolders;
  tBsaNameMap bfFolderMap; // directory mode only
  bool hashFdrMode = false;
  TbxBSAFolderRec *bfHashFolder = nullptr;

private:
  void open(const QString &foldername);
  void readHeader();
  void readHashedFolder(quint64 hash);
  void readDirectory();
  // Reads the folder block of a record into folder; returns the position after the block.
  qint64 readFolderBlock(quint32 fileCount, quint32 offset, TbxBSAFolderRec &folder);
  // Exactly count bytes at pos, checked against the archive's size first.
  QByteArray readAt(qint64 pos, qint64 count);

  std::unique_ptr<QIODevice> bfStream;
  qint64 bfSize = 0;
  quint32 bfFolderCount = 0;
};

// The one entry point of the callers. Opens the archive into bsa when bsa is empty, then
// looks the file up. Every failure, from opening to inflating, is "no entry": false, an empty
// buffer and no message of its own; an archive that failed to open leaves bsa empty so that
// the next call tries again. The caller owns bsa; the folder of the first call is the one all
// later calls on it search. An entry the archive lists whose bytes cannot be read (damaged,
// cut short, or beyond maxBytes once inflated) also puts the message that says so, naming the
// entry (bsaEntryPath), into entryError, for the caller to show; it is emptied otherwise.
bool getBsaFile(std::unique_ptr<TbxBSAFile> &bsa, QByteArray &buffer, const QString &bsaFileName,
                const QString &folder, const QString &filename, const QString &ext, bool getFile,
                QString *entryError = nullptr, qint64 maxBytes = bsaEntryMaxBytes);
// The name messages give an archive entry: archive path, "\", folder, "\", file name.
QString bsaEntryPath(const QString &bsaFileName, const QString &folder, const QString &filename,
                     const QString &ext);
