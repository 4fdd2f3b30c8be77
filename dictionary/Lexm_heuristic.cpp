#include "dictionary/Lexm_heuristic.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_textAnalysis.h"
#include "dictionary/Lexm_exactTranslate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

// What the pass knows of one list of the loaded dictionaries without reading the entries:
// for each word hash the positions of the entries holding it, for each normalised length
// the positions of the entries of that length, and per position the entry's table and
// length. Positions ascend in every list, so a walk over them keeps the list order.
class tHeuristicTableIndex {
public:
  explicit tHeuristicTableIndex(const tSkyStrList &list);

  // Made for this state of the list: same storage, same size. Edits of entries in place
  // are reported through dropHeuristicIndex.
  bool isFor(const tSkyStrList &list) const { return list.data() == data && list.size() == size; }

  struct rMeta {
    quint16 length; // sLD's length, clipped
    quint8 listIndex;
  };
  const std::unique_ptr<tSkyStr> *data;
  size_t size;
  std::vector<rMeta> meta;
  std::unordered_map<quint32, std::vector<quint32>> byWord;
  std::unordered_map<int, std::vector<quint32>> byLength;

  const std::vector<quint32> *positionsOfWord(quint32 h) const {
    const auto it = byWord.find(h);
    return it == byWord.end() ? nullptr : &it->second;
  }
  const std::vector<quint32> *positionsOfLength(int length) const {
    const auto it = byLength.find(length);
    return it == byLength.end() ? nullptr : &it->second;
  }
};

tHeuristicTableIndex::tHeuristicTableIndex(const tSkyStrList &list)
    : data(list.data()), size(list.size()), meta(list.size()) {
  for (size_t i = 0; i < list.size(); ++i) {
    tSkyStr *e = list[i].get();
    e->initStrings();
    meta[i] = {quint16(std::min<qsizetype>(e->sLD().size(), 0xFFFF)), e->listIndex};
    for (const quint32 h : e->aWords()) {
      std::vector<quint32> &p = byWord[h];
      if (p.empty() || p.back() != quint32(i)) // a word met twice in one entry
        p.push_back(quint32(i));
    }
    byLength[int(e->sLD().size())].push_back(quint32(i));
  }
}

namespace {

// How many of a string's first words an entry must hold for compareWords to accept it.
int wordsNeeded(int n) {
  return n <= 2 ? 1 : n == 3 ? 2 : n / 2;
}

// The distance of e from s when e is a candidate, else -1. The length test is exact: the
// edit distance is never below the difference of the lengths.
int candidateDistance(const tSkyStr *s, const tSkyStr *e, int allowed) {
  if (e->listIndex != s->listIndex || std::abs(e->sLD().size() - s->sLD().size()) >= allowed)
    return -1;
  const int limit = compareWords(s, e);
  if (limit <= 0)
    return -1;
  const int d = levenshteinBounded(s->sLD(), e->sLD(), limit);
  return d < limit ? d : -1;
}

void takeCandidate(rLdScore &out, tSkyStr *e, int d, bool listCandidates) {
  ++out.found;
  // Strictly closer only: of equal distances the earlier entry stays.
  if (!out.best || d < out.bestDistance) {
    out.best = e;
    out.bestDistance = d;
  }
  if (listCandidates)
    out.candidates.push_back({e, d});
}

// The positions an accepted entry must be among. compareWords accepts e exactly when at
// least `need` of s's first P = min(n, 2 need) words are in e: the need-th hit comes before
// the (need + 1)-th miss. So e must hold one of any set of those words that covers more than
// P - need of the P places; the rarest such set is taken.
void positionsForWords(const tSkyStr *s, const tHeuristicTableIndex &index, std::vector<quint32> &out) {
  const int n = s->aWords().size();
  const int need = wordsNeeded(n);
  const int places = std::min(n, 2 * need);
  struct rProbe {
    quint32 hash;
    int places;
    const std::vector<quint32> *positions;
  };
  rProbe probes[tWordHashes::capacity];
  int probeCount = 0;
  for (int k = 0; k < places; ++k) {
    const quint32 h = s->aWords()[k];
    rProbe *p = std::find_if(probes, probes + probeCount, [h](const rProbe &q) { return q.hash == h; });
    if (p == probes + probeCount)
      probes[probeCount++] = {h, 0, index.positionsOfWord(h)};
    ++p->places;
  }
  auto count = [](const rProbe &p) { return p.positions ? p.positions->size() : 0; };
  std::sort(probes, probes + probeCount,
            [&](const rProbe &a, const rProbe &b) { return count(a) < count(b); });
  int covered = 0;
  int used = 0;
  while (used < probeCount && covered <= places - need)
    covered += probes[used++].places;
  out.clear();
  for (int k = 0; k < used; ++k)
    if (probes[k].positions)
      out.insert(out.end(), probes[k].positions->begin(), probes[k].positions->end());
  if (used > 1) {
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
}

// A string without word hashes meets every entry of its table with the distance 2: only
// entries whose length differs by at most one can come below it.
void positionsForLength(const tSkyStr *s, const tHeuristicTableIndex &index, std::vector<quint32> &out) {
  out.clear();
  const int length = int(s->sLD().size());
  for (int l = std::max(0, length - 1); l <= length + 1; ++l)
    if (const std::vector<quint32> *p = index.positionsOfLength(l))
      out.insert(out.end(), p->begin(), p->end());
  std::sort(out.begin(), out.end());
}

void scoreIndexed(tSkyStr *s, const tSkyStrList &dictionary, const tHeuristicTableIndex &index, int allowed,
                  bool listCandidates, rLdScore &out) {
  thread_local std::vector<quint32> positions;
  if (s->aWords().isEmpty())
    positionsForLength(s, index, positions);
  else
    positionsForWords(s, index, positions);
  const qsizetype length = s->sLD().size();
  for (const quint32 pos : positions) {
    const tHeuristicTableIndex::rMeta m = index.meta[pos];
    if (m.listIndex != s->listIndex || std::abs(qsizetype(m.length) - length) >= allowed)
      continue;
    tSkyStr *e = dictionary[pos].get();
    const int d = candidateDistance(s, e, allowed);
    if (d >= 0)
      takeCandidate(out, e, d, listCandidates);
  }
}

} // namespace

int ldAllowedDistance(const tSkyStr *s) {
  const int n = s->aWords().size();
  if (n == 0)
    return 2;
  if (n <= 2)
    return 10;
  return std::min(int(std::lround(double(s->sLD().size()) / 1.5)), 25);
}

bool scoreString(tSkyStr *s, const tSkyStrList &dictionary, const tHeuristicTableIndex *index,
                 const tLdProgress &progress, bool listCandidates, rLdScore &out) {
  out = rLdScore();
  s->initStrings();
  const int allowed = ldAllowedDistance(s);
  if (index && index->isFor(dictionary)) {
    if (allowed > 0)
      scoreIndexed(s, dictionary, *index, allowed, listCandidates, out);
    return true;
  }
  for (size_t i = 0; i < dictionary.size(); ++i) {
    if (progress && i % ldTreeProgressStep == 0 && !progress(int(i)))
      return false;
    tSkyStr *e = dictionary[i].get();
    e->initStrings();
    if (allowed <= 0)
      continue;
    const int d = candidateDistance(s, e, allowed);
    if (d >= 0)
      takeCandidate(out, e, d, listCandidates);
  }
  return true;
}

std::shared_ptr<const tHeuristicTableIndex> heuristicIndexFor(int t) {
  std::shared_ptr<const tHeuristicTableIndex> &slot = heuristicIndexes[size_t(t)];
  const tSkyStrList &list = vocabLists[size_t(t)];
  if (!slot || !slot->isFor(list))
    slot = std::make_shared<const tHeuristicTableIndex>(list);
  return slot;
}

void dropHeuristicIndex() {
  for (auto &slot : heuristicIndexes)
    slot.reset();
}

bool heuristicTranslate(int t) {
  tSkyStrList &strings = stringLists[size_t(t)];
  const tSkyStrList &dictionary = vocabLists[size_t(t)];
  const qint32 count = qint32(strings.size());
  host().setProgressMax(count);
  // Held for the pass: the pass lets events run, and a drop must not free it under us.
  const std::shared_ptr<const tHeuristicTableIndex> index = heuristicIndexFor(t);
  qint32 notFound = 0;
  // A guess is a translation given like an exact one: one text may be the best of thousands.
  tTakeBudget budget(dictionary, loadedDictionaryFile, strings);
  rLdScore score;
  for (size_t i = 0; i < strings.size(); ++i) {
    tSkyStr *s = strings[i].get();
    if (s->has(sStrInternalParam::pexNoTrans))
      continue;
    stepProgress(int(i), progressInterval);
    if (host().isCancelRequested())
      return false;
    if (!s->sparams.empty())
      continue;
    s->LDFound = 0;
    s->LDResult = 99.0f;
    scoreString(s, dictionary, index.get(), {}, false, score);
    s->LDFound = score.found;
    if (!score.best) {
      ++notFound;
      continue;
    }
    // A string refused keeps the text it held, as one without a candidate does.
    if (!budget.charge(*score.best, score.best->gTrans.size(), tTakeBudget::givenText(*s))) {
      budget.leaveOut(*score.best);
      ++notFound;
      continue;
    }
    s->LDResult = score.bestDistance == 0 ? 0.6f : float(score.bestDistance);
    s->setTransOf(*score.best);
    addPair(s, score.best);
  }
  budget.report();
  addLog(getResFmt(QStringLiteral("Fbk_LDResult"), {notFound, count, ratio(notFound, count) * 100.0}));
  return true;
}

void heuristicLaunch(tDictJobHooks &hooks, bool all, int activeTable) {
  const int first = all ? 0 : activeTable;
  const int last = all ? 2 : activeTable;
  if (first < 0 || last > 2)
    return;
  clearPairLists(first, last);
  for (int t = first; t <= last; ++t) {
    tDictJobGuard job(hooks,
                      getResFmt(QStringLiteral("Fbk_LDLaunch"), {QString(stringTableExts[size_t(t)])}));
    heuristicTranslate(t);
    hooks.tableTranslated(t);
  }
}
