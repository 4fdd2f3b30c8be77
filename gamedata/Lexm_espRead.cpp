#include "gamedata/Lexm_espRead.h"

#include "core/Lexm_byteReader.h"
#include "core/Lexm_files.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr qint64 headerSize = 24;
constexpr int progressEvery = 50;

bool isGrupSig(const sHeaderSig &sig) {
  return std::memcmp(sig.data(), "GRUP", 4) == 0;
}

rGenericHeader readGenericHeader(tByteReader &r) {
  rGenericHeader h;
  r.read(h.name.data(), 4);
  h.dsize = r.u32();
  return h;
}

rGenericHeaderData readRecordHeaderData(tByteReader &r) {
  rGenericHeaderData d;
  d.flags = r.u32();
  d.formID = r.u32();
  d.Version = r.u32();
  d.fVersion = r.u16();
  d.vInfo = r.u16();
  return d;
}

rGrupheader readGrupHeaderData(tByteReader &r) {
  rGrupheader d;
  r.read(d.sIdent.data(), 4);
  d.sType = r.u32();
  d.sTStamp = r.u16();
  d.param1 = r.u16();
  d.param2 = r.u16();
  d.param3 = r.u16();
  return d;
}

// A record whose header has been read: its other 16 bytes and its data. Its data must end
// within limit (the end of its group or of the file).
std::unique_ptr<trecord> readRecord(tByteReader &r, const rGenericHeader &h, qint64 limit,
                                    bool viewBytes = false) {
  auto rec = std::make_unique<trecord>(h);
  rec->headerData = readRecordHeaderData(r);
  if (r.pos() + qint64(h.dsize) > limit)
    throw eUiTextError(QStringLiteral("Fbk_EspPastEnd"));
  rec->assignData(r, viewBytes);
  return rec;
}

// The header being read when a read fails: the message names the record and where it starts.
struct rReadPlace {
  bool known = false;
  char sig[4] = {};
  quint32 formID = 0;
  qint64 offset = 0;

  void at(const tByteReader &stream, qint64 start) {
    known = true;
    offset = start;
    const qint64 have = stream.size() - start;
    std::memset(sig, '?', 4);
    std::memcpy(sig, stream.data() + start, size_t(std::clamp<qint64>(have, 0, 4)));
    formID = have >= 16 ? tByteReader(stream.data() + start + 12, 4).u32() : 0;
  }
  QString name() const {
    QString s;
    for (const char c : sig)
      s += c >= 0x20 && c < 0x7F ? QChar(c) : QChar(u'?');
    if (std::memcmp(sig, "GRUP", 4) == 0)
      return s;
    return s + QStringLiteral(" [%1]").arg(formID, 8, 16, QChar(u'0'));
  }
};

// The read error, the file, and what went wrong where: damage, a record far beyond the game's
// own, or memory run out (the read is then given up as a damaged one is).
void logEspReadFailure(const QString &name, const rReadPlace &place, const std::exception &e) {
  const bool noMemory = dynamic_cast<const std::bad_alloc *>(&e);
  QString cause;
  if (noMemory)
    cause = getRes(QStringLiteral("Fbk_EspNoMemory"));
  else if (dynamic_cast<const eReadError *>(&e))
    cause = getRes(QStringLiteral("Fbk_EspDamaged"));
  else if (const auto *ui = dynamic_cast<const eUiTextError *>(&e))
    cause = getRes(ui->textKey());
  else
    cause = QString::fromUtf8(e.what());
  const QString where =
      place.known ? getResFmt(QStringLiteral("Fbk_EspReadAt"), {place.name(), place.offset, cause}) : cause;
  if (noMemory)
    logReadFailure(name, where);
  else
    logReadError(name, where);
}

// The TES4 record at the start: its localized flag (1 or 0), or -1 when the bytes do not start
// with TES4. With addTES4 it becomes the tree's first node, else it is skipped unread.
int readTES4(tByteReader &stream, bool addTES4, rReadPlace &place) {
  if (stream.size() < 4 || std::memcmp(stream.data(), "TES4", 4) != 0)
    return -1;
  place.at(stream, 0);
  const rGenericHeader h = readGenericHeader(stream);
  const rGenericHeaderData d = readRecordHeaderData(stream);
  if (stream.remaining() < qint64(h.dsize))
    throw eUiTextError(QStringLiteral("Fbk_EspPastEnd"));
  if (addTES4) {
    auto rec = std::make_unique<trecord>(h);
    rec->headerData = d;
    rec->assignData(stream);
    pluginTree.add(&pluginTree.root, std::move(rec));
  } else {
    stream.skip(h.dsize);
  }
  return isLocalizedFlag(d.flags) ? 1 : 0;
}

// The field objects a read may still make (see pluginFieldBudget). Every record read spends
// the objects its parse made, kept or not: the localized and compare reads drop most of them,
// yet each was made and filtered, so the kept ones alone would not bound the read's work.
class tFieldBudget {
public:
  explicit tFieldBudget(qint64 fileSize) : left(pluginFieldBudget(fileSize)) {}
  void spend(const trecord &rec) {
    left -= qint64(rec.fList.size());
    if (left < 0)
      throw eUiTextError(QStringLiteral("Fbk_EspTooManyFieldsInFile"));
  }

private:
  qint64 left;
};

void showProgress(const tByteReader &stream) {
  host().setProgressPos(int(std::min<qint64>(stream.pos(), INT_MAX)));
  host().processEvents();
}

// Which records a tree read keeps, and whether they may point into the bytes read (only when
// the tree keeps those bytes as its file).
enum class tTreeRecords { all, stringIds };
enum class tRecordBytes { copied, viewsOfTreeImage };

// The groups and records after TES4 into the plugin tree.
void readRecordsTree(tByteReader &stream, tTreeRecords which, tRecordBytes bytes, rReadPlace &place) {
  const bool keepAll = which == tTreeRecords::all;
  const bool viewBytes = bytes == tRecordBytes::viewsOfTreeImage;
  tFieldBudget budget(stream.size());
  tEspNode *parent = &pluginTree.root;
  int depth = 0;
  qint64 grupEnd = 0; // 0: top level, where the file's end is the limit
  int counter = 0;
  host().setProgressMax(int(std::min<qint64>(stream.size(), INT_MAX)));
  while (!stream.atEnd()) {
    if (stream.pos() == grupEnd) {
      // Leave every group that ends here, parent by parent.
      while (parent != &pluginTree.root && parent->grup()->endPos == stream.pos()) {
        parent = parent->parent;
        --depth;
      }
      grupEnd = parent == &pluginTree.root ? 0 : parent->grup()->endPos;
    }
    const qint64 limit = grupEnd ? grupEnd : stream.size();
    const qint64 start = stream.pos();
    place.at(stream, start);
    const rGenericHeader h = readGenericHeader(stream);
    if (isGrupSig(h.name)) {
      // A group must hold its own header and end within its parent, or it never closes
      // and the rest of the file would be nested into it.
      const qint64 end = start + qint64(h.dsize);
      if (end > limit)
        throw eUiTextError(QStringLiteral("Fbk_EspPastEnd"));
      if (h.dsize < headerSize || ++depth > maxGrupDepth)
        throw eReadError();
      auto g = std::make_unique<tGrup>(h);
      g->setData(readGrupHeaderData(stream), end);
      parent = pluginTree.add(parent, std::move(g));
      grupEnd = end;
    } else {
      std::unique_ptr<trecord> rec = readRecord(stream, h, limit, viewBytes);
      budget.spend(*rec);
      if (keepAll || filterRecord(*rec))
        pluginTree.add(parent, std::move(rec));
    }
    if (++counter % progressEvery == 0)
      showProgress(stream);
  }
}

// The records after TES4, groups left out, into the compare list, each pruned to its
// translatable fields.
void readRecordsFlat(tByteReader &stream, rReadPlace &place) {
  tFieldBudget budget(stream.size());
  int counter = 0;
  host().setProgressMax(int(std::min<qint64>(stream.size(), INT_MAX)));
  while (!stream.atEnd()) {
    place.at(stream, stream.pos());
    const rGenericHeader h = readGenericHeader(stream);
    if (isGrupSig(h.name)) {
      readGrupHeaderData(stream); // its contents follow as records
    } else {
      std::unique_ptr<trecord> rec = readRecord(stream, h, stream.size());
      budget.spend(*rec);
      if (pruneToStrings(*rec))
        espCompareList.push_back(std::move(rec));
    }
    if (++counter % progressEvery == 0)
      showProgress(stream);
  }
}

// One read of a plugin: TES4, then readBody when the plugin's flag is flag. On a flag that
// does not fit, and on a failure (logged), emptyTarget empties what the read was filling.
template <typename F>
bool readPlugin(const QByteArray &bytes, const QString &name, bool addTES4, int flag, F &&readBody,
                void (*emptyTarget)()) {
  rReadPlace place;
  try {
    tByteReader stream(bytes);
    if (readTES4(stream, addTES4, place) != flag) {
      emptyTarget();
      return false;
    }
    readBody(stream, place);
    return true;
  } catch (const std::exception &e) {
    emptyTarget();
    logEspReadFailure(name, place, e);
    return false;
  }
}

void emptyTree() {
  clearEsp(); // the compare list goes too, as it always has with a failed tree read
}

void emptyCompareList() {
  espCompareList.clear();
}

// A file read whole for one of the reads; false, with the message, when it cannot be read.
bool readPluginFile(const QString &fileName, QByteArray &bytes) {
  QFile file(fileName);
  try {
    if (file.open(QIODevice::ReadOnly))
      bytes = file.readAll();
  } catch (const std::bad_alloc &) {
    logReadFailure(fileName, getRes(QStringLiteral("Fbk_EspNoMemory")));
    return false;
  }
  if (!file.isOpen() || file.error() != QFileDevice::NoError) {
    logReadFailure(fileName, openFailureCause(fileName, file.errorString()));
    return false;
  }
  return true;
}

} // namespace

bool readEspPlainBytes(const QByteArray &bytes, const QString &name) {
  pluginTree.clear();
  // The tree keeps the file and its raw records and runs point into it, so the load holds
  // the file about once instead of copying it record by record. A view of someone else's
  // memory (QByteArray::fromRawData) is copied: the tree must own what it points into.
  QByteArray image = bytes;
  if (image.data_ptr().d_ptr() == nullptr)
    image = QByteArray(bytes.constData(), bytes.size());
  pluginTree.image = image;
  return readPlugin(
      pluginTree.image, name, /*addTES4=*/true, /*flag=*/0,
      [](tByteReader &stream, rReadPlace &place) {
        readRecordsTree(stream, tTreeRecords::all, tRecordBytes::viewsOfTreeImage, place);
      },
      emptyTree);
}

bool readEspLocalizedBytes(const QByteArray &bytes, const QString &name) {
  pluginTree.clear();
  return readPlugin(
      bytes, name, /*addTES4=*/false, /*flag=*/1,
      [](tByteReader &stream, rReadPlace &place) {
        readRecordsTree(stream, tTreeRecords::stringIds, tRecordBytes::copied, place);
      },
      emptyTree);
}

bool readEspCompareBytes(const QByteArray &bytes, const QString &name) {
  espCompareList.clear();
  return readPlugin(
      bytes, name, /*addTES4=*/false, /*flag=*/0,
      [](tByteReader &stream, rReadPlace &place) { readRecordsFlat(stream, place); }, emptyCompareList);
}

bool readEspPlain(const QString &fileName) {
  QByteArray bytes;
  return readPluginFile(fileName, bytes) && readEspPlainBytes(bytes, fileName);
}

bool readEspLocalized(const QString &fileName) {
  QByteArray bytes;
  return readPluginFile(fileName, bytes) && readEspLocalizedBytes(bytes, fileName);
}

bool readEspCompare(const QString &fileName) {
  QByteArray bytes;
  return readPluginFile(fileName, bytes) && readEspCompareBytes(bytes, fileName);
}

int getLocalizedFlag(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    // Missing or refused, not damaged: said once here, and no caller adds that it is no plugin.
    logReadFailure(fileName, openFailureCause(fileName, file.errorString()));
    return -2;
  }
  const QByteArray head = file.read(headerSize);
  if (head.size() < headerSize || !head.startsWith("TES4"))
    return -1;
  tByteReader r(head);
  r.skip(8);
  return isLocalizedFlag(r.u32()) ? 1 : 0;
}
