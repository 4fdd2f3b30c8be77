// The plugin compare through the real window: the options dialog, the job that reads the
// compared plugin flat, and what a localized, damaged or cancelled compare leaves. Most tests
// put the loaded plugin in place as the plain load leaves it (the tree read from a built
// plugin, an entry per translatable field, the lists filled, mode 4); the last ones load it
// through the window's own plugin load, a built one and the real Campfire.esm.
#include "Lexm_compareFixture.h"
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "gamedata/Lexm_espRead.h"
#include "gamedata/Lexm_espRecord.h"
#include "gamedata/view/Lexm_EspCompareOpts.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_pluginBuilder.h"
#include "support/Lexm_pluginEntries.h"
#include "support/Lexm_testEntries.h"
#include "support/Lexm_testPaths.h"

#include <QDialog>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

namespace {

using tP = tPluginBuilder;

QByteArray plugin(const char *sword, const char *bookName, const char *bookText) {
  return tP()
      .add(tP::group("WEAP", 0,
                     {tP::record("WEAP", 0x801, {tP::text("EDID", "sw"), tP::text("FULL", sword)})}))
      .add(tP::group("BOOK", 0,
                     {tP::compressed(tP::record("BOOK", 0x802,
                                                {tP::text("EDID", "bk"), tP::text("FULL", bookName),
                                                 tP::text("DESC", bookText)}),
                                     6)}))
      .build();
}

class EspCompareWindow : public tCompareRoadTest {
protected:
  void closeWindows() override {
    tCompareRoadTest::closeWindows();
    clearEsp();
  }
  // The loaded plugin as the plain load leaves it (every translation its source).
  void loadByHand(const QByteArray &bytes) {
    const QString path = addonFile("MyMod.esp");
    writeTestFile(path, bytes);
    ASSERT_TRUE(readEspPlain(path));
    makePluginEntries(stringLists, true);
    currentAddon = QStringLiteral("MyMod.esp");
    currentMode = modeEsp;
    form->beginJob(QStringLiteral("load"), false, true);
    form->setModeUI(true);
    form->lists->fillStringTrees(stringLists, form->sharedIdList);
    form->endJob(false); // the commands of mode 4
  }
  QStringList translations() const {
    QStringList out;
    for (const auto &list : stringLists)
      for (const auto &sk : list)
        out << sk->gTrans;
    return out;
  }
  QString comparedFile(const QByteArray &bytes, const char *name = "MyMod_fr.esp") {
    const QString path = mods.filePath(QStringLiteral("Translated/") + QLatin1String(name));
    writeTestFile(path, bytes);
    return path;
  }
};

} // namespace

TEST_F(EspCompareWindow, ATranslatedCopyGivesItsTextsAsPartialTranslations) {
  start();
  loadByHand(plugin("Sword", "Old Tome", "A dusty tome."));
  ASSERT_EQ(translations(), QStringList({"Sword", "Old Tome", "A dusty tome."}));
  EXPECT_TRUE(form->action(QStringLiteral("EspCompare1"))->isEnabled());
  stringLists[0][1]->sparams = {sStrParam::validated}; // "Old Tome"

  const QString fr = comparedFile(plugin("Epee", "Vieux tome", "Un tome poussiereux."));
  const int closed = editor.closed;
  options.chooseItem = 2; // "overwrite_NoValid"
  form->espCompare(fr);
  EXPECT_EQ(options.shown, 1);
  EXPECT_EQ(compareOverwriteIndex, 2);
  EXPECT_GT(editor.closed, closed);
  EXPECT_EQ(translations(), QStringList({"Epee", "Old Tome", "Un tome poussiereux."}));
  EXPECT_EQ(stringLists[0][0]->sparams, sStrParams{sStrParam::incompleteTrans});
  EXPECT_EQ(espCompareFolder, mods.filePath(QStringLiteral("Translated")) + u'/');
  // The compared plugin stays, sorted by form ID, for the editor's compare page.
  ASSERT_EQ(espCompareList.size(), 2u);
  EXPECT_LT(espCompareList[0]->headerData.formID, espCompareList[1]->headerData.formID);
  EXPECT_TRUE(questions->logged(getRes(QStringLiteral("Fbk_EspCompare"))));
  EXPECT_TRUE(questions->dialogs.isEmpty());
  EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("STRINGS [2/2]"));

  // Cancelled: the list and the choice stay as they were.
  const trecord *kept = espCompareList[0].get();
  options.chooseItem = -1;
  form->espCompare(comparedFile(plugin("X", "Y", "Z"), "Other.esp"));
  EXPECT_EQ(options.shown, 2);
  EXPECT_EQ(compareOverwriteIndex, 2);
  ASSERT_EQ(espCompareList.size(), 2u);
  EXPECT_EQ(espCompareList[0].get(), kept);
  EXPECT_EQ(translations(), QStringList({"Epee", "Old Tome", "Un tome poussiereux."}));
}

TEST_F(EspCompareWindow, ALocalizedOrUnreadablePluginIsRefusedBeforeTheOptions) {
  start();
  loadByHand(plugin("Sword", "Old Tome", "A dusty tome."));
  const std::pair<const char *, QByteArray> refused[] = {
      {"localized", tP(true).add(tP::record("WEAP", 0x801, {tP::field("FULL", "\x01\0\0\0")})).build()},
      {"not a plugin", QByteArray("GRUP and nothing else")},
      {"empty", QByteArray()},
  };
  for (const auto &[what, bytes] : refused) {
    questions->dialogs.clear();
    questions->answerAllWith(mrOk);
    form->espCompare(comparedFile(bytes, "Refused.esp"));
    EXPECT_EQ(options.shown, 0) << what;
    ASSERT_EQ(questions->dialogs.size(), 1) << what;
    EXPECT_EQ(questions->dialogs[0].text, getRes(QStringLiteral("Fbk_MustDeloc"))) << what;
    EXPECT_EQ(translations(), QStringList({"Sword", "Old Tome", "A dusty tome."})) << what;
  }
}

TEST_F(EspCompareWindow, ADamagedPluginEmptiesTheCompareListAndSaysSo) {
  start();
  loadByHand(plugin("Sword", "Old Tome", "A dusty tome."));
  options.chooseItem = 0;
  form->espCompare(comparedFile(plugin("Epee", "Vieux tome", "Un tome.")));
  ASSERT_FALSE(espCompareList.empty());

  QByteArray damaged = plugin("Espada", "Tomo", "Un tomo.");
  damaged.chop(30);
  questions->answerAllWith(mrOk);
  form->espCompare(comparedFile(damaged, "Damaged.esp"));
  EXPECT_TRUE(espCompareList.empty());
  ASSERT_FALSE(questions->dialogs.isEmpty());
  EXPECT_EQ(questions->dialogs.last().text, getRes(QStringLiteral("Fbk_Failesp")));
  EXPECT_EQ(translations(), QStringList({"Epee", "Vieux tome", "Un tome."}));
  // The commands are back after the job.
  EXPECT_TRUE(form->action(QStringLiteral("EspCompare1"))->isEnabled());
}

// ---- through the window's plugin load ------------------------------------------------

namespace {

// Five texts in tree order: ids 1-4 in the first table, the book's description (id 5) in the
// second; the book is compressed.
QByteArray fivePlugin(const QStringList &t) {
  const auto s = [&](int i) { return t[i].toLatin1(); };
  return tP()
      .add(tP::group("WEAP", 0,
                     {tP::record("WEAP", 0x801, {tP::text("EDID", "sw"), tP::text("FULL", s(0))}),
                      tP::record("WEAP", 0x802, {tP::text("EDID", "ax"), tP::text("FULL", s(1))})}))
      .add(
          tP::group("ARMO", 0, {tP::record("ARMO", 0x803, {tP::text("EDID", "hm"), tP::text("FULL", s(2))})}))
      .add(tP::group("BOOK", 0,
                     {tP::compressed(
                         tP::record("BOOK", 0x804,
                                    {tP::text("EDID", "bk"), tP::text("FULL", s(3)), tP::text("DESC", s(4))}),
                         6)}))
      .build();
}

struct tEntryRef {
  int table;
  quint32 id;
};
constexpr tEntryRef fiveEntries[5] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 5}};

class EspCompareAfterLoad : public EspCompareWindow {
protected:
  void loadThroughWindow(const QString &path) {
    form->loadEsp(path, false);
    ASSERT_EQ(currentMode, modeEsp);
    ASSERT_TRUE(isIdle);
  }
};

} // namespace

TEST_F(EspCompareAfterLoad, EachOptionGivesTheCopysTextsToTheStringsItAccepts) {
  const QStringList english{"Sword", "Axe", "Helmet", "Old Tome", "A dusty tome."};
  const QStringList french{"Epee", "Hache", "Casque", "Vieux tome", "Un tome poussiereux."};
  // Before each compare: the sword an unreviewed dictionary match, the axe validated, the
  // helmet partial, the rest open; only the tome's title is selected.
  const sStrParams before[5] = {
      {sStrParam::translated}, {sStrParam::validated}, {sStrParam::incompleteTrans}, {}, {}};
  // Each option's text, as the translator reads it, says which of these it overwrites.
  struct tCase {
    int option;
    const char *name;
    const char *shown;
    bool takes[5];
  };
  const tCase cases[] = {
      {0, "overwrite_All", "All strings", {true, true, true, true, true}},
      {1, "overwrite_NoTrans", "All but unreviewed dictionary matches", {false, true, true, true, true}},
      {2,
       "overwrite_NoValid",
       "All but validated strings and unreviewed dictionary matches",
       {false, false, true, true, true}},
      {3, "overwrite_Selection", "Selected strings only", {false, false, false, true, false}},
  };
  const QString path = addonFile("MyMod.esp");
  writeTestFile(path, fivePlugin(english));
  const QString fr = comparedFile(fivePlugin(french));
  for (const tCase &c : cases) {
    SCOPED_TRACE(c.name);
    closeWindows(); // a fresh window and a fresh load for each option
    start();
    loadThroughWindow(path);
    if (HasFatalFailure())
      return;
    for (int i = 0; i < 5; ++i) {
      tSkyStr *sk = loadedEntry(fiveEntries[i].table, fiveEntries[i].id);
      ASSERT_NE(sk, nullptr);
      ASSERT_EQ(sk->gS, english[i]);
      sk->sparams = before[i];
      sk->sInternalparams += {sStrInternalParam::nTrans};
    }
    form->skyTree(0)->selectionModel()->select(
        form->lists->model(0)->indexOfNode(loadedEntry(0, 4)->pNode, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    options.chooseItem = c.option;
    form->espCompare(fr);
    EXPECT_EQ(compareOverwriteIndex, c.option);
    ASSERT_EQ(options.texts.size(), 8);
    EXPECT_EQ(options.texts[2 + c.option], QLatin1String(c.shown));
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(english[i].toStdString());
      const tSkyStr *sk = loadedEntry(fiveEntries[i].table, fiveEntries[i].id);
      if (c.takes[i]) {
        EXPECT_EQ(sk->gTrans, french[i]);
        EXPECT_EQ(sk->sparams, sStrParams{sStrParam::incompleteTrans});
        EXPECT_FALSE(sk->has(sStrInternalParam::nTrans));
      } else {
        EXPECT_EQ(sk->gTrans, english[i]);
        EXPECT_EQ(sk->sparams, before[i]);
        EXPECT_TRUE(sk->has(sStrInternalParam::nTrans));
      }
      EXPECT_FALSE(sk->has(sStrInternalParam::Warning));
    }
  }
}

TEST_F(EspCompareAfterLoad, CampfireComparedWithItselfGivesEveryStringItsOwnText) {
  REQUIRE_TEST_DATA();
  const QString path = addonFile("Campfire.esm");
  writeTestFile(path, readTestFile(testDataDir() + QStringLiteral("/plugins/campfire/Campfire.esm")));
  start();
  loadThroughWindow(path);
  options.chooseItem = 0; // "overwrite_All"
  form->espCompare(path);
  EXPECT_EQ(options.shown, 1);
  ASSERT_FALSE(espCompareList.empty());
  int strings = 0;
  for (const tSkyStrList &list : stringLists)
    for (const auto &sk : list) {
      ++strings;
      ASSERT_EQ(sk->gTrans, sk->gS) << sk->id;
      ASSERT_EQ(sk->sparams, sStrParams{sStrParam::incompleteTrans}) << sk->id;
      ASSERT_FALSE(sk->has(sStrInternalParam::bigWarning)) << sk->id;
    }
  EXPECT_EQ(strings, 701 + 338);
}
