/*
 * Runs the heuristic pass by brute force. naiveCandidates scans every dictionary entry of the
 * source's list and keeps those that pass the compareWords limit with a full Levenshtein distance
 * on sLD() below it. naiveHeuristicTranslate then takes the nearest candidate for each string,
 * copies its translation and records the pair.
 */
#include "support/Lexm_heuristicReference.h"

#include "core/Lexm_textAnalysis.h"

std::vector<rNaiveCandidate> naiveCandidates(tSkyStr *s, const tSkyStrList &dictionary) {
  std::vector<rNaiveCandidate> rows;
  // Long sources are analysed on first heuristic use.
  s->initStrings();
  for (const auto &ep : dictionary) {
    tSkyStr *e = ep.get();
    e->initStrings();
    // Only entries of the same list can be candidates.
    if (e->listIndex != s->listIndex)
      continue;
    const int limit = compareWords(s, e);
    // A limit of zero or less means the word-overlap gate rejects the entry; otherwise it bounds
    // the distance, e.g. a limit of 5 keeps distances 0 to 4.
    if (limit <= 0)
      continue;
    const int d = levenshtein(s->sLD(), e->sLD());
    if (d < limit)
      rows.push_back({e, d});
  }
  return rows;
}

int naiveHeuristicTranslate(tSkyStrList &strings, const tSkyStrList &dictionary, tLdPairList &pairs) {
  int notFound = 0;
  for (const auto &sp : strings) {
    tSkyStr *s = sp.get();
    // Strings marked no-translate or carrying sparams are skipped and are not counted as not
    // found.
    if (s->has(sStrInternalParam::pexNoTrans) || !s->sparams.empty())
      continue;
    s->LDFound = 0;
    s->LDResult = 99.0f;
    const tSkyStr *best = nullptr;
    // Starting at 25 means a candidate at distance 25 or more is never picked; the strict
    // comparison keeps the first of equal distances in list order.
    float bestDistance = 25.0f;
    for (const rNaiveCandidate &c : naiveCandidates(s, dictionary)) {
      ++s->LDFound;
      if (float(c.distance) < bestDistance) {
        best = c.entry;
        bestDistance = float(c.distance);
      }
    }
    if (best) {
      // An exact match is stored as 0.6 rather than 0.
      if (bestDistance == 0.0f)
        bestDistance = 0.6f;
      s->LDResult = bestDistance;
      s->setTrans(best->gTrans);
      pairs.A.push_back(s);
      pairs.B.push_back(const_cast<tSkyStr *>(best));
    } else {
      ++notFound;
    }
  }
  return notFound;
}
