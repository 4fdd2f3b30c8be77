// The script road in the window: the disclaimer, the load job (mode 7, one STRINGS entry per
// table entry, kept and compared entries marked), a translation saved over the script with a
// backup and read back, Save as without a backup, and the loads that fail or stop halfway.
#include "Lexm_windowFixture.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_fileDialogs.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "papyrus/Lexm_scriptPex.h"
#include "support/Lexm_childProcess.h"
#include "support/Lexm_failureMessage.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_pexBuilder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include <cstring>
#include <optional>

namespace {

using V = tPexValueDef;

class ScriptRoad : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    writePrefs("lexmexpertMode=0\r\n");
    program.write(QStringLiteral("pexNoTransProc.txt"), "Trace\r\n");
    scriptFolder = mods.filePath(QStringLiteral("Data/Scripts"));
    QDir().mkpath(scriptFolder);
    form.reset(); // a window holds its program folder until it is gone
    form = std::make_unique<tQuietScriptForm>(program.path());
    startWatchdog(100);
  }
  void closeWindows() override {
    setFileDialogHook({});
    form.reset();
  }

  // A quest script: a message shown to the player, a trace line, a compared key and a name.
  QByteArray questScript() {
    tPexBuilder b;
    b.debugFlag = 1;
    b.userFlags = {{"hidden", 0}, {"conditional", 1}};
    tPexObjectDef o;
    o.name = "MyQuest";
    tPexFuncDef f;
    f.name = "OnInit";
    f.locals = {{"::temp0", "Bool"}};
    f.code = {{23, {V::id("Show"), V::id("Debug"), V::id("::NoneVar"), V::integer(1), V::str("Hello there")}},
              {23, {V::id("Trace"), V::id("Debug"), V::id("::NoneVar"), V::integer(1), V::str("debug only")}},
              {15, {V::id("::temp0"), V::id("::temp0"), V::str("$MyKey")}},
              {15, {V::id("::temp0"), V::id("::temp0"), V::str("Compared")}}};
    o.states.push_back({"", {f}});
    b.objects.push_back(o);
    return b.build();
  }
  QString writeScript(const QString &name, const QByteArray &bytes) {
    const QString path = scriptFolder + u'/' + name;
    writeTestFile(path, bytes);
    return path;
  }
  tSkyStr *entry(const QString &text) const {
    for (const auto &sk : stringLists[0])
      if (sk->gS == text)
        return sk.get();
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
  }
  // The quest script written and loaded without the disclaimer; its path.
  QString loadQuestInExpertMode() {
    expertMode = true;
    const QString path = writeScript(QStringLiteral("MyQuest.pex"), questScript());
    form->loadPex(path, false);
    return path;
  }
  QStringList filesInFolder() const { return QDir(scriptFolder).entryList(QDir::Files, QDir::Name); }

  QString scriptFolder;
  std::unique_ptr<tQuietScriptForm> form;
};

TEST_F(ScriptRoad, TranslateSaveOverWithBackupAndReadBack) {
  const QByteArray original = questScript();
  const QString path = writeScript(QStringLiteral("MyQuest.pex"), original);
  tFakeHost fake;
  fake.expectQuestion(QStringLiteral("Load the script?"), mrYes);
  form->loadPex(path, false);
  ASSERT_EQ(currentMode, modeScriptPex);
  EXPECT_EQ(currentAddon, QStringLiteral("MyQuest.pex"));
  const tPexScript *script = form->scriptData();
  ASSERT_TRUE(script);
  ASSERT_EQ(stringLists[0].size(), script->pexStringTable.size());
  for (size_t i = 0; i < stringLists[0].size(); ++i)
    EXPECT_EQ(stringLists[0][i]->id, quint32(i));
  tSkyStr *hello = entry(QStringLiteral("Hello there"));
  ASSERT_TRUE(hello);
  EXPECT_FALSE(hello->has(sStrInternalParam::pexNoTrans));
  EXPECT_TRUE(entry(QStringLiteral("debug only"))->has(sStrInternalParam::pexNoTrans));
  EXPECT_TRUE(entry(QStringLiteral("OnInit"))->has(sStrInternalParam::pexNoTrans));
  EXPECT_TRUE(entry(QStringLiteral("Compared"))->has(sStrInternalParam::pexWarn));
  // Locked by the "$" button (down at start): kept, and not marked as compared.
  EXPECT_TRUE(entry(QStringLiteral("$MyKey"))->has(sStrInternalParam::pexNoTrans));
  EXPECT_FALSE(entry(QStringLiteral("$MyKey"))->has(sStrInternalParam::pexWarn));

  hello->setTrans(QStringLiteral("Bonjour\r\nlà"));
  entry(QStringLiteral("debug only"))->setTrans(QStringLiteral("never written"));
  fake.expectQuestion(QString(), mrYes); // the export warning
  fake.expectQuestion(QStringLiteral("The current file is backed up first."), mrYes);
  form->Save1Click();
  EXPECT_TRUE(fake.allQuestionsAsked());

  const QStringList files = filesInFolder();
  ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
  const QString backup = files[0] == QStringLiteral("MyQuest.pex") ? files[1] : files[0];
  EXPECT_TRUE(backup.startsWith(QStringLiteral("MyQuest.pex.")));
  EXPECT_EQ(readTestFile(scriptFolder + u'/' + backup), original);
  EXPECT_TRUE(
      fake.logged(getResFmt(QStringLiteral("Fbk_BackupSaved"), {QDir(scriptFolder).filePath(backup)})));

  tPexScript back;
  ASSERT_TRUE(pexParse(back, readTestFile(path), {}));
  EXPECT_TRUE(back.bodyComplete);
  EXPECT_EQ(back.pexHead, script->pexHead);
  EXPECT_EQ(back.pexTail, script->pexTail);
  QStringList texts, expected;
  for (const rPex &e : back.pexStringTable)
    texts << e.s;
  for (const rPex &e : script->pexStringTable)
    expected << (e.s == QStringLiteral("Hello there") ? QStringLiteral("Bonjour\nlà") : e.s);
  EXPECT_EQ(texts, expected);

  // Save as to a new name: no overwrite question, no backup.
  const QString copy = scriptFolder + QStringLiteral("/Copy.pex");
  setFileDialogHook([&](const tFileDialogRequest &) { return copy; });
  fake.expectQuestion(QString(), mrYes); // the export warning
  form->Save2Click();
  EXPECT_TRUE(fake.allQuestionsAsked());
  EXPECT_EQ(filesInFolder().size(), 3);
  EXPECT_EQ(readTestFile(copy), readTestFile(path));
}

// A script deleted after it was loaded is written again by Save: there is nothing to back up,
// and a backup that cannot be made must not stop the save.
TEST_F(ScriptRoad, SaveOverAScriptDeletedSinceItsLoadWritesItWithoutABackup) {
  tFakeHost fake;
  const QString path = loadQuestInExpertMode();
  ASSERT_EQ(currentMode, modeScriptPex);
  const QByteArray original = readTestFile(path);
  ASSERT_TRUE(QFile::remove(path));
  form->Save1Click();
  EXPECT_TRUE(fake.allQuestionsAsked());
  for (const tAskedQuestion &d : fake.dialogs)
    EXPECT_NE(d.flags, mbOk) << d.text.toStdString();
  EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("MyQuest.pex")});
  EXPECT_EQ(readTestFile(path), original);
}

TEST_F(ScriptRoad, AFailedWritePutsTheBackupBack) {
  tFakeHost fake;
  const QString path = loadQuestInExpertMode();
  ASSERT_EQ(currentMode, modeScriptPex);
  const QByteArray original = readTestFile(path);
  // An entry the table does not have: the writer refuses rather than write a wrong count.
  appendTestEntry(0, QStringLiteral("stray"), QStringLiteral("stray"));
  fake.expectQuestion(QStringLiteral("Overwrite"), mrYes);
  form->Save1Click();
  EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("MyQuest.pex")});
  EXPECT_EQ(readTestFile(path), original);
  // The question, then one message: the writer's refusal is not a second one.
  ASSERT_EQ(fake.dialogs.size(), 2);
  EXPECT_EQ(fake.dialogs.last().text, getResFmt(QStringLiteral("Fbk_SavedError"), {path}));
}

// Save over the loaded script on a disk that takes no more (every write past a file-size limit
// fails), or with memory running out inside the write: the script is whole at its path, the
// backup made for the write is gone, one message names the file and the cause in words.
TEST_F(ScriptRoad, ASaveThatCannotWriteKeepsTheScriptWholeAndSaysWhy) {
  tFakeHost fake;
  const QString path = loadQuestInExpertMode();
  ASSERT_EQ(currentMode, modeScriptPex);
  const QByteArray original = readTestFile(path);
  entry(QStringLiteral("Hello there"))->setTrans(QStringLiteral("Bonjour"));
  struct rCase {
    const char *what;
    bool fullDisk;
    QString cause;
  };
  const rCase cases[] = {
      {"a full disk", true, QString::fromLocal8Bit(::strerror(EFBIG))},
      {"memory running out in the write", false, getRes(QStringLiteral("Fbk_NoMemoryCause"))},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    fake.dialogs.clear();
    fake.logLines.clear();
    fake.answerAllWith(mrYes);
    if (!c.fullDisk)
      writeStepHook() = [](tWriteStep step, const QString &) {
        if (step == tWriteStep::replacing)
          throw std::bad_alloc();
      };
    {
      std::optional<tFileSizeLimitScope> fullDisk;
      if (c.fullDisk)
        fullDisk.emplace(16);
      form->Save1Click();
    }
    resetWriteStepHook();
    QList<tAskedQuestion> messages;
    for (const tAskedQuestion &d : fake.dialogs) {
      EXPECT_NE(d.flags, mbNotice) << d.text.toStdString();
      if (d.flags == mbOk)
        messages << d;
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, getResFmt(QStringLiteral("Fbk_SavedErrorWhy"), {path, c.cause}));
    EXPECT_FALSE(fake.logged(getResFmt(QStringLiteral("Fbk_Saved"), {path})));
    EXPECT_EQ(readTestFile(path), original);
    EXPECT_EQ(QDir(scriptFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"MyQuest.pex"});
  }
}

// Save and Save as where the system refuses the backup or the write: one message naming the
// file and the cause, and the script on disk as it was.
TEST_F(ScriptRoad, ASaveTheSystemRefusesIsOneDialogWithTheFileAndTheCause) {
  tFakeHost fake;
  const QString path = loadQuestInExpertMode();
  ASSERT_EQ(currentMode, modeScriptPex);
  const QByteArray original = readTestFile(path);
  entry(QStringLiteral("Hello there"))->setTrans(QStringLiteral("Bonjour"));
  const QString folderInPlace = scriptFolder + QStringLiteral("/Out.pex");
  ASSERT_TRUE(QDir().mkpath(folderInPlace));
  const QString notAFolder = mods.filePath(QStringLiteral("NotAFolder"));
  writeTestFile(notAFolder, "a file where a folder should be");
  struct rCase {
    const char *what;
    QString chosen;       // empty: Save over the loaded script
    QString backupFolder; // empty: the backup goes beside the script
    const char *key;
    QString named;
  };
  const rCase cases[] = {
      {"a folder where the file goes", folderInPlace, QString(), "Fbk_SavedErrorWhy", folderInPlace},
      {"a file where the folder goes", notAFolder + QStringLiteral("/Out.pex"), QString(),
       "Fbk_SavedErrorWhy", notAFolder + QStringLiteral("/Out.pex")},
      {"the backup folder cannot be made", QString(), notAFolder + QStringLiteral("/Backups/"),
       "Fbk_RenameErrorWhy", path},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    espBackupOptFolder = !c.backupFolder.isEmpty();
    espBackupFolder = c.backupFolder;
    fake.dialogs.clear();
    fake.logLines.clear();
    fake.answerAllWith(mrYes);
    if (c.chosen.isEmpty()) {
      form->Save1Click();
    } else {
      setFileDialogHook([&](const tFileDialogRequest &) { return c.chosen; });
      form->Save2Click();
    }
    QList<tAskedQuestion> messages;
    for (const tAskedQuestion &d : fake.dialogs)
      if (d.flags == mbOk)
        messages << d;
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(namesFileAndCause(messages[0].text, QLatin1String(c.key), c.named))
        << messages[0].text.toStdString();
    EXPECT_EQ(readTestFile(path), original);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("MyQuest.pex")});
    EXPECT_TRUE(QFileInfo(notAFolder).isFile());
    // Whichever step failed, the backup before the job or the write in it, the log closes the
    // command with the time line and the dashes, as the next job's lines expect.
    const qsizetype n = fake.logLines.size();
    ASSERT_GE(n, 2);
    EXPECT_TRUE(fake.logLines[n - 2].startsWith(getRes(QStringLiteral("FbK_Total")) + u' '))
        << fake.logLines[n - 2].toStdString();
    EXPECT_EQ(fake.logLines[n - 1], QString(41, u'-'));
  }
}

// The search box of the script page holds a text of the script it searched: whatever ends
// that script (another file loaded, everything closed) empties it, and no search is pending.
TEST_F(ScriptRoad, WhatEndsTheScriptEmptiesItsSearchBox) {
  const struct {
    const char *what;
    std::function<void()> end;
  } cases[] = {
      {"another script loaded",
       [&] { form->loadPex(writeScript(QStringLiteral("Other.pex"), questScript()), false); }},
      {"everything closed", [&] { form->action(QStringLiteral("MenuCloseALL1"))->trigger(); }},
  };
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    tFakeHost fake;
    fake.answerAllWith(mrYes);
    loadQuestInExpertMode();
    ASSERT_EQ(currentMode, modeScriptPex);
    form->pagecontrol2->setCurrentIndex(lowerPageScript);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QLineEdit *box = form->ButtonedEdit3;
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("Skip this mod"));
    ASSERT_EQ(box->text(), QStringLiteral("Skip this mod"));
    c.end();
    EXPECT_EQ(box->text(), QString());
    EXPECT_FALSE(form->TimerSearchPex->isActive());
  }
}

TEST_F(ScriptRoad, DisclaimerNoChangesNothingAndExpertModeAsksNothing) {
  const QString path = writeScript(QStringLiteral("MyQuest.pex"), questScript());
  tFakeHost fake;
  fake.expectQuestion(QStringLiteral("Load the script?"), mrNo);
  form->loadPex(path, true);
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_TRUE(stringLists[0].empty());
  EXPECT_TRUE(currentAddon.isEmpty());

  expertMode = true;
  form->loadPex(path, true);
  EXPECT_EQ(currentMode, modeScriptPex);
  EXPECT_EQ(papyrusPexFolder, scriptFolder + u'/');
}

TEST_F(ScriptRoad, ARefusedScriptLeavesNothingToExport) {
  expertMode = true;
  QByteArray damaged = questScript();
  damaged[0] = 'X';
  const QString path = writeScript(QStringLiteral("Broken.pex"), damaged);
  tFakeHost fake;
  form->loadPex(path, false);
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_TRUE(stringLists[0].empty());
  EXPECT_FALSE(form->action(QStringLiteral("Save1"))->isEnabled());
  ASSERT_FALSE(fake.dialogs.isEmpty());
  EXPECT_EQ(fake.dialogs.last().text, QStringLiteral("The script could not be loaded."));
  EXPECT_EQ(readTestFile(path), damaged);
}

TEST_F(ScriptRoad, ABodyErrorLoadsEveryStringKeptAndSavesUnchanged) {
  expertMode = true;
  QByteArray bytes = questScript();
  bytes.chop(3); // the last instruction is cut
  const QString path = writeScript(QStringLiteral("Cut.pex"), bytes);
  tFakeHost fake;
  form->loadPex(path, false);
  ASSERT_EQ(currentMode, modeScriptPex);
  ASSERT_FALSE(stringLists[0].empty());
  for (const auto &sk : stringLists[0])
    EXPECT_TRUE(sk->has(sStrInternalParam::pexNoTrans)) << sk->gS.toStdString();
  EXPECT_TRUE(fake.logged(QStringLiteral("**Error** fStream.pos=")));

  entry(QStringLiteral("Hello there"))->setTrans(QStringLiteral("Bonjour"));
  const QString copy = scriptFolder + QStringLiteral("/Copy.pex");
  setFileDialogHook([&](const tFileDialogRequest &) { return copy; });
  form->Save2Click();
  EXPECT_EQ(readTestFile(copy), bytes);
}

} // namespace
