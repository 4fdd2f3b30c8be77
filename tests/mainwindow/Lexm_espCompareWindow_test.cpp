// The plugin compare through the real window: the options dialog, the job that reads the
// compared plugin flat, and what a localized, damaged or cancelled compare leaves. The loaded
// plugin is put in place as the plain load leaves it: the tree read from a built plugin, an
// entry per translatable field, the lists filled, mode 4.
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

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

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
    ASSERT_TRUE(readEspFile(path, readRecordsTree, true, 0, true));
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
