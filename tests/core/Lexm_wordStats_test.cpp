#include "core/Lexm_globals.h"
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_wordStats.h"
#include "support/Lexm_wordStatsReference.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

class WordStats : public ::testing::Test {
protected:
  void SetUp() override { resetGlobals(); }
  void TearDown() override { resetGlobals(); }

  // An analysed dictionary entry of table t; STRINGS entries of one word join oneWordVocab.
  tSkyStr *addEntry(int t, const QString &source, const QString &trans) {
    auto e =
        tSkyStr::init(source, trans, t, quint32(vocabLists[size_t(t)].size() + 1), 99, {}, {}, nullptr, true);
    tSkyStr *p = e.get();
    vocabLists[size_t(t)].push_back(std::move(e));
    if (t == 0 && p->has(sStrInternalParam::isOneWord))
      oneWordVocab.push_back(p);
    return p;
  }

  static QStringList suggest(const QString &word, int max = 5) {
    QStringList out{QStringLiteral("old")};
    suggestWords(out, word, max);
    return out;
  }
};

TEST_F(WordStats, CountWordRules) {
  addEntry(0, QStringLiteral("sword"), QStringLiteral("epee"));
  const quint32 shield = strHash(QStringLiteral("shield"));
  tWordCountList list;
  EXPECT_EQ(countWord(list, u"abc", 1, 3, 0), 0); // at most minLen: nothing counted
  EXPECT_TRUE(list.items.empty());
  EXPECT_EQ(countWord(list, u"lame", 2, 3, 0), 2);
  EXPECT_EQ(countWord(list, u"lame", 1, 3, 0), 3);
  EXPECT_EQ(countWord(list, u"Lame", 1, 3, 0), 1); // case-sensitive
  // "epee" translates "sword": asked for another word, it is banned, still reported as inc.
  EXPECT_EQ(countWord(list, u"epee", 4, 3, shield), 4);
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_TRUE(list.items[2].banned);
  EXPECT_EQ(countWord(list, u"epee", 7, 3, shield), 4); // a banned word keeps its count
}

TEST_F(WordStats, WordFreeAnswersFromTheOneWordEntries) {
  addEntry(0, QStringLiteral("sword"), QStringLiteral("epee"));
  addEntry(0, QStringLiteral("blade"), QStringLiteral("epee"));
  addEntry(0, QStringLiteral("long text here"), QStringLiteral("lame")); // not one word
  const quint32 epee = strHash(QStringLiteral("epee"));
  const struct {
    const char *src;
    quint32 word;
    bool free;
  } rows[] = {{nullptr, epee, true},                                  // no source hash
              {"shield", epee, false},                                // translation of other words only
              {"sword", epee, true},                                  // first entry's own word
              {"blade", epee, true},                                  // a later entry's own word: order-free
              {"shield", strHash(QStringLiteral("lame")), true},      // only a longer source has it
              {"shield", strHash(QStringLiteral("bouclier")), true}}; // nobody's translation
  for (const auto &r : rows) {
    const quint32 src = r.src ? strHash(QLatin1String(r.src)) : 0;
    EXPECT_EQ(wordFree(src, r.word), r.free) << (r.src ? r.src : "0");
    EXPECT_EQ(naiveWordFree(src, r.word), r.free) << (r.src ? r.src : "0");
  }
}

TEST_F(WordStats, WordsOfAText) {
  tWordCountList list;
  // CR dropped inside a word, apostrophe, blank and LF end words, punctuation is a blank.
  EXPECT_EQ(countWordsInString(QStringLiteral("Dragon's dra\rgon DRAGON\nfire,fire the"), list, 0), 3);
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[0].s, QStringLiteral("dragon"));
  EXPECT_EQ(list.items[1].s, QStringLiteral("fire"));
  EXPECT_EQ(list.items[1].nb, 2);

  // A word of letters outside the basic plane is one word in any case.
  tWordCountList deseret;
  EXPECT_EQ(
      countWordsInString(QString::fromUtf8("\U00010400\U00010401\U00010402 \U00010428\U00010429\U0001042A"),
                         deseret, 0),
      2);
  ASSERT_EQ(deseret.items.size(), 1u);
  EXPECT_EQ(deseret.items[0].s, QString::fromUtf8("\U00010428\U00010429\U0001042A"));
  EXPECT_EQ(deseret.items[0].nb, 2);

  QStringList words{QStringLiteral("stale")};
  listWords(words, QStringLiteral("zebra go apple zebra an zebra Mango"), 12);
  EXPECT_EQ(words, (QStringList{QStringLiteral("apple"), QStringLiteral("mango"), QStringLiteral("zebra")}));
  listWords(words, QStringLiteral("zebra apple mango"), 2);
  EXPECT_EQ(words, (QStringList{QStringLiteral("apple"), QStringLiteral("mango")}));
}

TEST_F(WordStats, ShortWordOrNoDictionary) {
  addEntry(0, QStringLiteral("ox"), QStringLiteral("boeuf"));
  EXPECT_EQ(suggest(QStringLiteral(" ox ")), QStringList{QStringLiteral("old")}); // list kept
  EXPECT_EQ(suggest(QStringLiteral("horse")), QStringList());                     // cleared
}

TEST_F(WordStats, OneWordEntriesAnswerFirst) {
  addEntry(0, QStringLiteral("Sword"), QStringLiteral("Epee!"));
  addEntry(0, QStringLiteral("sword"), QStringLiteral("lame"));
  addEntry(0, QStringLiteral("sword"), QStringLiteral("lame"));
  // The statistics would offer "glaive"; one-word entries bar them from running at all.
  for (int i = 0; i < 5; ++i)
    addEntry(0, QStringLiteral("the sword of fire"), QStringLiteral("glaive de feu"));
  EXPECT_EQ(suggest(QStringLiteral("  SWORD")),
            (QStringList{QStringLiteral("lame"), QStringLiteral("epee ")}));
}

TEST_F(WordStats, StatisticsThresholdAndBans) {
  // "bouclier" is the one-word translation of "shield": never offered for "iron".
  addEntry(0, QStringLiteral("shield"), QStringLiteral("bouclier"));
  for (int i = 0; i < 10; ++i)
    addEntry(0, QStringLiteral("iron sword ") + QString::number(i), QStringLiteral("epee fer bouclier"));
  for (int i = 0; i < 5; ++i)
    addEntry(2, QStringLiteral("iron helm ") + QString::number(i), QStringLiteral("casque"));
  for (int i = 0; i < 4; ++i)
    addEntry(2, QStringLiteral("iron boots ") + QString::number(i), QStringLiteral("bottes"));
  addEntry(1, QStringLiteral("iron book"), QStringLiteral("livre livre livre livre livre livre livre"));
  // Best 10, threshold 5: "casque" (5) in, "bottes" (4) out; "fer" is too short; the book
  // table is never read.
  EXPECT_EQ(suggest(QStringLiteral("iron")), (QStringList{QStringLiteral("epee"), QStringLiteral("casque")}));
  EXPECT_EQ(suggest(QStringLiteral("iron"), 1), QStringList{QStringLiteral("epee")});
  // Asked about "shield" itself, its own translation is free again.
  addEntry(0, QStringLiteral("shield wall"), QStringLiteral("bouclier"));
  addEntry(0, QStringLiteral("shield wall 2"), QStringLiteral("bouclier"));
  EXPECT_EQ(suggest(QStringLiteral("shield")), QStringList{QStringLiteral("bouclier")});
}

TEST_F(WordStats, StatisticsStopPastNinetyNine) {
  for (int i = 0; i < 150; ++i)
    addEntry(0, QStringLiteral("gold coin ") + QString::number(i), QStringLiteral("piece"));
  addEntry(0, QStringLiteral("gold bar"), QStringLiteral("lingot lingot lingot lingot lingot"));
  std::vector<rStrSearch> ranking;
  ASSERT_TRUE(suggestionRanking(QStringLiteral("gold"), ranking));
  ASSERT_EQ(ranking.size(), 1u);
  EXPECT_EQ(ranking[0].nb, 100); // the walk stopped at the 100th entry
}

// ---- the indexed statistics against the walks as written --------------------------------

const char *const vocabulary[] = {"iron",   "sword", "gold",   "fire",     "epee",   "lame",
                                  "feu",    "piece", "shield", "bouclier", "ice",    "glace",
                                  "dragon", "drake", "of",     "the",      "Steel",  "acier",
                                  "wolf",   "loup",  "l'or",   "d'acier",  "casque", "helm"};

QString randomText(QRandomGenerator &rng, int maxWords) {
  const int n = 1 + int(rng.bounded(maxWords));
  QString s;
  for (int i = 0; i < n; ++i) {
    if (i)
      s += QLatin1String(rng.bounded(8) == 0 ? "\r\n" : rng.bounded(6) == 0 ? ", " : " ");
    s += QLatin1String(vocabulary[rng.bounded(int(std::size(vocabulary)))]);
  }
  return s;
}

// Equal in count order; the order within one count is open, and the last run may be cut.
void expectSameRanking(const std::vector<rStrSearch> &got, const std::vector<rStrSearch> &want,
                       const std::string &what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  std::map<qint32, std::multiset<QString>> g;
  std::map<qint32, std::multiset<QString>> w;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].nb, want[i].nb) << what << " at " << i;
    g[got[i].nb].insert(got[i].s);
    w[want[i].nb].insert(want[i].s);
  }
  EXPECT_EQ(g, w) << what;
}

TEST_F(WordStats, MatchesTheWrittenWalksOnRandomDictionaries) {
  // The dictionaries must give both kinds of answer, or the comparison shows nothing.
  int offered = 0;
  int barred = 0;
  for (quint32 seed = 1; seed <= 60; ++seed) {
    resetGlobals();
    QRandomGenerator rng(seed);
    const int entries = 20 + int(rng.bounded(400));
    for (int i = 0; i < entries; ++i) {
      const int t = int(rng.bounded(3));
      const bool oneWord = t == 0 && rng.bounded(4) == 0;
      addEntry(t,
               oneWord ? QLatin1String(vocabulary[rng.bounded(int(std::size(vocabulary)))])
                       : randomText(rng, 6),
               oneWord && rng.bounded(2) ? QLatin1String(vocabulary[rng.bounded(int(std::size(vocabulary)))])
                                         : randomText(rng, 8));
    }
    oneWordVocab.buildIndex();
    for (const char *word : vocabulary) {
      const QString w = QLatin1String(word);
      const std::string what = "seed " + std::to_string(seed) + " word " + word;
      std::vector<rStrSearch> got;
      suggestionRanking(w, got);
      expectSameRanking(got, naiveSuggestionRanking(w), what);
      offered += !got.empty();
      for (const char *other : vocabulary) {
        const quint32 src = strHash(QString(QLatin1String(word)).toLower());
        const quint32 h = strHash(QString(QLatin1String(other)).toLower());
        ASSERT_EQ(wordFree(src, h), naiveWordFree(src, h)) << what << " / " << other;
        barred += !naiveWordFree(src, h);
      }
    }
    const QString text = randomText(rng, 40);
    QStringList got;
    QStringList want;
    listWords(got, text, 12);
    naiveListWords(want, text, 12);
    EXPECT_EQ(got, want) << seed;
    tWordCountList list;
    std::vector<rStrSearch> naive;
    const quint32 src = strHash(QStringLiteral("iron"));
    EXPECT_EQ(countWordsInString(text, list, src), naiveCountWordsInString(text, naive, src)) << seed;
    ASSERT_EQ(list.items.size(), naive.size()) << seed;
    for (std::size_t i = 0; i < naive.size(); ++i) {
      EXPECT_EQ(list.items[i].s, naive[i].s);
      EXPECT_EQ(list.items[i].nb, naive[i].nb);
      EXPECT_EQ(list.items[i].banned, naive[i].banned);
    }
  }
  EXPECT_GT(offered, 0);
  EXPECT_GT(barred, 0);
}

TEST_F(WordStats, IndexFollowsChangesOfTheList) {
  tSkyStr *sword = addEntry(0, QStringLiteral("sword"), QStringLiteral("epee"));
  oneWordVocab.buildIndex();
  const quint32 epee = strHash(QStringLiteral("epee"));
  const quint32 iron = strHash(QStringLiteral("iron"));
  EXPECT_FALSE(wordFree(iron, epee));
  oneWordVocab.removeIf([sword](const tSkyStr *sk) { return sk == sword; });
  EXPECT_TRUE(wordFree(iron, epee));
  addEntry(0, QStringLiteral("iron"), QStringLiteral("epee"));
  EXPECT_TRUE(wordFree(iron, epee));
  oneWordVocab.clear();
  EXPECT_EQ(suggest(QStringLiteral("iron")), QStringList());
}

} // namespace
