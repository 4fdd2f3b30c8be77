/*
 * Tests the building of dictionary caches over a generated game folder, with loose english tables
 * under Data/Strings/ and french ones packed in a Data/<name>.bsa archive. Each test writes its
 * tables with tStringTableBuilder and its archives with tBsaBuilder. It then runs buildCacheEntry,
 * buildCache or rebuildCacheJob. Last, it reads the written cache back with cacheRecords, or
 * checks vocabLists and the fake host's log lines and dialogs. The job hooks are recorded as text,
 * so the order in which the job calls them can be compared as one list.
 */
#include "dictionary/Lexm_cacheBuild.h"

#include "Lexm_dictTestSupport.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_exactTranslate.h"
#include "dictionary/Lexm_vocabCatalog.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_stringTableBuilder.h"

#include <cstring>

using namespace dicttest;

namespace {

using sp = sStrParam;
using si = sStrInternalParam;

// One text of a string table: the ID it is stored under and its raw bytes.
struct rText {
  quint32 id;
  QByteArray bytes; // as the table stores them (windows-1252 here)
};

// Builds the bytes of one string table for list index listIndex, adding the texts in the order
// given. The tests pair 0 with .strings, 1 with .dlstrings and 2 with .ilstrings.
QByteArray table(int listIndex, std::initializer_list<rText> texts) {
  tStringTableBuilder b(listIndex);
  for (const rText &t : texts)
    b.add(t.id, t.bytes);
  return b.build();
}

// Records each hook call as one line of text. A test can then compare the whole sequence of calls
// a job made against an expected list.
class tJobRecorder : public tDictJobHooks {
public:
  QStringList events;
  void beginJob(const QString &text) override { events << "begin " + text; }
  void endJob() override { events << "end"; }
  void clearLoadedData() override { events << "clearLoadedData"; }
  void showStatus(const QString &text) override { events << "status " + text; }
};

// A game folder: Data/Strings/ for the loose tables and Data/<name>.bsa beside it.
class CacheBuildTest : public DictTest {
protected:
  // The strings folder sits inside Data/, and each game file's archive goes in Data/ itself. The
  // pairing test shows the build finds the archive there from the strings folder alone.
  void SetUp() override {
    DictTest::SetUp();
    dataFolder = appFolder + QStringLiteral("Data/");
    stringsFolder = dataFolder + QStringLiteral("Strings/");
    ASSERT_TRUE(QDir().mkpath(stringsFolder));
  }

  // The game file "skyrim": english loose (in the letter case the game ships), french only in
  // the archive, compressed, with embedded names.
  void makeSkyrim() {
    // The .STRINGS name is in upper case and the other two in lower case, so the lookup must
    // ignore letter case. ID 3 exists only in english, ID 4 only in french, and ID 5 repeats the
    // pair of ID 2.
    ASSERT_TRUE(writeFile(stringsFolder + "Skyrim_English.STRINGS",
                          table(0, {{1, "Iron Sword"}, {2, "Shield"}, {3, "Only english"}, {5, "Shield"}})));
    ASSERT_TRUE(writeFile(stringsFolder + "skyrim_english.dlstrings", table(1, {{10, "A long book text."}})));
    ASSERT_TRUE(writeFile(stringsFolder + "skyrim_english.ilstrings", table(2, {{20, "Hello there"}})));
    tBsaBuilder bsa(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames | tBsaBuilder::compressed |
                             tBsaBuilder::embeddedNames);
    // \x65 is a plain 'e', written as an escape so that the \xE9 escape before it does not take it
    // in as a further hex digit.
    bsa.addFile(
        "strings", "skyrim_french.strings",
        table(0, {{1, "\xC9p\xE9\x65 de fer"}, {2, "Bouclier"}, {4, "Only french"}, {5, "Bouclier"}}));
    bsa.addFile("strings", "skyrim_french.dlstrings", table(1, {{10, "Un long texte de livre."}}));
    bsa.addFile("strings", "skyrim_french.ilstrings", table(2, {{20, "Bonjour"}}));
    ASSERT_TRUE(writeFile(dataFolder + "Skyrim.bsa", bsa.build()));
  }

  // Reads the cache written for name back as "listIndex source=trans" lines, in file order. A file
  // without the VKB2 magic gives the single line <no cache>, so the comparison fails with a
  // readable message.
  QStringList cacheRecords(const QString &name) {
    const QByteArray bytes = readFile(cachePath(name));
    QStringList out;
    if (!bytes.startsWith("VKB2"))
      return {QStringLiteral("<no cache>")};
    tByteReader r(bytes);
    // The record reader starts at the first record, just after the four-byte magic.
    r.skip(4);
    tDictRecordReader records(r, tDictKind::cache);
    rDictRecord rec;
    while (records.next(rec))
      out << QStringLiteral("%1 %2=%3").arg(rec.listIndex).arg(rec.source, rec.trans);
    return out;
  }

  QString dataFolder;
  // Filled by refreshVocabTree and expected to be empty again after the rebuild job.
  tVocabCatalog catalog;
  // Given to every job call, so the events it records can be checked afterwards.
  tJobRecorder hooks;
};

} // namespace

TEST_F(CacheBuildTest, VocabularyLinesNameTheGameFileAndTheCache) {
  // The line is trimmed and lower-cased, then its first eight characters are dropped. "Strings\"
  // is exactly eight characters long.
  EXPECT_EQ(vocabLineGameFile(QStringLiteral("  Strings\\Skyrim \t")), QStringLiteral("skyrim"));
  // Separators further in are kept, so a game file can name a subfolder.
  EXPECT_EQ(vocabLineGameFile(QStringLiteral("strings/dlc/Dawnguard")), QStringLiteral("dlc/dawnguard"));
  // The cache name keeps only what follows the last slash or backslash.
  EXPECT_EQ(vocabCacheName(QStringLiteral("dlc/dawnguard")), QStringLiteral("dawnguard"));
  EXPECT_EQ(vocabCacheName(QStringLiteral("dlc\\hearth")), QStringLiteral("hearth"));
  // The eight characters are dropped whatever they are, with no check for a "strings" prefix.
  // "other line" keeps "ne", its ninth character onward.
  EXPECT_EQ(vocabLineGameFile(QStringLiteral("other line")), QStringLiteral("ne"));
}

TEST_F(CacheBuildTest, PairsLooseSourceWithArchivedTranslationById) {
  makeSkyrim();
  // Line index 0 is passed, so the IDs built here start from 200000.
  buildCacheEntry(0, stringsFolder, "skyrim");
  // IDs 1, 2 and 5 pair up. ID 4 has no english source and never appears.
  ASSERT_EQ(vocabLists[0].size(), 3u); // ID 3 has no translation
  for (const auto &sk : vocabLists[0]) {
    EXPECT_TRUE(sk->has(si::matchedIDfound));
    EXPECT_GT(sk->id, 200000u); // (line index + 1) * 200000 keeps the game files apart
  }
  EXPECT_EQ(vocabLists[0][0]->id, 200001u);
  EXPECT_EQ(vocabLists[0][0]->gTrans, QStringLiteral("Épée de fer"));
  EXPECT_TRUE(fakeHost.logged("Reading file"));
  EXPECT_TRUE(fakeHost.logged("Reading archive"));
  // The one english-only string, ID 3, gives exactly one line with this text.
  EXPECT_EQ(fakeHost.logLines.count("Strings without translation dropped"), 1);
}

TEST_F(CacheBuildTest, TheJobWritesOneCachePerLineAndTranslatesAfterwards) {
  makeSkyrim();
  // Only the english tables of "dawnguard": three of its six are missing.
  ASSERT_TRUE(writeFile(stringsFolder + "dawnguard_english.strings", table(0, {{1, "Bow"}})));
  ASSERT_TRUE(writeFile(stringsFolder + "dawnguard_english.dlstrings", table(1, {})));
  ASSERT_TRUE(writeFile(stringsFolder + "dawnguard_english.ilstrings", table(2, {})));
  // Skyrim has all six tables and dawnguard only its three english ones. "other line" names the
  // game file "ne", which has none.
  vocabularyList = {"Strings\\Skyrim", "strings\\Dawnguard", "other line"};
  // A loaded leftover that the job must clear before it builds.
  vocabLists[0].push_back(entry("left", "over"));
  vocabLoaded = true;
  refreshVocabTree(catalog);

  rebuildCacheJob(catalog, hooks);
  // Loaded data is cleared before the job begins, and a single status line covers the whole build.
  EXPECT_EQ(hooks.events,
            QStringList({"clearLoadedData", "begin Building caches", "status Building", "end"}));
  EXPECT_FALSE(vocabLoaded);
  EXPECT_EQ(totalCount(vocabLists), 0);
  EXPECT_EQ(catalog.count(), 0);

  // Equal pairs are written once; tables in order, each in ID order.
  EXPECT_EQ(cacheRecords("skyrim"),
            QStringList({QStringLiteral("0 Iron Sword=Épée de fer"), "0 Shield=Bouclier",
                         "1 A long book text.=Un long texte de livre.", "2 Hello there=Bonjour"}));
  EXPECT_TRUE(fakeHost.logged("Missing tables of dawnguard"));
  // A line whose tables are missing still gets a cache, holding the magic alone.
  EXPECT_EQ(readFile(cachePath("dawnguard")), QByteArray("VKB2"));
  EXPECT_EQ(readFile(cachePath("ne")), QByteArray("VKB2"));

  // The new caches translate a loaded file.
  refreshVocabTree(catalog);
  loadDictionaries(catalog, hooks);
  stringLists[0].push_back(tSkyStr::init("Iron Sword", "", 0, 1, 99, {}, {}, nullptr, true));
  stringLists[0].push_back(tSkyStr::init("Only english", "", 0, 3, 99, {}, {}, nullptr, true));
  stringLists[2].push_back(tSkyStr::init("Hello there", "", 2, 20, 99, {}, {}, nullptr, true));
  exactTranslateAll(hooks);
  EXPECT_EQ(stringLists[0][0]->gTrans, QStringLiteral("Épée de fer"));
  EXPECT_EQ(stringLists[0][0]->sparams, sStrParams{sp::translated});
  // A string that no cache knows keeps its source text as its translation, and its LDResult stays
  // 99.
  EXPECT_EQ(stringLists[0][1]->gTrans, QStringLiteral("Only english"));
  EXPECT_EQ(stringLists[0][1]->LDResult, 99.0f);
  EXPECT_EQ(stringLists[2][0]->gTrans, QStringLiteral("Bonjour"));
  // "Only english" is the one string not found: 1 of 3 is shown as 33.3%.
  EXPECT_EQ(fakeHost.logLines.last(), QStringLiteral("All: 1 not found of 3 (33.3%)"));
}

TEST_F(CacheBuildTest, EveryTableInsideTheArchive) {
  // No compression flag here, and nothing is loose: both languages come only from hearth.bsa.
  tBsaBuilder bsa(103, tBsaBuilder::folderNames | tBsaBuilder::fileNames);
  for (const char *lang : {"english", "french"}) {
    const bool fr = QByteArray(lang) == "french";
    bsa.addFile("strings", QStringLiteral("hearth_%1.strings").arg(lang),
                table(0, {{7, fr ? "Maison" : "House"}}), true);
    bsa.addFile("strings", QStringLiteral("hearth_%1.dlstrings").arg(lang), table(1, {}));
    bsa.addFile("strings", QStringLiteral("hearth_%1.ilstrings").arg(lang), table(2, {}));
  }
  ASSERT_TRUE(writeFile(dataFolder + "hearth.bsa", bsa.build()));
  vocabularyList = {"strings\\hearth"};
  buildCache(hooks);
  // The empty dlstrings and ilstrings tables add no records.
  EXPECT_EQ(cacheRecords("hearth"), QStringList({"0 House=Maison"}));
}

// A table the archive lists but cannot give (here one declaring 4 GB) is named in the log
// with the archive's message, not skipped in silence.
TEST_F(CacheBuildTest, AnArchivedTableThatCannotBeReadIsNamedInTheLog) {
  tBsaBuilder bsa(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames | tBsaBuilder::compressed);
  for (const char *lang : {"english", "french"}) {
    const bool fr = QByteArray(lang) == "french";
    bsa.addFile("strings", QStringLiteral("hearth_%1.strings").arg(lang),
                table(0, {{7, fr ? "Maison" : "House"}}));
    bsa.addFile("strings", QStringLiteral("hearth_%1.dlstrings").arg(lang), table(1, {}));
    bsa.addFile("strings", QStringLiteral("hearth_%1.ilstrings").arg(lang), table(2, {}));
  }
  // Index 4 counts the files in the order they were added: english .strings, .dlstrings and
  // .ilstrings, then french .strings, then french .dlstrings.
  bsa.setOriginalSize(4, 0xFFFFFFFFu); // hearth_french.dlstrings
  ASSERT_TRUE(writeFile(dataFolder + "hearth.bsa", bsa.build()));
  vocabularyList = {"strings\\hearth"};
  buildCache(hooks);
  // The unreadable table would have been empty anyway, so the cache is unchanged and the build
  // goes on past it.
  EXPECT_EQ(cacheRecords("hearth"), QStringList({"0 House=Maison"}));
  const QStringList named = fakeHost.logLines.filter(QStringLiteral("hearth_french.dlstrings"));
  ASSERT_EQ(named.size(), 1) << fakeHost.logLines.join(u'|').toStdString();
  // The declared size 0xFFFFFFFF appears in the log line in decimal.
  EXPECT_TRUE(named[0].contains(QStringLiteral("4294967295"))) << named[0].toStdString();
}

TEST_F(CacheBuildTest, ACacheThatCannotBeWrittenIsReportedAndTheBuildGoesOn) {
  makeSkyrim();
  // Two %s places, filled with the cache path and the system's cause, as the expected dialog text
  // below shows.
  resList().setLines({"Fbk_SavedErrorWhy=Not saved: %s (%s)"});
  // The second line has no tables. Its cache is still written after the first one fails.
  vocabularyList = {"strings\\skyrim", "strings\\missing"};
  // Tests run as root, which ignores write bits: a folder in the cache's place makes it fail.
  ASSERT_TRUE(QDir().mkpath(cachePath("skyrim")));
  rebuildCacheJob(catalog, hooks);
  // The job still reaches its end after the failed write.
  EXPECT_EQ(hooks.events.last(), "end");
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_TRUE(fakeHost.dialogs[0].text.contains("skyrim_english_french.cache"));
  // Said as a save that failed, with the system's cause.
  EXPECT_EQ(fakeHost.dialogs[0].text, QStringLiteral("Not saved: %1 (%2)")
                                          .arg(cachePath("skyrim"), QString::fromLocal8Bit(::strerror(EISDIR))));
  EXPECT_EQ(readFile(cachePath("missing")), QByteArray("VKB2"));
  // Nothing stays loaded, whether or not a write failed.
  EXPECT_EQ(totalCount(vocabLists), 0);
}
