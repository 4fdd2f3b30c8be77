#include "dictionary/Lexm_exactTranslate.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"

#include <algorithm>
#include <array>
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
  sk->setTransHashed(e->gTrans, e->hashTrans);
  sk->LDResult = 0;
  sk->LDFound = 0;
}

void takeOwnSource(tSkyStr *sk) {
  sk->setTransHashed(sk->gS, sk->hash);
}

// The first entry from index on whose source hash and source text (CompareText) equal sk's,
// or nullptr: what findSorted with cmpHashSource and first-of-run finds. Within one hash the
// entries are ordered by source text, so the first equal text is the first of its run.
const tSkyStr *firstEqualSource(const tSkyStrList &dict, const quint32 *hashes, size_t index,
                                const tSkyStr *sk) {
  for (; index < dict.size() && hashes[index] == sk->hash; ++index) {
    const tSkyStr *e = dict[index].get();
    const int c = cmpSourceText(e, sk);
    if (c == 0)
      return e;
    if (c > 0)
      break;
  }
  return nullptr;
}

struct rLookup {
  quint32 hash;
  quint32 string; // index in the strings list
};

// Stable sort by hash: three passes of 11 bits.
void sortByHash(std::vector<rLookup> &keys) {
  std::vector<rLookup> tmp(keys.size());
  for (int shift = 0; shift < 32; shift += 11) {
    std::array<size_t, 2049> pos{};
    for (const rLookup &k : keys)
      ++pos[((k.hash >> shift) & 0x7FF) + 1];
    for (size_t d = 1; d < pos.size(); ++d)
      pos[d] += pos[d - 1];
    for (const rLookup &k : keys)
      tmp[pos[(k.hash >> shift) & 0x7FF]++] = k;
    keys.swap(tmp);
  }
}

constexpr quint32 noEntry = quint32(-1);

// Where a string's hash first occurs in the dictionary: the position (noEntry when nowhere)
// and the entry there.
struct rFirst {
  quint32 pos = noEntry;
  const tSkyStr *entry = nullptr;
};

// The first occurrence for each look-up. The look-ups are taken in hash order, so the hash
// column and the dictionary are walked once from front to back instead of being searched
// at random for each string.
std::vector<rFirst> firstPositions(const tSkyStrList &dictionary, const std::vector<quint32> &hashes,
                                   std::vector<rLookup> lookups, size_t stringCount) {
  sortByHash(lookups);
  std::vector<rFirst> first(stringCount);
  const quint32 *begin = hashes.data();
  const quint32 *const end = begin + hashes.size();
  for (const rLookup &l : lookups) {
    // Galloping forward from the last place: the next hash is usually a few entries on.
    size_t step = 1;
    const quint32 *hi = begin;
    while (hi < end && *hi < l.hash) {
      begin = hi + 1;
      hi = step < size_t(end - hi) ? hi + step : end;
      step *= 2;
    }
    begin = std::lower_bound(begin, hi, l.hash);
    if (begin < end && *begin == l.hash) {
      const size_t pos = size_t(begin - hashes.data());
      first[l.string] = {quint32(pos), dictionary[pos].get()};
    }
  }
  return first;
}

// The dictionary's source hashes side by side. A binary search through the entries fetches a
// scattered object at every step; over this array only the last steps leave the cache.
std::vector<quint32> hashColumn(const tSkyStrList &dictionary) {
  std::vector<quint32> hashes(dictionary.size());
  constexpr size_t ahead = 16;
  for (size_t i = 0; i < dictionary.size(); ++i) {
    if (i + ahead < dictionary.size())
      __builtin_prefetch(dictionary[i + ahead].get());
    hashes[i] = dictionary[i]->hash;
  }
  return hashes;
}

// What a string needs before a look-up: false when it is settled without one (a ruling, or a
// blank source).
bool prepareString(tSkyStr *sk) {
  if (sk->has(sStrInternalParam::pexNoTrans))
    return false;
  if (sk->has(sStrInternalParam::nTrans)) {
    sk->sInternalparams.exclude(sStrInternalParam::nTrans);
    sk->sInternalparams.exclude(sStrInternalParam::nTransUser);
    sk->sparams.exclude(sStrParam::incompleteTrans);
  }
  if (!sk->sparams.empty())
    return false;
  return !translateBlank(sk);
}

void applyLookup(tSkyStr *sk, const tSkyStr *e, int &notFound) {
  sk->LDResult = 99.0f;
  if (e) {
    takeEntry(sk, e);
  } else {
    takeOwnSource(sk);
    ++notFound;
  }
}

// Few look-ups, or a small dictionary: a binary search each.
int translateOneByOne(const tSkyStrList &dictionary, tSkyStrList &strings) {
  int notFound = 0;
  for (size_t i = 0; i < strings.size(); ++i) {
    stepProgress(int(i), progressInterval);
    tSkyStr *sk = strings[i].get();
    if (!prepareString(sk))
      continue;
    qsizetype index = 0;
    const bool found = findSorted(dictionary, cmpHashSource, sk, index, true);
    applyLookup(sk, found ? dictionary[size_t(index)].get() : nullptr, notFound);
  }
  return notFound;
}

// Many look-ups: the strings are prepared in list order, their hashes found in the hash
// column in hash order, and the answers applied in list order again.
int translateByColumn(const tSkyStrList &dictionary, const std::vector<quint32> &hashes,
                      tSkyStrList &strings) {
  std::vector<rLookup> lookups;
  lookups.reserve(strings.size());
  for (size_t i = 0; i < strings.size(); ++i) {
    tSkyStr *sk = strings[i].get();
    if (prepareString(sk))
      lookups.push_back({sk->hash, quint32(i)});
  }
  const std::vector<rFirst> first = firstPositions(dictionary, hashes, lookups, strings.size());

  // The strings' texts and the entries they find are scattered on the heap, and a look-up
  // reads through two of them in a row (entry, then its texts). Each is asked for ahead:
  // entries and strings some look-ups on, their texts half as far, so the misses overlap.
  constexpr size_t farAhead = 16;
  constexpr size_t nearAhead = 8;
  // The fields a look-up reads span the entry's first two cache lines.
  auto prefetchEntry = [](const tSkyStr *sk) {
    __builtin_prefetch(sk);
    __builtin_prefetch(&sk->esp);
  };
  auto prefetchTexts = [](const tSkyStr *sk) {
    __builtin_prefetch(sk->gS.constData());
    __builtin_prefetch(sk->gTrans.constData());
  };
  int notFound = 0;
  size_t k = 0;
  for (size_t i = 0; i < strings.size(); ++i) {
    stepProgress(int(i), progressInterval);
    if (k == lookups.size() || lookups[k].string != i)
      continue;
    if (k + farAhead < lookups.size()) {
      const quint32 s = lookups[k + farAhead].string;
      prefetchEntry(strings[s].get());
      if (const tSkyStr *e = first[s].entry)
        prefetchEntry(e);
    }
    if (k + nearAhead < lookups.size()) {
      const quint32 s = lookups[k + nearAhead].string;
      prefetchTexts(strings[s].get());
      if (const tSkyStr *e = first[s].entry)
        prefetchTexts(e);
    }
    ++k;
    tSkyStr *sk = strings[i].get();
    const rFirst f = first[i];
    const tSkyStr *e = nullptr;
    if (f.entry)
      e = cmpSourceText(f.entry, sk) == 0 ? f.entry : firstEqualSource(dictionary, hashes.data(), f.pos, sk);
    applyLookup(sk, e, notFound);
  }
  return notFound;
}

} // namespace

int exactTranslateList(const tSkyStrList &dictionary, tSkyStrList &strings) {
  host().setProgressMax(int(strings.size()));
  if (sameLanguages()) {
    for (size_t i = 0; i < strings.size(); ++i) {
      stepProgress(int(i), progressInterval);
      tSkyStr *sk = strings[i].get();
      if (sk->has(sStrInternalParam::pexNoTrans))
        continue;
      takeOwnSource(sk);
      sk->LDResult = 0;
      sk->LDFound = 0;
      sk->sparams.include(sStrParam::translated);
    }
    return 0;
  }
  // The hash column costs a pass over the dictionary; worth it only for many look-ups in a
  // large dictionary.
  if (strings.size() < 64 || dictionary.size() < 1024)
    return translateOneByOne(dictionary, strings);
  return translateByColumn(dictionary, hashColumn(dictionary), strings);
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
