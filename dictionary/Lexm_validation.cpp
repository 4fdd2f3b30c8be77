/*
 * Each command takes a list of entries, usually from selectedStrings, and skips null ones. For
 * each entry it changes, it sets the translation or status flags and calls markTranslatorChange,
 * and the returned count says how many entries were touched. Replace-all is split in two steps:
 * replaceAllCandidates chooses the targets in the source's own table, then applyReplaceAll writes
 * the text and status to whatever list the caller passes.
 */
#include "dictionary/Lexm_validation.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_textAnalysis.h"

tSkyStrRefs selectedStrings(int table) {
  tSkyStrRefs out;
  // A table number outside 0..2 gives an empty list instead of indexing past stringLists.
  if (table < 0 || table > 2)
    return out;
  for (const auto &s : stringLists[size_t(table)])
    if (host().isStringSelected(s.get()))
      out.push_back(s.get());
  return out;
}

void markTranslatorChange() {
  if (isVocabActive())
    isModified = true;
}

int validateSelection(const tSkyStrRefs &selection, sStrParams statusIn, sStrParams statusOut) {
  int n = 0;
  for (tSkyStr *s : selection) {
    if (!s)
      continue;
    s->resetStatus(statusIn, statusOut);
    // Called once per changed entry; without a loaded or edited vocabulary it does nothing, so the
    // count still rises.
    markTranslatorChange();
    ++n;
  }
  return n;
}

int cancelSelection(const tSkyStrRefs &selection) {
  int n = 0;
  for (tSkyStr *s : selection) {
    if (!s)
      continue;
    s->resetTrans();
    markTranslatorChange();
    ++n;
  }
  return n;
}

QString fixedAliasText(const tSkyStr &sk) {
  if (!sk.has(sStrInternalParam::aliasOneWordError))
    return sk.gTrans;
  const rParse source = parseTags(sk.gS);
  const rParse trans = parseTags(sk.gTrans);
  // An empty tag would match between every character; the flag promises one tag each.
  if (trans.sTag.isEmpty())
    return sk.gTrans;
  QString t = sk.gTrans;
  // Every occurrence of the translation's tag is swapped for the source's. For example, with
  // source tag X and translation tag Y, "a Y b" becomes "a X b". The compare is case-sensitive, so
  // only that exact tag changes.
  t.replace(trans.sTag, source.sTag, Qt::CaseSensitive);
  return t;
}

int fixAliasSelection(const tSkyStrRefs &selection) {
  int n = 0;
  for (tSkyStr *s : selection) {
    if (!s || !s->has(sStrInternalParam::aliasOneWordError))
      continue;
    s->setTrans(fixedAliasText(*s));
    // Mended by hand, the text stays partial but is no dictionary result any more.
    s->sInternalparams -= {sStrInternalParam::nTrans, sStrInternalParam::nTransUser};
    // The entry goes in as partial, and any validated mark comes off.
    s->resetStatus(sStrParams{sStrParam::incompleteTrans}, sStrParams{sStrParam::validated});
    markTranslatorChange();
    ++n;
  }
  return n;
}

void resetAllTranslations() {
  for (auto &list : stringLists)
    for (auto &s : list)
      s->resetTrans();
}

bool askResetAllTranslations() {
  if (host().showDialog(getRes(QStringLiteral("ResetALL")), mbYes | mbNo, 0) != mrYes)
    return false;
  resetAllTranslations();
  return true;
}

tSkyStrRefs replaceAllCandidates(const tSkyStr *sourceSk, sStrParams v1) {
  tSkyStrRefs out;
  // A null source, or a listIndex that names none of the three tables, yields no candidates.
  if (!sourceSk || sourceSk->listIndex > 2)
    return out;
  for (const auto &p : stringLists[sourceSk->listIndex]) {
    tSkyStr *s = p.get();
    if (s == sourceSk || s->hash != sourceSk->hash)
      continue;
    // A string that already has the same translation hash and one of v1's statuses is skipped,
    // because applying would change nothing. One with the same translation but none of v1's
    // statuses is still offered, so it can receive the status.
    if (s->hashTrans == sourceSk->hashTrans && !(s->sparams * v1).empty())
      continue;
    out.push_back(s);
  }
  return out;
}

void applyReplaceAll(const tSkyStr *sourceSk, const tSkyStrRefs &targets, sStrParams v1, sStrParams v2) {
  if (!sourceSk)
    return;
  // A copy: a target could in principle be the source itself.
  const QString trans = sourceSk->gTrans;
  for (tSkyStr *s : targets) {
    if (!s)
      continue;
    s->setTrans(trans);
    // The translator chose this text: no exact pass may take it back to a dictionary's.
    s->sInternalparams -= {sStrInternalParam::nTrans, sStrInternalParam::nTransUser};
    s->resetStatus(v1, v2);
    markTranslatorChange();
  }
}
