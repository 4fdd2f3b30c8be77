#pragma once
// The heuristic as its rules read, with nothing left out: every entry of the list, the
// word-overlap gate, the full edit distance. Tests hold the program's pass and candidate
// list against it.
#include "core/Lexm_globals.h"
#include "core/Lexm_typedef.h"

#include <vector>

struct rNaiveCandidate {
  const tSkyStr *entry;
  int distance;
};

// The pass over strings with dictionary; the translated strings and their entries go to
// pairs. Returns the count of strings without a candidate.
int naiveHeuristicTranslate(tSkyStrList &strings, const tSkyStrList &dictionary, tLdPairList &pairs);

// The rows of the candidate list of s, in list order.
std::vector<rNaiveCandidate> naiveCandidates(tSkyStr *s, const tSkyStrList &dictionary);
