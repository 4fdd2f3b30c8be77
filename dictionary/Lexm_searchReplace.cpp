#include "dictionary/Lexm_searchReplace.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_text.h"
#include "dictionary/Lexm_validation.h"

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

} // namespace

int replaceInTable(int table, const rSearchData &data) {
  if (table < 0 || table > 2 || data.s1.isEmpty())
    return 0;
  const bool noteOnSource = data.mode2 == methodNoteOnSource;
  int hits = 0;
  for (const auto &p : stringLists[size_t(table)]) {
    tSkyStr &s = *p;
    if (!inScope(s, data.mode1))
      continue;
    const QString &tested = noteOnSource ? s.gS : s.gTrans;
    if (!lowerIf(tested, !data.caseSensitive).contains(data.s1, Qt::CaseSensitive))
      continue;
    s.setTrans(noteOnSource ? s.gTrans + QStringLiteral(" [ ") + data.s2 + QStringLiteral(" ]")
                            : replaceIgnoringCase(s.gTrans, data.s1, data.s2));
    s.resetStatus(sStrParams{sStrParam::incompleteTrans}, sStrParams{sStrParam::validated});
    markTranslatorChange();
    ++hits;
  }
  return hits;
}
