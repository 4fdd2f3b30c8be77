#include "dictionary/Lexm_searchReplace.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_text.h"
#include "dictionary/Lexm_validation.h"

#include <vector>

bool isSearchTextUsable(const QString &s1) {
  return !trimBlanksAndControls(s1).isEmpty();
}

QString replaceIgnoringCase(const QString &text, const QString &find, const QString &by) {
  if (find.isEmpty())
    return text;
  // ansiLowerCase maps unit by unit, so positions in the folded text are positions in text.
  const QString folded = ansiLowerCase(text);
  const QString needle = ansiLowerCase(find);
  QString out;
  qsizetype from = 0;
  for (qsizetype at = folded.indexOf(needle, 0, Qt::CaseSensitive); at >= 0;
       at = folded.indexOf(needle, from, Qt::CaseSensitive)) {
    out += QStringView(text).mid(from, at - from);
    out += by;
    from = at + needle.size();
  }
  if (from == 0)
    return text;
  out += QStringView(text).mid(from);
  return out;
}

namespace {

bool inScope(const tSkyStr &s, qint32 scope) {
  switch (scope) {
  case scopeNotValidated:
    return (s.sparams * sStrParams{sStrParam::translated, sStrParam::validated}).empty();
  case scopeNoMatch:
    return s.LDResult >= 90.0;
  case scopeSelected:
    return host().isStringSelected(&s);
  default:
    return true;
  }
}

// What setTrans and resetStatus change in an entry, kept to put it back.
struct rTransBefore {
  tSkyStr *s;
  QString gTrans;
  quint32 hashTrans;
  tSkyStr::tTagScan transTags;
  sStrInternalParams sInternalparams;
  sStrParams sparams;
  float LDResult;
  qint32 LDFound;

  explicit rTransBefore(tSkyStr &e)
      : s(&e), gTrans(e.gTrans), hashTrans(e.hashTrans), transTags(e.transTags),
        sInternalparams(e.sInternalparams), sparams(e.sparams), LDResult(e.LDResult), LDFound(e.LDFound) {}
  void restore() const noexcept {
    s->gTrans = gTrans;
    s->hashTrans = hashTrans;
    s->transTags = transTags;
    s->sInternalparams = sInternalparams;
    s->sparams = sparams;
    s->LDResult = LDResult;
    s->LDFound = LDFound;
  }
};

} // namespace

int replaceInTable(int table, const rSearchData &data) {
  if (table < 0 || table > 2 || data.s1.isEmpty())
    return 0;
  const bool noteOnSource = data.mode2 == methodNoteOnSource;
  // Every new translation is made before any is set: memory that runs out on the way (entries
  // that shared one text each take a copy of their own) leaves every string as it was.
  std::vector<rTransBefore> before;
  std::vector<QString> after;
  for (const auto &p : stringLists[size_t(table)]) {
    tSkyStr &s = *p;
    if (!inScope(s, data.mode1))
      continue;
    const QString &tested = noteOnSource ? s.gS : s.gTrans;
    if (!lowerIf(tested, !data.caseSensitive).contains(data.s1, Qt::CaseSensitive))
      continue;
    before.emplace_back(s);
    after.push_back(noteOnSource ? s.gTrans + QStringLiteral(" [ ") + data.s2 + QStringLiteral(" ]")
                                 : replaceIgnoringCase(s.gTrans, data.s1, data.s2));
  }
  // Checking a new translation's tags may still run out: the strings set before go back.
  size_t set = 0;
  try {
    for (; set < before.size(); ++set) {
      before[set].s->setTrans(after[set]);
      before[set].s->resetStatus(sStrParams{sStrParam::incompleteTrans}, sStrParams{sStrParam::validated});
    }
  } catch (...) {
    for (size_t k = 0; k <= set && k < before.size(); ++k)
      before[k].restore();
    throw;
  }
  if (!before.empty())
    markTranslatorChange();
  return int(before.size());
}
