// The heuristic pass over 5,000 untranslated lines of dialogue against a 40,000-entry table,
// as the program runs it and as the plain reading of its rules does (every entry, the full
// edit distance); then one candidate list against 100,000 entries, which must stay well
// inside the 250 ms of the timer that starts it. Prints the ratio and whether both passes
// gave the same results.
#include "core/Lexm_globals.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_textAnalysis.h"
#include "dictionary/Lexm_heuristic.h"
#include "support/Lexm_heuristicReference.h"

#include "Lexm_benchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int stringCount = 5000;
constexpr int entryCount = 40000;
constexpr int bigEntryCount = 100000;

class tGenerator {
public:
  explicit tGenerator(quint32 seed) : rng(seed) {
    std::uniform_int_distribution<int> len(2, 9);
    std::uniform_int_distribution<int> letter(0, 25);
    for (int i = 0; i < 4000; ++i) {
      QString w;
      const int n = len(rng);
      for (int k = 0; k < n; ++k)
        w.append(QChar(char16_t('a' + letter(rng))));
      words.push_back(w);
    }
  }
  // Common words far more often than rare ones, as in dialogue.
  const QString &word() {
    const double u = std::uniform_real_distribution<double>(0, 1)(rng);
    return words[size_t(double(words.size()) * u * u * u)];
  }
  QString sentence() {
    const int n = std::uniform_int_distribution<int>(3, 20)(rng);
    QStringList parts;
    for (int i = 0; i < n; ++i)
      parts << word();
    QString s = parts.join(QLatin1Char(' '));
    s[0] = s[0].toUpper();
    return s + QLatin1Char('.');
  }
  // An entry's text with a word or two changed.
  QString variant(const QString &s) {
    QStringList parts = s.split(QLatin1Char(' '));
    const int changes = std::uniform_int_distribution<int>(1, 2)(rng);
    for (int c = 0; c < changes; ++c)
      parts[std::uniform_int_distribution<int>(0, int(parts.size()) - 1)(rng)] = word();
    return parts.join(QLatin1Char(' '));
  }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

private:
  std::mt19937 rng;
  std::vector<QString> words;
};

void buildDictionary(tSkyStrList &dictionary, int count, quint32 seed) {
  tGenerator g(seed);
  dictionary.clear();
  dictionary.reserve(size_t(count));
  for (int i = 0; i < count; ++i)
    dictionary.push_back(tSkyStr::init(g.sentence(), QStringLiteral("tr %1").arg(i), 0, quint32(i), 99, {},
                                       {}, nullptr, false));
}

void buildStrings(tSkyStrList &strings, const tSkyStrList &dictionary, quint32 seed) {
  tGenerator g(seed);
  strings.clear();
  for (int i = 0; i < stringCount; ++i) {
    // Half of them near some entry, the rest new lines.
    const QString src =
        g.pick(2) ? g.variant(dictionary[size_t(g.pick(int(dictionary.size())))]->gS) : g.sentence();
    strings.push_back(tSkyStr::init(src, src, 0, quint32(i), 99, {}, {}, nullptr, true));
  }
}

struct rResult {
  QString trans;
  float ld;
  qint32 found;
  bool operator==(const rResult &) const = default;
};

std::vector<rResult> resultsOf(const tSkyStrList &strings) {
  std::vector<rResult> out;
  for (const auto &s : strings)
    out.push_back({s->gTrans, s->LDResult, s->LDFound});
  return out;
}

std::vector<rResult> naiveResults;
std::vector<rResult> passResults;

void resetTranslations(tSkyStrList &strings) {
  for (const auto &s : strings)
    s->setTrans(s->gS);
}

void BM_NaivePass(benchmark::State &state) {
  tSkyStrList dictionary;
  buildDictionary(dictionary, entryCount, 7);
  tSkyStrList strings;
  buildStrings(strings, dictionary, 8);
  for (auto _ : state) {
    tLdPairList pairs;
    benchmark::DoNotOptimize(naiveHeuristicTranslate(strings, dictionary, pairs));
  }
  naiveResults = resultsOf(strings);
}
BENCHMARK(BM_NaivePass)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Pass(benchmark::State &state) {
  buildDictionary(vocabLists[0], entryCount, 7);
  buildStrings(stringLists[0], vocabLists[0], 8);
  for (auto _ : state) {
    state.PauseTiming();
    resetTranslations(stringLists[0]);
    // The index is built on the first use of each run, so its cost is counted.
    dropHeuristicIndex();
    clearPairLists(0, 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(heuristicTranslate(0));
  }
  passResults = resultsOf(stringLists[0]);
  resetGlobals();
}
BENCHMARK(BM_Pass)->Unit(benchmark::kMillisecond);

void BM_CandidateList100k(benchmark::State &state) {
  tSkyStrList dictionary;
  buildDictionary(dictionary, bigEntryCount, 9);
  tSkyStrList strings;
  buildStrings(strings, dictionary, 10);
  for (const auto &e : dictionary) // analysed by an earlier list or pass
    e->initStrings();
  size_t k = 0;
  for (auto _ : state) {
    rLdScore score;
    tSkyStr *s = strings[k++ % strings.size()].get();
    scoreString(
        s, dictionary, nullptr,
        [](int i) {
          stepProgress(i, ldTreeProgressStep);
          return true;
        },
        true, score);
    benchmark::DoNotOptimize(score.found);
  }
}
BENCHMARK(BM_CandidateList100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("pass: %d untranslated strings of 3-20 words against %d entries; candidate list against %d\n",
              stringCount, entryCount, bigEntryCount);
  std::map<std::string, double> times = runAndTime();
  const double naive = times["BM_NaivePass"];
  const double pass = times["BM_Pass"];
  const double list = times["BM_CandidateList100k"];
  if (naive > 0 && pass > 0)
    std::printf("naive pass: %.1f ms, pass: %.1f ms, ratio naive/pass: %.1fx (target >= 20x); results %s\n",
                naive, pass, naive / pass, naiveResults == passResults ? "identical" : "DIFFERENT");
  if (list > 0)
    std::printf("one candidate list against %d entries: %.2f ms (timer 250 ms)\n", bigEntryCount, list);
  benchmark::Shutdown();
  return 0;
}
