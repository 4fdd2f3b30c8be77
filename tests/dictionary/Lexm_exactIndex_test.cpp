#include "dictionary/Lexm_exactIndex.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_sortedLists.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Texts over units that share their low byte ("a" and U+0161, "b" and U+0162), so that the
// source hash, taken over low bytes, collides often; "A" differs from "a" only in case.
QString collidingText(std::mt19937 &rng, int maxLength) {
  static const char16_t units[] = {u'a', u'b', 0x0161, 0x0162, u'A'};
  QString s;
  const int n = int(rng() % unsigned(maxLength + 1));
  for (int i = 0; i < n; ++i)
    s += QChar(units[rng() % std::size(units)]);
  return s;
}

// What the look-up must give: the binary search on hash and source text, first of its run.
const tSkyStr *binarySearch(const tSkyStrList &list, const tSkyStr *sk) {
  qsizetype index = 0;
  return findSorted(list, cmpHashSource, sk, index, true) ? list[size_t(index)].get() : nullptr;
}

const tSkyStr *indexSearch(const tExactIndex &index, const tSkyStrList &list, const tSkyStr *sk) {
  const quint32 pos = index.candidate(sk->hash);
  return pos == tExactIndex::none ? nullptr : index.matchFrom(list, pos, sk);
}

// Lists of every size class (no entry, one, fewer buckets than hash bits, and more than 2^16
// buckets, where bucket and low half together hold the whole hash), with repeated sources
// under several ids, searched for texts of the same kind: the index finds exactly the entry
// the binary search finds.
TEST(ExactIndex, FindsWhatTheBinarySearchFinds) {
  struct rCase {
    int entries;
    int maxLength;
  } cases[] = {{0, 3}, {1, 3}, {40, 3}, {3000, 5}, {140000, 14}};
  for (const rCase &c : cases) {
    std::mt19937 rng(quint32(c.entries) + 5);
    tSkyStrList list;
    for (int i = 0; i < c.entries; ++i) {
      const QString source = collidingText(rng, c.maxLength);
      list.push_back(tSkyStr::init(source, source + u'!', 0, rng() % 4, 0, {}, {}, nullptr, false));
    }
    sortList(list, cmpHashSourceId);
    const tExactIndex index(list);
    ASSERT_TRUE(index.isFor(list));

    int found = 0;
    for (int q = 0; q < 3000; ++q) {
      // A source of the list, the same with one unit swapped for its low-byte twin (same
      // hash, other text), or any text.
      QString text = collidingText(rng, c.maxLength);
      if (!list.empty() && q % 3 != 2) {
        text = list[rng() % list.size()]->gS;
        if (q % 3 == 1 && !text.isEmpty()) {
          const qsizetype k = qsizetype(rng() % quint32(text.size()));
          text[k] = QChar(text[k].unicode() ^ 0x0100);
        }
      }
      const auto sk = tSkyStr::init(text, QString(), 0, 0, 0, {}, {}, nullptr, false);
      const tSkyStr *expected = binarySearch(list, sk.get());
      ASSERT_EQ(indexSearch(index, list, sk.get()), expected)
          << c.entries << " entries, query " << sk->gS.toStdString();
      found += expected != nullptr;
    }
    // The queries are worth their name: a third of them at least hit.
    if (c.entries > 0) {
      EXPECT_GT(found, 1000) << c.entries;
    }
  }
}

TEST(ExactIndex, KnowsTheListItWasBuiltFor) {
  tSkyStrList list;
  list.push_back(tSkyStr::init(QStringLiteral("a"), QString(), 0, 0, 0, {}, {}, nullptr, false));
  const tExactIndex index(list);
  EXPECT_TRUE(index.isFor(list));
  list.push_back(tSkyStr::init(QStringLiteral("b"), QString(), 0, 0, 0, {}, {}, nullptr, false));
  EXPECT_FALSE(index.isFor(list));
  tSkyStrList other;
  EXPECT_FALSE(index.isFor(other));
}

} // namespace
