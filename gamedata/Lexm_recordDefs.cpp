#include "gamedata/Lexm_recordDefs.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_text.h"

#include <algorithm>
#include <cstring>

namespace {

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
const char *const builtInSkipLineTexts[] = {"Skip:TES4", "Skip:NAVM", "Skip:NAVI"};

// Four characters of a rule line from a 1-based position; the line is long enough.
sHeaderSig sigAt(const QString &line, int position) {
  sHeaderSig sig{};
  for (int i = 0; i < 4; ++i)
    sig[size_t(i)] = char(line.at(position - 1 + i).unicode() & 0xFF);
  return sig;
}

bool sameSig(const sHeaderSig &a, const char *b) {
  return sigKey(a) == sigKey(b);
}

// Leading and trailing blanks and control characters go, as the rule file is hand-edited.
QString trimLine(const QString &line) {
  qsizetype from = 0, to = line.size();
  while (from < to && line.at(from).unicode() <= 32)
    ++from;
  while (to > from && line.at(to - 1).unicode() <= 32)
    --to;
  return line.mid(from, to - from);
}

void parseDefLine(const QString &line) {
  if (line.size() < 16)
    return;
  const QChar digit = line.at(15);
  const int listIndex = digit.isDigit() && digit.unicode() < 128 ? digit.unicode() - '0' : 0;
  if (listIndex > 2)
    return; // names no string table
  rFieldDefinition d;
  d.field = sigAt(line, 6);
  d.record = sigAt(line, 11);
  d.listIndex = listIndex;
  d.notNull = line.indexOf(u'*') == 16;
  const QStringView proc = QStringView(line).mid(17, 5);
  if (proc == u"proc1")
    d.proc = defProc1;
  else if (proc == u"proc2")
    d.proc = defProc2;
  recordDefinitions.definitionList.push_back(d);
}

void parseSkipLine(const QString &line) {
  if (line.size() == 9)
    recordDefinitions.skipList.push_back(sigAt(line, 6));
}

void parseWarnLine(const QString &line) {
  if (line.size() == 14)
    recordDefinitions.warnList.push_back({sigAt(line, 11), sigAt(line, 6)});
}

} // namespace

const std::span<const char *const> defaultRecordRules(defaultRuleLines);
const std::span<const char *const> builtInSkipLines(builtInSkipLineTexts);
tRecordDefinitions recordDefinitions;
tFieldSizeIndex fieldSizeIndex;

bool defProcTrue(const trecord &, const tField &) {
  return true;
}

bool defProc1(const trecord &record, const tField &) {
  for (const auto &f : record.fList)
    if (f->is("EDID") && !f->buffer.isEmpty())
      return f->buffer.at(0) == 's';
  return false;
}

bool defProc2(const trecord &record, const tField &field) {
  const auto &fl = record.fList;
  for (size_t i = 0; i < fl.size(); ++i) {
    if (!fl[i]->is("EPFT") || fl[i]->buffer.size() != 1 || fl[i]->buffer.at(0) != 7)
      continue;
    for (size_t k = i + 1; k <= i + 2 && k < fl.size(); ++k)
      if (fl[k].get() == &field)
        return true;
  }
  return false;
}

void loadDefinitions(QStringList &lines) {
  freeDefinitions();
  for (const char *line : builtInSkipLines)
    lines << QLatin1String(line);
  for (const QString &raw : lines) {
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

int getFieldDef(const trecord &record, tField &field) {
  for (const rFieldDefinition &d : recordDefinitions.definitionList) {
    if (d.field != field.header.name)
      continue;
    const bool matches =
        (d.record == record.header.name && d.proc(record, field)) || sameSig(d.record, "****");
    if (!matches)
      continue;
    if (d.notNull)
      field.params.include(sfieldParam::notNull);
    return d.listIndex;
  }
  return -1;
}

bool isWarnField(const sHeaderSig &record, const sHeaderSig &field) {
  for (const rWarnEntry &w : recordDefinitions.warnList)
    if (w.record == record && w.field == field)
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
    const int max = line.mid(12).trimmed().toInt(&ok);
    limits.push_back({line.left(9), ok ? max : 0, line.mid(10, 1) == u"1"});
  }
  // Stable, so the first line of a duplicated key stays first and wins.
  std::stable_sort(limits.begin(), limits.end(), [](const rLimit &a, const rLimit &b) {
    return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
  });
  for (const rLimit &l : limits) {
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
