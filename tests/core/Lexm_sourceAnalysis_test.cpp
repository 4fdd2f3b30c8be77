#include "core/Lexm_slabPool.h"
#include "core/Lexm_sourceAnalysis.h"
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_typedef.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

std::vector<quint32> wordsOf(const tSourceAnalysis &a) {
  return {a.words().begin(), a.words().end()};
}

// Texts and word counts on both sides of the pooled sizes (a block of more than 256 bytes comes
// from the heap), kept whole through copies, moves and a block rebuilt from its own contents.
TEST(SourceAnalysis, KeepsTextAndWordsThroughCopiesMovesAndSelfAssignment) {
  struct rCase {
    int units;
    int words;
  };
  for (const rCase c : {rCase{0, 1}, rCase{1, 0}, rCase{37, 7}, rCase{126, 0}, rCase{200, 31}}) {
    QString text;
    for (int i = 0; i < c.units; ++i)
      text += QChar(char16_t(0x61 + i % 26 + (i % 7 == 0 ? 0x400 : 0)));
    std::vector<quint32> words;
    for (int i = 0; i < c.words; ++i)
      words.push_back(0x9E3779B9u * quint32(i + 1));

    tSourceAnalysis a;
    a.assign(text, words.data(), c.words);
    ASSERT_EQ(a.text(), text) << c.units;
    ASSERT_EQ(wordsOf(a), words) << c.units;

    tSourceAnalysis copy(a);
    tSourceAnalysis assigned;
    assigned = a;
    a.assign(a.text(), a.words().begin(), a.words().size()); // read from the block it replaces
    for (const tSourceAnalysis *x : {&a, &copy, &assigned}) {
      EXPECT_EQ(x->text(), text) << c.units;
      EXPECT_EQ(wordsOf(*x), words) << c.units;
    }
    EXPECT_NE(copy.text().utf16(), a.text().utf16());

    tSourceAnalysis moved(std::move(copy));
    EXPECT_EQ(moved.text(), text);
    EXPECT_TRUE(copy.text().isEmpty() && copy.words().isEmpty());
    moved = tSourceAnalysis();
    EXPECT_TRUE(moved.text().isEmpty() && moved.words().isEmpty());
  }
}

// An entry's analysis costs one block of its size: a dictionary of 40-character sources
// analysed holds about their text and words in the slabs, not two heap blocks each.
// The sizes are stored in 16 and 8 bits: past them an assignment is refused in every build,
// never stored cut, and the analysis held before stays; at them it is kept whole.
TEST(SourceAnalysis, SizesPastTheLimitsAreRefusedAndTheLimitsKeptWhole) {
  const auto textOf = [](int units) { return QString(units, QChar(u'x')); };
  const std::vector<quint32> words(tSourceAnalysis::maxWords + 1, 0x12345678u);
  struct rCase {
    int units;
    int words;
    bool refused;
  };
  for (const rCase c :
       {rCase{tSourceAnalysis::maxTextUnits + 1, 0, true}, rCase{tSourceAnalysis::maxTextUnits + 1, 3, true},
        rCase{1, tSourceAnalysis::maxWords + 1, true}, rCase{1, -1, true},
        rCase{tSourceAnalysis::maxTextUnits, tSourceAnalysis::maxWords, false}}) {
    SCOPED_TRACE(testing::Message() << c.units << " units, " << c.words << " words");
    tSourceAnalysis a;
    const quint32 before[] = {7, 8};
    a.assign(QStringLiteral("held"), before, 2);
    const QString text = textOf(c.units);
    if (c.refused) {
      EXPECT_THROW(a.assign(text, words.data(), c.words), std::length_error);
      EXPECT_EQ(a.text(), QStringLiteral("held"));
      EXPECT_EQ(wordsOf(a), std::vector<quint32>({7, 8}));
    } else {
      a.assign(text, words.data(), c.words);
      EXPECT_EQ(a.text(), text);
      EXPECT_EQ(wordsOf(a), std::vector<quint32>(words.begin(), words.begin() + c.words));
    }
  }
}

TEST(SourceAnalysis, AnalysedEntriesHoldOneBlockOfTheirSize) {
  if (!LEXM_USE_SLABS)
    GTEST_SKIP() << "analyses come from the heap in this build";
  tSourceAnalysis::trim();
  const std::size_t before = tSourceAnalysis::slabCount();
  constexpr int count = 20000;
  std::vector<std::unique_ptr<tSkyStr>> list;
  for (int i = 0; i < count; ++i)
    list.push_back(
        tSkyStr::init(QStringLiteral("%1 the dragon sword of fire and ice").arg(i, 7, 10, QChar(u'0')),
                      QString(), 0, 0, 0, {}, {}, nullptr, true));
  ASSERT_EQ(list[0]->sLD().size(), 40);
  ASSERT_EQ(list[0]->aWords().size(), 6); // digits part words
  // 4 bytes of counts, 6 hashes and 40 units: 108 bytes; the slabs' headers and the checked
  // builds' shorter slabs stay within a few more.
  const double perEntry =
      double((tSourceAnalysis::slabCount() - before) * tSlabPool::slabBytes) / double(count);
  EXPECT_LE(perEntry, tSlabPool::checked ? 150.0 : 112.0);
  list.clear();
  EXPECT_LE(tSourceAnalysis::slabCount(), before + 2); // the thread's cache holds the last blocks freed
}

// Analysing a source again replaces its block; the earlier text and words are gone.
TEST(SourceAnalysis, ASourceAnalysedAgainKeepsOnlyItsNewAnalysis) {
  auto sk =
      tSkyStr::init(QStringLiteral("Iron Sword of the North"), QString(), 0, 0, 0, {}, {}, nullptr, true);
  sk->setSource(QStringLiteral("<Alias=Player> takes the Shield"));
  EXPECT_EQ(sk->sLD(), QStringLiteral("<a> takes the shield"));
  tWordHashes expected;
  splitWords(QStringLiteral("<a> takes the Shield"), expected);
  EXPECT_TRUE(std::equal(sk->aWords().begin(), sk->aWords().end(), expected.begin(), expected.end()));
  sk->setSource(QString());
  EXPECT_TRUE(sk->sLD().isEmpty());
  EXPECT_TRUE(sk->aWords().isEmpty());
}

} // namespace
