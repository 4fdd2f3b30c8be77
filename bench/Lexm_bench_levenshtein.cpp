// One string against a dictionary-sized corpus: the edit distance as a full matrix per call
// against the bounded form the heuristic uses. Prints both times and their ratio.
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_typedef.h"

#include "Lexm_benchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int corpusSize = 40000;

// The shared test data: every entry is compared with the one query, and an entry counts as
// accepted when its distance is below limit.
struct tCorpus {
  std::vector<std::unique_ptr<tSkyStr>> entries;
  std::unique_ptr<tSkyStr> query;
  int limit = 0;
};

// Builds a word of 2 to 10 lower-case ASCII letters, both ends inclusive, drawn from the caller's
// generator.
QString randomWord(std::mt19937 &rng) {
  std::uniform_int_distribution<int> len(2, 10);
  std::uniform_int_distribution<int> letter(0, 25);
  QString w;
  const int n = len(rng);
  for (int i = 0; i < n; ++i)
    w.append(QChar(char16_t('a' + letter(rng))));
  return w;
}

const tCorpus &corpus() {
  static const tCorpus c = [] {
    tCorpus r;
    // A fixed seed makes every run build the same corpus and query, so times from different runs
    // measure the same work.
    std::mt19937 rng(1729);
    std::vector<QString> vocabulary;
    for (int i = 0; i < 3000; ++i)
      vocabulary.push_back(randomWord(rng));
    std::uniform_int_distribution<int> wordCount(1, 20);
    std::uniform_int_distribution<size_t> pick(0, vocabulary.size() - 1);
    auto sentence = [&](int words) {
      QStringList parts;
      for (int i = 0; i < words; ++i)
        parts << vocabulary[pick(rng)];
      QString s = parts.join(QLatin1Char(' '));
      // Every sentence has at least one word of at least two letters, so s[0] always exists.
      s[0] = s[0].toUpper();
      return s;
    };
    r.entries.reserve(corpusSize);
    for (int i = 0; i < corpusSize; ++i)
      r.entries.push_back(tSkyStr::init(sentence(wordCount(rng)), QString(), 0, 0, 0, {}, {}, nullptr, true));
    r.query = tSkyStr::init(sentence(9), QString(), 0, 0, 0, {}, {}, nullptr, true);
    // The limit the word-overlap gate gives a text of this length.
    r.limit = std::min(int(std::lround(double(r.query->sLD().size()) / 1.5)), 25);
    return r;
  }();
  return c;
}

// The distance exactly as a full (|a|+1) x (|b|+1) matrix, allocated per call.
int naiveLevenshtein(QStringView a, QStringView b) {
  // An empty side makes the distance the other side's length, returned before any allocation.
  if (a.isEmpty())
    return int(b.size());
  if (b.isEmpty())
    return int(a.size());
  std::vector<std::vector<int>> d(size_t(a.size()) + 1, std::vector<int>(size_t(b.size()) + 1));
  // The first column and row hold the cost of deleting or inserting a whole prefix, so each inner
  // cell needs only its three neighbours.
  for (qsizetype i = 0; i <= a.size(); ++i)
    d[size_t(i)][0] = int(i);
  for (qsizetype j = 0; j <= b.size(); ++j)
    d[0][size_t(j)] = int(j);
  for (qsizetype i = 1; i <= a.size(); ++i)
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      // Takes the cheapest of insertion, deletion and substitution (free on a match); "kitten"
      // against "sitting" ends at 3 in the last cell.
      d[size_t(i)][size_t(j)] = std::min({d[size_t(i)][size_t(j - 1)] + 1, d[size_t(i - 1)][size_t(j)] + 1,
                                          d[size_t(i - 1)][size_t(j - 1)] + cost});
    }
  return d[size_t(a.size())][size_t(b.size())];
}

void BM_NaiveFullMatrix(benchmark::State &state) {
  const tCorpus &c = corpus();
  for (auto _ : state) {
    int accepted = 0;
    for (const auto &e : c.entries)
      accepted += naiveLevenshtein(c.query->sLD(), e->sLD()) < c.limit;
    benchmark::DoNotOptimize(accepted);
  }
  // Counts one item per corpus entry, so throughput reads as comparisons per second.
  state.SetItemsProcessed(state.iterations() * corpusSize);
}
BENCHMARK(BM_NaiveFullMatrix)->Unit(benchmark::kMillisecond);

void BM_TwoRowsFull(benchmark::State &state) {
  const tCorpus &c = corpus();
  for (auto _ : state) {
    int accepted = 0;
    for (const auto &e : c.entries)
      accepted += levenshtein(c.query->sLD(), e->sLD()) < c.limit;
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations() * corpusSize);
}
BENCHMARK(BM_TwoRowsFull)->Unit(benchmark::kMillisecond);

void BM_Bounded(benchmark::State &state) {
  const tCorpus &c = corpus();
  for (auto _ : state) {
    int accepted = 0;
    for (const auto &e : c.entries)
      accepted += levenshteinBounded(c.query->sLD(), e->sLD(), c.limit) < c.limit;
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations() * corpusSize);
}
BENCHMARK(BM_Bounded)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // Building the corpus here keeps its construction out of the timed loops and gives the query
  // length and limit to print.
  const tCorpus &c = corpus();
  std::printf("corpus: %d entries of 1-20 words; query of %lld units, limit %d\n", corpusSize,
              static_cast<long long>(c.query->sLD().size()), c.limit);
  std::map<std::string, double> times = runAndTime();
  const double naive = times["BM_NaiveFullMatrix"];
  const double twoRows = times["BM_TwoRowsFull"];
  const double bounded = times["BM_Bounded"];
  // std::map::operator[] yields 0 for a benchmark that did not run, so a ratio is printed only
  // when both times are positive.
  if (naive > 0 && bounded > 0) {
    std::printf("naive full matrix: %.3f ms, bounded: %.3f ms, ratio naive/bounded: %.1fx (target >= 5x)\n",
                naive, bounded, naive / bounded);
    if (twoRows > 0)
      std::printf("two-row full distance: %.3f ms, ratio two-row/bounded: %.1fx\n", twoRows,
                  twoRows / bounded);
  }
  benchmark::Shutdown();
  return 0;
}
