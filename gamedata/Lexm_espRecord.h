#pragma once
// In-memory model of a plugin: groups, records and fields, and the plugin tree that owns
// them. A string entry points at the record and field it came from, and the field back at
// it. The reader (Lexm_espRead) fills the model, the writer (Lexm_espWrite) writes it back.
// Fields are held by pointer so their addresses stay put while entries point at them.
#include "core/Lexm_codepage.h"
#include "core/Lexm_enumSet.h"
#include "core/Lexm_espOrigin.h"
#include "core/Lexm_shownText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

class tSkyStr;

// First 8 bytes of every record and group header.
struct rGenericHeader {
  sHeaderSig name{};
  quint32 dsize = 0;
};

// The other 16 bytes of a record header.
struct rGrupheader {
  sHeaderSig sIdent{};
  quint32 sType = 0;
  quint16 sTStamp = 0;
  quint16 param1 = 0;
  quint16 param2 = 0;
  quint16 param3 = 0;
};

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
  // Above 0: this object stands for that many consecutive fields that no rule reads, held
  // whole (headers included) as a view into the record's fieldData, and written back as
  // they are. A record (a compressed one inflates up to a thousand times) may hold millions
  // of such fields; an object for each would cost far more than their bytes.
  quint32 rawRun = 0;

  // How many of the record's fields this object stands for.
  qsizetype fieldCount() const { return rawRun ? qsizetype(rawRun) : 1; }
  QString signature() const { return sigToString(header.name); }
  bool is(const char *sig) const { return sigKey(header.name) == sigKey(sig); }

  // Puts text into the field as the destination page stores it, with its NUL. An empty text
  // of a notNull field, or of a one-character source, is written as one blank.
  void updateBuffer(const QString &source, const QString &text, const rCodepage &codepage);
  // Puts a text's stored bytes (without NUL) into the field as they stand, with the NUL.
  void setStoredText(const QByteArray &bytes);
};

class tByteReader;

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
  QByteArray fieldData; // the parsed (inflated) data, which the raw runs of fList point into
  rGenericHeaderData headerData;
  bool compressed = false;

  // The EDID text without its closing NUL, or the kept EDID text.
  QString EdidNameEx() const {
    if (!nameField)
      return edidNameString;
    const QByteArray &b = nameField->buffer;
    return QString::fromLatin1(b.constData(), b.isEmpty() ? 0 : b.size() - 1);
  }
  // The EDID text as a one-line place shows it: an EDID may run to megabytes, of which only
  // the beginning is read.
  QString shownEdidName() const {
    if (!nameField)
      return shownLine(edidNameString, shownLineChars);
    const QByteArray &b = nameField->buffer;
    const qsizetype n = b.isEmpty() ? 0 : b.size() - 1;
    return shownLine(QString::fromLatin1(b.constData(), qMin(n, shownLineChars + 1)), shownLineChars);
  }
  QString EdidName() const {
    const QString n = EdidNameEx();
    return n.isEmpty() ? QStringLiteral("[%1]").arg(formIdHex()) : n;
  }
  // The fields as the record holds them, each field of a raw run counted.
  qsizetype fieldCount() const {
    qsizetype n = 0;
    for (const auto &f : fList)
      n += f->fieldCount();
    return n;
  }
  QString getname() const override {
    return QStringLiteral("%1 [%2] [%3|%4|%5]")
        .arg(sigToString(header.name), formIdHex())
        .arg(fieldCount())
        .arg(compressed ? 1 : 0)
        .arg(rawRec ? 1 : 0);
  }
  QString getStringName() const {
    return QStringLiteral("%1 %2[%3] [%4|%5|%6]")
        .arg(sigToString(header.name), shownEdidName(), formIdHex())
        .arg(fieldCount())
        .arg(compressed ? 1 : 0)
        .arg(rawRec ? 1 : 0);
  }
  bool is(const char *sig) const { return sigKey(header.name) == sigKey(sig); }

  // Reads the record's data (its 24-byte header already read) from r and parses it. With
  // viewBytes the reader's bytes outlive the record (the plugin tree keeps the file): a raw
  // record's buffer and the raw runs are views into them instead of copies.
  void assignData(tByteReader &r, bool viewBytes = false);
  // Parses fields out of data (the record data, or its inflated form in inflated) into fList:
  // an object for each field a rule may read (and EDID, EPFT, and an XXXX sizing such a
  // field), a raw run for each stretch of other fields. When there is a run, fieldData keeps
  // the bytes (inflated itself, or a copy of the record data) for the runs to point into.
  void parseFields(const char *data, qsizetype size, const QByteArray &inflated = QByteArray());
  // Inflates compressed record data (4-byte size, zlib stream) and parses it.
  void decompressRecord(const char *data, qsizetype size);
  void keepEdidName();
  // Drops the fields and keeps the EDID text: the record is then kept as raw bytes.
  void dropFields();
  // Field sizes, data size and (compressed records) the compressed data from the fields.
  void rebuildData();
  // The record's data as written: buffer for raw and compressed records, else the fields.
  void appendData(QByteArray &out) const;

private:
  QString formIdHex() const {
    return QStringLiteral("%1").arg(headerData.formID, 8, 16, QChar('0')).toUpper();
  }
};

class tGrup : public tGenericRecord {
public:
  tGrup() : tGenericRecord({}, sRecordType::sGrup) {}
  explicit tGrup(const rGenericHeader &h) : tGenericRecord(h, sRecordType::sGrup) {}

  rGrupheader headerData;
  qint64 endPos = 0;       // the position in the file just after the group
  bool grupString = false; // some record below has translatable fields

  void setData(const rGrupheader &data, qint64 end) {
    headerData = data;
    endPos = end;
  }
  // Types 1 to 10 label their group with a form ID or a number; the others with four characters.
  QString GetGrupSubName() const {
    if (headerData.sType == 0 || headerData.sType > 10)
      return sigToString(headerData.sIdent);
    quint32 label = 0;
    for (int i = 3; i >= 0; --i)
      label = (label << 8) | quint8(headerData.sIdent[size_t(i)]);
    return QStringLiteral("[%1]").arg(label, 8, 16, QChar('0')).toUpper();
  }
  QString getname() const override {
    return sigToString(header.name) + QStringLiteral(" - ") + GetGrupSubName();
  }
};

// The data of one plugin-tree node: the node owns its group or record through it.
struct TespData {
  std::unique_ptr<tGenericRecord> p;
};

// A node of the plugin tree. The tree knows nothing of windows; the tree view shows it.
struct tEspNode {
  TespData data;
  tEspNode *parent = nullptr;
  std::vector<std::unique_ptr<tEspNode>> children;
  bool visible = true;

  tGrup *grup() const {
    return data.p && data.p->sType == sRecordType::sGrup ? static_cast<tGrup *>(data.p.get()) : nullptr;
  }
  trecord *record() const {
    return data.p && data.p->sType == sRecordType::sRecord ? static_cast<trecord *>(data.p.get()) : nullptr;
  }
};

// The plugin tree: top-level nodes are the root's children, in file order.
class tEspTree {
public:
  tEspNode root;
  // A plain plugin's file, kept whole while the tree lives: its raw records (most of a plain
  // plugin) and raw runs of fields are views into it, so the load holds the file about once
  // instead of copying it record by record. Empty for a localized plugin, whose few kept
  // fields must not pin the whole file.
  QByteArray image;

  tEspNode *add(tEspNode *parent, std::unique_ptr<tGenericRecord> p);
  void clear();
  bool empty() const { return root.children.empty(); }
  qsizetype nodeCount() const;
  // Every node below root, parents before children, in file order.
  template <typename F> void forEach(F &&f) const { walk(root, f); }
  template <typename F> static void forSubtree(const tEspNode &n, F &&f) {
    f(n);
    walk(n, f);
  }

private:
  template <typename F> static void walk(const tEspNode &n, F &f) {
    for (const auto &c : n.children) {
      f(*c);
      walk(*c, f);
    }
  }
};

// The code page of a compared plugin.
struct tespCompareCodepage {
  rCodepage codepage;
  void assignCodepage(const rCodepage &c) { codepage = c; }
};

// The loaded plugin and the last compared one; emptied by clearEsp.
extern tEspTree pluginTree;
extern std::vector<std::unique_ptr<trecord>> espCompareList;
extern tespCompareCodepage espCompareCodepage;

// Empties the plugin tree (each node's group or record freed with it) and the compare list.
void clearEsp();

constexpr quint32 espLocalizedFlag = 0x80;     // on TES4: strings live in string tables
constexpr quint32 espCompressedFlag = 0x40000; // the record data is a zlib stream
inline bool isLocalizedFlag(quint32 flags) {
  return flags & espLocalizedFlag;
}
inline bool isCompressedFlag(quint32 flags) {
  return flags & espCompressedFlag;
}
// The order of records by form ID (cmpEdidName, the order of the strings they hold, is in
// core/Lexm_espOrigin.h).
int cmpFormId(const trecord *a, const trecord *b);

// Another field of rec with field's signature is translatable.
bool hasTwinStringField(const trecord &rec, const tField &field);
