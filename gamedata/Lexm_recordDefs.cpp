/*
 * Turns the hand-edited rule lines into the global recordDefinitions and the field-limit lines
 * into fieldSizeIndex, then answers per-field lookups from them while plugins are parsed.
 * loadDefinitions must run first: it clears the old rules, appends the built-in skip lines, reads
 * each line by fixed character positions, then indexes the definitions per record signature. A
 * record's rules come from rulesFor by binary search, a field's place from tFieldPlaces walked in
 * record order, and getFieldDef takes the first reference that fits. buildFieldSizeIndex likewise
 * must run before assignFieldSize.
 */
#include "gamedata/Lexm_recordDefs.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_text.h"

#include <algorithm>
#include <cstring>

namespace {

// A Def_ line is read by position: field at characters 6-9, record at 11-14, table digit at 16, an
// optional "*" at 17, a procedure name at 18-22. Since rule order decides, DESC=LSCR=0 before
// DESC=****=1 sends an LSCR's DESC to table 0 and every other record's DESC to table 1.
const char *const defaultRuleLines[] = {
    "Def_:DNAM=MGEF=0",
    "Def_:NAM1=INFO=2*",
    "Def_:SHRT=NPC_=0",
    "Def_:CNAM=QUST=1",
    "Def_:CNAM=BOOK=1",
    "Def_:TNAM=WOOP=0",
    "Def_:NNAM=QUST=0",
    "Def_:ITXT=MESG=0",
    "Def_:RDMP=REGN=0",
    "Def_:EPF2=PERK=0",
    "Def_:RNAM=ACTI=0",
    "Def_:RNAM=FLOR=0",
    "Def_:RNAM=INFO=0*",
    "Def_:BPTN=BPTD=0",
    "Def_:MNAM=FACT=0",
    "Def_:FNAM=FACT=0",
    "Def_:DESC=LSCR=0",
    "Def_:DATA=GMST=0-proc1",
    "Def_:EPFD=PERK=0-proc2",
    "Def_:FULL=****=0",
    "Def_:DESC=****=1",
    "Warn:ITXT=MESG",
    "Warn:NNAM=QUST",
    "Warn:NAM1=INFO",
    "Warn:CNAM=QUST",
    "Skip:PACK",
    "Skip:KYWD",
    "Skip:SCEN",
    "Skip:ARMA",
    "Skip:LVLI",
    "Skip:LVLN",
    "Skip:FLST",
    "Skip:DLBR",
    "Skip:DLVW",
    "Skip:OTFT",
    "Skip:RELA",
    "Skip:SCEN",
    "Skip:STAT",
    "Skip:TXST",
};
// loadDefinitions appends these whatever the rule text holds, so even an empty rule file skips
// these records.
const char *const builtInSkipLineTexts[] = {"Skip:TES4", "Skip:NAVM", "Skip:NAVI"};

// Four characters of a rule line from a 1-based position; the line is long enough.
sHeaderSig sigAt(const QString &line, int position) {
  sHeaderSig sig{};
  // Only each character's low byte is kept.
  for (int i = 0; i < 4; ++i)
    sig[size_t(i)] = char(line.at(position - 1 + i).unicode() & 0xFF);
  return sig;
}

// Leading and trailing blanks and control characters go, as the rule file is hand-edited.
QString trimLine(const QString &line) {
  // Every unit up to 32 (space, tab, CR, NUL) counts as blank; an all-blank line comes back empty
  // and matches no prefix.
  qsizetype from = 0, to = line.size();
  while (from < to && line.at(from).unicode() <= 32)
    ++from;
  while (to > from && line.at(to - 1).unicode() <= 32)
    --to;
  return line.mid(from, to - from);
}

void parseDefLine(const QString &line) {
  // "Def_:FULL=****=0" is exactly 16 characters, the least that reaches the digit; shorter lines
  // are dropped.
  if (line.size() < 16)
    return;
  const QChar digit = line.at(15);
  // A non-digit at the 16th character reads as table 0 instead of dropping the line; digits 3-9
  // are dropped below.
  const int listIndex = digit.isDigit() && digit.unicode() < 128 ? digit.unicode() - '0' : 0;
  if (listIndex > 2)
    return; // names no string table
  rFieldDefinition d;
  d.field = sigAt(line, 6);
  d.record = sigAt(line, 11);
  d.listIndex = listIndex;
  // notNull only when the line's first "*" sits right after the digit, as in "Def_:NAM1=INFO=2*".
  d.notNull = line.indexOf(u'*') == 16;
  // The separator after the digit is skipped: "0-proc1" yields proc1; any other word, or none,
  // leaves defProcTrue.
  const QStringView proc = QStringView(line).mid(17, 5);
  if (proc == u"proc1")
    d.proc = defProc1;
  else if (proc == u"proc2")
    d.proc = defProc2;
  recordDefinitions.definitionList.push_back(d);
}

void parseSkipLine(const QString &line) {
  // Exactly "Skip:" and four characters after trimming; any other length is ignored.
  if (line.size() == 9)
    recordDefinitions.skipList.push_back(sigAt(line, 6));
}

void parseWarnLine(const QString &line) {
  // "Warn:FFFF=RRRR": field at 6, record at 11, stored record first.
  if (line.size() == 14)
    recordDefinitions.warnList.push_back({sigAt(line, 11), sigAt(line, 6)});
}

// refs hold addresses of definitionList's elements, so the list must not change until the next
// freeDefinitions.
void buildRulesByRecord() {
  tRecordDefinitions &rd = recordDefinitions;
  const quint32 anyKey = sigKey("****");
  std::vector<quint32> records;
  for (const rFieldDefinition &d : rd.definitionList)
    if (sigKey(d.record) != anyKey)
      records.push_back(sigKey(d.record));
  // Sorted and unique because rulesFor binary-searches rulesByRecord, which is filled in this
  // order.
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  const auto rulesOf = [&](quint32 record) {
    tRecordRules rules;
    for (const rFieldDefinition &d : rd.definitionList) {
      const bool any = sigKey(d.record) == anyKey;
      if (any || sigKey(d.record) == record)
        rules.refs.push_back({sigKey(d.field), any, &d});
    }
    return rules;
  };
  for (quint32 record : records)
    rd.rulesByRecord.emplace_back(record, rulesOf(record));
  // Records named by no line fall back to the "****" lines alone.
  rd.anyRecordRules = rulesOf(anyKey);
}

} // namespace

const std::span<const char *const> defaultRecordRules(defaultRuleLines);
const std::span<const char *const> builtInSkipLines(builtInSkipLineTexts);
tRecordDefinitions recordDefinitions;
tFieldSizeIndex fieldSizeIndex;

tFieldPlaces::tFieldPlaces(const trecord &record) {
  for (const auto &f : record.fList)
    if (f->is("EDID") && !f->buffer.isEmpty()) {
      place.firstEdid = f.get();
      break;
    }
}

rFieldPlace tFieldPlaces::next(const tField &f) {
  // Worked: an EPFT holding 7 at position 4 sets epftAt to 4; fields at 5 and 6 are after it, 7 is
  // not. The flag is taken before the EPFT check, so an EPFT never marks itself, and the start
  // value -3 leaves position 0 outside every window.
  place.afterEpft7 = at > epftAt && at <= epftAt + 2;
  const rFieldPlace here = place;
  if (f.is("EPFT") && f.buffer.size() == 1 && f.buffer.at(0) == 7)
    epftAt = at;
  at += f.fieldCount();
  return here;
}

rFieldPlace fieldPlace(const trecord &record, const tField &field) {
  tFieldPlaces places(record);
  for (const auto &f : record.fList) {
    const rFieldPlace place = places.next(*f);
    if (f.get() == &field)
      return place;
  }
  // A field the record does not hold is placed as if it followed the last field, keeping
  // firstEdid.
  rFieldPlace outside = places.next(field);
  outside.afterEpft7 = false; // a field the record does not hold follows none of its EPFT
  return outside;
}

bool defProcTrue(const rFieldPlace &) {
  return true;
}

bool defProc1(const rFieldPlace &place) {
  // The constructor records only an EDID with data, so at(0) has a byte to read.
  return place.firstEdid && place.firstEdid->buffer.at(0) == 's';
}

bool defProc2(const rFieldPlace &place) {
  return place.afterEpft7;
}

void loadDefinitions(QStringList &lines) {
  // Also empties rulesByRecord, whose pointers into the old definitionList would otherwise dangle.
  freeDefinitions();
  for (const char *line : builtInSkipLines)
    lines << QLatin1String(line);
  for (const QString &raw : lines) {
    // Tested before trimming: a "#" after leading blanks is no comment, but it matches no prefix
    // and is ignored all the same.
    if (raw.isEmpty() || raw.startsWith(u'#'))
      continue;
    const QString line = trimLine(raw);
    if (line.startsWith(QLatin1String("Def_:")))
      parseDefLine(line);
    else if (line.startsWith(QLatin1String("Skip:")))
      parseSkipLine(line);
    else if (line.startsWith(QLatin1String("Warn:")))
      parseWarnLine(line);
  }
  buildRulesByRecord();
}

void freeDefinitions() {
  recordDefinitions = {};
}

bool isSkipped(const sHeaderSig &signature) {
  const quint32 key = sigKey(signature);
  for (const sHeaderSig &s : recordDefinitions.skipList)
    if (sigKey(s) == key)
      return true;
  return false;
}

const tRecordRules &rulesFor(const sHeaderSig &record) {
  const auto &table = recordDefinitions.rulesByRecord;
  const quint32 key = sigKey(record);
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const auto &entry, quint32 k) { return entry.first < k; });
  // An unknown signature gets anyRecordRules, never a missing entry.
  return it != table.end() && it->first == key ? it->second : recordDefinitions.anyRecordRules;
}

int getFieldDef(const tRecordRules &rules, const rFieldPlace &place, tField &field) {
  const quint32 fieldKey = sigKey(field.header.name);
  for (const tRecordRules::rRef &ref : rules.refs) {
    // "****" refs match on the field alone, their procedure not asked; a record's own ref must
    // also pass its procedure, e.g. GMST DATA only when the first EDID begins with "s".
    if (ref.field != fieldKey || !(ref.anyRecord || ref.def->proc(place)))
      continue;
    // Only the first match sets notNull; on no match params are untouched and -1 is returned.
    if (ref.def->notNull)
      field.params.include(sfieldParam::notNull);
    return ref.def->listIndex;
  }
  return -1;
}

int getFieldDef(const trecord &record, tField &field) {
  // Walks the record for each call; a parse of many fields uses the other overload with
  // tFieldPlaces.
  return getFieldDef(rulesFor(record.header.name), fieldPlace(record, field), field);
}

bool isWarnField(const sHeaderSig &record, const sHeaderSig &field) {
  for (const rWarnEntry &w : recordDefinitions.warnList)
    if (sigKey(w.record) == sigKey(record) && sigKey(w.field) == sigKey(field))
      return true;
  return false;
}

void buildFieldSizeIndex() {
  freeFieldSizeIndex();
  struct rLimit {
    QString key;
    int max;
    bool cr;
  };
  std::vector<rLimit> limits;
  for (const QString &line : fieldSizeRefLines) {
    bool ok = false;
    // The limit starts at index 12, and one that fails to parse gives 0; index 10 is the CR flag,
    // "1" only.
    const int max = line.mid(12).trimmed().toInt(&ok);
    limits.push_back({line.left(9), ok ? max : 0, line.mid(10, 1) == u"1"});
  }
  // Stable, so the first line of a duplicated key stays first and wins.
  std::stable_sort(limits.begin(), limits.end(), [](const rLimit &a, const rLimit &b) {
    return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
  });
  for (const rLimit &l : limits) {
    // After the stable sort the first line of a key wins; later case variants are dropped.
    if (!fieldSizeIndex.fieldSizeKeys.isEmpty() &&
        fieldSizeIndex.fieldSizeKeys.last().compare(l.key, Qt::CaseInsensitive) == 0)
      continue;
    fieldSizeIndex.fieldSizeKeys << l.key;
    fieldSizeIndex.fieldSizeMax.push_back(l.max);
    fieldSizeIndex.fieldSizeCR.push_back(l.cr);
  }
}

void freeFieldSizeIndex() {
  fieldSizeIndex = {};
}

void assignFieldSize(const trecord &record, tField &field) {
  // Built as "RECD:FIEL" to match the nine-character keys; a miss resets both values so none
  // lingers from before.
  const QString key = sigToString(record.header.name) + u':' + sigToString(field.header.name);
  const QStringList &keys = fieldSizeIndex.fieldSizeKeys;
  const auto it = std::lower_bound(keys.begin(), keys.end(), key, [](const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  if (it != keys.end() && it->compare(key, Qt::CaseInsensitive) == 0) {
    const size_t i = size_t(it - keys.begin());
    field.maxStrSize = fieldSizeIndex.fieldSizeMax[i];
    field.hasCR = fieldSizeIndex.fieldSizeCR[i];
  } else {
    field.maxStrSize = 0;
    field.hasCR = false;
  }
}
