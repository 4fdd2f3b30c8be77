#include "gamedata/Lexm_espCompare.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_typedef.h"

#include <algorithm>

void takeComparedText(tSkyStr &sk, const QString &text) {
  sk.setTrans(text);
  sk.resetStatus({sStrParam::incompleteTrans}, {sStrParam::validated});
  sk.sInternalparams -= {sStrInternalParam::nTrans, sStrInternalParam::nTransUser};
  isModified = isVocabActive();
}

namespace {

tField *firstFreeStringField(trecord &rec, const tField &like) {
  for (const auto &g : rec.fList)
    if (g->header.name == like.header.name && g->params.contains(sfieldParam::isString) &&
        !g->params.contains(sfieldParam::compared))
      return g.get();
  return nullptr;
}

} // namespace

int compareRecordFields(trecord &record, trecord &comparedRecord, const rCodepage &codepage,
                        tStringFilter filter) {
  int matched = 0;
  int taken = 0;
  for (const auto &f : record.fList) {
    tSkyStr *sk = f->sk;
    if (!sk)
      continue;
    ++matched;
    tField *g = firstFreeStringField(comparedRecord, *f);
    if (!g)
      continue;
    // Consumed even when the filter refuses the entry: the next loaded field of this
    // signature takes the next compared one, so order is kept.
    g->params.include(sfieldParam::compared);
    if (!filter(sk))
      continue;
    takeComparedText(*sk, decodeBytes(g->buffer.constData(), g->buffer.size(), codepage));
    if (hasTwinStringField(record, *f) && hasTwinStringField(comparedRecord, *g))
      sk->sInternalparams.include(sStrInternalParam::Warning);
    ++taken;
  }
  if (qsizetype(comparedRecord.fList.size()) != matched)
    for (const auto &f : record.fList)
      if (f->sk && f->sk->has(sStrInternalParam::Warning))
        f->sk->sInternalparams.include(sStrInternalParam::bigWarning);
  return taken;
}

namespace {

int cmpRecordToFormId(const trecord *rec, const quint32 *formID) {
  return rec->headerData.formID < *formID ? -1 : (rec->headerData.formID > *formID ? 1 : 0);
}

} // namespace

void sortEspCompareList() {
  // Stable: of two records with one form ID (a damaged or merged file) the first in the file
  // is the one found.
  std::stable_sort(espCompareList.begin(), espCompareList.end(),
                   [](const auto &a, const auto &b) { return cmpFormId(a.get(), b.get()) < 0; });
}

int applyEspCompare(tStringFilter filter, bool forceUtf8Load) {
  if (!isModeEsp())
    return 0;
  espCompareCodepage.assignCodepage(getCodepage(u'_' + destLang, codepageList, forceUtf8Load));
  int taken = 0;
  pluginTree.forEach([&](const tEspNode &node) {
    trecord *rec = node.record();
    if (!rec)
      return;
    qsizetype index = 0;
    if (findSorted(espCompareList, cmpRecordToFormId, &rec->headerData.formID, index, true))
      taken += compareRecordFields(*rec, *espCompareList[size_t(index)], espCompareCodepage.codepage, filter);
  });
  return taken;
}
