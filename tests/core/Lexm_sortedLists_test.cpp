/*
 * Checks the comparators that order entries and their weighted sums, the binary search and sorted
 * insert built on them, sorting, counting and marking across per-table lists, the short-string
 * analysis with its progress reports, the magic checks on streams and byte arrays, the global pair
 * lists, and the string filters. Entries come from tSkyStr::init through mk, and withHash
 * overwrites the hash so a test can pick the order it wants. Progress, event processing and the
 * selection go through tFakeHost, which records what the code under test asks of the host. Pair
 * tests use ldPairs, which the fixture resets before and after each test.
 */
#include "core/Lexm_globals.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_textAnalysis.h"
#include "support/Lexm_fakeHost.h"

#include <QBuffer>
#include <gtest/gtest.h>

using SI = sStrInternalParam;
using SP = sStrParam;

namespace {
// Builds an entry from source, translation, id and table; every other argument of tSkyStr::init is
// left empty, null or false.
std::unique_ptr<tSkyStr> mk(const QString &src, const QString &trans = QString(), quint32 id = 0,
                            int table = 0) {
  return tSkyStr::init(src, trans, table, id, 0, {}, {}, nullptr, false);
}
// The source "x" is the same for every probe, so after the hash is overwritten only the chosen
// value tells two entries apart by hash.
std::unique_ptr<tSkyStr> withHash(quint32 h) {
  auto sk = mk(QStringLiteral("x"));
  sk->hash = h;
  return sk;
}

// Resets the global state before and after each test, so pair lists one test fills are never seen
// by the next.
class PairListsTest : public ::testing::Test {
protected:
  void SetUp() override { resetGlobals(); }
  void TearDown() override { resetGlobals(); }
};
} // namespace

TEST(Comparators, HashesAndIdsCompareUnsigned) {
  // int(a - b) would call 0xFFFFFFFF smaller than 1.
  auto big = withHash(0xFFFFFFFFu);
  auto small = withHash(1);
  EXPECT_EQ(cmpHash(big.get(), small.get()), 1);
  EXPECT_EQ(cmpHash(small.get(), big.get()), -1);
  EXPECT_EQ(cmpHash(small.get(), small.get()), 0);

  // 0x80000000 is past INT_MAX: a signed difference would make it negative and sort it below 5.
  auto idBig = mk(QStringLiteral("a"), QString(), 0x80000000u);
  auto idSmall = mk(QStringLiteral("a"), QString(), 5);
  EXPECT_EQ(cmpId(idBig.get(), idSmall.get()), 1);
  EXPECT_EQ(cmpId(idSmall.get(), idBig.get()), -1);

  // Translation hashes follow the same unsigned rule; 0x90000000 has its top bit set.
  big->hashTrans = 0x90000000u;
  small->hashTrans = 0x10000000u;
  EXPECT_EQ(cmpHashTrans(big.get(), small.get()), 1);
}

TEST(Comparators, TextOrderFoldsOnlyAsciiLetters) {
  auto a = mk(QStringLiteral("a"), QStringLiteral("ABC"));
  auto under = mk(QStringLiteral("_"), QStringLiteral("abc"));
  EXPECT_EQ(cmpSourceText(a.get(), under.get()), -1); // 'A' (65) sorts before '_' (95)
  EXPECT_EQ(cmpTransText(a.get(), under.get()), 0);
  // A text that is a prefix of another sorts first.
  auto prefix = mk(QStringLiteral("abc"));
  auto longer = mk(QStringLiteral("abcd"));
  EXPECT_EQ(cmpSourceText(prefix.get(), longer.get()), -1);
  // Folding covers ASCII letters only, so é and É stay different.
  auto accented = mk(QStringLiteral("é"));
  auto upperAccented = mk(QStringLiteral("É"));
  EXPECT_NE(cmpSourceText(accented.get(), upperAccented.get()), 0);
}

TEST(Comparators, CombinedWeightsArePartOfTheOrder) {
  // "a" and U+0161 share their low byte, so they share a hash but not a text.
  auto a = mk(QStringLiteral("a"), QStringLiteral("x"), 2);
  auto s = mk(QString(QChar(0x161)), QStringLiteral("x"), 1);
  // Equal hashes for different texts show that only the low byte of each unit reaches the hash.
  ASSERT_EQ(a->hash, s->hash);
  auto other = mk(QStringLiteral("b"));
  const int byHash = cmpHash(a.get(), other.get());
  ASSERT_NE(byHash, 0);

  // When hashes differ the hash decides with weight 15; when they are equal, the source text adds
  // -1, 0 or 1.
  EXPECT_EQ(cmpHashSource(a.get(), other.get()), 15 * byHash);
  EXPECT_EQ(cmpHashSource(a.get(), s.get()), -1);
  EXPECT_EQ(cmpHashSourceId(a.get(), s.get()), -15 + 1); // the sum, always
  // With equal source text the id breaks ties: 225 is 15 × 15, the hash weight at the next level,
  // and the id adds its own -1, 0 or 1.
  EXPECT_EQ(cmpHashSourceId(a.get(), other.get()), 225 * byHash + cmpId(a.get(), other.get()));
  // Same hash and same source, ids 2 and 1: only cmpId is left, giving 1.
  auto aAgain = mk(QStringLiteral("a"), QString(), 1);
  EXPECT_EQ(cmpHashSourceId(a.get(), aAgain.get()), 1);

  // cmpStringFull weighs the source hash by 65535, then the source text by 4095, the translation
  // hash by 255 and the translation text by 15; a and š share a hash, so -1 × 4095 is what
  // remains.
  EXPECT_EQ(cmpStringFull(a.get(), other.get()), 65535 * byHash);
  EXPECT_EQ(cmpStringFull(a.get(), s.get()), -4095);
  auto t1 = mk(QStringLiteral("a"), QStringLiteral("a"));
  auto t2 = mk(QStringLiteral("a"), QString(QChar(0x161)));
  auto t3 = mk(QStringLiteral("a"), QStringLiteral("b"));
  // The translations a and š share a hash, so only the translation text counts: -1 × 15.
  EXPECT_EQ(cmpStringFull(t1.get(), t2.get()), -15);
  EXPECT_EQ(cmpStringFull(t1.get(), t3.get()), 255 * cmpHashTrans(t1.get(), t3.get()));
  EXPECT_EQ(cmpStringFull(t1.get(), t1.get()), 0);

  // Sources that differ only in ASCII case have different hashes: ordered by hash, not equal.
  auto lower = mk(QStringLiteral("sword"));
  auto upper = mk(QStringLiteral("SWORD"));
  EXPECT_EQ(cmpHashSource(lower.get(), upper.get()), 15 * cmpHash(lower.get(), upper.get()));
  EXPECT_NE(cmpHashSource(lower.get(), upper.get()), 0);

  // cmpExportTrans weighs the translations of the wrapped entries as cmpStringFull does: 15 for
  // text, 255 for hash.
  tStringExport e1(1, 0, t1.get());
  tStringExport e2(2, 10, t2.get());
  tStringExport e3(3, 20, t3.get());
  EXPECT_EQ(cmpExportTrans(&e1, &e2), -15);
  EXPECT_EQ(cmpExportTrans(&e1, &e3), 255 * cmpHashTrans(t1.get(), t3.get()));
}

// Results are raw differences, never clamped to -1..1: the first letters give 'B' - 'A' with the
// operands reversed for a descending order, and the counts give 3 - 7 = -4.
TEST(Comparators, WordOrdersAreRaw) {
  rStrSearch w1{false, QStringLiteral("apple"), 3};
  rStrSearch w2{false, QStringLiteral("Banana"), 7};
  EXPECT_GT(cmpWordText(&w1, &w2), 0); // descending by word
  EXPECT_EQ(cmpWordText(&w1, &w2), 'B' - 'A');
  EXPECT_EQ(cmpWordCount(&w1, &w2), -4);
}

// On a miss the index is the insertion point; in an empty list that is 0.
TEST(FindSorted, EmptyAndPastTheEnd) {
  tSkyStrList list;
  auto probe = withHash(5);
  qsizetype index = -1;
  EXPECT_FALSE(findSorted(list, cmpHash, probe.get(), index, false));
  EXPECT_EQ(index, 0);

  for (quint32 h : {1u, 3u, 5u, 7u})
    list.push_back(withHash(h));
  // Compared unsigned, 0xF0000000 lies above 7, so the insertion point is past the end.
  auto high = withHash(0xF0000000u);
  EXPECT_FALSE(findSorted(list, cmpHash, high.get(), index, false));
  EXPECT_EQ(index, 4);
  // 4 falls between 3 and 5, so it would be inserted at index 2.
  auto mid = withHash(4);
  EXPECT_FALSE(findSorted(list, cmpHash, mid.get(), index, false));
  EXPECT_EQ(index, 2);
  auto low = withHash(0);
  EXPECT_FALSE(findSorted(list, cmpHash, low.get(), index, false));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(findSorted(list, cmpHash, probe.get(), index, false));
  EXPECT_EQ(index, 2);
}

// Entries 3 to 5 share source "same" and differ only in id, which cmpHashSource ignores, so they
// form a run of equal entries.
TEST(FindSorted, FirstOfRunFindsTheFirstOfEqualEntries) {
  tSkyStrRefs list;
  std::vector<std::unique_ptr<tSkyStr>> owner;
  for (int i = 0; i < 9; ++i) {
    const QString src = i < 3 ? QStringLiteral("a%1").arg(i)
                              : (i < 6 ? QStringLiteral("same") : QStringLiteral("z%1").arg(i));
    owner.push_back(mk(src, QString(), quint32(i)));
  }
  for (auto &o : owner)
    list.push_back(o.get());
  sortList(list, cmpHashSource);
  auto probe = mk(QStringLiteral("same"));

  qsizetype index = -1;
  // With the last argument true the found index must be the first of the run: the entry before it,
  // if any, compares unequal.
  ASSERT_TRUE(findSorted(list, cmpHashSource, probe.get(), index, true));
  EXPECT_EQ(cmpHashSource(list[size_t(index)], probe.get()), 0);
  EXPECT_TRUE(index == 0 || cmpHashSource(list[size_t(index - 1)], probe.get()) != 0);

  // With false any equal entry may be returned.
  ASSERT_TRUE(findSorted(list, cmpHashSource, probe.get(), index, false));
  EXPECT_EQ(list[size_t(index)]->gS, QStringLiteral("same"));

  // A list of nothing but the run: binary search hits the middle, first-of-run walks to 0.
  tSkyStrRefs run = {owner[3].get(), owner[4].get(), owner[5].get()};
  ASSERT_TRUE(findSorted(run, cmpHashSource, probe.get(), index, false));
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(findSorted(run, cmpHashSource, probe.get(), index, true));
  EXPECT_EQ(index, 0);
  // firstOfRun walks back from index 2 to the start of the run.
  EXPECT_EQ(firstOfRun(run, cmpHashSource, probe.get(), 2), 0);
}

// The comparator always receives the list element first and the probe second; the lambda fails the
// test if the probe ever comes first.
TEST(FindSorted, CallsTheComparatorElementFirst) {
  tSkyStrList list;
  for (quint32 h : {10u, 20u, 30u, 40u, 50u})
    list.push_back(withHash(h));
  auto probe = withHash(30);
  int calls = 0;
  auto elementFirst = [&](const tSkyStr *element, const tSkyStr *item) {
    ++calls;
    EXPECT_EQ(item, probe.get());
    EXPECT_NE(element, probe.get());
    return cmpHash(element, item);
  };
  qsizetype index = 0;
  EXPECT_TRUE(findSorted(list, elementFirst, probe.get(), index, true));
  EXPECT_EQ(index, 2);
  EXPECT_GT(calls, 0);
}

// Under cmpStringFull two entries are equal only when hash, source text, translation hash and
// translation text all match.
TEST(InsertSorted, OwningListRefusesExactDuplicatesAndFreesThem) {
  tSkyStrList list;
  EXPECT_TRUE(insertSorted(list, cmpStringFull, mk(QStringLiteral("Sword"), QStringLiteral("Épée"))));
  EXPECT_TRUE(insertSorted(list, cmpStringFull, mk(QStringLiteral("Shield"), QStringLiteral("Bouclier"))));
  ASSERT_EQ(list.size(), 2u);

  auto dup = mk(QStringLiteral("Sword"), QStringLiteral("Épée"));
  EXPECT_FALSE(insertSorted(list, cmpStringFull, std::move(dup)));
  EXPECT_EQ(dup, nullptr); // freed by the call
  EXPECT_EQ(list.size(), 2u);

  // The same source with another translation is inserted next to it.
  EXPECT_TRUE(insertSorted(list, cmpStringFull, mk(QStringLiteral("Sword"), QStringLiteral("Lame"))));
  ASSERT_EQ(list.size(), 3u);
  qsizetype index = 0;
  auto probe = mk(QStringLiteral("Sword"));
  // Both Sword entries share hash and source, so they stand next to each other; first-of-run finds
  // the first one.
  ASSERT_TRUE(findSorted(list, cmpHashSource, probe.get(), index, true));
  EXPECT_EQ(list[size_t(index)]->gS, QStringLiteral("Sword"));
  ASSERT_LT(size_t(index + 1), list.size());
  EXPECT_EQ(list[size_t(index + 1)]->gS, QStringLiteral("Sword"));
  // Strictly ascending neighbours show that no two entries in the list are equal.
  for (size_t i = 1; i < list.size(); ++i)
    EXPECT_LT(cmpStringFull(list[i - 1].get(), list[i].get()), 0);
}

// The list holds pointers it does not own; owner keeps the entries alive. The second id 3 is
// refused, leaving 1, 3, 5, 7, 9, which is 2i + 1.
TEST(InsertSorted, PlainListKeepsOrderAndRefusesEqual) {
  std::vector<std::unique_ptr<tSkyStr>> owner;
  tSkyStrRefs list;
  for (quint32 id : {5u, 1u, 9u, 3u, 7u, 3u}) {
    owner.push_back(mk(QStringLiteral("x"), QString(), id));
    insertSorted(list, cmpId, owner.back().get());
  }
  ASSERT_EQ(list.size(), 5u);
  for (size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(list[i]->id, quint32(2 * i + 1));
}

// Each table's list is sorted on its own; the ids add 10 × table, and totalCount sums all three
// tables: 3 × 3 = 9.
TEST(SortLists, SortsEachTableAndCountsAll) {
  tSkyStrLists lists;
  for (int t = 0; t < 3; ++t)
    for (quint32 id : {3u, 1u, 2u})
      lists[size_t(t)].push_back(mk(QStringLiteral("x"), QString(), id + 10 * quint32(t), t));
  sortLists(lists, cmpId);
  for (int t = 0; t < 3; ++t)
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(lists[size_t(t)][i]->id, quint32(i + 1 + 10 * t));
  EXPECT_EQ(totalCount(lists), 9);
}

TEST(MarkEqualHashes, MarksExactlyTheNeighboursWithEqualHashes) {
  tSkyStrLists lists;
  for (quint32 h : {5u, 7u, 7u, 7u, 9u}) {
    auto sk = withHash(h);
    sk->sInternalparams.include(SI::nTrans); // stale marks must go
    lists[0].push_back(std::move(sk));
  }
  // Only hashes count: the texts of these two differ.
  lists[1].push_back(mk(QStringLiteral("a")));
  lists[1].push_back(mk(QString(QChar(0x161))));
  // The first entry of a list is compared with nothing, not with the last of the previous list.
  lists[2].push_back(withHash(9));

  // The flag is set on every entry whose hash equals a neighbour's in the same list and cleared on
  // all the others.
  markEqualHashes(lists, SI::nTrans);
  // The three 7s are marked; 5 and 9 have no equal neighbour.
  const bool expected0[] = {false, true, true, true, false};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(lists[0][i]->has(SI::nTrans), expected0[i]) << i;
  EXPECT_TRUE(lists[1][0]->has(SI::nTrans));
  EXPECT_TRUE(lists[1][1]->has(SI::nTrans));
  EXPECT_FALSE(lists[2][0]->has(SI::nTrans));
  // Only the flag passed in is touched.
  EXPECT_FALSE(lists[0][2]->has(SI::nTransUser));
}

// 400 short sources spread over three tables, plus one of 150 units and one of 149 in table 1: 402
// entries in all.
TEST(InitShortStrings, AnalysesOnlySourcesShorterThan150) {
  tFakeHost fake;
  tSkyStrLists lists;
  for (int i = 0; i < 400; ++i)
    lists[size_t(i % 3)].push_back(mk(QStringLiteral("word %1").arg(i), QString(), 0, i % 3));
  lists[1].push_back(mk(QString(150, QLatin1Char('l')), QString(), 0, 1));
  lists[1].push_back(mk(QString(149, QLatin1Char('s')), QString(), 0, 1));
  const qsizetype total = totalCount(lists);

  initShortStrings(lists, total);
  // The progress maximum is the total passed in, and for 402 entries the host sees one position
  // update and one event-processing call.
  EXPECT_EQ(fake.progressMax, 402);
  EXPECT_EQ(fake.progressPositions, (QList<int>{250}));
  EXPECT_EQ(fake.processEventsCalls, 1);
  EXPECT_TRUE(lists[0][0]->has(SI::isSourceInitialized));
  EXPECT_TRUE(lists[0][0]->has(SI::isTransInitialized));
  // The 150-unit source, second from the end, is left unanalysed; the 149-unit one after it is
  // analysed.
  EXPECT_FALSE(lists[1][lists[1].size() - 2]->has(SI::isSourceInitialized));
  EXPECT_TRUE(lists[1].back()->has(SI::isSourceInitialized));
}

// The stream overload reads the four magic bytes and leaves the device just past them.
TEST(CheckMagic, ShortOrWrongStreamsAreFalseWithoutThrowing) {
  QByteArray good("VKB2rest");
  QBuffer dev(&good);
  ASSERT_TRUE(dev.open(QIODevice::ReadOnly));
  EXPECT_TRUE(checkMagic(dev, cacheMagic));
  EXPECT_EQ(dev.pos(), 4);

  // A stream that starts with the user-dictionary magic is rejected as a cache.
  QByteArray user("VKU2");
  QBuffer userDev(&user);
  ASSERT_TRUE(userDev.open(QIODevice::ReadOnly));
  EXPECT_FALSE(checkMagic(userDev, cacheMagic));

  // Three bytes cannot hold the magic: false, with no exception.
  QByteArray three("VKB");
  QBuffer shortDev(&three);
  ASSERT_TRUE(shortDev.open(QIODevice::ReadOnly));
  EXPECT_FALSE(checkMagic(shortDev, cacheMagic));

  // A buffer that was never opened is refused as well.
  QBuffer closed;
  EXPECT_FALSE(checkMagic(closed, cacheMagic));

  // The byte-array overload reads at pos and moves it past the magic only on a match; on a miss
  // pos stays where it was.
  qsizetype pos = 4;
  QByteArray twice("VKU2VKU2");
  EXPECT_TRUE(checkMagic(twice, pos, userDictMagic));
  EXPECT_EQ(pos, 8);
  EXPECT_FALSE(checkMagic(twice, pos, userDictMagic)); // nothing left
  EXPECT_EQ(pos, 8);
  pos = 5;
  EXPECT_FALSE(checkMagic(twice, pos, userDictMagic)); // 3 bytes left
  // A negative position is refused too.
  pos = -1;
  EXPECT_FALSE(checkMagic(twice, pos, userDictMagic));
}

// Both entries sit in table 2, so their pairs go to ldPairs[2]. Each dictionary entry's pNode is
// the address of a local int, which dropPairsOfNode compares against.
TEST_F(PairListsTest, PairListsRememberTheDictionaryEntry) {
  auto sk = mk(QStringLiteral("Hello"), QString(), 1, 2);
  auto other = mk(QStringLiteral("Bye"), QString(), 2, 2);
  auto entry = mk(QStringLiteral("Hello!"), QStringLiteral("Salut !"));
  auto entry2 = mk(QStringLiteral("Goodbye"), QStringLiteral("Adieu"));
  int dictA = 0;
  int dictB = 0;
  entry->pNode = &dictA;
  entry2->pNode = &dictB;

  EXPECT_TRUE(pairSource(sk.get()).isEmpty());
  addPair(sk.get(), entry.get());
  addPair(other.get(), entry2.get());
  // A pair is stored under the table of its first argument; table 0 stays empty.
  EXPECT_EQ(ldPairs[2].A.size(), 2u);
  EXPECT_TRUE(ldPairs[0].A.empty());
  EXPECT_EQ(pairSource(sk.get()), QStringLiteral("Hello!"));
  EXPECT_EQ(pairSource(other.get()), QStringLiteral("Goodbye"));

  // Dropping a node sets both halves of each of its pairs to null, without shortening the lists;
  // the other node's pair is untouched.
  dropPairsOfNode(&dictA);
  EXPECT_EQ(ldPairs[2].A.size(), 2u); // lengths stay
  EXPECT_EQ(ldPairs[2].A[0], nullptr);
  EXPECT_EQ(ldPairs[2].B[0], nullptr);
  EXPECT_TRUE(pairSource(sk.get()).isEmpty());
  EXPECT_EQ(pairSource(other.get()), QStringLiteral("Goodbye"));

  // A pair whose partner is null already is skipped.
  ldPairs[2].B[1] = nullptr;
  dropPairsOfNode(&dictB);
  // The skipped pair keeps its A entry, but with B null the source is empty.
  EXPECT_EQ(ldPairs[2].A[1], other.get());
  EXPECT_TRUE(pairSource(other.get()).isEmpty());
}

TEST(StringFilters, ChosenByTheCompareOption) {
  tFakeHost fake;
  auto open = mk(QStringLiteral("a"));
  auto auto_ = mk(QStringLiteral("b"));
  auto_->sparams = {SP::translated};
  auto valid = mk(QStringLiteral("c"));
  valid->sparams = {SP::validated};
  // The validated entry is also in the host's selection, which some filters consult.
  fake.selected.insert(valid.get());

  struct tCase {
    int index;
    bool open, translated, validated;
  };
  // Index 0 admits all; 1 drops the translated entry; 2 keeps only the open one; 3 keeps only the
  // validated, selected one. The out-of-range indexes -1 and 4 admit all, as 0 does.
  const tCase cases[] = {
      {0, true, true, true},   {1, true, false, true}, {2, true, false, false},
      {3, false, false, true}, {-1, true, true, true}, {4, true, true, true},
  };
  for (const tCase &c : cases) {
    const tStringFilter f = stringFilterFor(c.index);
    EXPECT_EQ(f(open.get()), c.open) << c.index;
    EXPECT_EQ(f(auto_.get()), c.translated) << c.index;
    EXPECT_EQ(f(valid.get()), c.validated) << c.index;
  }
}
