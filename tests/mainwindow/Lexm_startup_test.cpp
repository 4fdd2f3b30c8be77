// The start-up in a program folder of its own, the first activation, drops, the extension
// table, and the close with its settings file.
#include "Lexm_windowFixture.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "gamedata/Lexm_recordDefs.h"
#include "mainwindow/Lexm_prefs.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_modalGuard.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSysInfo>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using StartUp = tWindowTest;

TEST_F(StartUp, ReadsItsDataFilesAndCreatesItsFoldersInTheProgramFolder)
{
  folder.writeRes(QStringLiteral("english"), {QStringLiteral("File=File")});
  folder.write(QStringLiteral("codepage.txt"), "English=1252\r\n#polish=1250\r\nJAPANESE=932\r\n\r\nRussian=1251\r\n");
  folder.write(QStringLiteral("pexNoTransProc.txt"), "Debug.Trace\r\nabc\r\ndebug.trace\r\nAbc\r\n# comment\r\n");
  folder.write(QStringLiteral("vocabulary.txt"), "Skyrim\r\n\r\nDawnguard\r\n");
  start();

  EXPECT_EQ(appFolder, QDir(folder.path()).absolutePath() + u'/');
  EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("Cache"))).isDir());
  EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("UserDictionary/Backup"))).isDir());
  EXPECT_EQ(cacheFolder, appFolder + QStringLiteral("Cache/"));
  EXPECT_EQ(userDictBackupFolder, appFolder + QStringLiteral("UserDictionary/Backup/"));
  EXPECT_EQ(xmlFolder, appFolder);
  EXPECT_EQ(codepageList, QStringList({QStringLiteral("english=1252"), QStringLiteral("japanese=932"),
                                       QStringLiteral("russian=1251")}));
  EXPECT_EQ(pexNoTransProcList, QStringList({QStringLiteral("abc"), QStringLiteral("Debug.Trace")}));
  EXPECT_EQ(vocabularyList, QStringList({QStringLiteral("Skyrim"), QStringLiteral("Dawnguard")}));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Lexmora - v1.3.3 - [mode: None]"));
  EXPECT_EQ(form->minimumSize(), QSize(600, 480));
  EXPECT_EQ(form->PageControl1->currentIndex(), 0);
  EXPECT_EQ(form->pagecontrol2->currentIndex(), 0);
  EXPECT_TRUE(isIdle);
}

// Saves killed in an earlier run (a crash, a power cut) left their temporary files in the
// program's own folders; the start removes them, and only them.
TEST_F(StartUp, LeftoversOfKilledSavesInTheProgramsFoldersGoAtTheStart)
{
  const QStringList leftovers = {
      QStringLiteral(".prefs.ini.0123abcd.part"),
      QStringLiteral("Cache/.skyrim_english_french.cache.89abcdef.part"),
      QStringLiteral("UserDictionary/.mymod_english_french.vkb.00000000.part"),
      QStringLiteral("UserDictionary/Backup/.mymod_english_french.vkb.2024_03_05_14_07_09.ffffffff.part")};
  const QStringList others = {QStringLiteral(".prefs.ini.part"), QStringLiteral("Cache/.hidden.cache"),
                              QStringLiteral("UserDictionary/mymod_english_french.vkb"),
                              QStringLiteral("Data/.Mod.esp.0123abcd.part")};
  for (const QString &name : leftovers + others) {
    QDir().mkpath(QFileInfo(folder.file(name)).absolutePath());
    folder.write(name, "x");
  }
  start();
  for (const QString &name : leftovers)
    EXPECT_FALSE(QFileInfo::exists(folder.file(name))) << name.toStdString();
  for (const QString &name : others)
    EXPECT_TRUE(QFileInfo::exists(folder.file(name))) << name.toStdString();
}

TEST_F(StartUp, WithoutDataFilesOrSettingsItStartsOnDefaults)
{
  start();
  EXPECT_TRUE(codepageList.isEmpty());
  EXPECT_TRUE(isFirstLaunch);
  EXPECT_EQ(uiLang, QStringLiteral("English"));
  EXPECT_EQ(form->windowpos.Control1, 300);
  EXPECT_TRUE(form->action(QStringLiteral("ToolButton27"))->isChecked());
  // The built-in record rules stand in for a missing "_recorddefs.txt".
  EXPECT_TRUE(form->SynEditRecord->text().startsWith(QStringLiteral("Def_:DNAM=MGEF=0")));
}

TEST_F(StartUp, RecordRulesFileReplacesTheBuiltInOnes)
{
  folder.write(QStringLiteral("_recorddefs.txt"), "Def_:FULL=****=0\r\nSkip:PACK\r\n");
  start();
  // The built-in skip lines are appended to the rule text, so the view shows them too.
  EXPECT_EQ(form->SynEditRecord->text(),
            QStringLiteral("Def_:FULL=****=0\nSkip:PACK\nSkip:TES4\nSkip:NAVM\nSkip:NAVI"));
  EXPECT_EQ(recordDefinitions.definitionList.size(), 1u);
  EXPECT_EQ(recordDefinitions.skipList.size(), 4u);
}

TEST_F(StartUp, LanguageFolderFoundWithoutRegardToCaseAndEnglishFillsTheGaps)
{
  folder.writeRes(QStringLiteral("english"), {QStringLiteral("File=File"), QStringLiteral("Tools=Tools"),
                                               QStringLiteral("XML=XML"), QStringLiteral("Load_Esp=Load plugin")});
  folder.writeRes(QStringLiteral("Deutsch"), {QStringLiteral("File=Datei"), QStringLiteral("Tools=Werkzeuge")});
  folder.write(QStringLiteral("prefs.ini"), prefsBytes("UILang=deutsch\r\n"));
  start();
  EXPECT_EQ(form->menu(QStringLiteral("File1"))->title(), QStringLiteral("Datei"));
  EXPECT_EQ(form->action(QStringLiteral("LoadEsp1"))->text(), QStringLiteral("Load plugin"));
  const QString log = form->logText();
  EXPECT_TRUE(log.contains(QStringLiteral("UIFallback found for: XML\n")));
  EXPECT_TRUE(log.contains(QStringLiteral("UIFallback found for: Load_Esp\n")));
  EXPECT_EQ(log.count(QStringLiteral("UIFallback found for: ")), 2);
}

TEST_F(StartUp, LowerPanelIsClampedToTheStoredHeight)
{
  folder.write(QStringLiteral("prefs.ini"), prefsBytes("POSH=350\r\nPAGE1=300\r\n"));
  start();
  EXPECT_EQ(form->windowpos.Control1, 250);
  EXPECT_EQ(form->lowerPanelHeight(), 250);
}

TEST_F(StartUp, WindowIsCappedAtTheScreenAndMovedOntoIt)
{
  folder.write(QStringLiteral("prefs.ini"),
               prefsBytes("POSW=20000\r\nPOSH=15000\r\nPOST=7\r\nPOSL=9\r\nPAGE1=300\r\n"));
  start();
  // As large as the screen's free area, so at its corner (before the window has a frame).
  EXPECT_EQ(form->geometry(), form->screen()->availableGeometry());
  // The clamp uses the stored height, so a tall stored window keeps its panel.
  EXPECT_EQ(form->windowpos.Control1, 300);
}

// A place from the settings that would leave part of the window off the screen (its menu bar
// past the left edge, its status bar below the bottom): the window opens wholly on the
// screen's available area, frame and menu bar included, and that is the place written back.
TEST_F(StartUp, StoredPlaceOpensWhollyOnTheScreen)
{
  const char *const cases[] = {
      "POSL=-50000\r\nPOSW=999999\r\n",
      "POST=999999\r\n",
      "POSW=999999\r\nPOSH=999999\r\n",
      "POSL=999999\r\nPOST=-999999\r\nPOSW=700\r\nPOSH=500\r\n",
      "POSL=-2147483648\r\nPOST=2147483647\r\nPOSW=2147483647\r\nPOSH=-2147483648\r\n",
  };
  for (const char *prefs : cases) {
    SCOPED_TRACE(prefs);
    folder.write(QStringLiteral("prefs.ini"), prefsBytes(QByteArray("isFirstLaunch=0\r\n") + prefs));
    start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents();
    const QRect avail = form->screen()->availableGeometry();
    const QRect frame = form->frameGeometry();
    EXPECT_TRUE(avail.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    for (const QWidget *part :
         {static_cast<QWidget *>(form->menuBar()), static_cast<QWidget *>(form->StatusBar1)}) {
      const QRect at(part->mapToGlobal(QPoint(0, 0)), part->size());
      EXPECT_TRUE(avail.contains(at))
          << part->objectName().toStdString() << " at " << at.x() << "," << at.y();
    }
    form->FormClose();
    const tPrefsMap written(folder.read(QStringLiteral("prefs.ini")));
    const QRect kept(
        written.value(QStringLiteral("POSL")).toInt(), written.value(QStringLiteral("POST")).toInt(),
        written.value(QStringLiteral("POSW")).toInt(), written.value(QStringLiteral("POSH")).toInt());
    EXPECT_TRUE(avail.contains(kept))
        << kept.x() << "," << kept.y() << " " << kept.width() << "x" << kept.height();
    form.reset();
  }
}

// Layout numbers from a settings file anyone can edit: whatever they say, the window opens on
// the desktop, within the screen, with its lists, the lower tabs and the status bar inside it.
TEST_F(StartUp, LayoutValuesOutOfAnyRangeStillOpenAWholeWindow)
{
  const char *const cases[] = {
      "POSH=2147483647\r\nPAGE1=2147483647\r\n",
      "POSW=2147483647\r\nPOSH=2147483647\r\nPOST=2147483647\r\nPOSL=2147483647\r\nPAGE1=2147483600\r\n",
      "POSW=-5\r\nPOSH=0\r\nPOST=-2147483648\r\nPOSL=-2147483648\r\nPAGE1=-40\r\n",
      "POSW=1\r\nPOSH=1\r\nPAGE1=2147483647\r\n",
  };
  for (const char *prefs : cases) {
    SCOPED_TRACE(prefs);
    folder.write(QStringLiteral("prefs.ini"), prefsBytes(prefs));
    start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents();
    const QRect desktop = form->screen()->virtualGeometry();
    const QRect frame = form->geometry();
    EXPECT_TRUE(desktop.intersects(frame)) << frame.x() << "," << frame.y();
    EXPECT_GE(frame.top(), desktop.top());
    EXPECT_LE(frame.width(), form->screen()->size().width());
    EXPECT_LE(frame.height(), form->screen()->size().height());
    EXPECT_GE(frame.width(), 600);
    EXPECT_GE(frame.height(), 480);
    // Each part lies inside the window and has room to show something.
    for (QWidget *part :
         std::initializer_list<QWidget *>{form->PageControl1, form->pagecontrol2, form->StatusBar1}) {
      SCOPED_TRACE(part->objectName().toStdString());
      EXPECT_TRUE(part->isVisible());
      const QRect at(part->mapTo(form.get(), QPoint(0, 0)), part->size());
      EXPECT_TRUE(form->rect().contains(at)) << at.y() << "+" << at.height() << " in " << form->height();
      EXPECT_GT(at.height(), 0);
    }
    EXPECT_GE(form->PageControl1->height(), 100);
    EXPECT_GE(form->lowerPanelHeight(), 0);
    form.reset();
  }
}

TEST_F(StartUp, FirstActivationOpensOptionsThenTheCommandLineFile)
{
  start(QStringLiteral("/mods/Plugin.ESP"));
  form->FormActivate();
  EXPECT_EQ(form->calls, QStringList({QStringLiteral("options"), QStringLiteral("esp:/mods/Plugin.ESP")}));
  form->FormActivate();
  EXPECT_EQ(form->calls.size(), 2);
}

TEST_F(StartUp, LaterLaunchesOpenOnlyTheFile)
{
  folder.write(QStringLiteral("prefs.ini"), prefsBytes("isFirstLaunch=0\r\n"));
  start(QStringLiteral("/mods/a_english.strings"));
  isModified = true; // never asked at the first activation
  tFakeHost fake;
  form->FormActivate();
  EXPECT_EQ(form->calls, QStringList({QStringLiteral("strings:/mods/a_english.strings")}));
  EXPECT_TRUE(fake.dialogs.isEmpty());
}

TEST_F(StartUp, FirstActivationComesWithTheWindowsActivation)
{
  folder.write(QStringLiteral("prefs.ini"), prefsBytes("isFirstLaunch=0\r\nPOSW=700\r\nPOSH=500\r\n"));
  start(QStringLiteral("/x/s.pex"));
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTRY_COMPARE(form->calls, QStringList({QStringLiteral("pex:/x/s.pex")}));
}

namespace {

// Another instance of the program in a child process: it takes the program folder's lock as
// the start-up does, and runs until it is killed.
class tOtherInstance {
public:
  explicit tOtherInstance(const QString &lockFile)
  {
    int ready[2];
    if (pipe(ready) != 0)
      return;
    pid = fork();
    if (pid == 0) {
      ::close(ready[0]);
      QLockFile lock(lockFile);
      lock.setStaleLockTime(0);
      const char took = lock.tryLock(0) ? 1 : 0;
      if (write(ready[1], &took, 1) != 1)
        _exit(1);
      for (;;)
        pause();
    }
    ::close(ready[1]);
    char took = 0;
    locked = pid > 0 && read(ready[0], &took, 1) == 1 && took == 1;
    ::close(ready[0]);
  }
  ~tOtherInstance() { crash(); }
  // Ends as a crash would: its lock file stays behind, naming a process that is gone.
  void crash()
  {
    if (pid <= 0)
      return;
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  pid_t processId() const { return pid; }

  bool locked = false;

private:
  pid_t pid = -1;
};

// Every file and folder under root with its size and content, to show nothing changed.
QStringList folderState(const QString &root)
{
  QStringList state;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    const QByteArray bytes = it.fileInfo().isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    state << QDir(root).relativeFilePath(path) + u' ' + QString::fromLatin1(bytes.toHex());
  }
  state.sort();
  return state;
}

// Answers each message dialog that comes up with the Enter key, keeping what it said.
class tDialogAnswerer {
public:
  tDialogAnswerer()
  {
    QObject::connect(&poll, &QTimer::timeout, [this] {
      auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      if (!d || d == last)
        return;
      last = d;
      shown << modalWindowTexts(d);
      QTest::keyClick(d, Qt::Key_Return);
      if (d->isVisible())
        closeUnansweredModal(d);
    });
    poll.start(10);
  }
  QStringList shown;

private:
  QTimer poll;
  QPointer<QDialog> last;
};

} // namespace

// Two instances on one program folder would overwrite each other's user dictionaries: the
// second says the folder is in use and stops before it creates, reads or writes anything
// there, even on its close. The lock of an instance that crashed is taken over, and a window
// lets the folder go when it is gone.
TEST_F(StartUp, AFolderInUseByAnotherInstanceIsLeftAloneAndFreedWhenItEnds)
{
  folder.writeRes(QStringLiteral("english"), {QStringLiteral("Fbk_FolderInUse=In use: %s")});
  const QByteArray prefs = prefsBytes("isFirstLaunch=0\r\nPOSW=700\r\nPOSH=500\r\n");
  folder.write(QStringLiteral("prefs.ini"), prefs);
  tOtherInstance other(folder.file(QStringLiteral("lexmora.lock")));
  ASSERT_TRUE(other.locked);
  const QStringList before = folderState(folder.path());
  tDialogAnswerer answerer;
  {
    tRecordingForm second(folder.path());
    EXPECT_TRUE(second.folderInUse());
    second.close();
  }
  ASSERT_EQ(answerer.shown.size(), 1);
  EXPECT_TRUE(answerer.shown[0].contains(QStringLiteral("In use: ") + folder.path() + u'/'))
      << answerer.shown[0].toStdString();
  EXPECT_EQ(folderState(folder.path()), before);

  other.crash();
  start();
  EXPECT_FALSE(form->folderInUse());
  EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("Cache"))).isDir());
  EXPECT_EQ(answerer.shown.size(), 1);

  // A window of this process holds the folder too, until it is gone.
  {
    tRecordingForm second(folder.path());
    EXPECT_TRUE(second.folderInUse());
  }
  EXPECT_EQ(answerer.shown.size(), 2);
  // Its close lets the folder go, and so does a window dropped without one.
  form->FormClose();
  {
    tRecordingForm next(folder.path());
    EXPECT_FALSE(next.folderInUse());
  }
  start();
  EXPECT_FALSE(form->folderInUse());
  EXPECT_EQ(answerer.shown.size(), 2);
}

// A lock left by a crash on another computer (the program folder on a shared, removable or
// dual-boot disk) cannot be judged stale from here, so it is not taken over: the message names
// the lock file and the process and computer it names, for the user to remove it once no such
// program runs there. The same for a holder on this computer.
TEST_F(StartUp, AFolderInUseNamesItsLockFileAndItsHolder)
{
  folder.writeRes(QStringLiteral("english"),
                  {QStringLiteral("Fbk_FolderInUse=In use: %s; lock %s held by %s on %s")});
  const QString lockFile = folder.file(QStringLiteral("lexmora.lock"));
  // As the lock is written: process id, program, host name, machine id, boot id.
  folder.write(QStringLiteral("lexmora.lock"),
               "31337\nlexmora\nsome-other-host\n0123456789abcdef0123456789abcdef\nboot\n");
  const QStringList before = folderState(folder.path());
  tDialogAnswerer answerer;
  {
    tRecordingForm second(folder.path());
    EXPECT_TRUE(second.folderInUse());
    second.close();
  }
  ASSERT_EQ(answerer.shown.size(), 1);
  EXPECT_TRUE(answerer.shown[0].contains(QStringLiteral("lock ") + lockFile +
                                         QStringLiteral(" held by 31337 on some-other-host")))
      << answerer.shown[0].toStdString();
  EXPECT_EQ(folderState(folder.path()), before);


  // Removed as the message says, the folder is free; an instance running here is named too.
  ASSERT_TRUE(QFile::remove(lockFile));
  tOtherInstance other(lockFile);
  ASSERT_TRUE(other.locked);
  {
    tRecordingForm second(folder.path());
    EXPECT_TRUE(second.folderInUse());
    second.close();
  }
  ASSERT_EQ(answerer.shown.size(), 2);
  EXPECT_TRUE(answerer.shown[1].contains(QStringLiteral(" held by %1 on %2")
                                             .arg(other.processId())
                                             .arg(QSysInfo::machineHostName())))
      << answerer.shown[1].toStdString();
  other.crash();
  start();
  EXPECT_FALSE(form->folderInUse());
}

using OpenByExtension = tWindowTest;

TEST_F(OpenByExtension, TheExtensionChoosesTheLoader)
{
  start();
  tFakeHost fake;
  struct tCase {
    const char *file;
    const char *call; // "" for nothing
  };
  const tCase cases[] = {
      {"/d/Script.PEX", "pex:/d/Script.PEX"},
      {"/d/mod_english.txt", "mcm:/d/mod_english.txt"},
      {"/d/Mod.BSA", "mcm:/d/Mod.BSA"},
      {"/d/Mod.esp", "esp:/d/Mod.esp"},
      {"/d/Master.EsM", "esp:/d/Master.EsM"},
      {"/d/s/mod_english.strings", "strings:/d/s/mod_english.strings"},
      {"/d/s/mod_english.DLSTRINGS", "strings:/d/s/mod_english.DLSTRINGS"},
      {"/d/s/mod_english.ilstrings", "strings:/d/s/mod_english.ilstrings"},
      {"/d/readme.html", ""},
      {"/d/noextension", ""},
      {"/d/folder.esp/file", ""},
      {"/d/mod.esp.bak", ""},
  };
  for (const tCase &c : cases) {
    form->calls.clear();
    form->openFileByExt(QLatin1String(c.file));
    EXPECT_EQ(form->calls, *c.call ? QStringList{QLatin1String(c.call)} : QStringList{}) << c.file;
  }
  EXPECT_TRUE(fake.dialogs.isEmpty());
  EXPECT_TRUE(fake.logLines.isEmpty());
}

TEST_F(OpenByExtension, StringTablesSetTheAddonFolderOthersDoNot)
{
  start();
  stringAddonFolder = QStringLiteral("/before/");
  form->openFileByExt(QStringLiteral("/d/other.esp"));
  EXPECT_EQ(stringAddonFolder, QStringLiteral("/before/"));
  form->openFileByExt(QStringLiteral("/d/Data/Strings/mod_english.STRINGS"));
  EXPECT_EQ(stringAddonFolder, QStringLiteral("/d/Data/Strings/"));
}

using Drop = tWindowTest;

TEST_F(Drop, OnlyTheFirstFileIsOpenedWithItsWholePath)
{
  start();
  const QString longName = QStringLiteral("/m/") + QString(300, u'x') + QStringLiteral(".esp");
  dropFiles(form.get(), {longName, QStringLiteral("/m/b.esp"), QStringLiteral("/m/c.pex")});
  EXPECT_EQ(form->calls, QStringList({QStringLiteral("esp:") + longName}));
}

TEST_F(Drop, CancelOfTheUnsavedWorkQuestionOpensNothing)
{
  start();
  isModified = true;
  tFakeHost fake;
  fake.expectQuestion(QStringLiteral("Ask_SavingVKB"), mrCancel);
  dropFiles(form.get(), {QStringLiteral("/m/s.pex")});
  EXPECT_TRUE(fake.allQuestionsAsked());
  EXPECT_TRUE(form->calls.isEmpty());
  EXPECT_TRUE(isModified);
}

TEST_F(Drop, NoDiscardsTheWorkAndOpens)
{
  start();
  isModified = true;
  tFakeHost fake;
  fake.expectQuestion(QStringLiteral("Ask_SavingVKB"), mrNo);
  dropFiles(form.get(), {QStringLiteral("/m/s.pex")});
  EXPECT_EQ(form->calls, QStringList({QStringLiteral("pex:/m/s.pex")}));
  EXPECT_FALSE(isModified);
}

// Yes saves before the drop goes on; when the save fails, the work is kept and nothing is
// opened over it.
TEST_F(Drop, AFailedSaveKeepsTheWorkAndOpensNothing)
{
  start();
  currentMode = modeStrings;
  currentAddon = QStringLiteral("s");
  isModified = true;
  // A folder stands where the add-on's dictionary must be written.
  ASSERT_TRUE(QDir().mkpath(userDictFolder + QStringLiteral("s_%1_%2.vkb").arg(sourceLang, destLang)));
  tFakeHost fake;
  fake.expectQuestion(QStringLiteral("Ask_SavingVKB"), mrYes);
  dropFiles(form.get(), {QStringLiteral("/m/s.pex")});
  EXPECT_TRUE(fake.allQuestionsAsked());
  EXPECT_TRUE(form->calls.isEmpty());
  EXPECT_TRUE(isModified);
}

TEST_F(Drop, EqualLanguagesNeverAsk)
{
  start();
  destLang = QStringLiteral("English");
  isModified = true;
  tFakeHost fake;
  dropFiles(form.get(), {QStringLiteral("/m/s.pex")});
  EXPECT_TRUE(fake.dialogs.isEmpty());
  EXPECT_EQ(form->calls, QStringList({QStringLiteral("pex:/m/s.pex")}));
  EXPECT_FALSE(isModified);
}

using Closing = tWindowTest;

TEST_F(Closing, SettingsRoundTripByteForByte)
{
  const QByteArray file =
      prefsBytes("isFirstLaunch=0\r\n"
                 "UILang=English\r\n"
                 "StringsFolder=/g/Data/strings/\r\n"
                 "StringAddonFolder=/g/mod/strings/\r\n"
                 "papyrusPexFolder=/g/Data/scripts/\r\n"
                 "EspFolder=/g/Data/\r\n"
                 "XMLFolder=/h/xml/\r\n"
                 "EspCompareFolder=/h/cmp/\r\n"
                 "EspBackup=/h/bak/\r\n"
                 "SourceLang=english\r\n"
                 "DestLang=german\r\n"
                 "SYNFONT=DejaVu Sans Mono\r\n"
                 "authSound=0\r\n"
                 "useAddonHash=-1\r\n"
                 "EspBackupOptSimple=0\r\n"
                 "EspBackupOptFolder=-1\r\n"
                 "OptAutoSelectField=0\r\n"
                 "showNullDefault=0\r\n"
                 "vkbbackupCount=5\r\n"
                 "lexmexpertMode=-1\r\n"
                 "POSW=700\r\nPOSH=500\r\nPOST=10\r\nPOSL=20\r\nPAGE1=200\r\n"
                 "SPOSW=640\r\nSPOSH=480\r\nSPOST=30\r\nSPOSL=40\r\nSPAGE1=150\r\n"
                 "Recent0=/m/b.esp\r\nRecent1=/m/a_english.strings\r\n"
                 "PresetLang0=preset_english_french\r\nPresetLang1=preset_english_german\r\n"
                 "cachedisabled000=a_english_german.cache\r\n"
                 "loadOrder000=z_english_german.vkb\r\nloadOrder001=a_english_german.cache\r\n");
  folder.write(QStringLiteral("prefs.ini"), file);
  start();
  EXPECT_FALSE(form->action(QStringLiteral("ToolButton27"))->isChecked());
  form->FormClose();
  EXPECT_EQ(folder.read(QStringLiteral("prefs.ini")), file);
}

TEST_F(Closing, AShownWindowDoesNotCreepFromStartToStart)
{
  folder.write(QStringLiteral("prefs.ini"),
               prefsBytes("isFirstLaunch=0\r\nPOSW=700\r\nPOSH=520\r\nPOST=40\r\nPOSL=30\r\nPAGE1=180\r\n"));
  for (int run = 0; run < 2; ++run) {
    start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->FormClose();
    const tPrefsMap prefs(folder.read(QStringLiteral("prefs.ini")));
    EXPECT_EQ(prefs.value(QStringLiteral("POSW")), QStringLiteral("700")) << run;
    EXPECT_EQ(prefs.value(QStringLiteral("POSH")), QStringLiteral("520")) << run;
    EXPECT_EQ(prefs.value(QStringLiteral("POST")), QStringLiteral("40")) << run;
    EXPECT_EQ(prefs.value(QStringLiteral("POSL")), QStringLiteral("30")) << run;
    EXPECT_EQ(prefs.value(QStringLiteral("PAGE1")), QStringLiteral("180")) << run;
    form.reset();
  }
}

TEST_F(Closing, AnUnwritableSettingsFileIsReportedAndTheCloseGoesOn)
{
  folder.writeRes(QStringLiteral("english"), {QStringLiteral("Fbk_PrefsWriteErrorWhy=Cannot write %s: %s.")});
  start();
  const QString prefs = folder.file(QStringLiteral("prefs.ini"));
  QDir().mkpath(prefs); // a folder where the file should be
  tFakeHost fake;
  form->close();
  EXPECT_FALSE(form->isVisible());
  ASSERT_EQ(fake.dialogs.size(), 1);
  EXPECT_EQ(fake.dialogs[0].flags, mbOk);
  // The file and the system's cause (its words differ between Qt versions).
  const QString lead = QStringLiteral("Cannot write %1: ").arg(prefs);
  const QString text = fake.dialogs[0].text;
  EXPECT_TRUE(text.startsWith(lead) && text.endsWith(u'.') && text.size() > lead.size() + 1) << text.toStdString();
  EXPECT_TRUE(codepageList.isEmpty());
}

TEST_F(Closing, UnsavedWorkIsAskedAndCancelKeepsTheWindow)
{
  start();
  form->show();
  isModified = true;
  tFakeHost fake;
  fake.expectQuestion(QStringLiteral("Ask_SavingVKB"), mrCancel);
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("prefs.ini"))));
  fake.expectQuestion(QStringLiteral("Ask_SavingVKB"), mrNo);
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("prefs.ini"))));
}

TEST_F(Closing, RefusedWhileAJobRunsWithoutAskingAnything)
{
  start();
  form->show();
  isModified = true;
  tFakeHost fake; // fails the test on any question
  form->beginJob(QStringLiteral("job"), true, true);
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(fake.dialogs.isEmpty());
  form->endJob(true);
  fake.expectQuestion(QStringLiteral("Ask_SavingVKB"), mrNo);
  EXPECT_TRUE(form->close());
}
