// The availability report over generated game folders: loose tables in any letter case, the
// game file's archive beside the strings folder, and what a missing table does to a master.
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "dictionary/Lexm_cacheReport.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_stringTableBuilder.h"
#include "support/Lexm_testPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Extensions in list-index order. buildSkyrim upper-cases them for the english files on disk.
const char *const tableExts[3] = {".strings", ".dlstrings", ".ilstrings"};

// One table for list index t, holding a single text under ID 1. Both languages get the same bytes,
// because these tests only look at where each table is found.
QByteArray tableBytes(int t) {
  tStringTableBuilder b(t);
  b.add(1, QByteArrayLiteral("Iron Sword"));
  return b.build();
}

class CacheReport : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobals();
    resetUiTexts();
    // Texts that show their keys, so the lines read plainly in the expectations.
    resList().setLines({"fbk_Cacheinfo=Cacheinfo", "fbk_FileGen=FileGen %s", "fbk_NoFileGen=NoFileGen %s",
                        "fbk_Details=Details", "notFOUND=notFOUND", "FOUND=FOUND", "inBSA=inBSA",
                        "GenYES=GenYES", "GenNO=GenNO"});
    ASSERT_TRUE(tmp.isValid());
    // The game's own letter case: "Data/Strings", as an install on Linux keeps it.
    strings = tmp.path() + QStringLiteral("/Data/Strings/");
    ASSERT_TRUE(QDir().mkpath(strings));
  }
  // Resets again so that the texts and globals set for this test do not carry over to the next
  // one.
  void TearDown() override {
    resetUiTexts();
    resetGlobals();
  }

  // Opening with Truncate lets a test overwrite a file in place, as the damaged-archive loop does
  // with the archive.
  void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  // English loose in mixed case, French only in "Skyrim.BSA" under "strings"; skip names a
  // French table left out of the archive.
  void buildSkyrim(int skipFrenchTable = -1) {
    // Writes Skyrim_English.STRINGS, .DLSTRINGS and .ILSTRINGS.
    for (int t = 0; t < 3; ++t)
      writeFile(strings + QStringLiteral("Skyrim_English") + QString::fromLatin1(tableExts[t]).toUpper(),
                tableBytes(t));
    tBsaBuilder bsa;
    for (int t = 0; t < 3; ++t)
      if (t != skipFrenchTable)
        bsa.addFile(QStringLiteral("strings"), QStringLiteral("skyrim_french") + QLatin1String(tableExts[t]),
                    tableBytes(t));
    // The archive goes in Data/, beside the strings folder. A second call replaces it and rewrites
    // the loose tables.
    writeFile(tmp.path() + QStringLiteral("/Data/Skyrim.BSA"), bsa.build());
  }

  // Texts and kinds are checked separately, so a wrong colour and a wrong wording each fail on
  // their own.
  static QStringList texts(const tCacheReport &r) {
    QStringList out;
    for (const rReportLine &l : r)
      out << l.text;
    return out;
  }
  static QList<int> kinds(const tCacheReport &r) {
    QList<int> out;
    for (const rReportLine &l : r)
      out << l.kind;
    return out;
  }

  tFakeHost fakeHost; // an unexpected question fails the test: the report asks nothing
  // Removed along with everything in it when the test ends.
  QTemporaryDir tmp;
  QString strings;
};

TEST_F(CacheReport, LooseSourceAndArchivedDestinationMakeAGreenMaster) {
  buildSkyrim();
  // The languages are given in mixed case, but the lines show them, and the lookup finds them, in
  // lower case.
  const tCacheReport r = refreshReport(QStringLiteral("English"), QStringLiteral("FRENCH"), strings,
                                       {QStringLiteral("strings\\skyrim")});
  // Seven lines: a heading, the master's verdict, a details heading, one line per table, and an
  // empty line that closes the master.
  EXPECT_EQ(texts(r), (QStringList{"Cacheinfo", "FileGen skyrim", "Details",
                                   "  skyrim STRINGS: english [FOUND] french [inBSA] : GenYES",
                                   "  skyrim DLSTRINGS: english [FOUND] french [inBSA] : GenYES",
                                   "  skyrim ILSTRINGS: english [FOUND] french [inBSA] : GenYES", ""}));
  // Only the verdict and the table lines are coloured. The headings and the closing line stay
  // plain.
  EXPECT_EQ(kinds(r), (QList<int>{reportPlain, reportComplete, reportPlain, reportComplete, reportComplete,
                                  reportComplete, reportPlain}));
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
}

TEST_F(CacheReport, OneMissingTableTurnsTheWholeMasterRed) {
  for (int missing = 0; missing < 3; ++missing) {
    SCOPED_TRACE(missing);
    // Each pass rebuilds the folder and leaves one french table out of the archive.
    buildSkyrim(missing);
    const tCacheReport r = refreshReport(QStringLiteral("english"), QStringLiteral("french"), strings,
                                         {QStringLiteral("strings\\skyrim")});
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r[1].text, QStringLiteral("NoFileGen skyrim"));
    for (int t = 0; t < 3; ++t) {
      const rReportLine &line = r[3 + t];
      // One colour and one verdict for the master, whichever table is missing.
      EXPECT_EQ(line.kind, reportMissing);
      EXPECT_TRUE(line.text.endsWith(QStringLiteral(": GenNO"))) << line.text.toStdString();
      // Each line names its table, so the one that is missing can be told.
      EXPECT_TRUE(line.text.startsWith(QStringLiteral("  skyrim %1: ").arg(stringTableNames[size_t(t)])))
          << line.text.toStdString();
      // Only the line of the table that was left out shows the french side as not found.
      EXPECT_EQ(line.text.contains(QStringLiteral("french [notFOUND]")), t == missing)
          << line.text.toStdString();
    }
    EXPECT_EQ(r[1].kind, reportMissing);
  }
}

TEST_F(CacheReport, EachVocabularyLineIsOneMasterNamedFromItsNinthCharacter) {
  buildSkyrim();
  const tCacheReport r =
      refreshReport(QStringLiteral("english"), QStringLiteral("french"), strings,
                    {QStringLiteral("  STRINGS\\Skyrim  "), QStringLiteral("strings\\dawnguard")});
  // One heading, then six lines for each master. r[7] = 1 + 6 is dawnguard's verdict, and r[9] is
  // its first table line.
  ASSERT_EQ(r.size(), 1 + 6 + 6);
  EXPECT_EQ(r[1].text, QStringLiteral("FileGen skyrim"));
  EXPECT_EQ(r[7].text, QStringLiteral("NoFileGen dawnguard"));
  EXPECT_EQ(r[9].text, QStringLiteral("  dawnguard STRINGS: english [notFOUND] french [notFOUND] : GenNO"));
  EXPECT_EQ(r[9].kind, reportMissing);
}

TEST_F(CacheReport, FolderFindsTheSameWithOrWithoutSeparatorInAnyCase) {
  buildSkyrim();
  // Each call below gives the same folder in a different form: with its trailing separator,
  // without it, and in other letter case.
  const rMasterTables a = findMasterTables(QStringLiteral("english"), QStringLiteral("french"),
                                           QStringLiteral("skyrim"), strings);
  const rMasterTables b = findMasterTables(QStringLiteral("english"), QStringLiteral("french"),
                                           QStringLiteral("skyrim"), strings.chopped(1));
  // The folder as the user may type it, in another letter case than the disk's.
  const rMasterTables c =
      findMasterTables(QStringLiteral("english"), QStringLiteral("french"), QStringLiteral("skyrim"),
                       tmp.path() + QStringLiteral("/data/STRINGS"));
  EXPECT_TRUE(a.complete());
  EXPECT_EQ(a.state, b.state);
  EXPECT_EQ(a.state, c.state);
  // state is indexed [table][language]: table 2 is .ilstrings, language 0 is english and language
  // 1 is french.
  EXPECT_EQ(a.state[2][0], tableLoose);
  EXPECT_EQ(a.state[2][1], tableInArchive);
}

TEST_F(CacheReport, EmptyFolderFindsNothingEvenBesideTheWorkingFolder) {
  // Tables in the working folder must not count for a folder that was never chosen.
  buildSkyrim();
  const QString before = QDir::currentPath();
  // The working folder is set to the very strings folder and is put back before the checks.
  ASSERT_TRUE(QDir::setCurrent(strings));
  const rMasterTables r = findMasterTables(QStringLiteral("english"), QStringLiteral("french"),
                                           QStringLiteral("skyrim"), QString());
  QDir::setCurrent(before);
  EXPECT_FALSE(r.complete());
  for (const auto &table : r.state)
    EXPECT_EQ(table, (std::array<int, 2>{tableNotFound, tableNotFound}));
}

TEST_F(CacheReport, DamagedArchiveOnlyShowsAsNotFound) {
  buildSkyrim();
  // A header cut short, an empty file, and forty bytes of 0xff. The first needs its length of 11
  // because it holds a zero byte.
  for (const QByteArray &bytes : {QByteArray("BSA\0garbage", 11), QByteArray(), QByteArray(40, '\xff')}) {
    writeFile(tmp.path() + QStringLiteral("/Data/Skyrim.BSA"), bytes);
    const rMasterTables r = findMasterTables(QStringLiteral("english"), QStringLiteral("french"),
                                             QStringLiteral("skyrim"), strings);
    // A damaged archive does not hide the loose english table.
    EXPECT_EQ(r.state[0][0], tableLoose);
    EXPECT_EQ(r.state[0][1], tableNotFound);
    EXPECT_FALSE(r.complete());
  }
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
}

TEST_F(CacheReport, RealDamagedArchivesOnlyShowAsNotFound) {
  REQUIRE_TEST_DATA();
  buildSkyrim();
  const QString dir = testDataDir() + QStringLiteral("/bsa/tes4_invalid_test/");
  const QStringList names = QDir(dir).entryList({QStringLiteral("*.bsa")}, QDir::Files);
  ASSERT_FALSE(names.isEmpty());
  for (const QString &name : names) {
    SCOPED_TRACE(name.toStdString());
    // QFile::copy does not overwrite an existing file, so the previous archive is removed first.
    QFile::remove(tmp.path() + QStringLiteral("/Data/Skyrim.BSA"));
    ASSERT_TRUE(QFile::copy(dir + name, tmp.path() + QStringLiteral("/Data/Skyrim.BSA")));
    const tCacheReport r = refreshReport(QStringLiteral("english"), QStringLiteral("french"), strings,
                                         {QStringLiteral("strings\\skyrim")});
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r[3].text, QStringLiteral("  skyrim STRINGS: english [FOUND] french [notFOUND] : GenNO"));
  }
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
}

TEST_F(CacheReport, LooseTableIsPreferredToTheArchive) {
  buildSkyrim();
  // A loose french .dlstrings is added beside the one in the archive.
  writeFile(strings + QStringLiteral("skyrim_french.dlstrings"), tableBytes(1));
  const rMasterTables r = findMasterTables(QStringLiteral("english"), QStringLiteral("french"),
                                           QStringLiteral("skyrim"), strings);
  EXPECT_EQ(r.state[0][1], tableInArchive);
  // The other french tables are still found in the archive; only the .dlstrings one is now loose.
  EXPECT_EQ(r.state[1][1], tableLoose);
}

} // namespace
