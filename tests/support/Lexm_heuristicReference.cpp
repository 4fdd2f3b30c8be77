#include "support/Lexm_heuristicReference.h"

#include "core/Lexm_textAnalysis.h"

int naiveHeuristicTranslate(tSkyStrList &strings, const tSkyStrList &dictionary, tLdPairList &pairs) {
  int notFound = 0;
  for (const auto &sp : strings) {
    tSkyStr *s = sp.get();
    if (s->has(sStrInternalParam::pexNoTrans) || !s->sparams.empty())
      continue;
    // Long sources are analysed on first heuristic use.
    s->initStrings();
    s->LDFound = 0;
    s->LDResult = 99.0f;
    tSkyStr *best = nullptr;
    float bestDistance = 25.0f;
    for (const auto &ep : dictionary) {
      tSkyStr *e = ep.get();
      e->initStrings();
      if (e->listIndex != s->listIndex)
        continue;
      const int limit = compareWords(s, e);
      if (limit <= 0)
        continue;
      const int d = levenshtein(s->sLD, e->sLD);
      if (d < limit) {
        ++s->LDFound;
        if (float(d) < bestDistance) {
          best = e;
          bestDistance = float(d);
        }
      }
    }
    if (best) {
      if (bestDistance == 0.0f)
        bestDistance = 0.6f;
      s->LDResult = bestDistance;
      s->setTrans(best->gTrans);
      pairs.A.push_back(s);
      pairs.B.push_back(best);
    } else {
      ++notFound;
    }
  }
  return notFound;
}

std::vector<rNaiveCandidate> naiveCandidates(tSkyStr *s, const tSkyStrList &dictionary) {
  std::vector<rNaiveCandidate> rows;
  s->initStrings();
  for (const auto &ep : dictionary) {
    tSkyStr *e = ep.get();
    e->initStrings();
    if (e->listIndex != s->listIndex)
      continue;
    const int limit = compareWords(s, e);
    if (limit <= 0)
      continue;
    const int d = levenshtein(s->sLD, e->sLD);
    if (d < limit)
      rows.push_back({e, d});
  }
  return rows;
}
