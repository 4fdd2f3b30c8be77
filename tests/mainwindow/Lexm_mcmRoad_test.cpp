// The MCM road through the real window: a translation file opened from a folder (the real
// Campfire files, names in any case) or from an add-on's archive, compared with another
// language's file through the overwrite options, exported under the destination language and
// read back; a failed load that leaves nothing to export.
#include "Lexm_compareFixture.h"
#include "Lexm_windowFixture.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_fileDialogs.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "core/view/Lexm_translateForm.h"
#include "core/view/Lexm_treeProcs.h"
#include "gamedata/Lexm_mcmFile.h"
#include "gamedata/view/Lexm_EspCompareOpts.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_failureMessage.h"
#include "support/Lexm_mcmTestFiles.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <functional>

namespace {

// key -> text of an MCM file on disk, and its keys in file order.
struct tMcmContent {
  QStringList keys;
  QStringList texts;
};
tMcmContent readMcm(const QString &path) {
  tMcmContent c;
  tSkyStrList list;
  parseMcmLines(splitTextLines(readTestFile(path)), list, c.keys);
  for (const auto &sk : list)
    c.texts << sk->gS;
  return c;
}

class McmRoad : public tCompareRoadTest {
protected:
  void SetUp() override {
    tCompareRoadTest::SetUp();
    translations = mods.filePath(QStringLiteral("Data/Interface/Translations"));
  }
  void copyCampfire() {
    const QString from = testDataDir() + QStringLiteral("/mcm/campfire/");
    const QStringList names = QDir(from).entryList({QStringLiteral("*.txt")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty()) << from.toStdString();
    for (const QString &n : names)
      writeTestFile(translations + u'/' + n, readTestFile(from + n));
  }
  QString campfire(const char *name) const { return translations + u'/' + QLatin1String(name); }
  QStringList translationsOfList() const {
    QStringList out;
    for (const auto &sk : stringLists[0])
      out << sk->gTrans;
    return out;
  }
  void exportNow() { form->action(QStringLiteral("Save1"))->trigger(); }

  QString translations;
};

} // namespace

TEST_F(McmRoad, CampfireOpensByItsOwnNameComparesAndExportsOverTheFrenchFileUnchanged) {
  REQUIRE_TEST_DATA();
  copyCampfire();
  start();
  form->loadMcm(campfire("Campfire_ENGLISH.txt"), false);
  ASSERT_EQ(currentMode, modeMCMTranslate);
  EXPECT_EQ(currentAddon, QStringLiteral("Campfire"));
  EXPECT_EQ(currentLang, QStringLiteral("ENGLISH"));
  ASSERT_EQ(stringLists[0].size(), 132u);
  EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("STRINGS [132/132]"));
  // The ID column names the key.
  tStringTreeModel *model = form->lists->model(0);
  EXPECT_EQ(model->data(model->index(0, vtColId)).toString(), QStringLiteral("$CampfireGameplayPage"));
  // No dictionary: each text keeps its source after the exact translation.
  for (const auto &sk : stringLists[0])
    ASSERT_EQ(sk->gTrans, sk->gS);
  EXPECT_TRUE(form->action(QStringLiteral("McmCompare1"))->isEnabled());

  // Compared with a French file whose texts differ, under "overwrite_All".
  const tMcmContent french = readMcm(campfire("campfire_french.txt"));
  QString changed;
  for (qsizetype i = 0; i < french.keys.size(); ++i)
    changed += (i ? QStringLiteral("\r\n") : QString()) + french.keys[i] + u'\t' + QStringLiteral("FR ") +
               french.texts[i];
  const QString changedFile = mods.filePath(QStringLiteral("Other/campfire_french.txt"));
  writeTestFile(changedFile, utf16File(changed));
  const int closedBefore = editor.closed;
  options.chooseItem = 0;
  form->mcmCompare(changedFile);
  EXPECT_EQ(options.shown, 1);
  EXPECT_EQ(options.presetIndex, 1); // the start value
  // The options speak the language file's texts.
  QStringList shownTexts;
  for (const char *key : {"Esp Compare:", "OverWrite", "overwrite_All", "overwrite_NoTrans",
                          "overwrite_NoValid", "overwrite_Selection", "Cancel", "Ok"})
    shownTexts << widgetText(QLatin1String(key));
  EXPECT_EQ(options.texts, shownTexts);
  EXPECT_EQ(options.texts[0], QStringLiteral("Compare options"));
  EXPECT_EQ(compareOverwriteIndex, 0);
  EXPECT_GT(editor.closed, closedBefore);
  for (size_t i = 0; i < stringLists[0].size(); ++i) {
    const tSkyStr &sk = *stringLists[0][i];
    ASSERT_EQ(sk.gTrans, QStringLiteral("FR ") + sk.gS) << i;
    ASSERT_EQ(sk.sparams, sStrParams{sStrParam::incompleteTrans}) << i;
  }
  EXPECT_TRUE(mcmCompareKeys.isEmpty());
  EXPECT_TRUE(tempLists[0].empty());

  // The real French file gives back the original texts, still partial.
  form->mcmCompare(campfire("campfire_french.txt"));
  EXPECT_EQ(options.presetIndex, 0); // preset to the last choice
  for (const auto &sk : stringLists[0])
    ASSERT_EQ(sk->gTrans, sk->gS);

  // The export finds campfire_french.txt under its own case and asks before overwriting it.
  const QByteArray frenchBytes = readTestFile(campfire("campfire_french.txt"));
  questions->expectQuestion(
      getResFmt(QStringLiteral("Fbk_FinalizeConfirm"), {QStringLiteral("Campfire_french"), QString()}),
      mrYes);
  exportNow();
  EXPECT_TRUE(questions->allQuestionsAsked());
  EXPECT_FALSE(QFileInfo::exists(campfire("Campfire_FRENCH.txt")));
  EXPECT_EQ(readTestFile(campfire("campfire_french.txt")), frenchBytes);
  EXPECT_EQ(readTestFile(campfire("campfire_french.txt")), readTestFile(campfire("Campfire_ENGLISH.txt")));
  // The log names the file written, as it is named on disk.
  EXPECT_TRUE(questions->logged(
      getResFmt(QStringLiteral("Fbk_Saved"), {translations + u'/' + "campfire_french.txt"})));

  // No: nothing is written.
  for (const auto &sk : stringLists[0])
    sk->setTrans(QStringLiteral("changed"));
  questions->expectQuestion(QString(), mrNo);
  exportNow();
  EXPECT_EQ(readTestFile(campfire("campfire_french.txt")), frenchBytes);
}

// "Export as" with a name that already carries the destination language (picked from the
// files of the folder, or typed) writes that file, not one with the suffix doubled.
TEST_F(McmRoad, ExportAsKeepsAChosenNameThatEndsInTheLanguage) {
  REQUIRE_TEST_DATA();
  copyCampfire();
  start();
  form->loadMcm(campfire("Campfire_ENGLISH.txt"), false);
  ASSERT_EQ(currentMode, modeMCMTranslate);
  ASSERT_EQ(destLang, QStringLiteral("french"));
  const QString out = mods.filePath(QStringLiteral("Out"));
  ASSERT_TRUE(QDir().mkpath(out));
  struct tCase {
    QString chosen;
    const char *written;
  };
  const tCase cases[] = {
      {out + QStringLiteral("/Camp_french.txt"), "Camp_FRENCH.txt"},
      {out + QStringLiteral("/Camp_french.txt"), "Camp_FRENCH.txt"}, // now picked: overwritten
      {out + QStringLiteral("/Fire_FRENCH"), "Fire_FRENCH.txt"},
      {out + QStringLiteral("/Wood.TXT"), "Wood_FRENCH.txt"},
      {out + QStringLiteral("/Ash_english.txt"), "Ash_FRENCH.txt"}, // the source file picked
      {out + QStringLiteral("/Smoke"), "Smoke_FRENCH.txt"},
  };
  QStringList expected;
  for (const tCase &c : cases) {
    setFileDialogHook([&](const tFileDialogRequest &) { return c.chosen; });
    questions->answerAllWith(mrYes);
    questions->logLines.clear();
    form->action(QStringLiteral("Save2"))->trigger();
    const QString written = out + u'/' + QLatin1String(c.written);
    EXPECT_TRUE(questions->logged(getResFmt(QStringLiteral("Fbk_Saved"), {written}))) << c.written;
    EXPECT_EQ(readMcm(written).keys.size(), 132) << c.written;
    if (!expected.contains(QLatin1String(c.written)))
      expected << QLatin1String(c.written);
  }
  setFileDialogHook({});
  expected.sort();
  EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), expected);
}

// An export the system refuses is one message naming the file and the cause; what was on
// disk stays.
TEST_F(McmRoad, AnExportTheSystemRefusesIsOneDialogWithTheFileAndTheCause) {
  writeTestFile(campfire("MyMod_english.txt"), utf16File(QStringLiteral("$A\ta")));
  start();
  form->loadMcm(campfire("MyMod_english.txt"), false);
  ASSERT_EQ(currentMode, modeMCMTranslate);
  const QString folderInPlace = mods.filePath(QStringLiteral("Out/Camp_FRENCH.txt"));
  ASSERT_TRUE(QDir().mkpath(folderInPlace));
  writeTestFile(mods.filePath(QStringLiteral("NotAFolder")), "a file where a folder should be");
  struct rCase {
    const char *what;
    QString chosen;
    QString named;
  };
  const rCase cases[] = {
      {"a folder where the file goes", mods.filePath(QStringLiteral("Out/Camp.txt")), folderInPlace},
      {"a file where the folder goes", mods.filePath(QStringLiteral("NotAFolder/Camp.txt")),
       mods.filePath(QStringLiteral("NotAFolder/Camp_FRENCH.txt"))},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    setFileDialogHook([&](const tFileDialogRequest &) { return c.chosen; });
    questions->answerAllWith(mrYes);
    questions->dialogs.clear();
    form->action(QStringLiteral("Save2"))->trigger();
    QList<tAskedQuestion> messages;
    for (const tAskedQuestion &d : questions->dialogs)
      if (d.flags == mbOk)
        messages << d;
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(namesFileAndCause(messages[0].text, QStringLiteral("Fbk_SavedErrorWhy"), c.named))
        << messages[0].text.toStdString();
    EXPECT_TRUE(QFileInfo(folderInPlace).isDir());
    EXPECT_TRUE(QFileInfo(mods.filePath(QStringLiteral("NotAFolder"))).isFile());
  }
  setFileDialogHook({});
}

TEST_F(McmRoad, AnArchiveOpensComparesAndExportsInKeyOrderWhateverTheViewSort) {
  tBsaBuilder b(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames | tBsaBuilder::compressed |
                         tBsaBuilder::embeddedNames);
  b.addFile(QStringLiteral("interface\\translations"), QStringLiteral("mymod_english.txt"),
            utf16File(QStringLiteral("$MyB\tBow\r\n$MyA\tArrow\r\n; note\r\n$MyC\tCloak")));
  b.addFile(QStringLiteral("interface\\translations"), QStringLiteral("mymod_french.txt"),
            utf16File(QStringLiteral("$myc\tCape\r\n$MyB\tArc\r\n$MyZ\tnothing")));
  const QString bsa = mods.filePath(QStringLiteral("Data/MyMod.bsa"));
  writeTestFile(bsa, b.build());

  start();
  form->loadMcm(bsa, true);
  ASSERT_EQ(currentMode, modeMCMTranslate);
  EXPECT_EQ(currentAddon, QStringLiteral("MyMod"));
  EXPECT_EQ(currentFolder,
            mods.filePath(QStringLiteral("Data")) + QStringLiteral("/interface/translations/"));
  EXPECT_EQ(espFolder, mods.filePath(QStringLiteral("Data")) + u'/');
  EXPECT_EQ(mcmKeys, QStringList({"$MyB", "$MyA", "$MyC"}));
  EXPECT_TRUE(form->recentAddon.contains(bsa));

  // The archive's French file (the destination language), "overwrite_All".
  options.chooseItem = 0;
  form->mcmCompare(bsa);
  EXPECT_EQ(translationsOfList(), QStringList({"Arc", "Arrow", "Cape"}));

  // The translator sorts the list by its source, descending, and exports.
  form->lists->SkyTreeHeaderClick(0, Qt::LeftButton, vtColSource);
  form->lists->SkyTreeHeaderClick(0, Qt::LeftButton, vtColSource);
  exportNow();
  const QString written = currentFolder + QStringLiteral("MyMod_FRENCH.txt");
  ASSERT_TRUE(QFileInfo::exists(written));
  const tMcmContent back = readMcm(written);
  EXPECT_EQ(back.keys, QStringList({"$MyB", "$MyA", "$MyC"}));
  EXPECT_EQ(back.texts, QStringList({"Arc", "Arrow", "Cape"}));
  EXPECT_EQ(readTestFile(written), utf16File(QStringLiteral("$MyB\tArc\r\n$MyA\tArrow\r\n$MyC\tCape")));

  // An archive without the destination language's file: the message, no options, no change.
  tBsaBuilder other(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames);
  other.addFile(QStringLiteral("interface\\translations"), QStringLiteral("other_english.txt"),
                utf16File(QStringLiteral("$MyA\tX")));
  const QString otherBsa = mods.filePath(QStringLiteral("Data/Other.bsa"));
  writeTestFile(otherBsa, other.build());
  const int shown = options.shown;
  questions->expectQuestion(getResFmt(QStringLiteral("MCMnotFoundinBSA"), {QStringLiteral("other_french")}),
                            mrOk);
  form->mcmCompare(otherBsa);
  EXPECT_TRUE(questions->allQuestionsAsked());
  EXPECT_EQ(options.shown, shown);
  EXPECT_EQ(translationsOfList(), QStringList({"Arc", "Arrow", "Cape"}));
}

TEST_F(McmRoad, CancelledOptionsChangeNothingAndTheSelectionFilterTakesOnlySelectedRows) {
  writeTestFile(campfire("MyMod_english.txt"), utf16File(QStringLiteral("$A\ta\r\n$B\tb")));
  writeTestFile(campfire("MyMod_german.txt"), utf16File(QStringLiteral("$A\tA de\r\n$B\tB de")));
  start();
  form->loadMcm(campfire("MyMod_english.txt"), false);
  ASSERT_EQ(currentMode, modeMCMTranslate);
  compareOverwriteIndex = 2;
  options.chooseItem = -1;
  form->mcmCompare(campfire("MyMod_german.txt"));
  EXPECT_EQ(options.shown, 1);
  EXPECT_EQ(options.presetIndex, 2);
  EXPECT_EQ(compareOverwriteIndex, 2);
  EXPECT_EQ(translationsOfList(), QStringList({"a", "b"}));
  EXPECT_TRUE(mcmCompareKeys.isEmpty());

  // "overwrite_Selection": only the selected row's string.
  QTreeView *tree = form->skyTree(0);
  tStringTreeModel *model = form->lists->model(0);
  tree->selectionModel()->select(model->indexOfNode(stringLists[0][1]->pNode, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  options.chooseItem = 3;
  form->mcmCompare(campfire("MyMod_german.txt"));
  EXPECT_EQ(compareOverwriteIndex, 3);
  EXPECT_EQ(translationsOfList(), QStringList({"a", "B de"}));
}

TEST_F(McmRoad, AFailedLoadAfterAnEarlierFileLeavesNothingToExport) {
  writeTestFile(campfire("MyMod_english.txt"), utf16File(QStringLiteral("$A\ta")));
  writeTestFile(campfire("Broken_english.txt"), utf16File(QStringLiteral("$A\ta")));
  start();
  form->loadMcm(campfire("MyMod_english.txt"), false);
  ASSERT_EQ(currentMode, modeMCMTranslate);
  EXPECT_TRUE(form->action(QStringLiteral("Save1"))->isEnabled());

  // The file goes between the choice and the read: the read fails.
  QFile::remove(campfire("Broken_english.txt"));
  questions->answerAllWith(mrOk);
  form->loadMcm(campfire("Broken_english.txt"), false);
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_TRUE(stringLists[0].empty());
  EXPECT_TRUE(mcmKeys.isEmpty());
  EXPECT_FALSE(form->action(QStringLiteral("Save1"))->isEnabled());
  EXPECT_FALSE(form->action(QStringLiteral("McmCompare1"))->isEnabled());
  EXPECT_TRUE(questions->logged(getRes(QStringLiteral("FileNotFound"))));

  // An archive without the source language's file fails the same way.
  tBsaBuilder b(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames);
  b.addFile(QStringLiteral("interface\\translations"), QStringLiteral("mymod_french.txt"),
            utf16File(QStringLiteral("$A\tx")));
  writeTestFile(mods.filePath(QStringLiteral("Data/MyMod.bsa")), b.build());
  form->loadMcm(mods.filePath(QStringLiteral("Data/MyMod.bsa")), false);
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_TRUE(
      questions->logged(getResFmt(QStringLiteral("MCMnotFoundinBSA"), {QStringLiteral("mymod_english")})));
}

// A file the guess of its encoding would misread (a stray NUL at an odd offset after the line
// break of an 8-bit file made it UTF-16 without a key), and a file without a key, load nothing
// rather than an empty menu: the message names the file, and with nothing loaded there is
// nothing to export, so no empty file replaces the translation beside them.
TEST_F(McmRoad, AFileWithoutATextLoadsNothingAndLeavesNothingToExport) {
  QByteArray strayNul("$A\tcafe\xE9\n$B\tcr\xE8me");
  strayNul.insert(9, '\0');
  writeTestFile(campfire("MyMod_english.txt"), strayNul);
  writeTestFile(campfire("Notes_english.txt"), "Title\tno key\r\n");
  const QByteArray translation = utf16File(QStringLiteral("$A\tun caf\u00E9"));
  writeTestFile(campfire("MyMod_FRENCH.txt"), translation);
  writeTestFile(campfire("Notes_FRENCH.txt"), translation);
  start();
  questions->answerAllWith(mrYes); // an export, were there one, would overwrite
  const std::pair<const char *, QString> cases[] = {
      {"MyMod_english.txt", getRes(QStringLiteral("Fbk_ReadError"))},
      {"Notes_english.txt",
       getResFmt(QStringLiteral("Fbk_McmNoTexts"), {QStringLiteral("/")}).section(u'/', 1)},
  };
  for (const auto &[name, message] : cases) {
    SCOPED_TRACE(name);
    questions->logLines.clear();
    form->loadMcm(campfire(name), false);
    EXPECT_EQ(currentMode, modeNone);
    EXPECT_TRUE(stringLists[0].empty());
    EXPECT_TRUE(mcmKeys.isEmpty());
    EXPECT_FALSE(form->action(QStringLiteral("Save1"))->isEnabled());
    EXPECT_FALSE(form->action(QStringLiteral("Save2"))->isEnabled());
    bool named = false;
    for (const QString &line : questions->logLines)
      named = named || (line.contains(message) && line.contains(QLatin1String(name)));
    EXPECT_TRUE(named) << questions->logLines.join(u'\n').toStdString();
    exportNow();
  }
  EXPECT_EQ(readTestFile(campfire("MyMod_FRENCH.txt")), translation);
  EXPECT_EQ(readTestFile(campfire("Notes_FRENCH.txt")), translation);
}

// The loaded file's rows, coloured as strings without a dictionary candidate, reach the list's
// left edge: no strip of the list's own background stands before the key column.
TEST_F(McmRoad, TheRowsReachTheListsLeftEdge) {
  REQUIRE_TEST_DATA();
  copyCampfire();
  start();
  form->resize(1000, 700);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->loadMcm(campfire("Campfire_ENGLISH.txt"), false);
  ASSERT_EQ(currentMode, modeMCMTranslate);
  QTreeView *tree = form->skyTree(0);
  tree->setCurrentIndex(tree->model()->index(0, vtColSource));
  QApplication::processEvents();
  const QImage img = tree->viewport()->grab().toImage();
  expectRowReachesLeftEdge(tree, img, tree->model()->index(2, vtColSource)); // neither focused nor selected
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/mainwindow-mcm.png")));
}
