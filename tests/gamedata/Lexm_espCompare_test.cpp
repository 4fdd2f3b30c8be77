// The plugin compare's matching and transfer: records by form ID, fields by signature and
// order, the overwrite filters, the consumed compared fields, the twin and field-count
// warnings, and the code page of the compared texts. The loaded side is read into the plugin
// tree with an entry per translatable field, as the plain-plugin load makes them.
#include "Lexm_pluginTestSupport.h"

#include "gamedata/Lexm_espCompare.h"
#include "support/Lexm_pluginEntries.h"
#include "support/Lexm_testFiles.h"
#include "support/Lexm_testPaths.h"

namespace {

using tP = tPluginBuilder;

class EspCompare : public PluginTest {
protected:
  void SetUp() override {
    PluginTest::SetUp();
    currentMode = modeEsp;
    destLang = QStringLiteral("french");
  }
  void TearDown() override {
    clearEsp();
    entries.clear();
    PluginTest::TearDown();
  }

  // Reads the loaded plugin and gives each translatable field its entry (source = its text).
  void load(const QByteArray &bytes) {
    ASSERT_TRUE(readTree(bytes));
    tSkyStrLists lists;
    makePluginEntries(lists, false);
    for (tSkyStrList &l : lists)
      for (auto &sk : l)
        entries.push_back(std::move(sk));
  }
  // Reads the compared plugin flat and sorted, as the compare job does.
  void compared(const QByteArray &bytes) {
    ASSERT_TRUE(readFlat(bytes));
    sortEspCompareList();
  }
  tSkyStr &entry(const char *source) {
    for (const auto &sk : entries)
      if (sk->gS == QLatin1String(source))
        return *sk;
    ADD_FAILURE() << "no entry " << source;
    return *entries.front();
  }

  tSkyStrList entries;
};

bool warned(const tSkyStr &sk) {
  return sk.has(sStrInternalParam::Warning);
}
bool bigWarned(const tSkyStr &sk) {
  return sk.has(sStrInternalParam::bigWarning);
}

} // namespace

TEST_F(EspCompare, EachFilterDecidesWhichStringsTakeTheComparedText) {
  const auto plugin = [](const char *a, const char *b, const char *c, const char *d) {
    return tP()
        .add(tP::group("WEAP", 0,
                       {tP::record("WEAP", 0x10, {tP::text("EDID", "w1"), tP::text("FULL", a)}),
                        tP::record("WEAP", 0x11, {tP::text("EDID", "w2"), tP::text("FULL", b)}),
                        tP::record("WEAP", 0x12, {tP::text("EDID", "w3"), tP::text("FULL", c)}),
                        tP::record("WEAP", 0x13, {tP::text("EDID", "w4"), tP::text("FULL", d)})}))
        .build();
  };
  struct tCase {
    int filterIndex;
    std::array<const char *, 4> expected; // open, translated, validated, selected
  };
  const tCase cases[] = {
      {0, {"Epee", "Hache", "Arc", "Dague"}}, {1, {"Epee", "old", "Arc", "Dague"}},
      {2, {"Epee", "old", "old", "Dague"}},   {3, {"old", "old", "old", "Dague"}},
      {9, {"Epee", "Hache", "Arc", "Dague"}}, // no such item: every string
  };
  for (const tCase &c : cases) {
    clearEsp();
    entries.clear();
    load(plugin("Sword", "Axe", "Bow", "Dagger"));
    compared(plugin("Epee", "Hache", "Arc", "Dague"));
    ASSERT_EQ(entries.size(), 4u);
    for (const auto &sk : entries)
      sk->setTrans(QStringLiteral("old"));
    entry("Sword").sInternalparams.include(sStrInternalParam::nTrans);
    entry("Axe").sparams = {sStrParam::translated};
    entry("Axe").sInternalparams.include(sStrInternalParam::nTransUser);
    entry("Bow").sparams = {sStrParam::validated};
    fakeHost.selected = {&entry("Dagger")};

    applyEspCompare(stringFilterFor(c.filterIndex), false);
    const char *sources[4] = {"Sword", "Axe", "Bow", "Dagger"};
    for (int i = 0; i < 4; ++i) {
      const tSkyStr &sk = entry(sources[i]);
      EXPECT_EQ(sk.gTrans, QLatin1String(c.expected[size_t(i)])) << c.filterIndex << " " << sources[i];
      if (sk.gTrans != QLatin1String("old")) {
        // Partial, not validated, and no longer a dictionary result.
        EXPECT_EQ(sk.sparams, sStrParams{sStrParam::incompleteTrans}) << sources[i];
        EXPECT_FALSE(sk.has(sStrInternalParam::nTrans) || sk.has(sStrInternalParam::nTransUser));
        EXPECT_FALSE(warned(sk));
      }
    }
  }
}

TEST_F(EspCompare, TwinFieldsTakeTheirTextsInOrderWithWarningsAndARefusedFieldIsStillConsumed) {
  struct tCase {
    const char *what;
    int filterIndex;
    bool firstTranslated;
    bool extraComparedField;
    const char *first;
    const char *second;
    bool firstWarned;
    bool secondWarned;
    bool big;
  };
  const tCase cases[] = {
      {"both taken", 0, false, false, "Un", "Deux", true, true, false},
      {"compared record has another field", 0, false, true, "Un", "Deux", true, true, true},
      // The first is already translated: its compared twin is consumed all the same, so the
      // second takes the second text, not the first.
      {"first refused", 1, true, false, "mine", "Deux", false, true, false},
      {"first refused, field counts differ", 1, true, true, "mine", "Deux", false, true, true},
  };
  for (const tCase &c : cases) {
    clearEsp();
    entries.clear();
    load(tP().add(tP::record("BOOK", 0x20,
                             {tP::text("EDID", "bk"), tP::text("DESC", "One"), tP::text("DESC", "Two"),
                              tP::field("DATA", "\x01\x02")}))
             .build());
    std::vector<rPluginField> fields = {tP::text("EDID", "bk"), tP::text("DESC", "Un"),
                                        tP::text("DESC", "Deux")};
    if (c.extraComparedField)
      fields.push_back(tP::text("FULL", "Livre"));
    compared(tP().add(tP::record("BOOK", 0x20, fields)).build());
    if (c.firstTranslated) {
      entry("One").setTrans(QStringLiteral("mine"));
      entry("One").sparams = {sStrParam::translated};
    }
    applyEspCompare(stringFilterFor(c.filterIndex), false);
    EXPECT_EQ(entry("One").gTrans, QLatin1String(c.first)) << c.what;
    EXPECT_EQ(entry("Two").gTrans, QLatin1String(c.second)) << c.what;
    EXPECT_EQ(warned(entry("One")), c.firstWarned) << c.what;
    EXPECT_EQ(warned(entry("Two")), c.secondWarned) << c.what;
    EXPECT_EQ(bigWarned(entry("One")), c.big && c.firstWarned) << c.what;
    EXPECT_EQ(bigWarned(entry("Two")), c.big && c.secondWarned) << c.what;
    for (const auto &f : espCompareList.front()->fList)
      if (f->is("DESC"))
        EXPECT_TRUE(f->params.contains(sfieldParam::compared)) << c.what;
  }
}

// Loaded records sharing one form ID (a damaged or merged file) all meet the one compared
// record: a record without entries takes nothing, and each of the others takes the compared
// fields of its signatures that the records before it left, in order, with the twin and
// field-count warnings of its own pair.
TEST_F(EspCompare, LoadedRecordsSharingAFormIdTakeTheComparedFieldsInTurn) {
  load(tP().add(tP::record("BOOK", 0x50, {tP::text("EDID", "first"), tP::field("DATA", "\x01\x02")}))
           .add(tP::record("BOOK", 0x50, {tP::text("EDID", "second"), tP::text("DESC", "One"),
                                          tP::text("DESC", "Two")}))
           .add(tP::record("BOOK", 0x50, {tP::text("EDID", "third"), tP::text("DESC", "Three"),
                                          tP::text("FULL", "Book")}))
           .add(tP::record("BOOK", 0x50, {tP::text("EDID", "fourth"), tP::text("DESC", "Four")}))
           .build());
  compared(tP().add(tP::record("BOOK", 0x50,
                               {tP::text("EDID", "bk"), tP::text("FULL", "Livre"), tP::text("DESC", "Un"),
                                tP::text("DESC", "Deux"), tP::text("DESC", "Trois")}))
               .build());
  ASSERT_EQ(entries.size(), 5u);
  for (const auto &sk : entries)
    sk->setTrans(sk->gS);
  EXPECT_EQ(applyEspCompare(filterAll, false), 4);
  EXPECT_EQ(entry("One").gTrans, QStringLiteral("Un"));
  EXPECT_EQ(entry("Two").gTrans, QStringLiteral("Deux"));
  EXPECT_EQ(entry("Three").gTrans, QStringLiteral("Trois"));
  EXPECT_EQ(entry("Book").gTrans, QStringLiteral("Livre"));
  EXPECT_EQ(entry("Four").gTrans, QStringLiteral("Four")) << "every compared DESC was taken";
  EXPECT_TRUE(entry("Four").sparams.empty());
  // Twins on both sides only in the second record; its two entries are not the compared
  // record's five fields, so their warnings are big.
  for (const char *twin : {"One", "Two"}) {
    EXPECT_TRUE(warned(entry(twin))) << twin;
    EXPECT_TRUE(bigWarned(entry(twin))) << twin;
  }
  for (const char *single : {"Three", "Book", "Four"})
    EXPECT_FALSE(warned(entry(single))) << single;
}

TEST_F(EspCompare, RecordsAndFieldsWithoutCounterpartKeepTheirStrings) {
  load(tP().add(tP::group("BOOK", 0,
                          {tP::record("BOOK", 0x30,
                                      {tP::text("EDID", "a"), tP::text("FULL", "Alpha"),
                                       tP::text("DESC", "Alpha text")}),
                           tP::record("BOOK", 0x31, {tP::text("EDID", "b"), tP::text("FULL", "Beta")})}))
           .add(tP::record("WEAP", 0x40, {tP::text("EDID", "c"), tP::text("FULL", "Gamma")}))
           .build());
  // Out of form-ID order in the file, one record compressed, one the loaded file lacks; the
  // compared BOOK has no DESC.
  compared(tP().add(tP::compressed(
                        tP::record("WEAP", 0x40, {tP::text("EDID", "c"), tP::text("FULL", "Gamma fr")}), 6))
               .add(tP::record("BOOK", 0x30, {tP::text("EDID", "a"), tP::text("FULL", "Alpha fr")}))
               .add(tP::record("BOOK", 0x99, {tP::text("FULL", "Nobody")}))
               .build());
  for (const auto &sk : entries)
    sk->setTrans(sk->gS);
  EXPECT_EQ(applyEspCompare(filterAll, false), 2);
  EXPECT_EQ(entry("Alpha").gTrans, QStringLiteral("Alpha fr"));
  EXPECT_EQ(entry("Gamma").gTrans, QStringLiteral("Gamma fr"));
  EXPECT_EQ(entry("Alpha text").gTrans, QStringLiteral("Alpha text"));
  EXPECT_TRUE(entry("Alpha text").sparams.empty());
  EXPECT_EQ(entry("Beta").gTrans, QStringLiteral("Beta"));
  // Loaded fields with entries (2) differ from the compared fields (1), but no Warning was
  // given, so none becomes a bigWarning.
  EXPECT_FALSE(bigWarned(entry("Alpha")));

  // Outside the plugin modes nothing is compared.
  for (const auto &sk : entries)
    sk->setTrans(sk->gS);
  for (const auto &r : espCompareList)
    for (const auto &f : r->fList)
      f->params.exclude(sfieldParam::compared);
  currentMode = modeMCMTranslate;
  EXPECT_EQ(applyEspCompare(filterAll, false), 0);
  EXPECT_EQ(entry("Alpha").gTrans, QStringLiteral("Alpha"));
}

TEST_F(EspCompare, ComparedTextsAreDecodedWithTheDestinationLanguagesCodePage) {
  codepageList = QStringList({"russian=1251", "french=1252"});
  const QByteArray cyrillic("\xcc\xe5\xf7"); // "Меч" in 1251
  const QByteArray utf8 = QStringLiteral("Меч").toUtf8();
  struct tCase {
    const char *language;
    bool forceUtf8;
    QByteArray bytes;
    QString expected;
  };
  const tCase cases[] = {
      {"russian", false, cyrillic, QStringLiteral("Меч")},
      {"french", false, QByteArray("\xc9p\xe9\x65"), QStringLiteral("Épée")},
      {"russian", true, utf8, QStringLiteral("Меч")},
  };
  for (const tCase &c : cases) {
    clearEsp();
    entries.clear();
    destLang = QLatin1String(c.language);
    load(tP().add(tP::record("WEAP", 0x50, {tP::text("FULL", "Sword")})).build());
    compared(tP().add(tP::record("WEAP", 0x50, {tP::field("FULL", c.bytes + '\0')})).build());
    applyEspCompare(filterAll, c.forceUtf8);
    EXPECT_EQ(entry("Sword").gTrans, c.expected) << c.language << c.forceUtf8;
    EXPECT_EQ(espCompareCodepage.codepage.isUtf8, c.forceUtf8);
  }
}

TEST_F(EspCompare, CampfireComparedWithItselfGivesEveryStringItsOwnTextWithoutBigWarnings) {
  REQUIRE_TEST_DATA();
  const QByteArray bytes = readTestFile(testDataDir() + QStringLiteral("/plugins/campfire/Campfire.esm"));
  ASSERT_EQ(bytes.size(), 510528);
  load(bytes);
  compared(bytes);
  ASSERT_GT(entries.size(), 100u);
  EXPECT_EQ(applyEspCompare(filterAll, false), int(entries.size()));
  for (const auto &sk : entries) {
    ASSERT_EQ(sk->gTrans, sk->gS) << sk->getEspRef().toStdString();
    ASSERT_EQ(sk->sparams, sStrParams{sStrParam::incompleteTrans});
    // The field counts agree on both sides, so no twin is ever a big warning.
    ASSERT_FALSE(bigWarned(*sk)) << sk->getEspRef().toStdString();
  }
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
}
