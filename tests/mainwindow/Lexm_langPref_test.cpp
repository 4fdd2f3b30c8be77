// The options dialog driven as a user would, with a scripted question host and recording
// hooks in place of the main window's jobs. The dialog is shown without modality; the modal
// runs (one alone, and the first launch of the program) are driven by a timer.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_fileDialogs.h"
#include "dictionary/Lexm_vocabCatalog.h"
#include "mainwindow/Lexm_langPref.h"
#include "mainwindow/Lexm_readmeLinks.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_screenshot.h"
#include "support/Lexm_stringTableBuilder.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The light red and light green backgrounds the cache report is compared against, line by line,
// through memo1SpecialLineColors.
const QColor red(0xFF, 0xDD, 0xDD);
const QColor green(0xDD, 0xFF, 0xDD);

// The main window's side of the run, recorded with the pair in force at each step.
class tRecordingHooks : public tLangSwitchHooks {
public:
  // Hook names in call order; the language hooks add the pair that is in force when they run.
  QStringList calls;
  // What askSaveIfModified returns; false ends runOptionsDialog before the dialog.
  bool saveAnswer = true;
  // Acts on the shown dialog; the dialog is then closed with Ok unless drive closed it.
  std::function<void(TForm3 &)> drive;
  // When drive leaves the dialog open, true clicks Ok (Button1) and false clicks Cancel (Button2).
  bool pressOk = true;
  // What the dialog looked like while it was open.
  bool rebuildTicked = false;
  // Read right after showing the dialog and before drive changes anything.
  bool rebuildEnabled = false;
  bool expertEnabled = false;

  // Reads the global languages at call time, so each record shows whether the switch happened
  // before or after that hook.
  static QString pair() { return sourceLang + u'_' + destLang; }
  bool askSaveIfModified() override {
    calls << QStringLiteral("askSave");
    return saveAnswer;
  }
  void closeAll() override { calls << QStringLiteral("closeAll:") + pair(); }
  void rebuildCaches() override { calls << QStringLiteral("rebuild:") + pair(); }
  void refreshVocabTree() override { calls << QStringLiteral("tree:") + pair(); }
  void updateStatusLanguages() override { calls << QStringLiteral("status"); }
  // Replaces the modal run: it shows the dialog without modality and pumps events once. It then
  // records the checkboxes, lets drive act, clicks a button if the dialog is still open and
  // returns the dialog's result.
  int execDialog(TForm3 &d) override {
    calls << QStringLiteral("dialog");
    d.show();
    QCoreApplication::processEvents();
    rebuildTicked = d.CheckBox1->isChecked();
    rebuildEnabled = d.CheckBox1->isEnabled();
    expertEnabled = d.CheckBox4->isEnabled();
    if (drive)
      drive(d);
    // drive may have closed the dialog itself, and then no button is clicked.
    if (d.isVisible()) {
      if (pressOk)
        d.Button1->click();
      else
        d.Button2->click();
    }
    // The result set by the clicked button decides whether runOptionsDialog applies anything.
    return d.result();
  }
};

class LangPref : public ::testing::Test {
protected:
  // Each test gets fresh globals and a temporary program folder holding the repository's resources
  // and an empty German resource folder. It also gets seven languages with code pages and a
  // strings folder inside a temporary game folder.
  void SetUp() override {
    resetGlobals();
    resetUiTexts();
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(game.isValid());
    appFolder = program.path() + u'/';
    copyRes();
    // The empty german folder makes German an interface language choice beside English, as the
    // interface language test expects.
    QDir().mkpath(appFolder + QStringLiteral("res/german"));
    uiLang = QStringLiteral("English");
    loadUiLanguage();
    fakeHost.logLines.clear();
    // Each entry maps a language to its code page. arabic maps to utf8, shown as [Utf8], and
    // klingon maps to 4242, which the label test expects to show as [1252].
    codepageList = {QStringLiteral("english=1252"), QStringLiteral("french=1252"),
                    QStringLiteral("german=1252"),  QStringLiteral("polish=1250"),
                    QStringLiteral("japanese=932"), QStringLiteral("arabic=utf8"),
                    QStringLiteral("klingon=4242")};
    // One vocabulary entry, which the report names skyrim.
    vocabularyList = {QStringLiteral("strings\\skyrim")};
    sourceLang = QStringLiteral("english");
    destLang = QStringLiteral("french");
    // Off by default; tests that need the first launch turn it on.
    isFirstLaunch = false;
    stringsFolder = game.path() + QStringLiteral("/Data/Strings/");
    QDir().mkpath(stringsFolder);
  }
  // Removes the file dialog hook so a later test's dialogs are not answered by this test's lambda.
  void TearDown() override {
    setFileDialogHook({});
    resetUiTexts();
    resetGlobals();
  }

  // Copies every file under the source tree's res folder into the program folder, keeping relative
  // paths and creating folders as needed; the result of each copy is not checked.
  void copyRes() {
    const QString from = sourceDir() + QStringLiteral("/res");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString src = it.next();
      const QString dst = appFolder + QStringLiteral("res/") + QDir(from).relativeFilePath(src);
      QDir().mkpath(QFileInfo(dst).absolutePath());
      QFile::copy(src, dst);
    }
  }

  // Creates the parent folders, then truncates the file and writes the bytes; a failed open fails
  // the test.
  static void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  // English tables loose, French tables only inside the game file's archive; without
  // withFrenchIl the French ILSTRINGS table is missing.
  void buildGame(const QString &dataFolder, bool withFrenchIl = true) {
    // Indexes 0 to 2 match the table kinds given to tStringTableBuilder.
    static const char *exts[3] = {".strings", ".dlstrings", ".ilstrings"};
    tBsaBuilder bsa;
    for (int t = 0; t < 3; ++t) {
      tStringTableBuilder table(t);
      // Each table holds one string under id 1.
      table.add(1, QByteArrayLiteral("Iron Sword"));
      writeFile(dataFolder + QStringLiteral("/Strings/Skyrim_English") + QLatin1String(exts[t]),
                table.build());
      // French tables go into the archive under "strings"; with withFrenchIl false the third one
      // is left out.
      if (t < 2 || withFrenchIl)
        bsa.addFile(QStringLiteral("strings"), QStringLiteral("skyrim_french") + QLatin1String(exts[t]),
                    table.build());
    }
    // The archive sits in the Data folder beside its Strings folder.
    writeFile(dataFolder + QStringLiteral("/Skyrim.bsa"), bsa.build());
  }

  // The report as a list of lines, counted from 0, while memo1SpecialLineColors counts them from
  // 1.
  static QStringList reportLines(const TForm3 &d) { return d.memo1->toPlainText().split(u'\n'); }

  // Stands in for message boxes and questions; tests read its dialogs and script its answers.
  tFakeHost fakeHost;
  tRecordingHooks hooks;
  QTemporaryDir program;
  QTemporaryDir game;
};

// Options changed without touching the languages are applied on Ok, and the closeAll, rebuild and
// tree hooks never run.
TEST_F(LangPref, OkWithoutChangesAppliesTheOptionsOnly) {
  authSound = true;
  expertMode = false;
  vkbBackupCount = 3;
  // Each control moves away from its value at opening: sound off, expert mode on, backup count 7,
  // and the two checkboxes that the checks tie to optAutoSelectField and useAddonHash.
  hooks.drive = [](TForm3 &d) {
    d.CheckBoxOptSound->setChecked(false);
    d.CheckBox4->setChecked(true);
    d.UpDown1->setValue(7);
    d.CheckBox2->setChecked(false);
    d.CheckBox3->setChecked(true);
  };
  runOptionsDialog(nullptr, hooks);
  // The save question, then the dialog, then the status refresh that closes every run that reached
  // the dialog.
  EXPECT_EQ(hooks.calls, (QStringList{"askSave", "dialog", "status"}));
  EXPECT_FALSE(hooks.rebuildTicked);
  EXPECT_TRUE(hooks.rebuildEnabled);
  EXPECT_FALSE(authSound);
  EXPECT_TRUE(expertMode);
  EXPECT_EQ(vkbBackupCount, 7);
  EXPECT_FALSE(optAutoSelectField);
  EXPECT_TRUE(useAddonHash);
  EXPECT_EQ(sourceLang, QStringLiteral("english"));
  EXPECT_EQ(destLang, QStringLiteral("french"));
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
}

TEST_F(LangPref, ChangedPairWithNothingLoadedSwitchesAndRebuildsWithoutAsking) {
  bool ticked = false;
  QString label;
  hooks.drive = [&](TForm3 &d) {
    // Picking a different target ticks the rebuild box on its own and shows polish's code page,
    // 1250.
    d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(QStringLiteral("polish")));
    ticked = d.CheckBox1->isChecked();
    label = d.Label5->text();
  };
  runOptionsDialog(nullptr, hooks);
  EXPECT_TRUE(ticked);
  EXPECT_EQ(label, QStringLiteral("[1250]"));
  // The old pair is closed, the caches and the tree are built for the new one.
  EXPECT_EQ(hooks.calls, (QStringList{"askSave", "dialog", "closeAll:english_french",
                                      "rebuild:english_polish", "tree:english_polish", "status"}));
  // No question is asked, because with no mode and no vocabulary loaded there is nothing to
  // unload.
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
}

// Unticking the box after the change still switches the pair and refreshes the tree, but no
// rebuild runs.
TEST_F(LangPref, PairChangeUntickedByTheUserSwitchesWithoutRebuild) {
  hooks.drive = [&](TForm3 &d) {
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("german")));
    d.CheckBox1->setChecked(false);
  };
  runOptionsDialog(nullptr, hooks);
  EXPECT_EQ(hooks.calls,
            (QStringList{"askSave", "dialog", "closeAll:english_french", "tree:german_french", "status"}));
}

// Ticking the rebuild for the unchanged pair closes and rebuilds as a change of pair would.
TEST_F(LangPref, RebuildAskedForTheSamePairRebuildsIt) {
  hooks.drive = [&](TForm3 &d) { d.CheckBox1->setChecked(true); };
  runOptionsDialog(nullptr, hooks);
  EXPECT_EQ(hooks.calls, (QStringList{"askSave", "dialog", "closeAll:english_french",
                                      "rebuild:english_french", "tree:english_french", "status"}));
}

// One row of the loaded-state table: the mode and vocabLoaded set before the run, the scripted
// answer to the unload question, and whether the pair should switch.
struct rLoadedCase {
  tMainMode mode;
  bool vocab;
  int answer;
  bool switched;
};

TEST_F(LangPref, SomethingLoadedAsksBeforeUnloadingAndNoKeepsThePair) {
  // Any loaded mode or a loaded vocabulary brings the unload question; mrYes switches to german
  // and mrNo keeps french.
  const rLoadedCase cases[] = {
      {modeEsp, false, mrNo, false}, {modeStrings, false, mrNo, false}, {modeScriptPex, false, mrYes, true},
      {modeNone, true, mrNo, false}, {modeNone, true, mrYes, true},     {modeMCMTranslate, true, mrYes, true},
  };
  for (const rLoadedCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " vocab " << c.vocab << " answer "
                                    << c.answer);
    // The globals are reset on each row, because a switched row leaves destLang set to german.
    sourceLang = QStringLiteral("english");
    destLang = QStringLiteral("french");
    authSound = true;
    currentMode = c.mode;
    vocabLoaded = c.vocab;
    hooks.calls.clear();
    hooks.drive = [](TForm3 &d) {
      d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(QStringLiteral("german")));
      d.CheckBoxOptSound->setChecked(false);
    };
    // The fake host expects exactly this question and returns the row's answer to it.
    fakeHost.expectQuestion(getRes(QStringLiteral("Ask_LangUnload")), c.answer);
    runOptionsDialog(nullptr, hooks);
    // Fails if the scripted question was never asked.
    EXPECT_TRUE(fakeHost.allQuestionsAsked());
    // The options apply whatever the answer.
    EXPECT_FALSE(authSound);
    if (c.switched) {
      EXPECT_EQ(destLang, QStringLiteral("german"));
      EXPECT_EQ(hooks.calls, (QStringList{"askSave", "dialog", "closeAll:english_french",
                                          "rebuild:english_german", "tree:english_german", "status"}));
    } else {
      EXPECT_EQ(destLang, QStringLiteral("french"));
      // A refused switch still records the dialog and the status refresh, but no close.
      EXPECT_EQ(hooks.calls, (QStringList{"askSave", "dialog", "status"}));
    }
  }
}

TEST_F(LangPref, SameLanguageOnBothSidesUnticksAndDisablesTheRebuild) {
  isFirstLaunch = true; // would tick it for any pair of two languages
  hooks.drive = [](TForm3 &d) {
    // With english on both sides the rebuild box is unticked and disabled, even though the first
    // launch would tick it.
    d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(QStringLiteral("english")));
    EXPECT_FALSE(d.CheckBox1->isChecked());
    EXPECT_FALSE(d.CheckBox1->isEnabled());
    // A different source ticks and enables the box again.
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("polish")));
    EXPECT_TRUE(d.CheckBox1->isChecked());
    EXPECT_TRUE(d.CheckBox1->isEnabled());
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("english")));
    EXPECT_FALSE(d.CheckBox1->isChecked());
    EXPECT_FALSE(d.CheckBox1->isEnabled());
  };
  runOptionsDialog(nullptr, hooks);
  // The pair still changed (english to english): switched, with nothing to build.
  EXPECT_EQ(hooks.calls,
            (QStringList{"askSave", "dialog", "closeAll:english_french", "tree:english_english", "status"}));
  // A run accepted with Ok clears the first-launch flag.
  EXPECT_FALSE(isFirstLaunch);
}

// Going back to the current target unticks the rebuild but leaves it enabled, and Ok then counts
// as no change.
TEST_F(LangPref, BackToTheCurrentPairUnticksTheRebuild) {
  hooks.drive = [](TForm3 &d) {
    d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(QStringLiteral("german")));
    EXPECT_TRUE(d.CheckBox1->isChecked());
    d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(QStringLiteral("french")));
    EXPECT_FALSE(d.CheckBox1->isChecked());
    EXPECT_TRUE(d.CheckBox1->isEnabled());
  };
  runOptionsDialog(nullptr, hooks);
  EXPECT_EQ(hooks.calls, (QStringList{"askSave", "dialog", "status"}));
}

// On the first launch the box starts ticked and expert mode is locked, and Ok rebuilds the current
// pair even though nothing changed.
TEST_F(LangPref, FirstLaunchTicksTheRebuildAndLocksExpertMode) {
  isFirstLaunch = true;
  runOptionsDialog(nullptr, hooks);
  EXPECT_TRUE(hooks.rebuildTicked);
  EXPECT_FALSE(hooks.expertEnabled);
  EXPECT_FALSE(isFirstLaunch);
  EXPECT_EQ(hooks.calls, (QStringList{"askSave", "dialog", "closeAll:english_french",
                                      "rebuild:english_french", "tree:english_french", "status"}));
}

// Cancel leaves every global as it was, the first-launch flag included, and only the status
// refresh follows the dialog.
TEST_F(LangPref, CancelChangesNothing) {
  isFirstLaunch = true;
  authSound = true;
  hooks.pressOk = false;
  hooks.drive = [](TForm3 &d) {
    d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(QStringLiteral("german")));
    d.CheckBoxOptSound->setChecked(false);
  };
  runOptionsDialog(nullptr, hooks);
  EXPECT_EQ(hooks.calls, (QStringList{"askSave", "dialog", "status"}));
  EXPECT_TRUE(isFirstLaunch);
  EXPECT_TRUE(authSound);
  EXPECT_EQ(destLang, QStringLiteral("french"));
}

TEST_F(LangPref, CancelledSaveQuestionOrUnknownLanguageShowsNoDialog) {
  hooks.saveAnswer = false;
  runOptionsDialog(nullptr, hooks);
  // A false answer to the save question ends the run before the dialog opens.
  EXPECT_EQ(hooks.calls, QStringList{"askSave"});

  hooks.saveAnswer = true;
  // An unknown name and an empty one are both missing from the code page list. Each brings the
  // language file error, with no dialog, and the setting stays as it was.
  for (const QString &bad : {QStringLiteral("elvish"), QString()}) {
    hooks.calls.clear();
    sourceLang = QStringLiteral("english");
    destLang = bad;
    fakeHost.dialogs.clear();
    runOptionsDialog(nullptr, hooks);
    EXPECT_EQ(hooks.calls, QStringList{"askSave"});
    ASSERT_EQ(fakeHost.dialogs.size(), 1);
    EXPECT_EQ(fakeHost.dialogs[0].text, getRes(QStringLiteral("Ask_ErrorLangFile")));
    EXPECT_EQ(fakeHost.dialogs[0].flags, mbOk);
    EXPECT_EQ(destLang, bad);
  }
}

// The settings' languages are matched to the list without regard to letter case.
TEST_F(LangPref, SettingsLanguagesMatchTheListInAnyCase) {
  sourceLang = QStringLiteral("English");
  destLang = QStringLiteral("FRENCH");
  QString src, dst;
  hooks.drive = [&](TForm3 &d) {
    src = d.ComboBox1->currentText();
    dst = d.ComboBox2->currentText();
  };
  runOptionsDialog(nullptr, hooks);
  EXPECT_EQ(src, QStringLiteral("english"));
  EXPECT_EQ(dst, QStringLiteral("french"));
  // Only the letter case differs: not a change of pair.
  EXPECT_EQ(hooks.calls, (QStringList{"askSave", "dialog", "status"}));
}

TEST_F(LangPref, CodePageLabelsFollowTheLanguage) {
  const std::pair<const char *, const char *> cases[] = {{"english", "[1252]"},
                                                         {"polish", "[1250]"},
                                                         {"japanese", "[932]"},
                                                         {"arabic", "[Utf8]"},
                                                         {"klingon", "[1252]"}};
  hooks.drive = [&](TForm3 &d) {
    // Each language is tried in both combo boxes: Label4 follows the source and Label5 the target.
    for (const auto &[lang, label] : cases) {
      d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QLatin1String(lang)));
      EXPECT_EQ(d.Label4->text(), QLatin1String(label)) << lang;
      d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(QLatin1String(lang)));
      EXPECT_EQ(d.Label5->text(), QLatin1String(label)) << lang;
    }
  };
  // Cancel, so the trials change no settings.
  hooks.pressOk = false;
  runOptionsDialog(nullptr, hooks);
}

TEST_F(LangPref, ReportShowsLooseAndArchivedTablesInGreen) {
  buildGame(game.path() + QStringLiteral("/Data"));
  QStringList lines;
  QList<QColor> colors;
  hooks.drive = [&](TForm3 &d) {
    // Read while the dialog is open, because the report is written when the dialog opens.
    lines = reportLines(d);
    for (int n = 1; n <= lines.size(); ++n)
      colors << d.memo1SpecialLineColors(n);
    // Saves a picture through the support helper; the result is not checked.
    saveScreenshot(&d, QStringLiteral("options-cache-report.png"));
  };
  runOptionsDialog(nullptr, hooks);
  // Seven lines, with the per-table lines at indexes 3 to 5.
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], getRes(QStringLiteral("fbk_Cacheinfo")));
  EXPECT_EQ(lines[1], getResFmt(QStringLiteral("fbk_FileGen"), {QStringLiteral("skyrim")}));
  // One line per table, each naming its own.
  for (int t = 3; t < 6; ++t) {
    // Table t is named by entry t - 3: English found loose, French found in the archive, and the
    // generation answer yes.
    EXPECT_EQ(lines[t], QStringLiteral("  skyrim %1: english [%2] french [%3] : %4")
                            .arg(QString(stringTableNames[size_t(t - 3)]), getRes(QStringLiteral("FOUND")),
                                 getRes(QStringLiteral("inBSA")), getRes(QStringLiteral("GenYES"))));
    EXPECT_EQ(colors[t], green);
  }
  // The file-generation line is green, while the heading and the line at index 2 are not.
  EXPECT_EQ(colors[1], green);
  EXPECT_NE(colors[0], green);
  EXPECT_NE(colors[2], green);
}

TEST_F(LangPref, ChoosingAFolderWithAMissingTableTurnsTheReportRed) {
  buildGame(game.path() + QStringLiteral("/Data"));
  const QString other = game.path() + QStringLiteral("/Other/Strings/");
  // A second game folder without the French ILSTRINGS table.
  buildGame(game.path() + QStringLiteral("/Other"), false);
  QList<tFileDialogRequest> asked;
  // Answers every file dialog with the second folder and records each request.
  setFileDialogHook([&](const tFileDialogRequest &r) {
    asked << r;
    return other;
  });
  QStringList before, after;
  QList<QColor> colors;
  hooks.drive = [&](TForm3 &d) {
    before = reportLines(d);
    // A click on the folder edit opens the folder dialog and rewrites the report at once.
    QTest::mouseClick(d.Edit1, Qt::LeftButton);
    after = reportLines(d);
    for (int n = 1; n <= after.size(); ++n)
      colors << d.memo1SpecialLineColors(n);
  };
  runOptionsDialog(nullptr, hooks);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].kind, tFileDialogRequest::folder);
  EXPECT_EQ(asked[0].title, getRes(QStringLiteral("Dia_chooseStringDir")));
  // The folder dialog opens on the current strings folder.
  EXPECT_EQ(asked[0].initialDir, game.path() + QStringLiteral("/Data/Strings/"));
  ASSERT_EQ(after.size(), 7);
  EXPECT_NE(before, after);
  EXPECT_EQ(after[1], getResFmt(QStringLiteral("fbk_NoFileGen"), {QStringLiteral("skyrim")}));
  const QString no = getRes(QStringLiteral("GenNO"));
  for (int t = 3; t < 6; ++t) {
    // Every table line ends with the no answer and is red, not only the line for the missing
    // table.
    EXPECT_TRUE(after[t].endsWith(QStringLiteral(" : ") + no)) << after[t].toStdString();
    EXPECT_EQ(colors[t], red);
  }
  // Only the ILSTRINGS line names French as not found.
  EXPECT_TRUE(after[5].contains(QStringLiteral("french [") + getRes(QStringLiteral("notFOUND")) + u']'));
  // Ok stores the chosen folder.
  EXPECT_EQ(stringsFolder, other);
  // The string-table open dialog starts there too, until a table is opened from elsewhere.
  EXPECT_EQ(stringAddonFolder, other);
  // The addon folder is set apart from the strings folder before a new folder is chosen in the
  // dialog.
  stringAddonFolder = QStringLiteral("/my/mods/");
  const QString data = game.path() + QStringLiteral("/Data/Strings/");
  setFileDialogHook([&](const tFileDialogRequest &) { return data; });
  hooks.drive = [](TForm3 &d) { QTest::mouseClick(d.Edit1, Qt::LeftButton); };
  runOptionsDialog(nullptr, hooks);
  EXPECT_EQ(stringsFolder, data);
  // Once the addon folder differs from the strings folder, a new choice of strings folder leaves
  // it alone.
  EXPECT_EQ(stringAddonFolder, QStringLiteral("/my/mods/"));
}

TEST_F(LangPref, UpDownStaysWithinItsRange) {
  vkbBackupCount = 40;
  int shown = -1;
  int lowest = -1;
  int highest = -1;
  bool readOnly = false;
  hooks.drive = [&](TForm3 &d) {
    // A setting of 40 is shown as 25, the top of the range.
    shown = d.UpDown1->value();
    readOnly = d.Edit3->isReadOnly();
    d.UpDown1->setFocus();
    // From 1, two Down presses stop at 0.
    d.UpDown1->setValue(1);
    QTest::keyClick(d.UpDown1, Qt::Key_Down);
    QTest::keyClick(d.UpDown1, Qt::Key_Down);
    lowest = d.UpDown1->value();
    // stepBy(100) would go far past the top and is clamped at 25, and Up cannot go higher.
    d.UpDown1->stepBy(100);
    QTest::keyClick(d.UpDown1, Qt::Key_Up);
    highest = d.UpDown1->value();
  };
  runOptionsDialog(nullptr, hooks);
  EXPECT_EQ(shown, 25);
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 25);
  // Ok stores the last value shown, 25.
  EXPECT_EQ(vkbBackupCount, 25);
}

TEST_F(LangPref, BackupFolderIsOfferedOnlyWithBothBackupOptions) {
  espBackupOptSimple = true;
  espBackupOptFolder = true;
  espBackupFolder = QStringLiteral("/old/backups/");
  setFileDialogHook([](const tFileDialogRequest &r) {
    EXPECT_EQ(r.title, getRes(QStringLiteral("Dia_chooseBackupDir")));
    return QStringLiteral("/new/backups/");
  });
  hooks.drive = [](TForm3 &d) {
    EXPECT_TRUE(d.CheckBoxOptFolder->isEnabled());
    EXPECT_TRUE(d.CheckBoxOptFolder->isChecked());
    EXPECT_TRUE(d.Edit2->isEnabled());
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("/old/backups/"));
    // A click on the backup edit opens the backup folder dialog, whose hook checks its title.
    QTest::mouseClick(d.Edit2, Qt::LeftButton);
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("/new/backups/"));
    d.CheckBoxOptFolder->setChecked(false);
    EXPECT_FALSE(d.Edit2->isEnabled());
    d.CheckBoxOptFolder->setChecked(true);
    // Unticking the plain backup disables and unticks the folder option and disables the edit.
    d.CheckBoxOptBackup->setChecked(false);
    EXPECT_FALSE(d.CheckBoxOptFolder->isEnabled());
    EXPECT_FALSE(d.CheckBoxOptFolder->isChecked());
    EXPECT_FALSE(d.Edit2->isEnabled());
  };
  runOptionsDialog(nullptr, hooks);
  // Ok stores both options off but keeps the newly chosen folder.
  EXPECT_FALSE(espBackupOptSimple);
  EXPECT_FALSE(espBackupOptFolder);
  EXPECT_EQ(espBackupFolder, QStringLiteral("/new/backups/"));

  // Without the plain backup the folder option cannot be on, whatever the settings said.
  espBackupOptSimple = false;
  espBackupOptFolder = true;
  hooks.drive = [](TForm3 &d) {
    EXPECT_FALSE(d.CheckBoxOptFolder->isEnabled());
    EXPECT_FALSE(d.CheckBoxOptFolder->isChecked());
    EXPECT_FALSE(d.Edit2->isEnabled());
  };
  runOptionsDialog(nullptr, hooks);
  // Ok stores the folder option off, as the dialog showed it.
  EXPECT_FALSE(espBackupOptFolder);
}

TEST_F(LangPref, InterfaceLanguageComesFromTheLanguageFolders) {
  QStringList offered;
  hooks.drive = [&](TForm3 &d) {
    for (int i = 0; i < d.ComboBox3->count(); ++i)
      offered << d.ComboBox3->itemText(i);
    EXPECT_EQ(d.ComboBox3->currentText(), QStringLiteral("english"));
    d.ComboBox3->setCurrentIndex(d.ComboBox3->findText(QStringLiteral("german")));
  };
  runOptionsDialog(nullptr, hooks);
  // The offered names are the res language folders: english from the copied resources and the
  // empty german folder.
  EXPECT_EQ(offered, (QStringList{"english", "german"}));
  EXPECT_EQ(uiLang, QStringLiteral("german"));

  // With no selection the interface language falls back to "English", spelt as stored.
  hooks.drive = [](TForm3 &d) { d.ComboBox3->setCurrentIndex(-1); };
  runOptionsDialog(nullptr, hooks);
  EXPECT_EQ(uiLang, QStringLiteral("English"));
}

TEST_F(LangPref, TheDialogIsTranslatedAndTheReportComesFirst) {
  hooks.pressOk = false;
  hooks.drive = [](TForm3 &d) {
    EXPECT_EQ(d.windowTitle(), getRes(QStringLiteral("Set_Options")));
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);
    EXPECT_EQ(d.PageControl1->tabText(0), getRes(QStringLiteral("Set_Vocab")));
    EXPECT_EQ(d.Label6->text(), getRes(QStringLiteral("Build_Cache")));
    EXPECT_EQ(d.Label8->text(), getRes(QStringLiteral("Lbl_UIChange")));
    EXPECT_EQ(d.GroupBox1->title(), getRes(QStringLiteral("OptBackup")));
    EXPECT_EQ(d.CheckBox4->text(), getRes(QStringLiteral("chkExpertMode")));
    // Ok is the default button, so Enter in the dialog accepts it.
    EXPECT_TRUE(d.Button1->isDefault());
    EXPECT_TRUE(d.memo1->isReadOnly());
  };
  runOptionsDialog(nullptr, hooks);
}

// The real modal run, with Ok pressed from a timer; a second timer closes anything left so
// the test cannot hang.
class tModalHooks : public tRecordingHooks {
public:
  // Calls the base class, so the dialog really runs modal and no "dialog" entry is recorded.
  int execDialog(TForm3 &d) override { return tLangSwitchHooks::execDialog(d); }
};

TEST_F(LangPref, ModalRunEndsWithOk) {
  tModalHooks modal;
  bool wasModal = false;
  // Runs once the modal loop has started: it finds the dialog as the active modal widget, changes
  // the target to german and clicks Ok.
  QTimer::singleShot(0, [&] {
    auto *d = qobject_cast<TForm3 *>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    wasModal = d->isModal();
    d->ComboBox2->setCurrentIndex(d->ComboBox2->findText(QStringLiteral("german")));
    d->Button1->click();
  });
  // Closes any modal window still open after ten seconds, so a failed step ends the modal loop
  // instead of hanging the test.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget *w = QApplication::activeModalWidget())
      w->close();
  });
  guard.start(10000);
  runOptionsDialog(nullptr, modal);
  EXPECT_TRUE(wasModal);
  // No "dialog" entry, because the base execDialog does not record one.
  EXPECT_EQ(modal.calls, (QStringList{"askSave", "closeAll:english_french", "rebuild:english_german",
                                      "tree:english_german", "status"}));
}

TEST_F(LangPref, Screenshot) {
  buildGame(game.path() + QStringLiteral("/Data"));
  // Adds a second vocabulary entry for which no tables were built.
  vocabularyList << QStringLiteral("strings\\dawnguard");
  hooks.pressOk = false;
  bool saved = false;
  // Saves pictures of the first tab and of the general tab; only the first save is checked.
  hooks.drive = [&](TForm3 &d) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QString dir = binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    saved = d.grab().save(dir + QStringLiteral("/options.png"));
    d.PageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    d.grab().save(dir + QStringLiteral("/options-general.png"));
  };
  runOptionsDialog(nullptr, hooks);
  EXPECT_TRUE(saved);
}

} // namespace

// ---- the first launch in the program ---------------------------------------------------

namespace {

// A window fixture with a game folder: the repository's resources, three languages, one vocabulary
// entry, English tables loose and French tables in the archive, each table holding id 7.
class FirstLaunch : public tWindowTest {
protected:
  void SetUp() override {
    tWindowTest::SetUp();
    ASSERT_TRUE(game.isValid());
    folder.copyRepositoryRes();
    folder.write(QStringLiteral("codepage.txt"), "english=1252\r\nfrench=1252\r\ngerman=1252\r\n");
    folder.write(QStringLiteral("vocabulary.txt"), "strings\\skyrim\r\n");
    // The game's tables: English loose, French inside the game file's archive.
    static const char *exts[3] = {".strings", ".dlstrings", ".ilstrings"};
    tBsaBuilder bsa;
    for (int t = 0; t < 3; ++t) {
      tStringTableBuilder en(t), fr(t);
      en.add(7, QByteArrayLiteral("Iron Sword"));
      fr.add(7, QByteArrayLiteral("Epee de fer"));
      const QString loose =
          game.path() + QStringLiteral("/Data/Strings/Skyrim_English") + QLatin1String(exts[t]);
      QDir().mkpath(QFileInfo(loose).absolutePath());
      QFile f(loose);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(en.build());
      bsa.addFile(QStringLiteral("strings"), QStringLiteral("skyrim_french") + QLatin1String(exts[t]),
                  fr.build());
    }
    QFile archive(game.path() + QStringLiteral("/Data/Skyrim.bsa"));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(bsa.build());
  }
  void TearDown() override {
    setFileDialogHook({});
    tWindowTest::TearDown();
  }
  QTemporaryDir game;
};

TEST_F(FirstLaunch, OptionsComeFirstAndOkBuildsAndListsTheCaches) {
  // With no preferences file in the folder, the window starts with isFirstLaunch set, as the
  // assertion requires.
  TForm1 window(folder.path());
  ASSERT_TRUE(isFirstLaunch);
  const QString strings = game.path() + QStringLiteral("/Data/Strings/");
  // Every folder dialog returns the game's strings folder.
  setFileDialogHook([&](const tFileDialogRequest &) { return strings; });
  bool sawDialog = false;
  // Runs inside the modal options dialog that FormActivate opens on the first launch.
  QTimer::singleShot(0, [&] {
    auto *d = qobject_cast<TForm3 *>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    sawDialog = true;
    EXPECT_FALSE(d->CheckBox4->isEnabled());
    // Picking the folder rewrites the report, which then holds the skyrim file line.
    QTest::mouseClick(d->Edit1, Qt::LeftButton);
    EXPECT_TRUE(d->memo1->toPlainText().contains(
        getResFmt(QStringLiteral("fbk_FileGen"), {QStringLiteral("skyrim")})));
    EXPECT_TRUE(d->CheckBox1->isChecked());
    d->Button1->click();
  });
  // Whatever goes wrong, no modal window outlives the test.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget *w = QApplication::activeModalWidget())
      w->close();
  });
  guard.start(20000);
  // Returns only once the modal dialog has closed.
  window.FormActivate();
  EXPECT_TRUE(sawDialog);
  EXPECT_FALSE(isFirstLaunch);
  EXPECT_EQ(stringsFolder, strings);
  const QString cache = folder.file(QStringLiteral("Cache/skyrim_english_french.cache"));
  // The cache named after the vocabulary entry and the pair holds more than 4 bytes.
  EXPECT_GT(QFileInfo(cache).size(), 4) << "the cache holds the pair";
  // The vocabulary holds the one folder, skyrim.
  ASSERT_EQ(window.vocab().count(), 1);
  EXPECT_EQ(window.vocab().folder(0)->s, QStringLiteral("skyrim"));

  // The string tables are opened from the folder just chosen, not the program's.
  QList<tFileDialogRequest> asked;
  setFileDialogHook([&](const tFileDialogRequest &r) {
    asked << r;
    return QString();
  });
  // Load1 opens the string-table dialog, which must start in the folder just chosen.
  window.action(QStringLiteral("Load1"))->trigger();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].initialDir, strings);
  // Runs the close handler directly rather than closing the window.
  window.FormClose();
}

TEST_F(FirstLaunch, PresetsAndReadmeLinksAreWiredIntoTheWindow) {
  // With the first launch marked done, no options dialog opens.
  folder.write(QStringLiteral("prefs.ini"), "isFirstLaunch=0\r\n");
  TForm1 window(folder.path());
  QMenu *presets = window.menu(QStringLiteral("langpresetsmenu1"));
  ASSERT_NE(presets, nullptr);
  window.action(QStringLiteral("addPreset1"))->trigger();
  // Adding the same pair a second time does not add a duplicate.
  window.action(QStringLiteral("addPreset1"))->trigger();
  EXPECT_EQ(window.presetlang, QStringList{"preset_english_french"});
  window.presetlang << QStringLiteral("preset_german_french");
  window.buildPresetMenu();
  // Two presets plus three fixed items.
  ASSERT_EQ(presets->actions().size(), 2 + 3);
  EXPECT_EQ(presets->actions()[0]->objectName(), QStringLiteral("mPreset0"));
  // Picking the second preset sets both languages from its name.
  presets->actions()[1]->trigger();
  EXPECT_EQ(sourceLang, QStringLiteral("german"));
  EXPECT_EQ(destLang, QStringLiteral("french"));
  window.action(QStringLiteral("clearPreset1"))->trigger();
  EXPECT_TRUE(window.presetlang.isEmpty());
  // Clearing leaves only the three fixed items.
  EXPECT_EQ(presets->actions().size(), 3);

  // The readme viewer has a link helper as a child; its openExternal is replaced so that no
  // browser opens.
  auto *links = window.HtmlViewer1->findChild<tReadmeLinks *>();
  ASSERT_NE(links, nullptr);
  QStringList opened;
  links->openExternal = [&](const QUrl &u) {
    opened << u.toString();
    return true;
  };
  // Emitting the signal directly stands in for a click on the link.
  emit window.HtmlViewer1->anchorClicked(QUrl(QStringLiteral("http://example.org/")));
  EXPECT_EQ(opened, QStringList{"http://example.org/"});
  window.FormClose();
}

} // namespace
