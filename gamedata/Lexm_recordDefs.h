#pragma once
// Which fields of which records carry translatable text, which records are never parsed and
// which fields earn a warning after a plugin compare: the rule lines of "_recorddefs.txt"
// (or the built-in rules below), read once at start-up. And the field limits of
// "fieldSizeRef.txt": how long a field's text may be and whether it may break lines.
#include "gamedata/Lexm_espRecord.h"

#include <QStringList>
#include <span>

// A definition's filter: whether it applies to this field of this record.
using tFieldDefProc = bool (*)(const trecord &record, const tField &field);
bool defProcTrue(const trecord &record, const tField &field);
// The record's first EDID with data begins with "s": a string-valued game setting.
bool defProc1(const trecord &record, const tField &field);
// The field is one of the two fields after an EPFT holding exactly the byte 7.
bool defProc2(const trecord &record, const tField &field);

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

struct tRecordDefinitions {
  std::vector<rFieldDefinition> definitionList;
  std::vector<sHeaderSig> skipList;
  std::vector<rWarnEntry> warnList;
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
// The string table (0-2) of a translatable field, or -1; sets notNull from the definition.
int getFieldDef(const trecord &record, tField &field);
bool isWarnField(const sHeaderSig &record, const sHeaderSig &field);

// Builds the field-limit index from fieldSizeRefLines.
void buildFieldSizeIndex();
void freeFieldSizeIndex();
void assignFieldSize(const trecord &record, tField &field);
