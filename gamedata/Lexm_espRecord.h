#pragma once
// In-memory model of a plugin's records and fields, as far as string entries need it now:
// a string entry points at the record and field it came from, and the field back at it.
// The plugin reader and writer complete this model.
#include "core/Lexm_enumSet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class tSkyStr;

using sHeaderSig = std::array<char, 4>;

inline QString sigToString(const sHeaderSig &sig) {
  return QString::fromLatin1(sig.data(), 4);
}

// First 8 bytes of every record and group header.
struct rGenericHeader {
  sHeaderSig name{};
  quint32 dsize = 0;
};

// The other 16 bytes of a record header.
struct rGenericHeaderData {
  quint32 flags = 0;
  quint32 formID = 0;
  quint32 Version = 0;
  quint16 fVersion = 0;
  quint16 vInfo = 0;
};

// A field (subrecord) header.
struct hField {
  sHeaderSig name{};
  quint16 dsize = 0;
};

enum class sRecordType : quint8 { sRecord, sGrup };
enum class sfieldParam : quint8 { notNull, compared, isString, isEdid };
using sfieldParams = tEnumSet<sfieldParam, quint8>;
enum class tZCompression : quint8 { zcNone, zcFastest, zcDefault, zcMax };

class tField {
public:
  hField header;
  QByteArray buffer;
  sfieldParams params;
  quint8 listIndex = 0;
  bool hasCR = false;    // line breaks allowed (set from the field limits)
  int maxStrSize = 0;    // 0: no limit
  tSkyStr *sk = nullptr; // the entry made from this field, not owned

  QString signature() const { return sigToString(header.name); }
};

class tGenericRecord {
public:
  tGenericRecord() = default;
  tGenericRecord(const rGenericHeader &h, sRecordType kind) : sType(kind), header(h) {}
  virtual ~tGenericRecord() = default;

  sRecordType sType = sRecordType::sRecord;
  rGenericHeader header;

  virtual QString getname() const { return sigToString(header.name); }
};

class trecord : public tGenericRecord {
public:
  trecord() = default;
  explicit trecord(const rGenericHeader &h) : tGenericRecord(h, sRecordType::sRecord) {}

  tField *nameField = nullptr; // the EDID field among fList, when present
  QString edidNameString;      // EDID text kept when the fields are dropped
  tZCompression zcomp = tZCompression::zcNone;
  QByteArray buffer;
  bool rawRec = false;
  std::vector<std::unique_ptr<tField>> fList;
  rGenericHeaderData headerData;
  bool compressed = false;

  // The EDID text without its closing NUL, or the kept EDID text.
  QString EdidNameEx() const {
    if (!nameField)
      return edidNameString;
    const QByteArray &b = nameField->buffer;
    return QString::fromLatin1(b.constData(), b.isEmpty() ? 0 : b.size() - 1);
  }
  QString EdidName() const {
    const QString n = EdidNameEx();
    return n.isEmpty() ? QStringLiteral("[%1]").arg(formIdHex()) : n;
  }
  QString getname() const override {
    return QStringLiteral("%1 [%2] [%3|%4|%5]")
        .arg(sigToString(header.name), formIdHex())
        .arg(qsizetype(fList.size()))
        .arg(compressed ? 1 : 0)
        .arg(rawRec ? 1 : 0);
  }

private:
  QString formIdHex() const {
    return QStringLiteral("%1").arg(headerData.formID, 8, 16, QChar('0')).toUpper();
  }
};
