#include "dictionary/Lexm_searchReplace.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_heap.h"
#include "core/Lexm_host.h"
#include "core/Lexm_text.h"
#include "dictionary/Lexm_validation.h"

#include <deque>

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
  // Each hit takes its new translation at once, as it always did; what it held before is kept
  // (its text shared, not copied) until the last hit is done, so memory that runs out on the
  // way (a new text, a tag check, the host's selection question) puts every string changed
  // back as it was. A deque grows without moving what it holds.
  std::deque<rTransBefore> before;
  qsizetype oldUnits = 0;
  try {
    for (const auto &p : stringLists[size_t(table)]) {
      tSkyStr &s = *p;
      if (!inScope(s, data.mode1))
        continue;
      const QString &tested = noteOnSource ? s.gS : s.gTrans;
      if (!lowerIf(tested, !data.caseSensitive).contains(data.s1, Qt::CaseSensitive))
        continue;
      const QString next = noteOnSource ? s.gTrans + QStringLiteral(" [ ") + data.s2 + QStringLiteral(" ]")
                                        : replaceIgnoringCase(s.gTrans, data.s1, data.s2);
      before.emplace_back(s);
      oldUnits += s.gTrans.size();
      s.setTrans(next);
      s.resetStatus(sStrParams{sStrParam::incompleteTrans}, sStrParams{sStrParam::validated});
    }
  } catch (...) {
    for (auto it = before.rbegin(); it != before.rend(); ++it)
      it->restore();
    throw;
  }
  const int hits = int(before.size());
  if (hits > 0)
    markTranslatorChange();
  // The old translations go now; hundreds of thousands of them are a large free, which the
  // idle tidy hands back to the system.
  before.clear();
  constexpr qsizetype largeFreeUnits = 512 * 1024;
  if (oldUnits >= largeFreeUnits)
    noteLargeFree();
  return hits;
}
