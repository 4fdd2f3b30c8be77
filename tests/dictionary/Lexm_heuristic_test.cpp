// The heuristic pass and the candidate scoring: held against the plain reading of their
// rules over generated corpora, and on small fixtures for the cases that decide results.
#include "dictionary/Lexm_heuristic.h"

#include "core/Lexm_sortedLists.h"
#include "dictionary/Lexm_dictTestSupport.h"
#include "support/Lexm_heuristicReference.h"

#include <QHash>
#include <random>

using namespace dicttest;

namespace {

// Hooks that behave as the window's: a job clears the cancel request; each table's end is
// noted.
class tRecordingHooks : public tDictJobHooks {
public:
  // The hooks keep a reference to the fake host, so they must not outlive the fixture's host.
  explicit tRecordingHooks(tFakeHost &host) : fake(host) {}
  void beginJob(const QString &text) override {
    // Clearing the cancel request at each job start means an Escape that stops one table does not
    // stop the tables after it. The escape test relies on this when table 2 still runs in full
    // after table 1 is stopped.
    fake.cancel = false;
    jobs << text;
  }
  // Each table whose end the pass reports is recorded here. The tests compare this list with {0,
  // 1, 2}, which includes a table that was stopped.
  void tableTranslated(int listIndex) override { sorted << listIndex; }
  tFakeHost &fake;
  QStringList jobs;
  QList<int> sorted;
};

class HeuristicTest : public DictTest {
protected:
  void SetUp() override {
    DictTest::SetUp();
    // These are the resource lines the pass formats its messages with. LDResult lines come out
    // like "LDResult 1 of 1 (100.0%)". The too-much line names a dictionary file and the count of
    // strings left, as in "hostile_english_french.vkb: too much, 1974 left".
    resList().setLines({
        "Fbk_LDLaunch=Heuristic %s",
        "Fbk_LDResult=LDResult %d of %d (%.1f%%)",
        "Fbk_TransTooMuchText=%s: too much, %d left",
    });
  }

  static tSkyStr *addString(int t, const QString &source, sStrParams status = {},
                            sStrInternalParams internal = {}) {
    // Ids run from 1 as the list grows, and every string starts with the 99 that the tests read
    // back as the LDResult of a string the pass never touched.
    auto e = tSkyStr::init(source, source, t, quint32(stringLists[size_t(t)].size() + 1), 99, status,
                           internal, nullptr, true);
    stringLists[size_t(t)].push_back(std::move(e));
    return stringLists[size_t(t)].back().get();
  }
  static tSkyStr *addEntry(int t, const QString &source, const QString &trans, int listIndex = -1) {
    // A negative listIndex gives the entry the table's own index. Any other value places, in table
    // t's list, an entry that belongs to another table, which the pass never takes as a candidate.
    vocabLists[size_t(t)].push_back(entry(source, trans, listIndex < 0 ? t : listIndex));
    return vocabLists[size_t(t)].back().get();
  }
  // Counts the LDResult log lines. A finished table writes one and a stopped table writes none, so
  // the tests expect 3, 2 or 0.
  int resultLines() const {
    int n = 0;
    for (const QString &l : fakeHost.logLines)
      n += l.startsWith(QLatin1String("LDResult")) ? 1 : 0;
    return n;
  }
};

// ---- generated corpora -------------------------------------------------------------------

const char *const corpusWords[] = {
    "the",    "you",   "and",    "sword",  "dragon", "a",     "of",    "to",     "is",     "go",
    "shield", "steel", "iron",   "guard",  "city",   "hold",  "jarl",  "blade",  "fire",   "ice",
    "frost",  "bow",   "arrow",  "potion", "health", "magic", "spell", "scroll", "gold",   "coin",
    "thief",  "guild", "bandit", "camp",   "cave",   "ruin",  "tomb",  "ghost",  "draugr", "king",
    "queen",  "war",   "peace",  "north",  "south",  "river", "stone", "wolf",   "bear",   "horse",
    "Ebony",  "GLASS", "it",     "on",     "we",     "be",    "me",    "my",     "at",     "by"};
constexpr int corpusWordCount = int(sizeof(corpusWords) / sizeof(corpusWords[0]));

class tCorpus {
public:
  explicit tCorpus(quint32 seed) : rng(seed) {}

  // A skewed choice: the first words come far more often than the last.
  QString word() {
    const double u = std::uniform_real_distribution<double>(0, 1)(rng);
    // Cubing u skews the index toward the front, and since u < 1 the index stays below
    // corpusWordCount. Half of all draws (u < 0.5) land on index 7 or lower, the first eight
    // words. u = 0.9 gives 0.729 * 60 = 43.7, which truncates to index 43, "north".
    return QLatin1String(corpusWords[int(corpusWordCount * u * u * u)]);
  }
  // Both bounds are inclusive, so the result lies in 0..n-1 and n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool chance(int percent) { return pick(100) < percent; }

  QString text(int table) {
    if (chance(6)) // only words of one or two letters: no word hashes
      return QStringLiteral("a") + (chance(50) ? QStringLiteral(" of it") : QStringLiteral(" me"));
    // Each text has between 1 and 20 words.
    const int n = 1 + pick(20);
    QString s;
    for (int i = 0; i < n; ++i) {
      if (i > 0)
        s += table == 1 && chance(8) ? QStringLiteral("\r\n") : QStringLiteral(" ");
      if (chance(5))
        s += QStringLiteral("<Alias=Player> ");
      if (table == 1 && chance(4))
        s += QStringLiteral("[pagebreak]");
      s += word();
      if (chance(10))
        s += QLatin1Char(chance(50) ? '.' : ',');
    }
    if (chance(8)) // past the cut of every table
      while (s.size() < 230)
        s += QLatin1Char(' ') + word();
    return s;
  }
  // A variant of a text: a word changed, dropped or added.
  QString variant(const QString &s) {
    // Splitting on spaces alone keeps CRLF pieces and tags inside their words. k always indexes an
    // existing word because split returns at least one item.
    QStringList w = s.split(QLatin1Char(' '));
    const int k = pick(int(w.size()));
    switch (pick(3)) {
    case 0:
      w[k] = word();
      break;
    case 1:
      // A drop is skipped for one-word texts, so a variant is never empty.
      if (w.size() > 1)
        w.removeAt(k);
      break;
    default:
      w.insert(k, word());
    }
    return w.join(QLatin1Char(' '));
  }

  // Strings and dictionary lists of the three tables into lists, the same for one seed.
  void build(tSkyStrLists &strings, tSkyStrLists &dictionary, quint32 seed) {
    // Reseeding overwrites the constructor's state, so two builds with one seed give identical
    // lists. The test builds the reference copy and the tested copy this way.
    rng.seed(seed);
    for (int t = 0; t < 3; ++t) {
      std::vector<QString> sources;
      // Each table has 40 to 79 strings.
      const int stringCount = 40 + pick(40);
      for (int i = 0; i < stringCount; ++i) {
        // About one string in ten repeats an earlier source, so duplicate sources occur.
        const QString src =
            !sources.empty() && chance(10) ? sources[size_t(pick(int(sources.size())))] : text(t);
        sources.push_back(src);
        sStrParams status;
        // About one string in ten gets one of the three statuses that the pass leaves alone.
        if (chance(10))
          status = sStrParams{std::array{sStrParam::translated, sStrParam::validated,
                                         sStrParam::incompleteTrans}[size_t(pick(3))]};
        sStrInternalParams internal;
        // About 4% are script strings marked pexNoTrans, which the pass skips without taking a
        // progress step.
        if (chance(4))
          internal = sStrInternalParams{sStrInternalParam::pexNoTrans};
        // Long sources are left for the heuristic to analyse, as a load leaves them.
        strings[size_t(t)].push_back(tSkyStr::init(src, QStringLiteral("old %1").arg(i), t, quint32(i + 1),
                                                   99, status, internal, nullptr, src.size() < 150));
      }
      // Each table has 60 to 179 entries.
      const int entryCount = 60 + pick(120);
      for (int i = 0; i < entryCount; ++i) {
        QString src;
        // The 45% branch makes near misses of existing strings. The exact-copy branch is a second,
        // independent draw, so it covers 0.55 * 0.20 = 11% of entries, and the rest are fresh
        // texts.
        if (chance(45))
          src = variant(sources[size_t(pick(int(sources.size())))]);
        else if (chance(20))
          src = sources[size_t(pick(int(sources.size())))];
        else
          src = text(t);
        // About 6% of entries get one of the two other tables' indexes. With t = 2, (3 + pick(2))
        // % 3 gives 0 or 1.
        const int listIndex = chance(6) ? (t + 1 + pick(2)) % 3 : t;
        // Translations are unique per table and entry, so a chosen translation identifies the
        // entry it came from.
        dictionary[size_t(t)].push_back(tSkyStr::init(src, QStringLiteral("tr %1 %2").arg(t).arg(i),
                                                      listIndex, quint32(i), 99, {}, {}, nullptr, false));
      }
    }
  }

private:
  std::mt19937 rng;
};

// This is one string's result, reduced to values that can be compared between two separately built
// copies of the lists.
struct rOutcome {
  QString trans;
  float ld;
  qint32 found;
  int pairEntry; // index of the chosen entry in its list, -1 without pair
  // Equality is defaulted, so the float ld is compared exactly.
  bool operator==(const rOutcome &) const = default;
};

// Pair targets are mapped to their positions in the dictionary, so the reference lists and the
// tested lists, whose pointers differ, can be compared. A pair whose entry is not in this
// dictionary yields -2. If a string appears in several pairs, the last one is kept.
std::vector<rOutcome> outcomes(const tSkyStrList &strings, const tSkyStrList &dictionary,
                               const tLdPairList &pairs) {
  QHash<const tSkyStr *, int> entryIndex;
  for (size_t i = 0; i < dictionary.size(); ++i)
    entryIndex.insert(dictionary[i].get(), int(i));
  std::vector<rOutcome> out;
  for (const auto &s : strings) {
    int pair = -1;
    for (size_t k = 0; k < pairs.A.size(); ++k)
      if (pairs.A[k] == s.get())
        pair = entryIndex.value(pairs.B[k], -2);
    out.push_back({s->gTrans, s->LDResult, s->LDFound, pair});
  }
  return out;
}

// Candidates become (entry position, distance) rows in the order the rows are listed. A candidate
// whose entry is not in the dictionary is dropped.
std::vector<std::pair<int, int>> rowsOf(const std::vector<rLdCandidate> &rows,
                                        const tSkyStrList &dictionary) {
  std::vector<std::pair<int, int>> out;
  for (const rLdCandidate &r : rows)
    for (size_t i = 0; i < dictionary.size(); ++i)
      if (dictionary[i].get() == r.entry)
        out.emplace_back(int(i), r.distance);
  return out;
}

std::vector<std::pair<int, int>> rowsOf(const std::vector<rNaiveCandidate> &rows,
                                        const tSkyStrList &dictionary) {
  std::vector<rLdCandidate> c;
  for (const rNaiveCandidate &r : rows)
    c.push_back({const_cast<tSkyStr *>(r.entry), r.distance});
  return rowsOf(c, dictionary);
}

} // namespace

TEST_F(HeuristicTest, PassAndCandidateListMatchTheReferenceOverGeneratedCorpora) {
  for (quint32 seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    tCorpus corpus(seed);
    tSkyStrLists refStrings;
    tSkyStrLists refDict;
    corpus.build(refStrings, refDict, seed);
    std::array<tLdPairList, 3> refPairs;
    for (int t = 0; t < 3; ++t)
      naiveHeuristicTranslate(refStrings[size_t(t)], refDict[size_t(t)], refPairs[size_t(t)]);

    resetGlobals();
    // resetGlobals empties the global lists first, so the build fills them with exactly the
    // reference's content.
    corpus.build(stringLists, vocabLists, seed);
    // An earlier pass's pairs are dropped by the new one.
    addPair(stringLists[0].front().get(), vocabLists[0].front().get());
    tRecordingHooks hooks(fakeHost);
    // With true the pass runs all three tables, as the job and sorted lists checked below show.
    heuristicLaunch(hooks, true, 0);

    for (int t = 0; t < 3; ++t) {
      SCOPED_TRACE(t);
      const auto expected = outcomes(refStrings[size_t(t)], refDict[size_t(t)], refPairs[size_t(t)]);
      const auto got = outcomes(stringLists[size_t(t)], vocabLists[size_t(t)], ldPairs[size_t(t)]);
      ASSERT_EQ(got.size(), expected.size());
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].trans, expected[i].trans) << "string " << i;
        EXPECT_EQ(got[i].ld, expected[i].ld) << "string " << i;
        EXPECT_EQ(got[i].found, expected[i].found) << "string " << i;
        EXPECT_EQ(got[i].pairEntry, expected[i].pairEntry) << "string " << i;
      }
      // Equal pair counts also show that the pair added before the launch did not survive.
      EXPECT_EQ(ldPairs[size_t(t)].A.size(), refPairs[size_t(t)].A.size());

      // The candidate list, walking every entry and through the index, for every string.
      const auto index = heuristicIndexFor(t);
      for (size_t i = 0; i < stringLists[size_t(t)].size(); ++i) {
        tSkyStr *s = stringLists[size_t(t)][i].get();
        const auto want =
            rowsOf(naiveCandidates(refStrings[size_t(t)][i].get(), refDict[size_t(t)]), refDict[size_t(t)]);
        rLdScore walked;
        int steps = 0;
        // This walk uses no index and a progress callback that always continues, so it must return
        // true.
        ASSERT_TRUE(scoreString(
            s, vocabLists[size_t(t)], nullptr, [&](int) { return ++steps > 0; }, true, walked));
        EXPECT_EQ(rowsOf(walked.candidates, vocabLists[size_t(t)]), want) << "string " << i;
        // This is the callback count rounded up. For 100 entries and a step of 15 it is (100 + 14)
        // / 15 = 7.
        EXPECT_EQ(steps, (int(vocabLists[size_t(t)].size()) + ldTreeProgressStep - 1) / ldTreeProgressStep);
        rLdScore indexed;
        // An empty callback together with the index has to give the same rows as the full walk.
        scoreString(s, vocabLists[size_t(t)], index.get(), {}, true, indexed);
        EXPECT_EQ(rowsOf(indexed.candidates, vocabLists[size_t(t)]), want) << "string " << i;
      }
    }
    EXPECT_EQ(hooks.sorted, (QList<int>{0, 1, 2}));
    EXPECT_EQ(resultLines(), 3);
    // The log is cleared so the next seed's resultLines counts only its own lines.
    fakeHost.logLines.clear();
  }
}

TEST_F(HeuristicTest, EdgeCasesOfOnePass) {
  struct rCase {
    const char *name;
    std::vector<std::pair<QString, int>> entries; // source, list index
    QString source;
    sStrParams status;
    QString wantTrans;
    float wantLd;
    qint32 wantFound;
  };
  // The source has 34 characters.
  const QString src = QStringLiteral("The dragon burns the northern city");
  const std::vector<rCase> cases = {
      {"same text: distance 0 stored as 0.6", {{src, 0}}, src, {}, QStringLiteral("tr0"), 0.6f, 1},
      {"ties keep the earlier entry, both counted",
       {{QStringLiteral("The dragon burns the northern citx"), 0},
        {QStringLiteral("The dragon burns the northern cit"), 0}},
       src,
       {},
       QStringLiteral("tr0"),
       1.0f,
       2},
      {"the closer later entry wins",
       {{QStringLiteral("The dragon burns the southern city"), 0},
        {QStringLiteral("The dragon burns the northern cit"), 0}},
       src,
       {},
       QStringLiteral("tr1"),
       1.0f,
       2},
      {"no candidate keeps the translation",
       {{QStringLiteral("Nothing alike here at all"), 0}},
       src,
       {},
       QStringLiteral("before"),
       99.0f,
       0},
      {"an entry of another table is never a candidate",
       {{src, 1}},
       src,
       {},
       QStringLiteral("before"),
       99.0f,
       0},
      {"validated is left alone", {{src, 0}}, src, {sStrParam::validated}, QStringLiteral("before"), 7.0f, 3},
      {"partial is left alone",
       {{src, 0}},
       src,
       {sStrParam::incompleteTrans},
       QStringLiteral("before"),
       7.0f,
       3},
      {"translated is left alone",
       {{src, 0}},
       src,
       {sStrParam::translated},
       QStringLiteral("before"),
       7.0f,
       3},
      {"no word of three letters meets every entry of its length +-1",
       {{QStringLiteral("a of"), 0},
        {QStringLiteral("a of it"), 0},
        {QStringLiteral("ab of i"), 0},
        {QStringLiteral("a on i"), 0}},
       QStringLiteral("a of i"),
       {},
       QStringLiteral("tr1"),
       1.0f,
       3},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.name);
    resetGlobals();
    for (size_t i = 0; i < c.entries.size(); ++i)
      addEntry(0, c.entries[i].first, QStringLiteral("tr%1").arg(i), c.entries[i].second);
    tSkyStr *s = addString(0, c.source, c.status);
    // These preset values show what each case leaves untouched. A string with no candidate keeps
    // "before" but is reset to 99 and 0, while the three skipped statuses keep 7 and 3.
    s->setTrans(QStringLiteral("before"));
    s->LDResult = 7.0f;
    s->LDFound = 3;
    tRecordingHooks hooks(fakeHost);
    heuristicLaunch(hooks, false, 0);
    EXPECT_EQ(s->gTrans, c.wantTrans);
    EXPECT_EQ(s->LDResult, c.wantLd);
    EXPECT_EQ(s->LDFound, c.wantFound);
    EXPECT_TRUE(s->sparams == c.status) << "the status is never changed";
    // A pair exists exactly when the pass gave the string a new translation.
    EXPECT_EQ(pairSource(s).isEmpty(), c.wantTrans == QLatin1String("before"));
  }
}

TEST_F(HeuristicTest, AHeuristicResultIsRedoneAndItsOldPairDropped) {
  addEntry(0, QStringLiteral("Bring me the iron sword"), QStringLiteral("first"));
  tSkyStr *s = addString(0, QStringLiteral("Bring me the iron swords"));
  tRecordingHooks hooks(fakeHost);
  heuristicLaunch(hooks, false, 0);
  // "swords" is one insertion away from the entry, so the first pass takes "first".
  ASSERT_EQ(s->gTrans, QStringLiteral("first"));
  vocabLists[0].clear();
  // The index is dropped after the list is emptied and refilled, since the new list has the same
  // size as the old one.
  dropHeuristicIndex();
  addEntry(0, QStringLiteral("Nothing alike"), QStringLiteral("second"));
  heuristicLaunch(hooks, false, 0);
  EXPECT_EQ(s->gTrans, QStringLiteral("first")) << "a string without candidate keeps its text";
  // The string keeps its text, but its result is reset to 99 and its old pair is removed.
  EXPECT_EQ(s->LDResult, 99.0f);
  EXPECT_TRUE(ldPairs[0].A.empty());
  // Together with the long-guess test's "1974 of 2000", this shows that the first number counts
  // the strings left without a candidate.
  EXPECT_TRUE(fakeHost.logged(QStringLiteral("LDResult 1 of 1 (100.0%)")));
}

TEST_F(HeuristicTest, EscapeStopsTheTableBetweenTwoStrings) {
  for (int i = 0; i < 35; ++i) {
    addString(1, QStringLiteral("Take the golden ring %1").arg(i));
    // Odd i go to table 0 and even i to table 2, giving 17 and 18 strings.
    addString(i % 2 ? 0 : 2, QStringLiteral("Take the golden ring %1").arg(i));
  }
  for (int t = 0; t < 3; ++t)
    addEntry(t, QStringLiteral("Take the golden ring"), QStringLiteral("tr"));
  // A skipped script string takes no step: the progress sees list indexes only.
  stringLists[1][5]->sInternalparams.include(sStrInternalParam::pexNoTrans);

  // Hooks that know which table's job runs.
  struct tTableHooks : tRecordingHooks {
    using tRecordingHooks::tRecordingHooks;
    // The counter starts at -1, so the first job makes it 0, matching table indexes.
    int table = -1;
    void beginJob(const QString &text) override {
      tRecordingHooks::beginJob(text);
      ++table;
    }
  } full(fakeHost);
  // Escape is raised when table 1's progress reaches 20. Strings 0 to 19 are done by then, and
  // string 20 onward is not.
  fakeHost.onProcessEvents = [&] {
    if (full.table == 1 && fakeHost.progressPositions.last() == 20)
      fakeHost.cancel = true;
  };
  heuristicLaunch(full, true, 0);

  for (int i = 0; i < 35; ++i) {
    const tSkyStr *s = stringLists[1][size_t(i)].get();
    if (i == 5)
      continue;
    // String 5 is skipped as a script string, so it is excluded from the check.
    EXPECT_EQ(s->gTrans == QLatin1String("tr"), i < 20) << "DLSTRINGS string " << i;
  }
  for (int t : {0, 2})
    for (const auto &s : stringLists[size_t(t)])
      EXPECT_EQ(s->gTrans, QStringLiteral("tr"));
  EXPECT_EQ(resultLines(), 2);
  EXPECT_EQ(full.sorted, (QList<int>{0, 1, 2})) << "the stopped table is sorted again";
  EXPECT_EQ(full.jobs.size(), 3);
  // The 20 strings before the stop, minus skipped string 5, give 19 pairs.
  EXPECT_EQ(ldPairs[1].A.size(), 19u);
}

TEST_F(HeuristicTest, OneTablePassStoppedAtStringTwenty) {
  for (int i = 0; i < 40; ++i)
    addString(0, QStringLiteral("Open the ancient door number %1").arg(i));
  addEntry(0, QStringLiteral("Open the ancient door number"), QStringLiteral("tr"));
  fakeHost.onProcessEvents = [&] {
    if (fakeHost.progressPositions.last() == 20)
      fakeHost.cancel = true;
  };
  tRecordingHooks hooks(fakeHost);
  // With false only one job runs, and its text comes from Fbk_LDLaunch with ".strings".
  heuristicLaunch(hooks, false, 0);
  for (int i = 0; i < 40; ++i) {
    const tSkyStr *s = stringLists[0][size_t(i)].get();
    EXPECT_EQ(s->gTrans == QLatin1String("tr"), i < 20) << i;
    EXPECT_EQ(s->LDResult == 99.0f, i >= 20) << i; // untouched strings keep their 99 from the load
  }
  // The stopped table writes no LDResult line, yet it is still reported as sorted.
  EXPECT_EQ(resultLines(), 0);
  EXPECT_EQ(hooks.sorted, QList<int>{0});
  EXPECT_EQ(hooks.jobs, QStringList{QStringLiteral("Heuristic .strings")});
}

TEST_F(HeuristicTest, TheIndexFollowsItsListAndIsDroppedWhenDictionariesChange) {
  addEntry(0, QStringLiteral("The wolf runs north"), QStringLiteral("one"));
  const auto first = heuristicIndexFor(0);
  // Asking again for an unchanged list returns the same index object.
  EXPECT_EQ(heuristicIndexFor(0), first) << "built once";
  addEntry(0, QStringLiteral("The wolf runs south"), QStringLiteral("two"));
  EXPECT_NE(heuristicIndexFor(0), first) << "a list that grew is indexed again";
  const auto second = heuristicIndexFor(0);
  dropHeuristicIndex();
  EXPECT_NE(heuristicIndexFor(0), second);
  // An index made for another state of the list is never read.
  tSkyStr *s = addString(0, QStringLiteral("The wolf runs south"));
  rLdScore score;
  scoreString(s, vocabLists[0], first.get(), {}, true, score);
  // Entry 1 was added after `first` was built, so finding it shows the stale index was not used to
  // choose candidates.
  EXPECT_EQ(score.best, vocabLists[0][1].get());
}

TEST_F(HeuristicTest, AStoppedWalkReturnsFalse) {
  for (int i = 0; i < 40; ++i)
    addEntry(0, QStringLiteral("The wolf runs north"), QStringLiteral("one"));
  tSkyStr *s = addString(0, QStringLiteral("The wolf runs north"));
  rLdScore score;
  QList<int> seen;
  EXPECT_FALSE(scoreString(
      s, vocabLists[0], nullptr,
      [&](int i) {
        seen << i;
        // Returning false at position 30 stops the walk, and the callback is seen at 0, 15 and 30.
        return i < 30;
      },
      true, score));
  EXPECT_EQ(seen, (QList<int>{0, 15, 30}));
  // The 30 entries scored before the stop are counted.
  EXPECT_EQ(score.found, 30);
}

// A guess is given like an exact translation: one long translation may be the best candidate of
// thousands of strings. They share it, within the bound of what its dictionary may make the
// strings stand for (4 Mi characters, then 16 times its text: 10 + 16 strings here); the rest
// keep their text as strings without a candidate, and one message names the dictionary.
TEST_F(HeuristicTest, OneLongGuessForManyStringsIsBoundedByItsDictionary) {
  // The dictionary's folder name is "hostile", and the message below names its file from that.
  tSkyFolder hostile(QStringLiteral("hostile"), {sFdrParam::fdrUser});
  const QString near = QStringLiteral("The dragon burns the northern cit");
  vocabLists[0].push_back(
      tSkyStr::init(near, QString(400'000, QLatin1Char('x')), 0, 0, 99, {}, {}, &hostile, false));
  for (int i = 0; i < 2000; ++i)
    addString(0, QStringLiteral("The dragon burns the northern city"));
  tRecordingHooks hooks(fakeHost);
  heuristicLaunch(hooks, false, 0);
  int took = 0;
  for (const auto &s : stringLists[0]) {
    if (s->LDResult == 1.0f) {
      ++took;
      // Equal data pointers show the strings share the entry's text instead of holding copies.
      EXPECT_EQ(s->gTrans.constData(), vocabLists[0][0]->gTrans.constData());
    } else {
      EXPECT_EQ(s->gTrans, s->gS);
      EXPECT_EQ(s->LDResult, 99.0f);
      EXPECT_TRUE(pairSource(s.get()).isEmpty());
    }
  }
  // 4 Mi is 4,194,304 characters, and 4,194,304 / 400,000 gives 10 strings. Adding 16 more gives
  // 26, which leaves 2000 - 26 = 1974 strings without a candidate.
  EXPECT_EQ(took, 26);
  EXPECT_TRUE(fakeHost.logged(QStringLiteral("LDResult 1974 of 2000")));
  // One dialog is shown for the whole pass, not one per string.
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_EQ(fakeHost.dialogs[0].text, QStringLiteral("hostile_english_french.vkb: too much, 1974 left"));
}

// A guess made again gives nothing more: each pass gives the long guess to the same 26
// strings (each replacing its own earlier guess, which grows nothing), and the dictionary is
// named once while the file stays loaded.
TEST_F(HeuristicTest, RepeatedPassesKeepTheBoundAndNameTheDictionaryOnce) {
  tSkyFolder hostile(QStringLiteral("hostile"), {sFdrParam::fdrUser});
  const QString near = QStringLiteral("The dragon burns the northern cit");
  vocabLists[0].push_back(
      tSkyStr::init(near, QString(400'000, QLatin1Char('x')), 0, 0, 99, {}, {}, &hostile, false));
  for (int i = 0; i < 2000; ++i)
    addString(0, QStringLiteral("The dragon burns the northern city"));
  for (int pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    tRecordingHooks hooks(fakeHost);
    heuristicLaunch(hooks, false, 0);
    int took = 0;
    for (const auto &s : stringLists[0])
      took += s->gTrans.constData() == vocabLists[0][0]->gTrans.constData();
    EXPECT_EQ(took, 26);
    // The dialog count stays at one through every pass, so the dictionary is named only once.
    EXPECT_EQ(fakeHost.dialogs.size(), 1);
  }
}
