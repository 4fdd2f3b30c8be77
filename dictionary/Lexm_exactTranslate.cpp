#include "dictionary/Lexm_exactTranslate.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"

#include <algorithm>
#include <vector>

namespace {

// A blank source gets its fixed translation without a look-up. The hash alone is not enough:
// it is taken over the low byte of each unit, so "Р" (U+0420) hashes like " ".
bool translateBlank(tSkyStr *sk) {
  for (size_t k = 0; k < blankSourceHashes.size(); ++k) {
    const bool sameText = k == 0 ? sk->gS == QLatin1StringView(" ") : sk->gS.isEmpty();
    if (sk->hash == blankSourceHashes[k] && sameText) {
      sk->setTrans(QString(blankTranslations[k]));
      sk->LDResult = 0;
      sk->LDFound = 0;
      sk->sparams.include(sStrParam::translated);
      return true;
    }
  }
  return false;
}

void takeEntry(tSkyStr *sk, const tSkyStr *e) {
  if (e->has(sStrInternalParam::nTrans)) {
    sk->sInternalparams.include(sStrInternalParam::nTrans);
    sk->sparams.include(sStrParam::incompleteTrans);
  }
  if (e->has(sStrInternalParam::nTransUser)) {
    sk->sInternalparams.include(sStrInternalParam::nTransUser);
    sk->sInternalparams.exclude(sStrInternalParam::nTrans);
    sk->sparams.include(sStrParam::incompleteTrans);
  } else if (e->has(sStrParam::incompleteTrans)) {
    sk->sparams.include(sStrParam::incompleteTrans);
  }
  if (!sk->has(sStrParam::incompleteTrans))
    sk->sparams.include(sStrParam::translated);
  sk->setTrans(e->gTrans);
  sk->LDResult = 0;
  sk->LDFound = 0;
}

// The dictionary's source hashes side by side. A binary search through the entries fetches
// a scattered object at every step; over this array only the last steps leave the cache.
// Worth building only when many strings are looked up in a large dictionary.
class tHashIndex {
public:
  tHashIndex(const tSkyStrList &dictionary, size_t lookups) : dict(dictionary) {
    if (lookups < 64 || dictionary.size() < 1024)
      return;
    hashes.resize(dictionary.size());
    for (size_t i = 0; i < dictionary.size(); ++i)
      hashes[i] = dictionary[i]->hash;
  }

  // The first entry whose source hash and source text (CompareText) equal sk's, or nullptr:
  // what findSorted with cmpHashSource and first-of-run finds.
  const tSkyStr *find(const tSkyStr *sk) const {
    if (hashes.empty()) {
      qsizetype index = 0;
      return findSorted(dict, cmpHashSource, sk, index, true) ? dict[size_t(index)].get() : nullptr;
    }
    // Within one hash the entries are ordered by source text, so the first equal text is the
    // first of its run.
    for (auto it = std::lower_bound(hashes.begin(), hashes.end(), sk->hash);
         it != hashes.end() && *it == sk->hash; ++it) {
      const tSkyStr *e = dict[size_t(it - hashes.begin())].get();
      const int c = cmpSourceText(e, sk);
      if (c == 0)
        return e;
      if (c > 0)
        break;
    }
    return nullptr;
  }

private:
  const tSkyStrList &dict;
  std::vector<quint32> hashes;
};

} // namespace

int exactTranslateList(const tSkyStrList &dictionary, tSkyStrList &strings) {
  host().setProgressMax(int(strings.size()));
  const bool same = sameLanguages();
  const tHashIndex index(dictionary, same ? 0 : strings.size());
  int notFound = 0;
  for (size_t i = 0; i < strings.size(); ++i) {
    stepProgress(int(i), progressInterval);
    tSkyStr *sk = strings[i].get();
    if (sk->has(sStrInternalParam::pexNoTrans))
      continue;
    if (same) {
      sk->setTrans(sk->gS);
      sk->LDResult = 0;
      sk->LDFound = 0;
      sk->sparams.include(sStrParam::translated);
      continue;
    }
    if (sk->has(sStrInternalParam::nTrans)) {
      sk->sInternalparams.exclude(sStrInternalParam::nTrans);
      sk->sInternalparams.exclude(sStrInternalParam::nTransUser);
      sk->sparams.exclude(sStrParam::incompleteTrans);
    }
    if (!sk->sparams.empty())
      continue;
    if (translateBlank(sk))
      continue;
    sk->LDResult = 99.0f;
    if (const tSkyStr *e = index.find(sk)) {
      takeEntry(sk, e);
    } else {
      sk->setTrans(sk->gS);
      ++notFound;
    }
  }
  return notFound;
}

void exactTranslateAll(tDictJobHooks &hooks) {
  tDictJobGuard job(hooks, getRes(QStringLiteral("Fbk_DirectTrans")));
  qint32 totalNotFound = 0;
  qint32 totalStrings = 0;
  for (int t = 0; t < 3; ++t) {
    const int n = exactTranslateList(vocabLists[size_t(t)], stringLists[size_t(t)]);
    const qint32 count = qint32(stringLists[size_t(t)].size());
    totalNotFound += n;
    totalStrings += count;
    addLog(getResFmt(QStringLiteral("Fbk_TransResult"),
                     {QString(stringTableExts[size_t(t)]), n, count, ratio(n, count) * 100.0}));
    hooks.tableTranslated(t);
  }
  addLog(getResFmt(QStringLiteral("Fbk_TransResult"),
                   {getRes(QStringLiteral("All")), totalNotFound, totalStrings,
                    ratio(totalNotFound, totalStrings) * 100.0}));
}
