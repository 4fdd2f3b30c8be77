// The first road through the program: an add-on's three string tables opened from the
// command line, the menu, a drop or the recent files, shown in the lists, translated and
// exported under the destination language, then read back. Also the failures of that road,
// the export commands and the recent-files list.
#include "Lexm_windowFixture.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_fileDialogs.h"
#include "gamedata/Lexm_stringTable.h"
#include "mainwindow/Lexm_exportDispatch.h"
#include "mainwindow/Lexm_prefs.h"
#include "mainwindow/Lexm_recentFiles.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_failureMessage.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_stringTableBuilder.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <cstring>

namespace {

// Texts as the game stores them for English: windows-1252 bytes.
struct tRow {
  quint32 id;
  QByteArray cp1252;
  QString text;
};

const QList<tRow> stringsRows = {
    {0x00001, "\311p\351e de fer", QStringLiteral("Épée de fer")},
    {0x0002A, "Bouclier du dragon", QStringLiteral("Bouclier du dragon")},
    {0x1F00A, "\307a ne va pas", QStringLiteral("Ça ne va pas")},
    {0x00003, "For\xEAt", QStringLiteral("Forêt")},
};
const QList<tRow> dlRows = {
    {0x100, "Un livre tr\xE8s ancien.", QStringLiteral("Un livre très ancien.")},
    {0x101, "Lettre d'Ulfric", QStringLiteral("Lettre d'Ulfric")},
};
const QList<tRow> ilRows = {
    {0x200, "Na\xEFve", QStringLiteral("Naïve")},
    {0x201, "O\xF9 est-il ?", QStringLiteral("Où est-il ?")},
};
const QList<tRow> *const tableRows[3] = {&stringsRows, &dlRows, &ilRows};

// The file names on disk, in the letter cases add-ons ship them with.
const char *const tableFiles[3] = {"MyMod_English.STRINGS", "MyMod_english.DLSTRINGS",
                                   "mymod_ENGLISH.ilstrings"};

QByteArray tableBytes(int t) {
  tStringTableBuilder b(t);
  for (const tRow &r : *tableRows[t])
    b.add(r.id, r.cp1252);
  return b.build();
}

QStringList columnTexts(const tStringTreeModel *m, int column) {
  QStringList r;
  for (int row = 0; row < m->rowCount(); ++row)
    r << m->index(row, column).data().toString();
  return r;
}

// The window with the loaders of other file kinds, the savers and the dictionary steps
// recording their calls; the string-table loader is the real one.
class tRoadForm : public tLoaderRecordingForm {
public:
  using tLoaderRecordingForm::tLoaderRecordingForm;

  void savePex(const QString &d, const QString &f, bool noBackup) override {
    calls << QStringLiteral("savePex:%1|%2|%3").arg(d, f).arg(int(noBackup));
  }
  void saveMcm(const QString &d, const QString &f) override {
    calls << QStringLiteral("saveMcm:%1|%2").arg(d, f);
  }
  void saveEsp(const QString &d, const QString &f, bool noBackup) override {
    calls << QStringLiteral("saveEsp:%1|%2|%3").arg(d, f).arg(int(noBackup));
  }
  // Where in the load each dictionary step runs: inside the job or after it, in which mode.
  void applyVkb(const QString &folder, const QString &addon) override {
    calls << QStringLiteral("applyVkb:%1|%2|%3|mode %4")
                 .arg(folder == userDictFolder ? QStringLiteral("userDictFolder") : folder, addon,
                      isIdle ? QStringLiteral("idle") : QStringLiteral("job"))
                 .arg(currentMode);
  }
  void loadDictionaries() override {
    calls << (isIdle ? QStringLiteral("loadDictionaries") : QStringLiteral("loadDictionaries in a job"));
  }
  void exactTranslateAll() override {
    calls << (isIdle ? QStringLiteral("exactTranslateAll") : QStringLiteral("exactTranslateAll in a job"));
  }
};

class StringRoad : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    writePrefs("");
    for (int t = 0; t < 3; ++t)
      writeTestFile(table(t), tableBytes(t));
    startWatchdog(100);
  }
  void closeWindows() override {
    setFileDialogHook({});
    form.reset();
  }

  void writePrefs(const QByteArray &more) {
    tRoadTest::writePrefs("lexmexpertMode=-1\r\nPOSW=1000\r\nPOSH=700\r\nPOST=20\r\nPOSL=20\r\n" + more);
  }
  QString table(int t) const { return addonFile(tableFiles[t]); }

  tRoadForm &start(const QString &commandLineFile = QString()) {
    form.reset(); // a window holds its program folder until it is gone
    form = std::make_unique<tRoadForm>(program.path(), commandLineFile);
    form->setEditor(&editor);
    return *form;
  }
  // Shown and activated: the first activation opens the command-line file.
  void showAndActivate() {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  void expectLoaded(const QString &addon) {
    EXPECT_EQ(currentMode, modeStrings);
    EXPECT_EQ(currentAddon, addon);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lexmora - v1.3.3 - [mode: Strings]"));
    EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("STRINGS [4/4]"));
    EXPECT_EQ(form->PageControl1->tabText(1), QStringLiteral("DLSTRINGS [2/2]"));
    EXPECT_EQ(form->PageControl1->tabText(2), QStringLiteral("ILSTRINGS [2/2]"));
    EXPECT_TRUE(form->action(QStringLiteral("Save1"))->isEnabled());
    EXPECT_TRUE(isIdle);
  }

  tRecordingEditor editor;
  std::unique_ptr<tRoadForm> form;
};

} // namespace

// ---- the road ----------------------------------------------------------------------------

TEST_F(StringRoad, CommandLineOpensShowsTranslatesExportsAndRemembers) {
  start(table(0));
  showAndActivate();
  for (int i = 0; i < 200 && currentMode != modeStrings; ++i)
    QTest::qWait(25);
  expectLoaded(QStringLiteral("MyMod"));
  EXPECT_EQ(currentLang, QStringLiteral("English"));
  EXPECT_EQ(stringAddonFolder, addonFolder + u'/');

  // The texts decoded from windows-1252, in the order of the file, with their IDs.
  const tStringTreeModel *m = form->lists->model(0);
  EXPECT_EQ(columnTexts(m, 0), QStringList({"00001", "0002A", "1F00A", "00003"}));
  EXPECT_EQ(columnTexts(m, 1), QStringList({QStringLiteral("Épée de fer"), "Bouclier du dragon",
                                            QStringLiteral("Ça ne va pas"), QStringLiteral("Forêt")}));
  EXPECT_EQ(columnTexts(form->lists->model(2), 1),
            QStringList({QStringLiteral("Naïve"), QStringLiteral("Où est-il ?")}));

  form->PageControl1->setCurrentIndex(0);
  form->SkyTree->setCurrentIndex(m->index(1, 1));
  form->pagecontrol2->setCurrentIndex(6); // the log of the load
  QCoreApplication::processEvents();
  const QString shots = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(shots);
  const QPixmap shot = form->grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(shots + QStringLiteral("/mainwindow-loaded.png")));

  // A few translations, among them characters only windows-1252 has in one byte.
  const QMap<quint32, QString> given[3] = {
      {{0x0002A, QStringLiteral("Dragon shield")}, {0x1F00A, QStringLiteral("It’s not right")}},
      {{0x101, QStringLiteral("Ulfric’s letter — “read it”")}},
      {{0x200, QStringLiteral("Naïve one")}},
  };
  for (int t = 0; t < 3; ++t)
    for (auto it = given[t].begin(); it != given[t].end(); ++it) {
      tSkyStr *sk = loadedEntry(t, it.key());
      ASSERT_NE(sk, nullptr);
      sk->setTrans(it.value());
    }

  // Expert mode: no warning; nothing there yet: no overwrite question.
  form->action(QStringLiteral("Save1"))->trigger();
  EXPECT_EQ(editor.commits, 1);
  EXPECT_EQ(editor.closed, 2); // the load closed it, the export closed it
  const char *const exts[3] = {".STRINGS", ".DLSTRINGS", ".ILSTRINGS"};
  const QStringList written =
      QDir(addonFolder).entryList({QStringLiteral("*french*")}, QDir::Files, QDir::Name);
  EXPECT_EQ(written,
            QStringList({"MyMod_french.DLSTRINGS", "MyMod_french.ILSTRINGS", "MyMod_french.STRINGS"}));
  for (int t = 0; t < 3; ++t) {
    const QMap<quint32, QString> back = readTableBack(exported(exts[t]), t);
    ASSERT_EQ(back.size(), tableRows[t]->size()) << t;
    for (const tRow &r : *tableRows[t])
      EXPECT_EQ(back.value(r.id, QStringLiteral("<missing>")), given[t].value(r.id)) << t << " " << r.id;
  }
  EXPECT_TRUE(readTestFile(exported(".DLSTRINGS")).contains("Ulfric\x92s letter \x97 \x93read it\x94"));
  EXPECT_TRUE(form->logText().contains(QStringLiteral("MyMod_french")));

  // The file is remembered at close.
  EXPECT_TRUE(form->close());
  const tPrefsMap prefs(program.read(QStringLiteral("prefs.ini")));
  EXPECT_EQ(prefs.value(QStringLiteral("Recent0")), table(0));
}

TEST_F(StringRoad, LoadMenuWithTheOpenDialog) {
  start();
  stringAddonFolder = mods.path() + u'/';
  QList<tFileDialogRequest> asked;
  setFileDialogHook([&](const tFileDialogRequest &r) {
    asked << r;
    return table(2); // any of the three tables names the add-on
  });
  form->action(QStringLiteral("Load1"))->trigger();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].kind, tFileDialogRequest::open);
  EXPECT_EQ(asked[0].initialDir, mods.path() + u'/');
  EXPECT_EQ(asked[0].filter, getRes(QStringLiteral("FilterStr")));
  expectLoaded(QStringLiteral("mymod"));
  EXPECT_EQ(currentLang, QStringLiteral("ENGLISH"));
  EXPECT_EQ(stringAddonFolder, addonFolder + u'/');
  EXPECT_EQ(form->recentAddon, QStringList({table(2)}));
  EXPECT_EQ(form->menu(QStringLiteral("Recentfiles1"))->actions().size(), 1);

  // Cancelled: nothing happens; a chosen file that has gone is reported.
  setFileDialogHook([](const tFileDialogRequest &) { return QString(); });
  tFakeHost fake;
  form->action(QStringLiteral("Load1"))->trigger();
  EXPECT_TRUE(fake.dialogs.isEmpty());
  setFileDialogHook(
      [this](const tFileDialogRequest &) { return mods.filePath(QStringLiteral("gone_english.strings")); });
  form->action(QStringLiteral("Load1"))->trigger();
  ASSERT_EQ(fake.dialogs.size(), 1);
  EXPECT_EQ(fake.dialogs[0].text, getRes(QStringLiteral("FileNotFound")));
  EXPECT_EQ(currentMode, modeStrings);
  EXPECT_EQ(form->lists->model(0)->rowCount(), 4);
}

TEST_F(StringRoad, DroppedTable) {
  start();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  dropFiles(form.get(), {table(1)});
  expectLoaded(QStringLiteral("MyMod"));
  EXPECT_EQ(stringAddonFolder, addonFolder + u'/');
}

TEST_F(StringRoad, RecentFilesMenuOpensWithoutMovingTheOpenDialogsFolder) {
  writePrefs(QStringLiteral("Recent0=%1\r\nRecent1=/gone/Other_english.strings\r\n")
                 .arg(table(0))
                 .toUtf8()
                 .constData());
  start();
  stringAddonFolder = QStringLiteral("/elsewhere/");
  QMenu *recent = form->menu(QStringLiteral("Recentfiles1"));
  ASSERT_EQ(recent->actions().size(), 2);
  EXPECT_EQ(recent->actions()[0]->text(), QStringLiteral("MyMod_English.STRINGS"));
  EXPECT_EQ(recent->actions()[1]->objectName(), QStringLiteral("RecentMenu1"));
  EXPECT_TRUE(form->action(QStringLiteral("Recentfiles1"))->isEnabled());

  recent->actions()[0]->trigger();
  expectLoaded(QStringLiteral("MyMod"));
  EXPECT_EQ(stringAddonFolder, QStringLiteral("/elsewhere/"));

  // A file that has gone is dropped from the list and reported by its path; nothing is loaded.
  tFakeHost fake;
  recent->actions()[1]->trigger();
  ASSERT_EQ(fake.dialogs.size(), 1);
  const QString gone = QStringLiteral("/gone/Other_english.strings");
  EXPECT_EQ(fake.dialogs[0].text, getResFmt(QStringLiteral("FbK_menuFail"), {gone}));
  EXPECT_TRUE(fake.dialogs[0].text.contains(gone)) << fake.dialogs[0].text.toStdString();
  EXPECT_EQ(form->recentAddon, QStringList({table(0)}));
  EXPECT_EQ(recent->actions().size(), 1);
  EXPECT_EQ(currentMode, modeStrings);
}

// ---- the load's steps and failures -------------------------------------------------------

TEST_F(StringRoad, TheLoadRunsTheDictionaryStepsAtTheirPlaces) {
  start();
  form->loadStringsFile(table(0), false);
  EXPECT_EQ(form->calls,
            QStringList({QStringLiteral("applyVkb:userDictFolder|mymod|job|mode 3"),
                         QStringLiteral("loadDictionaries"), QStringLiteral("exactTranslateAll")}));
  // Loaded dictionaries stay loaded; the next load only translates.
  form->calls.clear();
  vocabLoaded = true;
  form->loadStringsFile(table(0), false);
  EXPECT_EQ(form->calls, QStringList({QStringLiteral("applyVkb:userDictFolder|mymod|job|mode 3"),
                                      QStringLiteral("exactTranslateAll")}));
  // The second load replaced the first: no entry twice.
  EXPECT_EQ(stringLists[0].size(), 4u);
  EXPECT_EQ(form->lists->model(0)->rowCount(), 4);
}

TEST_F(StringRoad, TheCategoryButtonsArePressedAndTheTrimmedBoxTextFilters) {
  start();
  form->action(QStringLiteral("ToolButton5"))->setChecked(false);
  form->loadStringsFile(table(0), false);
  EXPECT_TRUE(form->action(QStringLiteral("ToolButton5"))->isChecked());
  // The load empties the box with the rest of the old file; a text typed after it filters.
  form->ButtonedEdit1->setText(QStringLiteral("  DRAGON "));
  form->TimerSearchTimer(); // untrimmed: the blanks must match too
  EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("STRINGS [0/4]"));
  form->setFilterButtons(true);
  EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("STRINGS [1/4]"));
}

TEST_F(StringRoad, AMissingTableFailsEvenWhenTheArchiveHoldsIt) {
  // The add-on's archive beside the strings folder holds the third table; the load of an
  // add-on's tables does not look there.
  tBsaBuilder bsa;
  bsa.addFile(QStringLiteral("strings"), QStringLiteral("mymod_english.ilstrings"), tableBytes(2));
  writeTestFile(mods.filePath(QStringLiteral("Data/MyMod.bsa")), bsa.build());
  QFile::remove(table(2));

  start();
  // Something loaded before, so the failure has a mode to leave.
  const QString other = mods.filePath(QStringLiteral("Other/Strings/Other_english.strings"));
  for (int t = 0; t < 3; ++t)
    writeTestFile(mods.filePath(QStringLiteral("Other/Strings/Other_english")) +
                      QLatin1String(stringTableExts[size_t(t)]),
                  tableBytes(t));
  form->loadStringsFile(other, false);
  ASSERT_EQ(currentMode, modeStrings);
  form->calls.clear();

  tFakeHost fake;
  form->loadStringsFile(table(0), false);
  ASSERT_EQ(fake.dialogs.size(), 1);
  EXPECT_EQ(fake.dialogs[0].text, getRes(QStringLiteral("Fbk_MissingStr")));
  EXPECT_EQ(fake.dialogs[0].flags, mbOk);
  // Nothing of either add-on is left, and nothing offers to act on it.
  EXPECT_TRUE(stringLists[0].empty());
  EXPECT_EQ(form->lists->model(0)->rowCount(), 0);
  EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("STRINGS [0/0]"));
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Lexmora - v1.3.3 - [mode: None]"));
  EXPECT_FALSE(form->action(QStringLiteral("Save1"))->isEnabled());
  EXPECT_FALSE(form->action(QStringLiteral("Save2"))->isEnabled());
  EXPECT_FALSE(form->action(QStringLiteral("ToolButton13"))->isEnabled());
  EXPECT_TRUE(form->calls.isEmpty()); // no dictionary step for a failed load
  EXPECT_EQ(form->recentAddon, QStringList({other}));
  EXPECT_TRUE(isIdle);

  // The finder used with the archive allowed (a localized plugin's tables) does take it.
  stringLists[2].clear();
  fake.dialogs.clear();
  EXPECT_TRUE(form->readStringTables(addonFolder, QStringLiteral("mymod"), QStringLiteral("english"),
                                     mergeAdd, true));
  EXPECT_TRUE(fake.dialogs.isEmpty());
  ASSERT_EQ(stringLists[2].size(), 2u);
  EXPECT_EQ(stringLists[2][0]->gS, QStringLiteral("Naïve"));
  EXPECT_TRUE(fake.logged(getRes(QStringLiteral("Fbk_ReadBsa"))));
}

TEST_F(StringRoad, ADamagedTableFailsTheLoadAndLeavesNothing) {
  tStringTableBuilder broken(1);
  broken.add(0x100, "Un livre");
  broken.setCount(5000); // a directory far larger than the file
  writeTestFile(table(1), broken.build());
  start();
  tFakeHost fake;
  form->loadStringsFile(table(0), false);
  EXPECT_EQ(fake.dialogs.size(), 1); // the reader's message; the tables after it are not read
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_TRUE(stringLists[0].empty());
  EXPECT_TRUE(stringLists[1].empty());
  EXPECT_FALSE(form->action(QStringLiteral("Save1"))->isEnabled());
  EXPECT_TRUE(form->recentAddon.isEmpty());
}

TEST_F(StringRoad, CancelOfTheUnsavedWorkQuestionKeepsTheLoadedFile) {
  start();
  form->loadStringsFile(table(0), false);
  isModified = true;
  tFakeHost fake;
  fake.expectQuestion(QString(), mrCancel);
  form->loadStringsFile(table(1), true);
  EXPECT_TRUE(fake.allQuestionsAsked());
  EXPECT_EQ(stringLists[0].size(), 4u);
  EXPECT_TRUE(isModified);
  EXPECT_NE(stringAddonFolder, addonFolder + u'/');
}

// ---- export ------------------------------------------------------------------------------

TEST_F(StringRoad, ExistingTargetsAreAskedAboutOnceAndOnlyYesWrites) {
  start();
  form->loadStringsFile(table(0), false);
  const QByteArray old("old bytes");
  writeTestFile(addonFolder + QStringLiteral("/mymod_FRENCH.dlstrings"), old); // any case is the same file
  tFakeHost fake;
  fake.expectQuestion(QStringLiteral("MyMod_french"), mrNo);
  EXPECT_FALSE(form->saveStringTables(addonFolder + u'/', QStringLiteral("MyMod")));
  EXPECT_TRUE(fake.allQuestionsAsked());
  EXPECT_EQ(fake.dialogs.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(exported(".STRINGS")));
  EXPECT_EQ(readTestFile(addonFolder + QStringLiteral("/mymod_FRENCH.dlstrings")), old);

  fake.expectQuestion(QStringLiteral("MyMod_french"), mrYes);
  EXPECT_TRUE(form->saveStringTables(addonFolder + u'/', QStringLiteral("MyMod")));
  ASSERT_EQ(fake.dialogs.size(), 3);
  EXPECT_EQ(fake.dialogs[2].flags, mbNotice);
  EXPECT_TRUE(fake.dialogs[2].text.contains(addonFolder + QStringLiteral("/MyMod_french")));
  // The existing file was replaced, not doubled by a second case variant.
  EXPECT_NE(readTestFile(addonFolder + QStringLiteral("/mymod_FRENCH.dlstrings")), old);
  EXPECT_FALSE(QFileInfo::exists(exported(".DLSTRINGS")));
  EXPECT_EQ(readTableBack(addonFolder + QStringLiteral("/mymod_FRENCH.dlstrings"), 1).size(), 2);
  EXPECT_TRUE(isIdle);
}

// The three tables are one set: a table that cannot be written leaves the others unwritten too,
// so the folder never holds tables of two exports side by side; one message names the table
// and the cause.
TEST_F(StringRoad, ATableThatCannotBeWrittenReplacesNoneOfTheSet) {
  start();
  form->loadStringsFile(table(0), false);
  tFakeHost fake;
  // A folder that is not there yet is made, parents and all.
  const QString fresh = mods.filePath(QStringLiteral("fresh/sub"));
  EXPECT_TRUE(form->saveStringTables(fresh, QStringLiteral("MyMod")));
  EXPECT_TRUE(QFileInfo(fresh + QStringLiteral("/MyMod_french.ILSTRINGS")).isFile());

  const QString out = mods.filePath(QStringLiteral("out"));
  QDir().mkpath(out + QStringLiteral("/MyMod_french.DLSTRINGS")); // a folder where the file must go
  fake.dialogs.clear();
  fake.expectQuestion(QStringLiteral("MyMod_french"), mrYes);
  EXPECT_FALSE(form->saveStringTables(out, QStringLiteral("MyMod")));
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/MyMod_french.STRINGS")));
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/MyMod_french.ILSTRINGS")));
  EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"MyMod_french.DLSTRINGS"});
  // The question, then one message for the table that failed, naming it and the cause.
  ASSERT_EQ(fake.dialogs.size(), 2);
  EXPECT_EQ(fake.dialogs[1].text,
            getResFmt(QStringLiteral("Fbk_SavedErrorWhy"), {out + QStringLiteral("/MyMod_french.DLSTRINGS"),
                                                            QString::fromLocal8Bit(::strerror(EISDIR))}));
  EXPECT_EQ(fake.dialogs[1].flags, mbOk);
  EXPECT_FALSE(fake.logged(getResFmt(QStringLiteral("Fbk_Saved"), {out + QStringLiteral("/MyMod_french")})));
  EXPECT_TRUE(isIdle);

  // Under a file, where no folder can be made: the folder is the cause, named once with the
  // system's word, and no table is tried.
  writeTestFile(mods.filePath(QStringLiteral("NotAFolder")), "a file where a folder should be");
  const QString under = mods.filePath(QStringLiteral("NotAFolder/sub"));
  fake.dialogs.clear();
  EXPECT_FALSE(form->saveStringTables(under, QStringLiteral("MyMod")));
  ASSERT_EQ(fake.dialogs.size(), 1);
  EXPECT_EQ(fake.dialogs[0].text.toStdString(),
            getResFmt(QStringLiteral("Fbk_SavedErrorWhy"),
                      {under + QStringLiteral("/MyMod_french"),
                       getResFmt(QStringLiteral("Fbk_FolderNotMadeWhy"),
                                 {under, QString::fromLocal8Bit(::strerror(ENOTDIR))})})
                .toStdString());
  EXPECT_EQ(fake.dialogs[0].flags, mbOk);
  EXPECT_TRUE(QFileInfo(mods.filePath(QStringLiteral("NotAFolder"))).isFile());
  EXPECT_TRUE(isIdle);
}

// Once the three tables are written, only their renames are left; one that fails then (here a
// folder takes the DLSTRINGS table's place just before its rename) cannot take back the
// STRINGS table renamed before it. Each table is whole, old or new, no temporary file stays,
// and the one message names the table that failed, its cause and the table already replaced.
TEST_F(StringRoad, ARenameThatFailsAfterAnotherSaysWhichTablesAreNew) {
  start();
  form->loadStringsFile(table(0), false);
  const QString out = mods.filePath(QStringLiteral("out"));
  const QByteArray old("an earlier export");
  for (const char *ext : {".STRINGS", ".DLSTRINGS", ".ILSTRINGS"})
    writeTestFile(out + QStringLiteral("/MyMod_french") + QLatin1String(ext), old);
  const QString dl = out + QStringLiteral("/MyMod_french.DLSTRINGS");
  writeStepHook() = [&](tWriteStep step, const QString &target) {
    if (step == tWriteStep::replacing && target == dl) {
      QFile::remove(dl);
      QDir().mkpath(dl + QStringLiteral("/inside"));
    }
  };
  tFakeHost fake;
  fake.expectQuestion(QStringLiteral("MyMod_french"), mrYes);
  EXPECT_FALSE(form->saveStringTables(out, QStringLiteral("MyMod")));
  resetWriteStepHook();
  ASSERT_EQ(fake.dialogs.size(), 2);
  EXPECT_EQ(fake.dialogs[1].flags, mbOk);
  EXPECT_EQ(fake.dialogs[1].text, resLines({getResFmt(QStringLiteral("Fbk_SavedErrorWhy"),
                                                      {dl, QString::fromLocal8Bit(::strerror(EISDIR))}),
                                            getResFmt(QStringLiteral("Fbk_SetPartlyReplaced"),
                                                      {out + QStringLiteral("/MyMod_french.STRINGS")})}));
  EXPECT_EQ(readTableBack(out + QStringLiteral("/MyMod_french.STRINGS"), 0).size(), 4);
  EXPECT_EQ(readTestFile(out + QStringLiteral("/MyMod_french.ILSTRINGS")), old);
  EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"MyMod_french.DLSTRINGS", "MyMod_french.ILSTRINGS", "MyMod_french.STRINGS"}));
  EXPECT_TRUE(isIdle);
}

TEST_F(StringRoad, ExportCommitsAndClosesTheEditorThenWarnsOutsideExpertMode) {
  start();
  form->loadStringsFile(table(0), false);
  expertMode = false;
  const int closedBefore = editor.closed;
  {
    tFakeHost fake;
    fake.expectQuestion(
        getResFmt(QStringLiteral("Fbk_FinalizeWarn"),
                  {QStringLiteral("MyMod"), QStringLiteral("english"), QStringLiteral("french")}),
        mrNo);
    form->Save1Click();
    EXPECT_TRUE(fake.allQuestionsAsked());
    EXPECT_EQ(editor.commits, 1); // also when the answer is No
    EXPECT_EQ(editor.closed, closedBefore + 1);
    EXPECT_FALSE(QFileInfo::exists(exported(".STRINGS")));
    // A warning closed without an answer writes nothing either.
    fake.expectQuestion(QString(), mrCancel);
    form->Save1Click();
    EXPECT_FALSE(QFileInfo::exists(exported(".STRINGS")));
    fake.expectQuestion(QString(), mrYes);
    form->Save1Click();
    EXPECT_TRUE(QFileInfo::exists(exported(".STRINGS")));
  }
}

TEST_F(StringRoad, ExportAsWritesUnderTheChosenName) {
  start();
  form->loadStringsFile(table(0), false);
  const QString out = mods.filePath(QStringLiteral("elsewhere"));
  QDir().mkpath(out);
  QList<tFileDialogRequest> asked;
  QString answer;
  setFileDialogHook([&](const tFileDialogRequest &r) {
    asked << r;
    return answer;
  });
  form->Save2Click(); // cancelled
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].kind, tFileDialogRequest::save);
  EXPECT_EQ(asked[0].title, getRes(QStringLiteral("Dia_SaveStrAs")));
  EXPECT_EQ(asked[0].initialDir, addonFolder + u'/');
  EXPECT_EQ(asked[0].fileName, QStringLiteral("MyMod"));
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList());
  EXPECT_EQ(editor.commits, 1);

  answer = out + QStringLiteral("/Renamed");
  form->Save2Click();
  EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
            QStringList({"Renamed_french.DLSTRINGS", "Renamed_french.ILSTRINGS", "Renamed_french.STRINGS"}));
  EXPECT_EQ(currentAddon, QStringLiteral("MyMod"));

  // Picking one of the files written before stands for the same add-on, not a doubled name.
  answer = out + QStringLiteral("/Renamed_french.STRINGS");
  tFakeHost fake;
  fake.expectQuestion(QStringLiteral("Renamed_french"), mrYes);
  form->Save2Click();
  EXPECT_TRUE(fake.allQuestionsAsked());
  EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 3);
}

TEST_F(StringRoad, OtherModesExportThroughTheirOwnSavers) {
  start();
  currentFolder = QStringLiteral("/g/Data/");
  currentAddon = QStringLiteral("Mod.esp");
  QString answer = QStringLiteral("/x/y/Other.esp");
  setFileDialogHook([&](const tFileDialogRequest &) { return answer; });
  struct tCase {
    tMainMode mode;
    const char *save1;
    const char *save2;
  };
  const tCase cases[] = {
      {modeEsp, "saveEsp:/g/Data/|Mod.esp|0", "saveEsp:/x/y/|Other.esp|1"},
      {modeMCMTranslate, "saveMcm:/g/Data/|Mod.esp", "saveMcm:/x/y/|Other.esp"},
      {modeScriptPex, "savePex:/g/Data/|Mod.esp|0", "savePex:/x/y/|Other.esp|1"},
  };
  for (const tCase &c : cases) {
    currentMode = c.mode;
    form->calls.clear();
    form->Save1Click();
    form->Save2Click();
    EXPECT_EQ(form->calls, QStringList({QLatin1String(c.save1), QLatin1String(c.save2)})) << int(c.mode);
  }
}

TEST(ExportNames, ChosenPathAndAddonName) {
  EXPECT_EQ(chosenFolder(QStringLiteral("/a/b/c.esp")), QStringLiteral("/a/b/"));
  EXPECT_EQ(chosenName(QStringLiteral("/a/b/c.esp")), QStringLiteral("c.esp"));
  EXPECT_EQ(chosenFolder(QStringLiteral("C:\\a\\c.esp")), QStringLiteral("C:\\a\\"));
  EXPECT_EQ(chosenName(QStringLiteral("plain")), QStringLiteral("plain"));
  struct tCase {
    const char *chosen;
    const char *addon;
  };
  const tCase cases[] = {
      {"MyMod", "MyMod"},
      {"MyMod.STRINGS", "MyMod"},
      {"MyMod_French.dlstrings", "MyMod"},
      {"MyMod_french", "MyMod_french"}, // not a table's name: taken as typed
      {"My_Mod_german.ilstrings", "My_Mod_german"},
      {".strings", ".strings"},
      {"_french.strings", "_french"},
      // The source language's suffix goes too: the table the add-on was opened from.
      {"MyMod_english.STRINGS", "MyMod"},
      {"MyMod_ENGLISH_french.strings", "MyMod_ENGLISH"}, // one suffix only
      {"MyMod_english", "MyMod_english"},
  };
  for (const tCase &c : cases)
    EXPECT_EQ(exportAddonName(QLatin1String(c.chosen), QStringLiteral("french"), QStringLiteral("english")),
              QLatin1String(c.addon))
        << c.chosen;

  // An MCM file's name: ".txt" is optional, and the language suffix goes either way.
  const tCase mcm[] = {
      {"Campfire", "Campfire"},
      {"Campfire.txt", "Campfire"},
      {"Campfire_french.txt", "Campfire"},
      {"Campfire_FRENCH", "Campfire"},
      {"Campfire_english.TXT", "Campfire"},
      {"Campfire_english_french.txt", "Campfire_english"}, // one suffix only
      {"Campfire.esp", "Campfire.esp"},
      {".txt", ".txt"},
      {"_french.txt", "_french"},
  };
  for (const tCase &c : mcm)
    EXPECT_EQ(
        mcmExportAddonName(QLatin1String(c.chosen), QStringLiteral("french"), QStringLiteral("english")),
        QLatin1String(c.addon))
        << c.chosen;
}

// ---- recent files ------------------------------------------------------------------------

TEST(RecentList, MostRecentFirstAndOneEntryPerFileInAnyCase) {
  QStringList r;
  addRecentEntry(r, QStringLiteral("/A/x.esp"));
  addRecentEntry(r, QStringLiteral("/b/y.strings"));
  addRecentEntry(r, QStringLiteral("/a/X.ESP"));
  EXPECT_EQ(r, QStringList({"/a/X.ESP", "/b/y.strings"}));
  r << QStringLiteral("/B/Y.STRINGS"); // a duplicate from an old settings file
  removeRecentEntry(r, QStringLiteral("/b/y.strings"));
  EXPECT_EQ(r, QStringList({"/a/X.ESP"}));
  EXPECT_EQ(recentItemCaption(QStringLiteral("/m/Tom & Jerry_english.strings")),
            QStringLiteral("Tom && Jerry_english.strings"));
}

TEST(RecentList, NamesakesShowAsMuchOfTheirFolderAsTellsThemApart) {
  const struct {
    const char *what;
    QStringList recent;
    QStringList captions;
  } cases[] = {
      {"names of their own", {"/a/x.esp", "/b/y.esp"}, {"x.esp", "y.esp"}},
      {"the last folder differs",
       {"/m/A/x.esp", "/m/B/x.esp", "/m/z.esp"},
       {"x.esp (A)", "x.esp (B)", "z.esp"}},
      {"only a deeper folder differs",
       {"/mods/A/Data/x.esp", "/mods/B/Data/X.ESP"},
       {"x.esp (A/Data)", "X.ESP (B/Data)"}},
      {"one is shallower than the depth needed",
       {"/Data/x.esp", "/m/A/Data/x.esp", "/m/B/Data/x.esp"},
       {"x.esp (/Data)", "x.esp (A/Data)", "x.esp (B/Data)"}},
      {"an ampersand in a whole folder",
       {"/Tom & Jerry/x.esp", "/b/x.esp"},
       {"x.esp (/Tom && Jerry)", "x.esp (/b)"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(recentItemCaptions(c.recent), c.captions) << c.what;
}

using RecentMenu = StringRoad;

TEST_F(RecentMenu, TwelveFilesInOneRunElevenAfterARestart) {
  start();
  for (int i = 0; i < 12; ++i)
    form->addRecent(QStringLiteral("/m/f%1.esp").arg(i));
  QMenu *recent = form->menu(QStringLiteral("Recentfiles1"));
  ASSERT_EQ(recent->actions().size(), 12);
  EXPECT_EQ(recent->actions()[0]->text(), QStringLiteral("f11.esp"));
  form->FormClose();
  form.reset();
  resetGlobals();
  start();
  EXPECT_EQ(form->menu(QStringLiteral("Recentfiles1"))->actions().size(), 11);
  EXPECT_EQ(form->recentAddon.first(), QStringLiteral("/m/f11.esp"));
}

TEST_F(RecentMenu, EachKindOpensByItsExtension) {
  const QStringList files = {mods.filePath(QStringLiteral("a.ESP")), mods.filePath(QStringLiteral("b.esm")),
                             mods.filePath(QStringLiteral("c.bsa")),
                             mods.filePath(QStringLiteral("d_english.txt")),
                             mods.filePath(QStringLiteral("e.pex"))};
  for (const QString &f : files)
    writeTestFile(f, "x");
  start();
  for (const QString &f : files)
    form->addRecent(f);
  isModified = true;
  tFakeHost fake;
  // Only the script asks here; the other loaders ask themselves.
  fake.expectQuestion(QString(), mrCancel);
  fake.expectQuestion(QString(), mrNo);
  auto click = [&](const QString &f) {
    const int i = int(form->recentAddon.indexOf(f));
    form->menu(QStringLiteral("Recentfiles1"))->actions()[i]->trigger();
  };
  for (const QString &f : files)
    click(f);
  click(files[4]);
  EXPECT_TRUE(fake.allQuestionsAsked());
  EXPECT_EQ(form->calls, QStringList({"esp:" + files[0], "esp:" + files[1], "mcm:" + files[2],
                                      "mcm:" + files[3], "pex:" + files[4]}));
}

TEST_F(RecentMenu, TheLastMissingFileDisablesTheSubmenuUntilAJobEnds) {
  start();
  form->addRecent(mods.filePath(QStringLiteral("gone.esp")));
  tFakeHost fake;
  form->menu(QStringLiteral("Recentfiles1"))->actions()[0]->trigger();
  EXPECT_TRUE(form->recentAddon.isEmpty());
  EXPECT_FALSE(form->action(QStringLiteral("Recentfiles1"))->isEnabled());
  EXPECT_TRUE(form->calls.isEmpty());
  form->beginJob(QString(), true, true);
  form->endJob(true);
  EXPECT_TRUE(form->action(QStringLiteral("Recentfiles1"))->isEnabled());
}

TEST_F(RecentMenu, NothingRunsWhileAJobRuns) {
  start();
  form->addRecent(table(0));
  form->beginJob(QString(), true, true);
  form->menu(QStringLiteral("Recentfiles1"))->actions()[0]->trigger();
  form->endJob(true);
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_TRUE(stringLists[0].empty());
}
