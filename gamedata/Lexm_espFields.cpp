// The fields of a record: parsing its data (inflated first when compressed) into field
// objects and raw runs, and the pruning of fields that the localized load and the compare keep.
#include "core/Lexm_byteReader.h"
#include "core/Lexm_compress.h"
#include "gamedata/Lexm_espRead.h"
#include "gamedata/Lexm_recordDefs.h"

#include <cstring>

namespace {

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
  tFieldPlaces places(*this);
  for (auto &f : fList) {
    const rFieldPlace place = places.next(*f);
    if (f->rawRun)
      continue;
    const int listIndex = getFieldDef(rules, place, *f);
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

namespace {

// Drops the fields drop picks, in one pass: erased one by one, every field dropped would move
// all the fields kept after it, and a record may hold tens of thousands of each.
template <typename F> void dropFieldsWhere(trecord &record, F &&drop) {
  auto &fl = record.fList;
  std::erase_if(fl, [&](const std::unique_ptr<tField> &f) {
    if (!drop(*f))
      return false;
    if (record.nameField == f.get())
      record.nameField = nullptr;
    return true;
  });
  record.fieldData = QByteArray(); // the raw runs are gone
}

} // namespace

bool filterRecord(trecord &record) {
  dropFieldsWhere(record, [](const tField &f) {
    if (f.params.contains(sfieldParam::isString))
      return !(f.buffer.size() == 4 && tByteReader(f.buffer).i32() > 0);
    return !f.params.contains(sfieldParam::isEdid);
  });
  const auto &fl = record.fList;
  if (record.is("DIAL"))
    return true;
  return !(fl.empty() || (fl.size() == 1 && fl[0].get() == record.nameField));
}

bool pruneToStrings(trecord &record) {
  dropFieldsWhere(record, [](const tField &f) { return !f.params.contains(sfieldParam::isString); });
  return !record.fList.empty();
}
