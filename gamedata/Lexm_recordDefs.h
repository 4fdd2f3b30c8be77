#pragma once
// Which fields of which records carry translatable text, which records are never parsed and
// which fields earn a warning after a plugin compare: the rule lines of "_recorddefs.txt"
// (or the built-in rules below), read once at start-up. And the field limits of
// "fieldSizeRef.txt": how long a field's text may be and whether it may break lines.
#include "gamedata/Lexm_espRecord.h"

#include <QStringList>
#include <span>

// What a definition's filter asks of a field's place in its record. The parse finds it for
// every field in one walk of the record: a filter that walked the record for each field would
// cost tens of thousands of walks for a record of that many fields.
struct rFieldPlace {
  const tField *firstEdid = nullptr; // the record's first EDID with data
  bool afterEpft7 = false;           // one of the two fields after an EPFT holding exactly the byte 7
};
// The places of a record's fields, met in order.
class tFieldPlaces {
public:
  explicit tFieldPlaces(const trecord &record);
  // The place of the record's next field f; then steps past it.
  rFieldPlace next(const tField &f);

private:
  rFieldPlace place;
  // Positions count the fields as the record holds them: a run of fields kept as raw bytes
  // stands for all of its fields.
  qsizetype epftAt = -3, at = 0;
};
// The place of one field, found by walking its record.
rFieldPlace fieldPlace(const trecord &record, const tField &field);

// A definition's filter: whether it applies to a field at this place.
using tFieldDefProc = bool (*)(const rFieldPlace &place);
bool defProcTrue(const rFieldPlace &place);
// The record's first EDID with data begins with "s": a string-valued game setting.
bool defProc1(const rFieldPlace &place);
// The field is one of the two fields after an EPFT holding exactly the byte 7.
bool defProc2(const rFieldPlace &place);

struct rFieldDefinition {
  sHeaderSig field{};
  sHeaderSig record{}; // "****": any record
  int listIndex = 0;
  bool notNull = false;
  tFieldDefProc proc = defProcTrue;
};

struct rWarnEntry {
  sHeaderSig record{};
  sHeaderSig field{};
};

// The rules the program carries for when "_recorddefs.txt" cannot be opened; the shipped
// data/_recorddefs.txt holds exactly these lines.
extern const std::span<const char *const> defaultRecordRules;
// Appended to every rule text: these records are never parsed, whatever the file says.
extern const std::span<const char *const> builtInSkipLines;

// The definitions that can apply to the fields of one record signature: those naming it
// and those for any record, in the order of the rule lines, so the first that matches still
// wins. Every field of every parsed record is looked up here; signatures are compared as
// numbers, and a record meets only its own few definitions instead of the whole list.
struct tRecordRules {
  struct rRef {
    quint32 field = 0;
    bool anyRecord = false; // "****": matches without its procedure
    const rFieldDefinition *def = nullptr;
  };
  std::vector<rRef> refs;

  // Some definition names this field signature: a field no rule reads is never looked at.
  bool names(quint32 fieldKey) const {
    for (const rRef &r : refs)
      if (r.field == fieldKey)
        return true;
    return false;
  }
};

struct tRecordDefinitions {
  std::vector<rFieldDefinition> definitionList;
  std::vector<sHeaderSig> skipList;
  std::vector<rWarnEntry> warnList;
  // Built from definitionList by loadDefinitions: per record signature named by a
  // definition (sorted by key), and for every other record the "****" definitions alone.
  std::vector<std::pair<quint32, tRecordRules>> rulesByRecord;
  tRecordRules anyRecordRules;
};
struct tFieldSizeIndex {
  QStringList fieldSizeKeys; // sorted without regard to case
  std::vector<int> fieldSizeMax;
  std::vector<bool> fieldSizeCR;
};
extern tRecordDefinitions recordDefinitions;
extern tFieldSizeIndex fieldSizeIndex;

// Appends the built-in skip lines to lines, then builds the three lists from them.
void loadDefinitions(QStringList &lines);
void freeDefinitions();
bool isSkipped(const sHeaderSig &signature);
// The definitions that can apply to a record of this signature.
const tRecordRules &rulesFor(const sHeaderSig &record);
// The string table (0-2) of a translatable field, or -1; sets notNull from the definition.
int getFieldDef(const trecord &record, tField &field);
// The same with the record's rules already looked up and the field's place found.
int getFieldDef(const tRecordRules &rules, const rFieldPlace &place, tField &field);
bool isWarnField(const sHeaderSig &record, const sHeaderSig &field);

// Builds the field-limit index from fieldSizeRefLines.
void buildFieldSizeIndex();
void freeFieldSizeIndex();
void assignFieldSize(const trecord &record, tField &field);
