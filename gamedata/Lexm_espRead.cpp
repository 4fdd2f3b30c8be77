#include "gamedata/Lexm_espRead.h"

#include "core/Lexm_byteReader.h"
#include "core/Lexm_compress.h"
#include "core/Lexm_files.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "gamedata/Lexm_recordDefs.h"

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

// Whether some field of the record data could be translatable: a definition names its
// signature for this record or for any. Most records hold none; they are kept raw without
// making a field object for each of their fields. The walk checks the data as parseFields
// does, so damage is found either way, and it keeps the EDID text a raw record shows.
bool mayHoldStrings(trecord &rec, const char *data, qsizetype size) {
  const tRecordRules &rules = rulesFor(rec.header.name);
  tByteReader r(data, size);
  quint32 pending = 0;
  bool candidate = false;
  const char *edid = nullptr;
  qsizetype edidSize = 0;
  while (!r.atEnd()) {
    const quint32 sig = sigKey(r.take(4));
    const quint16 small = r.u16();
    const qsizetype len = pending ? qsizetype(pending) : qsizetype(small);
    const char *fieldData = r.take(len);
    pending = 0;
    if (sig == sigKey("XXXX")) {
      if (len < 4)
        throw eReadError();
      pending = tByteReader(fieldData, 4).u32();
      continue;
    }
    if (sig == sigKey("EDID") && len > 0) {
      edid = fieldData;
      edidSize = len;
    }
    candidate = candidate || rules.names(sig);
  }
  if (!candidate && edid)
    rec.edidNameString = QString::fromLatin1(edid, edidSize - 1);
  return candidate;
}

} // namespace

// ---- records ----------------------------------------------------------------------------

void trecord::assignData(tByteReader &r, bool viewBytes) {
  const qsizetype size = qsizetype(header.dsize);
  const char *data = r.take(size);
  rawRec = isSkipped(header.name);
  if (!rawRec) {
    if (isCompressedFlag(headerData.flags))
      decompressRecord(data, size);
    else if (mayHoldStrings(*this, data, size))
      parseFields(data, size, viewBytes ? QByteArray::fromRawData(data, size) : QByteArray());
    else
      rawRec = true;
  }
  if (rawRec) {
    dropFields();
    buffer = viewBytes ? QByteArray::fromRawData(data, size) : QByteArray(data, size);
  } else {
    buffer = QByteArray();
  }
}

void trecord::parseFields(const char *data, qsizetype size, const QByteArray &inflated) {
  rawRec = true;
  fList.clear();
  fieldData = QByteArray();
  nameField = nullptr;
  const tRecordRules &rules = rulesFor(header.name);
  tByteReader r(data, size);
  quint32 pending = 0;
  // The open run of fields no rule reads: where it starts and how many fields it holds. An
  // XXXX waits for the field it sizes: it joins that field's object or its run.
  qsizetype runStart = -1, xxxxStart = -1, xxxxLen = 0;
  quint16 xxxxSmall = 0;
  quint32 runCount = 0;
  bool anyRun = false;
  const auto closeRun = [&](qsizetype end) {
    if (runStart < 0)
      return;
    auto run = std::make_unique<tField>();
    run->rawRun = runCount;
    run->buffer = QByteArray::fromRawData(data + runStart, end - runStart);
    fList.push_back(std::move(run));
    runStart = -1;
    runCount = 0;
    anyRun = true;
  };
  while (!r.atEnd()) {
    const qsizetype start = r.pos();
    const char *sig = r.take(4);
    const quint16 small = r.u16();
    const qsizetype len = pending ? qsizetype(pending) : qsizetype(small);
    const char *bytes = r.take(len);
    const quint32 key = sigKey(sig);
    pending = 0;
    if (key == sigKey("XXXX")) {
      // The size of the next field; a shorter XXXX would be read past its end.
      if (len < 4)
        throw eReadError();
      pending = tByteReader(bytes, 4).u32();
      if (xxxxStart >= 0) { // an XXXX sizing an XXXX reads no rule
        runStart = runStart < 0 ? xxxxStart : runStart;
        ++runCount;
      }
      xxxxStart = start;
      xxxxSmall = small;
      xxxxLen = len;
      continue;
    }
    if (key != sigKey("EDID") && key != sigKey("EPFT") && !rules.names(key)) {
      if (runStart < 0)
        runStart = xxxxStart >= 0 ? xxxxStart : start;
      runCount += xxxxStart >= 0 ? 2 : 1;
      xxxxStart = -1;
      continue;
    }
    closeRun(xxxxStart >= 0 ? xxxxStart : start);
    if (xxxxStart >= 0) {
      auto x = std::make_unique<tField>();
      std::memcpy(x->header.name.data(), "XXXX", 4);
      x->header.dsize = xxxxSmall;
      x->buffer = QByteArray(data + xxxxStart + 6, xxxxLen);
      fList.push_back(std::move(x));
      xxxxStart = -1;
    }
    auto f = std::make_unique<tField>();
    std::memcpy(f->header.name.data(), sig, 4);
    f->header.dsize = small;
    f->buffer = QByteArray(bytes, len);
    if (key == sigKey("EDID") && len > 0) {
      nameField = f.get();
      f->params.include(sfieldParam::isEdid);
    }
    fList.push_back(std::move(f));
    if (fList.size() > maxRecordFields)
      throw eUiTextError(QStringLiteral("Fbk_EspTooManyFields"));
  }
  if (xxxxStart >= 0) { // an XXXX closing the record sizes nothing
    runStart = runStart < 0 ? xxxxStart : runStart;
    ++runCount;
  }
  closeRun(size);
  if (anyRun) {
    // The runs point into data; keep it with the record and point them there.
    fieldData = inflated.constData() == data ? inflated : QByteArray(data, size);
    for (auto &f : fList)
      if (f->rawRun)
        f->buffer =
            QByteArray::fromRawData(fieldData.constData() + (f->buffer.constData() - data), f->buffer.size());
  }
  for (auto &f : fList) {
    if (f->rawRun)
      continue;
    const int listIndex = getFieldDef(rules, *this, *f);
    if (listIndex >= 0) {
      f->params.include(sfieldParam::isString);
      f->listIndex = quint8(listIndex);
      rawRec = false;
    }
  }
}

void trecord::decompressRecord(const char *data, qsizetype size) {
  compressed = true;
  // Without a size, or without room for one, there is nothing to inflate: the record stays
  // as read, byte for byte.
  const quint32 original = size < 4 ? 0 : tByteReader(data, 4).u32();
  if (original == 0) {
    rawRec = true;
    return;
  }
  QByteArray inflated;
  if (!inflateExact(data + 4, size - 4, original, inflated))
    throw eReadError();
  const uchar b0 = size > 4 ? uchar(data[4]) : 0;
  const uchar b1 = size > 5 ? uchar(data[5]) : 0;
  if (b0 == 0x78 && b1 == 0x01)
    zcomp = tZCompression::zcFastest;
  else if (b0 == 0x78 && b1 == 0xDA)
    zcomp = tZCompression::zcMax;
  else
    zcomp = tZCompression::zcDefault;
  // Screened as the plain data is: a record no rule reads stays compressed as read.
  if (mayHoldStrings(*this, inflated.constData(), inflated.size()))
    parseFields(inflated.constData(), inflated.size(), inflated);
  else
    rawRec = true;
}

void trecord::keepEdidName() {
  if (nameField)
    edidNameString = EdidNameEx();
}

void trecord::dropFields() {
  keepEdidName();
  nameField = nullptr;
  fList.clear();
  fieldData = QByteArray();
}

bool hasTwinStringField(const trecord &rec, const tField &field) {
  for (const auto &f : rec.fList)
    if (f.get() != &field && f->header.name == field.header.name && f->params.contains(sfieldParam::isString))
      return true;
  return false;
}

bool filterRecord(trecord &record) {
  auto &fl = record.fList;
  for (size_t i = fl.size(); i-- > 0;) {
    tField &f = *fl[i];
    bool keep;
    if (f.params.contains(sfieldParam::isString))
      keep = f.buffer.size() == 4 && tByteReader(f.buffer).i32() > 0;
    else
      keep = f.params.contains(sfieldParam::isEdid);
    if (keep)
      continue;
    if (record.nameField == &f)
      record.nameField = nullptr;
    fl.erase(fl.begin() + qsizetype(i));
  }
  record.fieldData = QByteArray(); // the raw runs are gone
  if (record.is("DIAL"))
    return true;
  return !(fl.empty() || (fl.size() == 1 && fl[0].get() == record.nameField));
}

bool pruneToStrings(trecord &record) {
  auto &fl = record.fList;
  for (size_t i = fl.size(); i-- > 0;) {
    if (fl[i]->params.contains(sfieldParam::isString))
      continue;
    if (record.nameField == fl[i].get())
      record.nameField = nullptr;
    fl.erase(fl.begin() + qsizetype(i));
  }
  record.fieldData = QByteArray(); // the raw runs are gone
  return !fl.empty();
}

// ---- files ------------------------------------------------------------------------------

namespace {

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
  QString cause;
  if (dynamic_cast<const std::bad_alloc *>(&e))
    cause = getRes(QStringLiteral("Fbk_EspNoMemory"));
  else if (dynamic_cast<const eReadError *>(&e))
    cause = getRes(QStringLiteral("Fbk_EspDamaged"));
  else if (const auto *ui = dynamic_cast<const eUiTextError *>(&e))
    cause = getRes(ui->textKey());
  else
    cause = QString::fromUtf8(e.what());
  logReadError(name, place.known
                         ? getResFmt(QStringLiteral("Fbk_EspReadAt"), {place.name(), place.offset, cause})
                         : cause);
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

// The field objects a read may still make (see minPluginFieldBudget); the records kept spend it.
class tFieldBudget {
public:
  explicit tFieldBudget(qint64 fileSize) : left(minPluginFieldBudget + fileSize / 4) {}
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
      if (keepAll || filterRecord(*rec)) {
        budget.spend(*rec);
        pluginTree.add(parent, std::move(rec));
      }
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
      if (pruneToStrings(*rec)) {
        budget.spend(*rec);
        espCompareList.push_back(std::move(rec));
      }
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
    logReadError(fileName, getRes(QStringLiteral("Fbk_EspNoMemory")));
    return false;
  }
  if (!file.isOpen() || file.error() != QFileDevice::NoError) {
    logReadError(fileName, file.errorString());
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
    addLog(getRes(QStringLiteral("Fbk_ReadError")) + QStringLiteral(" ") + fileName, true, mbOk);
    return -1;
  }
  const QByteArray head = file.read(headerSize);
  if (head.size() < headerSize || !head.startsWith("TES4"))
    return -1;
  tByteReader r(head);
  r.skip(8);
  return isLocalizedFlag(r.u32()) ? 1 : 0;
}
