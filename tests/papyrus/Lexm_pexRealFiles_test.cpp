// The 60 real compiled scripts of the test data: every one reads whole, writes back byte for
// byte, survives a translation of every offered string, and offers what a translator should
// see (event names compared by the script, never actor-value names).
#include "Lexm_pexTestSupport.h"

#include "core/Lexm_files.h"
#include "papyrus/Lexm_pexEntries.h"
#include "papyrus/Lexm_pexWrite.h"
#include "support/Lexm_testFiles.h"
#include "support/Lexm_testPaths.h"

#include <QDir>

namespace {

// All real scripts live in one folder under the test data.
QString scriptFolder() {
  return testDataDir() + QStringLiteral("/pex/campfire");
}

QStringList scriptFiles() {
  // Sorting by name keeps the file order, and so the order of failures, stable.
  return QDir(scriptFolder()).entryList({QStringLiteral("*.pex")}, QDir::Files, QDir::Name);
}

class PexRealFiles : public PexTest {
protected:
  void SetUp() override {
    PexTest::SetUp();
    REQUIRE_TEST_DATA();
  }
  // The bytes are kept so a test can compare written output against the original file.
  bool load(const QString &name) {
    bytes = readTestFile(scriptFolder() + u'/' + name);
    return parse(bytes);
  }
  QByteArray bytes;
};

TEST_F(PexRealFiles, AllReadWholeAndWriteBackByteForByte) {
  const QStringList files = scriptFiles();
  // The count pins the data set: a missing or extra file fails here, not silently.
  ASSERT_EQ(files.size(), 60);
  for (const QString &name : files) {
    ASSERT_TRUE(load(name)) << name.toStdString();
    EXPECT_TRUE(sc.bodyComplete) << name.toStdString();
    const QStringList &h = sc.pexFeedback.header;
    EXPECT_TRUE(h.value(0).startsWith(QStringLiteral("PapyrusVersion: 3.2 - 0100 - "))) << name.toStdString();
    EXPECT_TRUE(h.contains(QStringLiteral("\tconditional 1"))) << name.toStdString();
    EXPECT_TRUE(h.contains(QStringLiteral("\thidden 0"))) << name.toStdString();
    EXPECT_TRUE(h.join(u'\n').contains(QStringLiteral("debugTableCount: "))) << name.toStdString();
    for (const rPex &e : sc.pexStringTable) {
      // Each raw string is below 0x80 and has no CR or NUL, so decoding and encoding it again
      // gives the same bytes. The "same" round trip below relies on this.
      const bool plainAscii = std::all_of(e.raw.begin(), e.raw.end(),
                                          [](char c) { return uchar(c) < 0x80 && c != '\r' && c != 0; });
      EXPECT_TRUE(plainAscii) << name.toStdString();
    }

    // Untouched, and with every text given again as decoded: the same bytes.
    const tPexTexts untouched(sc.pexStringTable.size());
    EXPECT_EQ(pexBuildFile(sc, untouched, nullptr), bytes) << name.toStdString();
    tPexTexts same;
    for (const rPex &e : sc.pexStringTable)
      same.emplace_back(e.s);
    EXPECT_EQ(pexBuildFile(sc, same, nullptr), bytes) << name.toStdString();
  }
  EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST_F(PexRealFiles, EveryOfferedStringTranslatedKeepsHeadTailAndBody) {
  for (const QString &name : scriptFiles()) {
    ASSERT_TRUE(load(name));
    // Only head and tail are copied, because the parse of the written bytes replaces everything in
    // sc.
    const tPexScript before = [&] {
      tPexScript copy;
      copy.pexHead = sc.pexHead;
      copy.pexTail = sc.pexTail;
      return copy;
    }();
    tPexTexts texts(sc.pexStringTable.size());
    QStringList expected;
    for (size_t i = 0; i < sc.pexStringTable.size(); ++i) {
      const rPex &e = sc.pexStringTable[i];
      // Only offered strings are replaced. The replacement holds non-ASCII letters, guillemets and
      // CJK characters, so its encoding takes several bytes per character and every later length
      // must shift.
      if (e.auth)
        texts[i] = QStringLiteral("Übersetzt «%1» 翻訳").arg(e.s);
      // The expected text is the translation where one was given, otherwise the text as read.
      expected << (texts[i] ? *texts[i] : e.s);
    }
    const QByteArray written = pexBuildFile(sc, texts, nullptr);
    const size_t objects = sc.pexObjects.size();
    ASSERT_TRUE(parse(written)) << name.toStdString();
    EXPECT_TRUE(sc.bodyComplete) << name.toStdString();
    EXPECT_EQ(sc.pexHead, before.pexHead) << name.toStdString();
    EXPECT_EQ(sc.pexTail, before.pexTail) << name.toStdString();
    EXPECT_EQ(sc.pexObjects.size(), objects) << name.toStdString();
    QStringList read;
    for (const rPex &e : sc.pexStringTable)
      read << e.s;
    EXPECT_EQ(read, expected) << name.toStdString();
  }
}

TEST_F(PexRealFiles, HeaderFieldsAsStored) {
  ASSERT_TRUE(load(QStringLiteral("_Frost_FallbackReceiverMain.pex")));
  EXPECT_EQ(sc.pexFeedback.header.value(0),
            QStringLiteral("PapyrusVersion: 3.2 - 0100 - (TimeData: 091D0D5800000000)"));
  ASSERT_TRUE(load(QStringLiteral("_DE_ConditionValues.pex")));
  ASSERT_FALSE(sc.pexObjects.empty());
  EXPECT_EQ(sc.pexObjects[0]->userFlags, 0x02000000u);
}

TEST_F(PexRealFiles, EventNamesAreOfferedAndCompared) {
  ASSERT_TRUE(load(QStringLiteral("_Frost_FallbackReceiverMain.pex")));
  EXPECT_EQ(sc.pexStringTable.size(), 40u);
  // Only strings 31 and 34 are offered. Building entries marks both with pexWarn, since the script
  // compares them.
  EXPECT_EQ(offered(), (std::vector<int>{31, 34}));
  tSkyStrList entries;
  buildPexEntries(sc, true, entries);
  for (const int i : {31, 34})
    EXPECT_TRUE(entries[size_t(i)]->has(sStrInternalParam::pexWarn)) << i;
}

TEST_F(PexRealFiles, ActorValueNamesAreNotOfferedOnceTheirFunctionsAreListed) {
  const QString name = QStringLiteral("_Frost_PlayerSpeedEffectScript.pex");
  ASSERT_TRUE(load(name));
  EXPECT_EQ(sc.pexStringTable.size(), 32u);
  EXPECT_EQ(offeredTexts(), (QStringList{QStringLiteral("SpeedMult"), QStringLiteral("CarryWeight")}));

  // Listing DAMAGEAV is enough to stop SpeedMult and CarryWeight, the names passed to it. The
  // shipped list must do the same.
  procs = {QStringLiteral("DAMAGEAV")};
  ASSERT_TRUE(load(name));
  EXPECT_EQ(offeredTexts(), QStringList());

  procs = loadTextList(sourceDir() + QStringLiteral("/data/pexNoTransProc.txt"), true, false);
  ASSERT_TRUE(load(name));
  EXPECT_EQ(offeredTexts(), QStringList());
}

TEST_F(PexRealFiles, TheLargestScriptOffersItsKeysUnlessLocked) {
  procs = loadTextList(sourceDir() + QStringLiteral("/data/pexNoTransProc.txt"), true, false);
  ASSERT_TRUE(load(QStringLiteral("_Frost_SkyUIConfigPanelScript.pex")));
  // The size pins which file this is, because the key count below depends on it.
  ASSERT_EQ(bytes.size(), 125719);
  int keys = 0;
  for (const rPex &e : sc.pexStringTable)
    if (e.s.startsWith(u'$')) {
      ++keys;
      EXPECT_TRUE(e.auth) << e.s.toStdString();
    }
  EXPECT_EQ(keys, 268);
  // The splash page's file path goes to the menu framework's loader: never offered.
  EXPECT_FALSE(entry(QStringLiteral("frostfall/frostfall_splash.swf")).auth);

  // Every $ key carries pexNoTrans exactly when entries are built locked.
  for (const bool locked : {true, false}) {
    tSkyStrList entries;
    buildPexEntries(sc, locked, entries);
    ASSERT_EQ(entries.size(), sc.pexStringTable.size());
    for (const auto &sk : entries)
      if (sk->gS.startsWith(u'$'))
        EXPECT_EQ(sk->has(sStrInternalParam::pexNoTrans), locked) << sk->gS.toStdString();
  }
}

} // namespace
