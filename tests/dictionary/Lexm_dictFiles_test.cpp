/*
 * Tests the reading and writing of the two dictionary formats: the cache, with magic VKB2, and the
 * user dictionary, with magic VKU2, whose records add a status byte after the list index. Expected
 * files are built by hand with hex or dictBytes and compared byte for byte. Other tests write a
 * file with writeCacheFile, saveVkbFile or writeVkbFile and read it back with loadCacheFile,
 * loadVkbFile or readVkbFile. The checks look at list sizes, status bits, internal flags and the
 * count each reader adds to. For damaged files they look at what each reader returns, what it
 * keeps, and which dialog or log line the fake host got.
 */
#include "dictionary/Lexm_dictFiles.h"

#include "Lexm_dictTestSupport.h"
#include "core/Lexm_sortedLists.h"
#include "support/Lexm_testPaths.h"

#include <QSaveFile>

using namespace dicttest;

namespace {

using sp = sStrParam;
using si = sStrInternalParam;

class DictFilesTest : public DictTest {
protected:
  // Lists the entries as "source=translation" in list order, for short comparisons.
  static QStringList pairs(const tSkyStrList &list) {
    QStringList out;
    for (const auto &sk : list)
      out << sk->gS + u'=' + sk->gTrans;
    return out;
  }
};

} // namespace

// ---- names -----------------------------------------------------------------------------

TEST_F(DictFilesTest, FileNamesJoinNameAndLanguagePair) {
  // The language pair, english and french here, is added after the name.
  EXPECT_EQ(dictionaryFileName(QStringLiteral("mymod"), QStringLiteral("vkb")),
            QStringLiteral("mymod_english_french.vkb"));
  // Only the last extension of the name goes; a name without a dot keeps everything.
  EXPECT_EQ(dictionaryFileName(QStringLiteral("My.Mod.esp"), QStringLiteral("cache")),
            QStringLiteral("My.Mod_english_french.cache"));
  EXPECT_EQ(cacheFileName(QStringLiteral("skyrim")),
            cacheFolder + QStringLiteral("skyrim_english_french.cache"));
  // A cache folder given without its trailing separator still gets one before the file name.
  cacheFolder = appFolder + QStringLiteral("Cache"); // without its separator
  EXPECT_EQ(cacheFileName(QStringLiteral("skyrim")),
            appFolder + QStringLiteral("Cache/skyrim_english_french.cache"));
}

// ---- the bytes we write, against hand-built expectations --------------------------------

TEST_F(DictFilesTest, CacheBytesAreListOrderWithEachPairOnce) {
  vocabLists[0].push_back(entry("b", "x"));
  vocabLists[0].push_back(entry("a", "y"));
  vocabLists[0].push_back(entry("b", "x"));   // written once
  vocabLists[0].push_back(entry("B", "x"));   // another hash: its own record
  vocabLists[1].push_back(entry("Q", "", 1)); // the writer keeps what the readers skip
  const QString file = cachePath("hand");
  writeCacheFile(file);
  // The magic comes first. Then there is one record per kept entry, in list order, with list 0
  // before list 1. The repeated b=x has no second record, and the list-1 entry with an empty
  // translation is still written.
  EXPECT_EQ(readFile(file), hex("564B4232"
                                "00 02000000 6200 02000000 7800"
                                "00 02000000 6100 02000000 7900"
                                "00 02000000 4200 02000000 7800"
                                "01 02000000 5100 00000000"));
}

TEST_F(DictFilesTest, UserDictionaryBytesFollowHashOrderAndDropValidated) {
  // Source hashes: Shield 798A26D0, Sword CD0EC436, Bow D8CB838B.
  stringLists[0].push_back(entry("Sword", QStringLiteral("Épée"), 0, {sp::validated}));
  stringLists[0].push_back(entry("Bow", "Arc", 0, {sp::incompleteTrans, sp::sstrparam5}));
  stringLists[0].push_back(entry("Shield", "Bouclier", 0, {sp::translated}));
  stringLists[0].push_back(entry("Axe", "Hache")); // no status: not the translator's work
  stringLists[2].push_back(entry("Iron", "Fer", 2, {sp::translated}));
  isModified = true;
  const QString file = userPath("hand");
  ASSERT_TRUE(saveVkbFile(file, false));
  // A successful save clears isModified.
  EXPECT_FALSE(isModified);
  // Records follow the hash order given above: Shield, Sword, Bow, then the list-2 entry. Axe,
  // which has no status, is absent.
  EXPECT_EQ(readFile(file),
            hex("564B5532"
                "00 01 0C000000 53006800690065006C006400 10000000 42006F00750063006C00690065007200"
                "00 00 0A000000 530077006F0072006400 08000000 C9007000E9006500"
                "00 84 06000000 42006F007700 06000000 410072006300"
                "02 01 08000000 490072006F006E00 06000000 460065007200"));
}

TEST_F(DictFilesTest, SavingWithNothingToSaveWritesTheMagicAlone) {
  // The only entry has no status, so nothing is collected and the file holds the magic alone.
  stringLists[0].push_back(entry("Axe", "Hache"));
  ASSERT_TRUE(saveVkbFile(userPath("empty"), false));
  EXPECT_EQ(readFile(userPath("empty")), QByteArray("VKU2"));
}

// ---- gathering the add-on's user dictionary ----------------------------------------------

TEST_F(DictFilesTest, CollectLeavesOutWhatMustNotBeSaved) {
  struct rCase {
    const char *source;
    sStrParams status;
    sStrInternalParams internal;
    bool saved;
  };
  const rCase cases[] = {
      {"plain translated", {sp::translated}, {}, true},
      {"partial", {sp::incompleteTrans}, {}, true},
      {"validated", {sp::validated}, {}, true},
      {"no status", {}, {}, false},
      {"deleted", {sp::validated}, {si::isDeleted}, false},
      {"warning", {sp::validated}, {si::Warning}, false},
      {"ambiguous", {sp::incompleteTrans}, {si::nTrans}, false},
      {"script string", {sp::validated}, {si::pexNoTrans}, false},
      // nTransUser wins over nTrans: the string loses nTrans and is saved.
      {"user ambiguous", {sp::incompleteTrans}, {si::nTrans, si::nTransUser}, true},
  };
  // Every case goes into list 1, so list 0 of the result must stay empty.
  for (const rCase &c : cases)
    stringLists[1].push_back(entry(c.source, "t", 1, c.status, c.internal));
  tSkyStrRefLists lists;
  collectVkbEntries(lists, false);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Compared by pointer: the collected lists refer to the very entries in stringLists.
    const bool found = std::find(lists[1].begin(), lists[1].end(), stringLists[1][i].get()) != lists[1].end();
    EXPECT_EQ(found, cases[i].saved) << cases[i].source;
  }
  // Collecting also changes the entry: the last case, "user ambiguous", has lost nTrans.
  EXPECT_FALSE(stringLists[1].back()->has(si::nTrans));
  EXPECT_TRUE(lists[0].empty());
  // The collected list comes out sorted by cmpStringFull, whatever the order of the input.
  EXPECT_TRUE(std::is_sorted(lists[1].begin(), lists[1].end(),
                             [](const tSkyStr *a, const tSkyStr *b) { return cmpStringFull(a, b) < 0; }));
}

TEST_F(DictFilesTest, AlternativesOfAnAmbiguousUserSourceAreSavedAsValidated) {
  // The loaded dictionaries, sorted for look-up: two translations of "Door" from user
  // dictionaries, one of "Gate".
  vocabLists[0].push_back(entry("Door", "Porte", 0, {sp::translated}, {si::nTrans}));
  vocabLists[0].push_back(entry("Door", "Huis", 0, {sp::incompleteTrans}, {si::nTrans}));
  vocabLists[0].push_back(entry("Gate", "Portail", 0, {sp::translated}));
  sortList(vocabLists[0], cmpHashSourceId);
  // The loaded string took "Porte" and is marked as ambiguous in the user dictionaries.
  stringLists[0].push_back(entry("Door", "Porte", 0, {sp::incompleteTrans}, {si::nTransUser}));
  const QString file = userPath("alt");
  ASSERT_TRUE(saveVkbFile(file, true));

  tSkyStrLists back;
  qint32 count = 0;
  ASSERT_TRUE(loadVkbFile(back, file, nullptr, 0, count, {}, {}, true));
  // The equal pair from the dictionary came first and stays, with its status emptied.
  EXPECT_EQ(count, 2);
  ASSERT_EQ(back[0].size(), 2u);
  for (const auto &sk : back[0])
    EXPECT_TRUE(sk->sparams.empty()) << sk->gTrans.toStdString();
  QStringList got = pairs(back[0]);
  got.sort();
  EXPECT_EQ(got, QStringList({"Door=Huis", "Door=Porte"}));
  // Saving also empties the status of the matching entries in vocabLists themselves.
  for (const auto &sk : vocabLists[0])
    if (sk->gS == "Door")
      EXPECT_TRUE(sk->sparams.empty());
}

// ---- reading ---------------------------------------------------------------------------

TEST_F(DictFilesTest, MagicAloneIsAnEmptyDictionary) {
  ASSERT_TRUE(writeFile(cachePath("c"), "VKB2"));
  ASSERT_TRUE(writeFile(userPath("u"), "VKU2"));
  qint32 count = 0;
  // Every reader accepts a file with the magic and no records, and adds nothing to count.
  EXPECT_TRUE(loadCacheFile(cachePath("c"), nullptr, 0, count));
  EXPECT_TRUE(loadVkbFile(tempLists, userPath("u"), nullptr, 0, count, {}, {}, true));
  EXPECT_TRUE(readVkbFile(tempLists, userPath("u"), 0, count, {}, {}, false));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(totalCount(vocabLists) + totalCount(tempLists), 0);
}

// A cache is built again from its tables, so one that is missing or is no cache is left
// quietly; a missing user dictionary is only one not made yet. A user dictionary that is there
// but is none is the translator's work gone: TheDamageOfAUserDictionaryIsNamedOnce.
TEST_F(DictFilesTest, MissingFilesAndACacheThatIsNoneAreRefusedSilently) {
  // A user dictionary stored under a cache's name.
  ASSERT_TRUE(writeFile(cachePath("wrong"), dictBytes(tDictKind::user, {{0, 0, "a", "b"}})));
  // Shorter than either magic.
  ASSERT_TRUE(writeFile(cachePath("short"), "VK"));
  qint32 count = 0;
  EXPECT_FALSE(loadCacheFile(cachePath("none"), nullptr, 0, count));
  EXPECT_FALSE(loadCacheFile(cachePath("wrong"), nullptr, 0, count));
  EXPECT_FALSE(loadCacheFile(cachePath("short"), nullptr, 0, count));
  EXPECT_FALSE(loadVkbFile(tempLists, userPath("none"), nullptr, 0, count, {}, {}, true));
  EXPECT_FALSE(readVkbFile(tempLists, userPath("none"), 0, count, {}, {}, false));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(totalCount(vocabLists) + totalCount(tempLists), 0);
  // None of these cases leaves a log line or a dialog.
  EXPECT_TRUE(fakeHost.logLines.isEmpty());
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
}

// Each way a user dictionary is found spoiled (a save cut off, a crash that left zeros, a file
// of something else, a record cut in half) is named with the file, once: the second read of
// the same work says nothing more, the next work or a change of the file says it again.
TEST_F(DictFilesTest, TheDamageOfAUserDictionaryIsNamedOnce) {
  const QByteArray whole = dictBytes(tDictKind::user, {{0, 0, "first", "premier"}, {0, 0, "second", "deuxieme"}});
  const QByteArray random = hex("8f 3a c1 07 55 e2 19 b4 60 0d 7e 2c 99 f1 43 a8");
  const struct {
    const char *what;
    QByteArray bytes;
    QString says;
    int recordsKept;
  } cases[] = {
      {"empty", QByteArray(), QStringLiteral("empty"), 0},
      {"zeros", QByteArray(whole.size(), '\0'), QStringLiteral("zeros"), 0},
      {"random bytes", random, QStringLiteral("not a user dictionary"), 0},
      {"a cache under the name", dictBytes(tDictKind::cache, {{0, 0, "a", "b"}}), QStringLiteral("not a user dictionary"), 0},
      {"shorter than its magic", QByteArray("VK"), QStringLiteral("not a user dictionary"), 0},
      {"cut in half", whole.left(whole.size() - 6), QStringLiteral("cut"), 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fakeHost.dialogs.clear();
    // Cleared before each case, so that a report from an earlier case cannot silence this one.
    forgetDictDamageReports();
    const QString path = userPath(QStringLiteral("spoiled"));
    ASSERT_TRUE(writeFile(path, c.bytes));
    const QString expected = QStringLiteral("User dictionary %1: %2").arg(path, c.says);
    for (auto &list : tempLists)
      list.clear();
    qint32 count = 0;
    EXPECT_FALSE(loadVkbFile(tempLists, path, nullptr, 0, count, {}, {}, true));
    EXPECT_EQ(totalCount(tempLists), c.recordsKept);
    for (auto &list : vocabLists)
      list.clear();
    // Reading it again into other lists within the same work adds no second dialog, as the size
    // check after it shows.
    EXPECT_FALSE(loadVkbFile(vocabLists, path, nullptr, 0, count, {}, {}, false)); // same work, read again
    ASSERT_EQ(fakeHost.dialogs.size(), 1);
    EXPECT_EQ(fakeHost.dialogs[0].text, expected);
    EXPECT_EQ(fakeHost.dialogs[0].flags, mbOk);

    forgetDictDamageReports(); // the next work the user starts
    EXPECT_FALSE(readVkbFile(tempLists, path, 0, count, {}, {}, false));
    ASSERT_EQ(fakeHost.dialogs.size(), 2);
    EXPECT_EQ(fakeHost.dialogs[1].text, expected);
  }
  // The same file spoiled again differently is news within the same work.
  fakeHost.dialogs.clear();
  qint32 count = 0;
  const QString path = userPath(QStringLiteral("spoiled"));
  // Empty first, then zeros: a different kind of damage to the same file gets its own dialog
  // within the same work.
  ASSERT_TRUE(writeFile(path, QByteArray()));
  EXPECT_FALSE(readVkbFile(tempLists, path, 0, count, {}, {}, false));
  ASSERT_TRUE(writeFile(path, QByteArray(64, '\0')));
  EXPECT_FALSE(readVkbFile(tempLists, path, 0, count, {}, {}, false));
  ASSERT_EQ(fakeHost.dialogs.size(), 2);
  EXPECT_EQ(fakeHost.dialogs[1].text, QStringLiteral("User dictionary %1: zeros").arg(path));
}

TEST_F(DictFilesTest, CacheEntriesAreLightDictionaryEntries) {
  ASSERT_TRUE(writeFile(cachePath("c"), dictBytes(tDictKind::cache, {{2, 0, "Iron <Alias=X>", "Fer"},
                                                                     {0, 0, "x", ""},  // skipped
                                                                     {1, 0, "ab", ""}, // kept
                                                                     {0, 0, "Sword", "Épée"},
                                                                     {0, 0, "Sword", "Épée"}}))); // duplicate
  int node = 0;
  // The reader adds to count and does not reset it.
  qint32 count = 10;
  ASSERT_TRUE(loadCacheFile(cachePath("c"), &node, 7, count));
  // 10 + 4 = 14: the three kept records plus the duplicate, but not the skipped "x".
  EXPECT_EQ(count, 14); // added to: the duplicate counts, the skipped record does not
  ASSERT_EQ(vocabLists[0].size(), 1u);
  ASSERT_EQ(vocabLists[1].size(), 1u);
  ASSERT_EQ(vocabLists[2].size(), 1u);
  const tSkyStr *iron = vocabLists[2][0].get();
  EXPECT_EQ(iron->gS, QStringLiteral("Iron <Alias=X>"));
  EXPECT_EQ(iron->gTrans, QStringLiteral("Fer"));
  EXPECT_EQ(iron->listIndex, 2);
  // The id and node pointer passed to the reader go to every entry it creates.
  EXPECT_EQ(iron->id, 7u);
  EXPECT_EQ(iron->pNode, &node);
  EXPECT_EQ(iron->LDResult, 0.0f);
  EXPECT_TRUE(iron->sparams.empty());
  EXPECT_EQ(iron->sInternalparams, sStrInternalParams{si::isCache});
  EXPECT_TRUE(iron->sLD().isEmpty()); // analysed later, by the loader of the dictionaries
  EXPECT_EQ(vocabLists[0][0]->gTrans, QStringLiteral("Épée"));
}

TEST_F(DictFilesTest, StatusByteByReaderAndFlags) {
  ASSERT_TRUE(writeFile(userPath("u"), dictBytes(tDictKind::user, {{0, 0x00, "validated", "v"},
                                                                   {0, 0x01, "translated", "t"},
                                                                   {0, 0x04, "partial", "p"},
                                                                   {0, 0x12, "odd bits", "o"}})));
  struct rCase {
    const char *caller;
    int reader; // 0 loadVkbFile, 1 readVkbFile
    sStrParams mask, orFlags;
    bool partial;
    // Expected status byte per source, -1 when left out.
    int validated, translated, partial_, oddBits;
  };
  const rCase cases[] = {
      {"checked dictionaries", 0, {}, {}, false, 0x00, 0x01, -1, 0x02},
      {"applying the add-on's dictionary", 0, {}, {}, true, 0x00, 0x01, 0x04, 0x02},
      {"editing", 1, {sp::incompleteTrans}, {sp::translated}, false, 0x01, 0x01, 0x04, 0x03},
  };
  for (const rCase &c : cases) {
    tSkyStrLists lists;
    qint32 count = 0;
    // readVkbFile always gets true as its last argument here, while loadVkbFile gets the case's
    // partial value.
    const bool ok = c.reader == 0
                        ? loadVkbFile(lists, userPath("u"), nullptr, 0, count, c.mask, c.orFlags, c.partial)
                        : readVkbFile(lists, userPath("u"), 0, count, c.mask, c.orFlags, true);
    ASSERT_TRUE(ok) << c.caller;
    auto status = [&](const char *source) {
      for (const auto &sk : lists[0])
        if (sk->gS == QLatin1String(source))
          return int(sk->sparams.bits());
      return -1;
    };
    EXPECT_EQ(status("validated"), c.validated) << c.caller;
    EXPECT_EQ(status("translated"), c.translated) << c.caller;
    EXPECT_EQ(status("partial"), c.partial_) << c.caller;
    // deprecatedParam1 (bit 4) is dropped by every reader; other bits stay.
    EXPECT_EQ(status("odd bits"), c.oddBits) << c.caller;
    // The partial record is counted only when it is kept: 3 without it, 4 with it.
    EXPECT_EQ(count, c.partial_ < 0 ? 3 : 4) << c.caller;
    for (const auto &sk : lists[0]) {
      // Each reader marks its entries differently: isCache from loadVkbFile, isSourceInitialized
      // from readVkbFile.
      EXPECT_EQ(sk->has(si::isCache), c.reader == 0) << c.caller;
      EXPECT_EQ(sk->has(si::isSourceInitialized), c.reader == 1) << c.caller;
    }
  }
}

TEST_F(DictFilesTest, ReadVkbPromotesAPartialPairMetAgainAsTranslated) {
  ASSERT_TRUE(writeFile(userPath("a"), dictBytes(tDictKind::user, {{0, 0x04, "Door", "Porte"}})));
  ASSERT_TRUE(writeFile(
      userPath("b"), dictBytes(tDictKind::user, {{0, 0x00, "Door", "Porte"}, {0, 0x04, "Door", "Porte"}})));
  qint32 count = 0;
  const sStrParams mask{sp::incompleteTrans}, orF{sp::translated};
  ASSERT_TRUE(readVkbFile(tempLists, userPath("a"), 0, count, mask, orF, false));
  ASSERT_TRUE(readVkbFile(tempLists, userPath("b"), 0, count, mask, orF, false));
  // Three records were read, one from a and two from b, but only one entry is kept.
  EXPECT_EQ(count, 3);
  ASSERT_EQ(tempLists[0].size(), 1u);
  EXPECT_EQ(tempLists[0][0]->sparams, sStrParams{sp::translated});

  // loadVkbFile has no such rule: the first one read stays as it was.
  tSkyStrLists lists;
  ASSERT_TRUE(loadVkbFile(lists, userPath("a"), nullptr, 0, count, {}, {}, true));
  ASSERT_TRUE(loadVkbFile(lists, userPath("b"), nullptr, 0, count, {}, {}, true));
  ASSERT_EQ(lists[0].size(), 1u);
  // With an empty mask and no extra flags, the partial status read first stays.
  EXPECT_EQ(lists[0][0]->sparams, sStrParams{sp::incompleteTrans});
}

TEST_F(DictFilesTest, EntryAlreadyInTheListsWinsAndListsStaySorted) {
  // Two dictionaries read into the same lists: the pair of the first one read stays.
  ASSERT_TRUE(writeFile(cachePath("first"),
                        dictBytes(tDictKind::cache, {{0, 0, "Door", "Porte"}, {0, 0, "Key", "Clef"}})));
  ASSERT_TRUE(writeFile(
      cachePath("second"),
      dictBytes(tDictKind::cache, {{0, 0, "Key", "Clef"}, {0, 0, "Key", "Cle"}, {0, 0, "Bed", "Lit"}})));
  qint32 c1 = 0, c2 = 0;
  ASSERT_TRUE(loadCacheFile(cachePath("first"), nullptr, 0, c1));
  // The second file is read with id 1, so an entry that came from it can be told apart by its id.
  ASSERT_TRUE(loadCacheFile(cachePath("second"), nullptr, 1, c2));
  EXPECT_EQ(c1, 2);
  // Duplicates are counted whether they repeat a record in the same file or one already in the
  // lists.
  EXPECT_EQ(c2, 3);
  // Door, Key=Clef, Key=Cle and Bed: the second Key=Clef adds no entry.
  ASSERT_EQ(vocabLists[0].size(), 4u);
  EXPECT_TRUE(std::is_sorted(vocabLists[0].begin(), vocabLists[0].end(), [](const auto &a, const auto &b) {
    return cmpStringFull(a.get(), b.get()) < 0;
  }));
  for (const auto &sk : vocabLists[0])
    if (sk->gTrans == "Clef")
      EXPECT_EQ(sk->id, 0u);
}

TEST_F(DictFilesTest, FileNameIsFoundInAnyLetterCase) {
  ASSERT_TRUE(
      writeFile(userDictFolder + "MyMod_English_French.VKB", dictBytes(tDictKind::user, {{0, 1, "a", "b"}})));
  qint32 count = 0;
  // The lower-case name finds the file stored as MyMod_English_French.VKB.
  EXPECT_TRUE(loadVkbFile(tempLists, userPath("mymod"), nullptr, 0, count, {}, {}, true));
  EXPECT_EQ(count, 1);
  // An overwrite replaces that file instead of adding a second one.
  tempLists[0].push_back(entry("c", "d", 0, {sp::translated}));
  ASSERT_TRUE(writeVkbFile(userPath("mymod")));
  // The folder still holds a single file, under its original letter case.
  EXPECT_EQ(QDir(userDictFolder).entryList(QDir::Files), QStringList{"MyMod_English_French.VKB"});
}

TEST_F(DictFilesTest, RoundTripsKeepEveryText) {
  // A UTF-16 surrogate pair (0xD83D is in the high range and 0xDE00 in the low range), control
  // characters, a quote, an alias tag, and a character outside Latin-1.
  const QString odd =
      QString(QChar(0xD83D)) + QChar(0xDE00) + QStringLiteral("\r\n\t\"<Alias=A>") + QChar(0x3000);
  vocabLists[0].push_back(entry(odd, QStringLiteral("日本語")));
  vocabLists[1].push_back(entry("", "empty source", 1));
  vocabLists[2].push_back(entry("empty translation", "", 2));
  writeCacheFile(cachePath("rt"));
  tSkyStrLists expected;
  // The swap keeps the written entries for comparison and leaves vocabLists empty for the read.
  expected.swap(vocabLists);
  qint32 count = 0;
  ASSERT_TRUE(loadCacheFile(cachePath("rt"), nullptr, 0, count));
  EXPECT_EQ(count, 3);
  for (int t = 0; t < 3; ++t) {
    ASSERT_EQ(vocabLists[t].size(), 1u);
    EXPECT_EQ(vocabLists[t][0]->gS, expected[t][0]->gS);
    EXPECT_EQ(vocabLists[t][0]->gTrans, expected[t][0]->gTrans);
    // The hash recomputed on reading matches the hash of the entry that was written.
    EXPECT_EQ(vocabLists[t][0]->hash, expected[t][0]->hash);
  }

  stringLists[0].push_back(entry(odd, "x", 0, {sp::incompleteTrans}));
  stringLists[1].push_back(entry("", "y", 1, {sp::translated}));
  // The empty source in list 1 is kept through a user dictionary as well.
  ASSERT_TRUE(saveVkbFile(userPath("rt"), false));
  tSkyStrLists back;
  ASSERT_TRUE(loadVkbFile(back, userPath("rt"), nullptr, 0, count, {}, {}, true));
  ASSERT_EQ(back[0].size(), 1u);
  EXPECT_EQ(back[0][0]->gS, odd);
  EXPECT_EQ(back[0][0]->sparams, sStrParams{sp::incompleteTrans});
  ASSERT_EQ(back[1].size(), 1u);
  EXPECT_EQ(back[1][0]->gTrans, QStringLiteral("y"));
}

// ---- damaged files -----------------------------------------------------------------------

TEST_F(DictFilesTest, DamagedFilesAreRefusedAndKeepWhatCameBefore) {
  const QByteArray good = hex("00 02000000 6100 02000000 6200"); // a=b
  struct rCase {
    const char *what;
    QByteArray tail;
  };
  const rCase cases[] = {
      {"list index above 2", hex("03 02000000 6300 02000000 6400")},
      {"odd source length", hex("00 03000000 630000 02000000 6400")},
      {"odd translation length", hex("00 02000000 6300 01000000 64")},
      {"source past the end", hex("00 10000000 6300")},
      {"translation past the end", hex("00 02000000 6300 10000000 6400")},
      {"huge even length", hex("00 FEFFFFFF 6300")},
      {"cut inside a length", hex("00 0200")},
      {"cut after the list index", hex("01")},
      {"cut before the translation", hex("00 02000000 6300")},
  };
  for (const rCase &c : cases) {
    for (tDictKind kind : {tDictKind::cache, tDictKind::user}) {
      SCOPED_TRACE(std::string(c.what) + (kind == tDictKind::cache ? " (cache)" : " (user)"));
      fakeHost.logLines.clear();
      fakeHost.dialogs.clear();
      // resetGlobals also clears the folders and languages, so the folders are kept across it and
      // the languages are set again.
      const QString cacheDir = cacheFolder, userDir = userDictFolder;
      resetGlobals();
      sourceLang = "english";
      destLang = "french";
      cacheFolder = cacheDir;
      userDictFolder = userDir;
      QByteArray bytes = dictMagicBytes(kind);
      // A user record carries a status byte after the list index.
      auto withStatus = [&](QByteArray rec) {
        if (kind == tDictKind::user && !rec.isEmpty())
          rec.insert(1, char(0));
        return rec;
      };
      // One good record, then the damaged tail.
      bytes += withStatus(good) + withStatus(c.tail);
      qint32 count = 0;
      bool ok;
      if (kind == tDictKind::cache) {
        ASSERT_TRUE(writeFile(cachePath("bad"), bytes));
        ok = loadCacheFile(cachePath("bad"), nullptr, 0, count);
      } else {
        ASSERT_TRUE(writeFile(userPath("bad"), bytes));
        ok = readVkbFile(tempLists, userPath("bad"), 0, count, {}, {}, false);
      }
      EXPECT_FALSE(ok);
      const tSkyStrLists &lists = kind == tDictKind::cache ? vocabLists : tempLists;
      // The good record read before the damage stays in the lists, though the reader returns
      // false.
      ASSERT_EQ(totalCount(lists), 1);
      EXPECT_EQ(lists[0][0]->gS, QStringLiteral("a"));
      ASSERT_EQ(fakeHost.dialogs.size(), 1);
      EXPECT_EQ(fakeHost.dialogs[0].flags, mbOk);
      // The cache message names only the file, while the user message gives the full path.
      EXPECT_EQ(fakeHost.dialogs[0].text, kind == tDictKind::cache
                                              ? QStringLiteral("Cache load error: bad_english_french.cache")
                                              : QStringLiteral("User dictionary %1: cut").arg(userPath("bad")));
    }
  }
}

TEST_F(DictFilesTest, AFolderStandingForTheFileIsAReadError) {
  ASSERT_TRUE(QDir().mkpath(cachePath("dir")));
  qint32 count = 0;
  // A folder where the file should be is reported as a load error, not passed over in silence like
  // a missing file.
  EXPECT_FALSE(loadCacheFile(cachePath("dir"), nullptr, 0, count));
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_TRUE(fakeHost.dialogs[0].text.contains("dir_english_french.cache"));
}

// ---- failed writes -----------------------------------------------------------------------

TEST_F(DictFilesTest, FailedWritesReportAndChangeNothing) {
  // Tests run as root, which ignores write bits: a folder in the file's place makes it fail.
  ASSERT_TRUE(QDir().mkpath(userPath("blocked")));
  ASSERT_TRUE(QDir().mkpath(cachePath("blocked")));
  stringLists[0].push_back(entry("a", "b", 0, {sp::validated}));
  tempLists[0].push_back(entry("c", "d", 0, {sp::translated}));
  isModified = true;

  EXPECT_FALSE(saveVkbFile(userPath("blocked"), false));
  // A failed save leaves isModified set, so the work still counts as unsaved.
  EXPECT_TRUE(isModified);
  EXPECT_FALSE(writeVkbFile(userPath("blocked")));
  // tempLists keeps its one entry after the failed write.
  EXPECT_EQ(tempLists[0].size(), 1u);
  ASSERT_EQ(fakeHost.dialogs.size(), 2);
  for (const tAskedQuestion &d : fakeHost.dialogs) {
    EXPECT_EQ(d.flags, mbOk);
    EXPECT_TRUE(d.text.contains("blocked_english_french.vkb")) << d.text.toStdString();
  }
  // writeCacheFile throws instead of showing a dialog, so the dialog count above covers only the
  // two dictionary writes.
  EXPECT_THROW(writeCacheFile(cachePath("blocked")), eDictWriteError);
  // The folder that blocked the write is still there.
  EXPECT_TRUE(QFileInfo(userPath("blocked")).isDir());
}

// ---- fuzz seeds --------------------------------------------------------------------------

namespace {
// count tags "<Alias=TagN>": distinct ones, or when one is given, that one count times.
QString manyTags(int count, int one = -1) {
  // For example, manyTags(2) gives "<Alias=Tag0><Alias=Tag1>", and manyTags(2, 5) gives
  // "<Alias=Tag5><Alias=Tag5>".
  QString out;
  for (int i = 0; i < count; ++i)
    out += QStringLiteral("<Alias=Tag%1>").arg(one < 0 ? i : one);
  return out;
}
} // namespace

TEST_F(DictFilesTest, WriteFuzzSeeds) {
  // The seeds are written under the build folder, in a folder named after the fuzz target.
  const QString dir = binaryDir() + QStringLiteral("/fuzz-seeds/fuzz_dictionary");
  ASSERT_TRUE(QDir().mkpath(dir));
  // The fuzz target reads the first byte as its choice of reader and flags, the rest as the file.
  const QList<QByteArray> files = {
      dictBytes(tDictKind::cache,
                {{0, 0, "Sword", QStringLiteral("Épée")}, {1, 0, "a", ""}, {2, 0, "Iron", "Fer"}}),
      dictBytes(tDictKind::user,
                {{0, 0x04, "Door", "Porte"}, {0, 0x01, "Door", "Porte"}, {2, 0x08, "", "x"}}),
      QByteArray("VKB2"),
      QByteArray("VKU2") + hex("00 00 FEFFFFFF"),
      // Many distinct tags in the source and the last one repeated in the translation: the
      // alias check of an entry read for editing once compared every pair.
      dictBytes(tDictKind::user, {{0, 1, manyTags(150), manyTags(150, 149)}}),
  };
  int n = 0;
  for (const QByteArray &file : files) {
    // Each file is written four times, once for each value of the leading mode byte.
    for (char mode : {'\0', '\1', '\2', '\3'}) {
      // Names are numbered with two digits, seed00 onward. QSaveFile commits each seed as a whole
      // or not at all.
      QSaveFile f(dir + QStringLiteral("/seed%1.bin").arg(n++, 2, 10, QLatin1Char('0')));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(1, mode) + file);
      ASSERT_TRUE(f.commit());
    }
  }
}
