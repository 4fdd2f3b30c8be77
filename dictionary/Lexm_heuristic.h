#pragma once
// Heuristic translation: a string without an exact match takes the translation of the
// dictionary entry of its table whose normalised text is closest to its own, among the
// entries that share enough words with it. The pass over a table and the candidate list of
// one string share the scoring below, so both find the same candidates in the same order.
//
// Cost: the plain walk compares a string with every entry of its table's list. The pass
// instead reads an index built on its first use (every entry analysed once, its word hashes
// and normalised length recorded): only entries that can pass the word-overlap test are
// looked at, in list order, so ties and counts come out as from the walk.
#include "core/Lexm_typedef.h"
#include "dictionary/Lexm_dictJob.h"

#include <functional>
#include <memory>
#include <vector>

struct rLdCandidate {
  tSkyStr *entry = nullptr;
  int distance = 0;
};

struct rLdScore {
  qint32 found = 0; // candidates within the allowed distance
  tSkyStr *best = nullptr;
  int bestDistance = 0;
  std::vector<rLdCandidate> candidates; // in list order, when asked for
};

// The edit distance a string allows its candidates: what compareWords returns for any
// entry it accepts.
int ldAllowedDistance(const tSkyStr *s);

// Called with the index of an entry about to be examined, every ldTreeProgressStep entries;
// false stops the walk (what the walk read before stays in the result).
using tLdProgress = std::function<bool(int index)>;
constexpr int ldTreeProgressStep = 15;

class tHeuristicTableIndex;

// The candidates of s among dictionary (a list of the loaded dictionaries or any list of
// entries): every entry of s's table whose words pass compareWords with an edit distance on
// sLD below the allowed one. s and the entries are analysed first when they are not yet.
// With an index (built for this list) only the entries it gives are examined and progress is
// not called; without one every entry is. Returns false when progress stopped the walk.
bool scoreString(tSkyStr *s, const tSkyStrList &dictionary, const tHeuristicTableIndex *index,
                 const tLdProgress &progress, bool listCandidates, rLdScore &out);

// The index of vocabLists[t], built when missing or made for another state of the list.
std::shared_ptr<const tHeuristicTableIndex> heuristicIndexFor(int t);
// Drops the indexes of the loaded dictionaries. Called wherever their entries are freed,
// added or edited; the next heuristic use builds them again.
void dropHeuristicIndex();

// The pass over stringLists[t] with vocabLists[t] (the caller provides the job frame). Returns
// false when the cancel request stopped it; then no result line is logged.
bool heuristicTranslate(int t);

// The pass over tables 0 to 2 (all) or the table activeTable, each as a job of its own with
// its string list sorted again afterwards; their pair lists are emptied first.
void heuristicLaunch(tDictJobHooks &hooks, bool all, int activeTable);
