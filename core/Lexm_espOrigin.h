#pragma once
// What core asks of the plugin record and field a string entry came from. The record model
// and its reader live in gamedata/, which defines these; core holds only the two pointers
// (rEspPointer), so it never depends on the model's layout. The four-byte signatures are
// declared here because both sides name records and fields by them.
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstring>

class trecord;
class tField;
class tSkyStr;

using sHeaderSig = std::array<char, 4>;

// The four bytes as one number: signatures are compared per field of every record read, and
// a number compares where an array would call memcmp.
inline quint32 sigKey(const sHeaderSig &sig) {
  quint32 v;
  std::memcpy(&v, sig.data(), 4);
  return v;
}
inline quint32 sigKey(const char *sig) {
  quint32 v;
  std::memcpy(&v, sig, 4);
  return v;
}

inline QString sigToString(const sHeaderSig &sig) {
  return QString::fromLatin1(sig.data(), 4);
}

// The record's editor ID, empty when it has none.
QString espRecordEdid(const trecord &rec);
// The record's name as the plugin tree shows it.
QString espRecordName(const trecord &rec);
const sHeaderSig &espRecordSig(const trecord &rec);
const sHeaderSig &espFieldSig(const tField &field);
// The field's limits from the field-size rules: line breaks allowed, and the longest text
// (0: no limit).
bool espFieldAllowsCR(const tField &field);
int espFieldMaxSize(const tField &field);

// The entries' EDID names by CompareText (its raw value), 0 unless both entries have a record.
int cmpEdidName(const tSkyStr *a, const tSkyStr *b);
