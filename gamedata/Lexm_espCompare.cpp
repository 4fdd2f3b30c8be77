#include "gamedata/Lexm_espCompare.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_typedef.h"

#include <algorithm>
#include <unordered_map>

void takeComparedText(tSkyStr &sk, const QString &text) {
  sk.setTrans(text);
  sk.resetStatus({sStrParam::incompleteTrans}, {sStrParam::validated});
  sk.sInternalparams -= {sStrInternalParam::nTrans, sStrInternalParam::nTransUser};
  isModified = isVocabActive();
}

namespace {

// A record's translatable fields by signature, in record order. Each loaded field takes the
// next one of its signature not yet compared, and a signature of two or more has twins:
// found once per record pair, where a walk of the record for each field would cost tens of
// thousands of walks for a record of that many fields. Rules name few signatures, so they
// are looked up in a short list.
class tStringFieldsBySig {
public:
  explicit tStringFieldsBySig(const trecord &rec) {
    for (const auto &f : rec.fList)
      if (f->params.contains(sfieldParam::isString))
        find(sigKey(f->header.name), true)->fields.push_back(f.get());
  }
  // The first field of this signature not yet compared, or null.
  tField *nextFree(const sHeaderSig &sig) {
    rSig *s = find(sigKey(sig), false);
    if (!s)
      return nullptr;
    // The fields passed are compared already: marks are only ever added.
    while (s->next < s->fields.size() && s->fields[s->next]->params.contains(sfieldParam::compared))
      ++s->next;
    return s->next < s->fields.size() ? s->fields[s->next] : nullptr;
  }
  // Whether another translatable field has the signature of this one, itself translatable.
  bool hasTwin(const sHeaderSig &sig) {
    const rSig *s = find(sigKey(sig), false);
    return s && s->fields.size() > 1;
  }

private:
  struct rSig {
    quint32 key;
    std::vector<tField *> fields;
    size_t next = 0;
  };
  std::vector<rSig> sigs;

  rSig *find(quint32 key, bool add) {
    for (rSig &s : sigs)
      if (s.key == key)
        return &s;
    if (!add)
      return nullptr;
    sigs.push_back({key, {}});
    return &sigs.back();
  }
};

bool holdsEntries(const trecord &rec) {
  return std::any_of(rec.fList.begin(), rec.fList.end(), [](const auto &f) { return f->sk != nullptr; });
}

// The fields of record, which holds entries, against those of comparedRecord by its index.
int compareIndexedFields(trecord &record, const trecord &comparedRecord, tStringFieldsBySig &compared,
                         const rCodepage &codepage, tStringFilter filter) {
  tStringFieldsBySig loaded(record);
  int matched = 0;
  int taken = 0;
  for (const auto &f : record.fList) {
    tSkyStr *sk = f->sk;
    if (!sk)
      continue;
    ++matched;
    tField *g = compared.nextFree(f->header.name);
    if (!g)
      continue;
    // Consumed even when the filter refuses the entry: the next loaded field of this
    // signature takes the next compared one, so order is kept.
    g->params.include(sfieldParam::compared);
    if (!filter(sk))
      continue;
    takeComparedText(*sk, decodeBytes(g->buffer.constData(), g->buffer.size(), codepage));
    if (loaded.hasTwin(f->header.name) && compared.hasTwin(g->header.name))
      sk->sInternalparams.include(sStrInternalParam::Warning);
    ++taken;
  }
  if (qsizetype(comparedRecord.fList.size()) != matched)
    for (const auto &f : record.fList)
      if (f->sk && f->sk->has(sStrInternalParam::Warning))
        f->sk->sInternalparams.include(sStrInternalParam::bigWarning);
  return taken;
}

} // namespace

int compareRecordFields(trecord &record, trecord &comparedRecord, const rCodepage &codepage,
                        tStringFilter filter) {
  // A record without entries takes nothing and warns of nothing: its pair is not indexed.
  if (!holdsEntries(record))
    return 0;
  tStringFieldsBySig compared(comparedRecord);
  return compareIndexedFields(record, comparedRecord, compared, codepage, filter);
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
  // Each compared record is indexed once, however many loaded records share its form ID (a
  // damaged or merged file): its fields once compared stay marked, so the index's place in
  // each signature holds for the next of them as a fresh index would.
  std::unordered_map<const trecord *, tStringFieldsBySig> indexes;
  pluginTree.forEach([&](const tEspNode &node) {
    trecord *rec = node.record();
    if (!rec || !holdsEntries(*rec))
      return;
    qsizetype index = 0;
    if (!findSorted(espCompareList, cmpRecordToFormId, &rec->headerData.formID, index, true))
      return;
    const trecord &other = *espCompareList[size_t(index)];
    tStringFieldsBySig &compared = indexes.try_emplace(&other, other).first->second;
    taken += compareIndexedFields(*rec, other, compared, espCompareCodepage.codepage, filter);
  });
  return taken;
}
