#include "dictionary/Lexm_dictMerge.h"

#include "Lexm_dictTestSupport.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_userDictSave.h"
#include "dictionary/Lexm_vocabCatalog.h"
#include "support/Lexm_childProcess.h"
#include "support/Lexm_smallTmpfs.h"
#include "support/Lexm_testEnv.h"
#include "support/Lexm_userDictRecords.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <system_error>

using namespace dicttest;

namespace {

using sp = sStrParam;
using si = sStrInternalParam;

// The window's side as a list of calls, with a clock, a backup mover and a trash a test can
// break. The trash is a folder of the test's own.
class tMergeHooks : public tUserDictHooks {
public:
  QStringList events;
  QDateTime clock{QDate(2024, 3, 5), QTime(14, 7, 9)};
  bool failMove = false;
  enum class tTrash { real, fail, lie } trash = tTrash::real;
  QString trashFolder;
  QStringList trashed;

  void beginJob(const QString &text) override { events << "begin " + text; }
  void endJob() override { events << "end"; }
  void tableTranslated(int t) override { events << QStringLiteral("table %1").arg(t); }
  // The sources' move after the merge and the target's backup before it, both breakable.
  bool moveFile(const QString &source, const QString &target, QString *movedTo, QString *why) override {
    events << "backup " + QFileInfo(source).fileName();
    if (failMove) {
      *why = QStringLiteral("device busy");
      return false;
    }
    return tUserDictHooks::moveFile(source, target, movedTo, why);
  }
  bool backupFile(const QString &source, const QString &target, QString *keptAs, QString *why) override {
    events << "backup " + QFileInfo(source).fileName();
    if (failMove) {
      *why = QStringLiteral("device busy");
      return false;
    }
    return tUserDictHooks::backupFile(source, target, keptAs, why);
  }
  bool moveToTrash(const QString &path, QString *) override {
    trashed << path;
    switch (trash) {
    case tTrash::fail:
      return false;
    case tTrash::lie:
      return true;
    case tTrash::real:
      break;
    }
    return QFile::rename(path, trashFolder + QFileInfo(path).fileName());
  }
  QDateTime now() const override { return clock; }
};

class DictMergeTest : public DictTest {
protected:
  void SetUp() override {
    DictTest::SetUp();
    for (const char *line : {
             "Ask_SavingVKB=Save the work on %s?",
             "Fbk_applyVKB=Applying user dictionaries",
             "Fbk_TransResultVKB=%s: %d not found",
             "Fbk_SaveVKB=Saving the user dictionary",
             "Fbk_MergeVkb=Merging",
             "Fbk_Saved=Saved: %s",
             "Fbk_SavedError=Not saved: %s",
             "Fbk_SavedErrorWhy=Not saved: %s (%s)",
             "Fbk_RenameError=No backup made",
             "Fbk_RenameErrorWhy=No backup of %s (%s)",
             "Fbk_NotMoved=not moved to %s",
             "Fbk_UpdateCache=Reloading the dictionary",
             "inputMergeName=Name of the merged dictionary",
             "Ask_DeleteVkb=Trash %s?",
             "Fbk_DeleteVkbError=%s not trashed",
             "Fbk_DeleteVkbErrorWhy=%s not trashed (%s)",
             "Fbk_TrashInfoNotSaved=no note %s (%s)",
             "Fbk_FolderNotMade=no folder %s",
             "Fbk_MergeSourcesKept=Saved %s, sources kept:",
         })
      resList().append(QString::fromUtf8(line));
    userDictBackupFolder = userDictFolder + QStringLiteral("Backup/");
    ASSERT_TRUE(QDir().mkpath(userDictBackupFolder));
    hooks.trashFolder = appFolder + QStringLiteral("Trash/");
    ASSERT_TRUE(QDir().mkpath(hooks.trashFolder));
    vkbBackupCount = 3;
  }

  void addUser(const QString &name, std::initializer_list<rRec> records) {
    ASSERT_TRUE(writeFile(userPath(name), dictBytes(tDictKind::user, records)));
  }
  void addCache(const QString &name, std::initializer_list<rRec> records) {
    ASSERT_TRUE(writeFile(cachePath(name), dictBytes(tDictKind::cache, records)));
  }
  tSkyStr *addString(int table, const QString &source) {
    stringLists[size_t(table)].push_back(tSkyStr::init(source, source, table, 0, 99, {}, {}, nullptr, true));
    return stringLists[size_t(table)].back().get();
  }
  int rowNamed(const QString &name) const {
    for (int row = 0; row < catalog.count(); ++row)
      if (catalog.folder(row)->s == name)
        return row;
    return -1;
  }
  QStringList backups() const {
    return QDir(userDictBackupFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  QStringList records(const QString &path) const { return userDictRecords(path); }
  bool dialogShown(const QString &text, int flags) const {
    return std::any_of(fakeHost.dialogs.begin(), fakeHost.dialogs.end(),
                       [&](const tAskedQuestion &q) { return q.text.contains(text) && q.flags == flags; });
  }

  tVocabCatalog catalog;
  tMergeHooks hooks;
  const QString stamp = QStringLiteral(".2024_03_05_14_07_09");
};

} // namespace

// ---- the merge name --------------------------------------------------------------------

TEST_F(DictMergeTest, TheDefaultNameIsThePrefixEveryNameSharesByCodeUnits) {
  struct rCase {
    QStringList names;
    QString prefix;
  };
  const rCase cases[] = {
      {{"mymod_part1", "mymod_part2"}, "mymod_part"},
      {{"abc", "xyz"}, ""},
      {{"mymod", "MyMod"}, ""}, // case counts
      {{"ab", "abc", "abd"}, "ab"},
      {{"abc", "ab"}, "ab"},
      {{"abc", "x", "abc"}, ""}, // once empty it stays empty
      {{"only"}, "only"},
      {{}, ""},
  };
  for (const rCase &c : cases)
    EXPECT_EQ(commonPrefixOfList(c.names), c.prefix) << c.names.join(u',').toStdString();
}

TEST_F(DictMergeTest, OkFollowsTheNameAndTheNameIsCleanedBeforeUse) {
  struct rCase {
    QString text;
    bool acceptable;
  };
  QList<rCase> cases = {
      {"mymod_all", true},
      {"  mymod  ", true},
      {"v1.2", true},
      {"", false},
      {"   ", false},
      {"\t\r\n", false},
      {"Name of the merged dictionary", false}, // the prompt itself
  };
  for (QChar c : badFileNameChars)
    cases.append({QStringLiteral("my") + c + QStringLiteral("mod"), false});
  for (const rCase &c : cases)
    EXPECT_EQ(isAcceptableMergeName(c.text), c.acceptable) << c.text.toStdString();

  EXPECT_EQ(mergeNameOf("  mymod_all \t"), "mymod_all");
  EXPECT_EQ(mergeNameOf(" a/ "), "a");
  EXPECT_EQ(mergeNameOf("\"*?"), "");
}

// ---- merging ---------------------------------------------------------------------------

TEST_F(DictMergeTest, OnlyUserDictionariesAreMergedInTreeOrderCheckedOrNot) {
  addUser("b", {});
  addUser("a", {});
  addCache("skyrim", {});
  refreshVocabTree(catalog);
  catalog.setChecked(rowNamed("b"), false);
  ASSERT_EQ(catalog.count(), 3);
  QList<int> rows{99, -1};
  for (int row = catalog.count() - 1; row >= 0; --row)
    rows << row << row;
  QStringList inTree;
  for (int row = 0; row < catalog.count(); ++row)
    if (catalog.isUser(row))
      inTree << catalog.folder(row)->s;
  EXPECT_EQ(selectedUserDictNames(catalog, rows), inTree);
  EXPECT_EQ(selectedUserDictNames(catalog, {rowNamed("skyrim")}), QStringList());
}

TEST_F(DictMergeTest, WithBackupsTheSourcesGoToTheBackupFolderAndOneMergedFileRemains) {
  addUser("mymod_part1",
          {{0, 4, "Door", "Porte"}, {0, 1, "Sword", QStringLiteral("Épée")}, {2, 0, "Iron", "Fer"}});
  // The same pair validated here: the merge keeps it once, translated.
  addUser("mymod_part2", {{0, 0, "Door", "Porte"}, {0, 4, "Gate", "Portail"}, {1, 1, "Book", "Livre"}});
  // A listed name with a dot is its own file, not "v1_...".
  addUser("v1.2", {{0, 1, "Axe", "Hache"}});
  addUser("v1", {{0, 1, "Not", "Pas"}});
  const QStringList names{"mymod_part1", "mymod_part2", "v1.2", "gone"};

  ASSERT_TRUE(mergeVkbFiles("mymod.all", names, hooks));

  const QString merged = userPath("mymod.all");
  EXPECT_EQ(records(merged), QStringList({"0:1:Axe=Hache", "0:1:Door=Porte", QStringLiteral("0:1:Sword=Épée"),
                                          "0:4:Gate=Portail", "1:1:Book=Livre", "2:1:Iron=Fer"}));
  for (const char *n : {"mymod_part1", "mymod_part2", "v1.2"}) {
    EXPECT_FALSE(QFileInfo::exists(userPath(n))) << n;
    EXPECT_TRUE(backups().contains(QFileInfo(userPath(n)).fileName() + stamp)) << n;
  }
  EXPECT_TRUE(QFileInfo::exists(userPath("v1")));
  EXPECT_EQ(hooks.events,
            QStringList({"begin Merging", "backup mymod_part1_english_french.vkb",
                         "backup mymod_part2_english_french.vkb", "backup v1.2_english_french.vkb", "end"}));
  EXPECT_TRUE(dialogShown("Saved: mymod.all_english_french.vkb", mbNotice));
  EXPECT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_GE(fakeHost.processEventsCalls, 1);
  for (const tSkyStrList &l : tempLists)
    EXPECT_TRUE(l.empty());
}

TEST_F(DictMergeTest, BackupCountsDecideWhatStaysBesideTheMergedFile) {
  struct rCase {
    const char *what;
    int count;
    QStringList sourceBackupsAfter; // of part1, oldest first
    bool sourcesStay;
  };
  const QString part1 = QFileInfo(userPath("part1")).fileName();
  const QString old1 = part1 + ".2001_01_01_00_00_00";
  const QString old2 = part1 + ".2002_01_01_00_00_00";
  const QString old3 = part1 + ".2003_01_01_00_00_00";
  const rCase cases[] = {
      // Count 0: the sources stay and every backup of theirs is deleted.
      {"count 0", 0, {}, true},
      // Count 3: the new backup joins and the oldest goes.
      {"count 3", 3, {old2, old3, part1 + stamp}, false},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    QDir(userDictFolder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(userDictBackupFolder));
    // Each an older version of its own: the count is of distinct versions.
    for (const QString &n : {old1, old2, old3})
      ASSERT_TRUE(writeFile(userDictBackupFolder + n, n.toUtf8()));
    addUser("part1", {{0, 1, "Sword", "Lame"}});
    addUser("part2", {{0, 1, "Axe", "Hache"}});
    vkbBackupCount = c.count;
    hooks.events.clear();

    ASSERT_TRUE(mergeVkbFiles("part", {"part1", "part2"}, hooks));

    EXPECT_EQ(records(userPath("part")), QStringList({"0:1:Axe=Hache", "0:1:Sword=Lame"}));
    EXPECT_EQ(QFileInfo::exists(userPath("part1")), c.sourcesStay);
    EXPECT_EQ(QFileInfo::exists(userPath("part2")), c.sourcesStay);
    QStringList kept;
    for (const QString &n : backups())
      if (n.startsWith(part1 + u'.'))
        kept << n;
    EXPECT_EQ(kept, c.sourceBackupsAfter);
    EXPECT_EQ(hooks.events.filter("backup").isEmpty(), c.count == 0);
  }
}

TEST_F(DictMergeTest, ABackupNameAlreadyTakenIsNotOverwritten) {
  addUser("part1", {{0, 1, "Sword", "Lame"}});
  addUser("part2", {{0, 1, "Axe", "Hache"}});
  addUser("part", {{0, 1, "Bow", "Arc"}}); // the target exists: backed up too
  const QString taken1 = QFileInfo(userPath("part1")).fileName() + stamp;
  const QString takenTarget = QFileInfo(userPath("part")).fileName() + stamp;
  ASSERT_TRUE(writeFile(userDictBackupFolder + taken1, "earlier backup"));
  ASSERT_TRUE(writeFile(userDictBackupFolder + takenTarget, "earlier target"));

  ASSERT_TRUE(mergeVkbFiles("part", {"part1", "part2"}, hooks));

  EXPECT_EQ(readFile(userDictBackupFolder + taken1), "earlier backup");
  EXPECT_EQ(readFile(userDictBackupFolder + takenTarget), "earlier target");
  // Each new backup under another name, holding the file it saved.
  QStringList part1Backups, targetBackups;
  for (const QString &n : backups()) {
    if (n.startsWith(QFileInfo(userPath("part1")).fileName()) && n != taken1)
      part1Backups << n;
    if (n.startsWith(QFileInfo(userPath("part")).fileName() + u'.') && n != takenTarget)
      targetBackups << n;
  }
  ASSERT_EQ(part1Backups.size(), 1);
  ASSERT_EQ(targetBackups.size(), 1);
  EXPECT_EQ(records(userDictBackupFolder + part1Backups[0]), QStringList{"0:1:Sword=Lame"});
  EXPECT_EQ(records(userDictBackupFolder + targetBackups[0]), QStringList{"0:1:Bow=Arc"});
  // The target's old content is in its backup, not in the merge.
  EXPECT_EQ(records(userPath("part")), QStringList({"0:1:Axe=Hache", "0:1:Sword=Lame"}));
  EXPECT_FALSE(dialogShown("No backup", mbOk));
}

TEST_F(DictMergeTest, TheTargetsBackupsArePrunedOnlyAfterASuccessfulWrite) {
  addUser("part1", {{0, 1, "Sword", "Lame"}});
  addUser("part", {{0, 1, "Bow", "Arc"}});
  const QString target = QFileInfo(userPath("part")).fileName();
  const QStringList older = {target + ".2001_01_01_00_00_00", target + ".2002_01_01_00_00_00",
                             target + ".2003_01_01_00_00_00"};
  for (const QString &n : older)
    ASSERT_TRUE(writeFile(userDictBackupFolder + n, n.toUtf8()));

  // Not written: a folder takes the target's place right after its backup, so the original is
  // not in place (the backup does not count) and the merge must not go there; the backup is
  // the only copy of the old target now and stays.
  hooks.clock = hooks.clock.addSecs(1);
  const QString firstBackup = target + ".2024_03_05_14_07_10";
  struct tFolderInTheWay : tMergeHooks {
    QString blocked;
    bool backupFile(const QString &s, const QString &t, QString *m, QString *w) override {
      const bool ok = tMergeHooks::backupFile(s, t, m, w);
      if (ok && s.endsWith(QFileInfo(blocked).fileName())) {
        QFile::remove(blocked);
        QDir().mkpath(blocked);
      }
      return ok;
    }
  } failing;
  failing.clock = hooks.clock;
  failing.blocked = userPath("part");
  EXPECT_FALSE(mergeVkbFiles("part", {"part1"}, failing));
  // One dialog, the backup's, naming the file and the cause; the unwritten merge is a line.
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_EQ(fakeHost.dialogs[0].text, "No backup of " + userPath("part") + " (not moved to " +
                                          userDictBackupFolder + firstBackup + ")");
  EXPECT_EQ(fakeHost.dialogs[0].flags, mbOk);
  EXPECT_TRUE(fakeHost.logged("Not saved: " + userPath("part")));
  // Nothing pruned: the three older ones and the one just made.
  QStringList kept = backups().filter(target + u'.');
  EXPECT_EQ(kept, QStringList(older) << firstBackup);
  EXPECT_EQ(records(userDictBackupFolder + firstBackup), QStringList{"0:1:Bow=Arc"});
  // The source of a merge that was not written stays where it was.
  EXPECT_EQ(records(userPath("part1")), QStringList{"0:1:Sword=Lame"});

  // Written at the second try: the backups come down to the count. The target is another
  // version by then, or its backup would be a second name of the first one's.
  QDir(userPath("part")).removeRecursively();
  ASSERT_TRUE(writeFile(userPath("part"),
                        dictBytes(tDictKind::user, {{0, 1, "Bow", "Arc"}, {0, 1, "Spear", "Lance"}})));
  hooks.clock = hooks.clock.addSecs(1);
  ASSERT_TRUE(mergeVkbFiles("part", {"part1"}, hooks));
  kept = backups().filter(target + u'.');
  EXPECT_EQ(kept, QStringList({older[2], firstBackup, target + ".2024_03_05_14_07_11"}));
  EXPECT_EQ(records(userPath("part")), QStringList{"0:1:Sword=Lame"});
  EXPECT_FALSE(QFileInfo::exists(userPath("part1")));
}

// The sources leave only once their merge is on disk: a merge that was not written leaves
// every source in the dictionary folder, listed and applied as before.
TEST_F(DictMergeTest, AMergeThatCannotBeWrittenIsOneDialogAndKeepsItsSources) {
  addUser("part1", {{0, 1, "Sword", "Lame"}});
  addUser("part2", {{0, 1, "Axe", "Hache"}});
  // A folder where the merge goes: the write fails even for root.
  ASSERT_TRUE(QDir().mkpath(userPath("part")));
  EXPECT_FALSE(mergeVkbFiles("part", {"part1", "part2"}, hooks));
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_EQ(fakeHost.dialogs[0].text,
            "Not saved: " + userPath("part") + " (" + QString::fromLocal8Bit(::strerror(EISDIR)) + ")");
  EXPECT_EQ(fakeHost.dialogs[0].flags, mbOk);
  EXPECT_TRUE(QFileInfo(userPath("part")).isDir());
  EXPECT_EQ(records(userPath("part1")), QStringList{"0:1:Sword=Lame"});
  EXPECT_EQ(records(userPath("part2")), QStringList{"0:1:Axe=Hache"});
  EXPECT_TRUE(backups().isEmpty());
  EXPECT_TRUE(hooks.events.filter("backup").isEmpty());
}

// A merge into one of its own sources: that source is the file written (its old content in
// its backup), not moved away after the write; the other sources go.
TEST_F(DictMergeTest, AMergeIntoOneOfItsSourcesKeepsTheMergedFile) {
  addUser("part", {{0, 1, "Bow", "Arc"}});
  addUser("part1", {{0, 1, "Sword", "Lame"}});
  ASSERT_TRUE(mergeVkbFiles("part", {"part", "part1"}, hooks));
  EXPECT_EQ(records(userPath("part")), QStringList({"0:1:Bow=Arc", "0:1:Sword=Lame"}));
  EXPECT_FALSE(QFileInfo::exists(userPath("part1")));
  EXPECT_EQ(records(userDictBackupFolder + QFileInfo(userPath("part")).fileName() + stamp),
            QStringList{"0:1:Bow=Arc"});
}

TEST_F(DictMergeTest, ATargetThatCouldNotBeBackedUpIsNotWrittenOver) {
  addUser("part1", {{0, 1, "Sword", "Lame"}});
  addUser("part", {{0, 1, "Bow", "Arc"}});
  const QByteArray before = readFile(userPath("part"));
  hooks.failMove = true;

  EXPECT_FALSE(mergeVkbFiles("part", {"part1"}, hooks));

  EXPECT_EQ(readFile(userPath("part")), before);
  EXPECT_TRUE(QFileInfo::exists(userPath("part1"))); // nothing written: it stays
  // The target's backup is the one dialog; the merge left unwritten for it is a line of the
  // log, and no source was touched.
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_EQ(fakeHost.dialogs[0].text, "No backup of " + userPath("part") + " (device busy)");
  EXPECT_TRUE(fakeHost.logged("Not saved: " + userPath("part")));
}

TEST_F(DictMergeTest, ASourceThatCouldNotBeMovedIsReportedAndTheMergeGoesOn) {
  addUser("part1", {{0, 1, "Sword", "Lame"}});
  addUser("part2", {{0, 1, "Axe", "Hache"}});
  hooks.failMove = true;

  EXPECT_TRUE(mergeVkbFiles("part", {"part1", "part2"}, hooks));

  EXPECT_EQ(records(userPath("part")), QStringList({"0:1:Axe=Hache", "0:1:Sword=Lame"}));
  EXPECT_TRUE(QFileInfo::exists(userPath("part1")));
  EXPECT_TRUE(QFileInfo::exists(userPath("part2")));
  // One message: what was written, and each source that stays with its cause; nothing that
  // reads as a plain success.
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_EQ(fakeHost.dialogs[0].text, resLines({"Saved part_english_french.vkb, sources kept:",
                                                "No backup of " + userPath("part1") + " (device busy)",
                                                "No backup of " + userPath("part2") + " (device busy)"}));
  EXPECT_EQ(fakeHost.dialogs[0].flags, mbOk);
  EXPECT_FALSE(fakeHost.logged("Saved: "));
}

namespace {

// What a merge left for the parent to check: whether it was written, its dialogs, whether the
// log reads "Saved: ", and what the backup folder holds.
QByteArray mergeReport(bool written, const tFakeHost &host, const QString &backupFolder) {
  QByteArray report = written ? "written\n" : "not written\n";
  for (const tAskedQuestion &q : host.dialogs)
    report += "dialog " + QByteArray::number(q.flags) + ' ' + q.text.toUtf8() + '\n';
  if (std::any_of(host.logLines.begin(), host.logLines.end(),
                  [](const QString &line) { return line.contains("Saved: "); }))
    report += "saved\n";
  return report + "backups\n" + smalltmpfs::listing(backupFolder);
}

} // namespace

// The backup folder on a disk of its own that is full: the merge is written, but its sources
// cannot go to the backup folder. They stay where they were, whole; nothing, not even an empty
// file, is left among the backups; one dialog says so with the system's cause, and nothing reads
// as a plain success.
TEST_F(DictMergeTest, AMergeWhoseBackupFolderIsFullKeepsItsSourcesAndSaysWhy) {
  addUser("s_part1", {{0, 1, "Sword", "Lame"}, {0, 1, "Shield", "Bouclier"}});
  addUser("s_part2", {{0, 1, "Axe", "Hache"}});
  const QByteArray part1 = readFile(userPath("s_part1"));
  const QByteArray part2 = readFile(userPath("s_part2"));
  const QString full = QString::fromLocal8Bit(::strerror(ENOSPC));
  const QString expectedDialog = "dialog " + QString::number(mbOk) + ' ' +
                                 resLines({"Saved s_english_french.vkb, sources kept:",
                                           "No backup of " + userPath("s_part1") + " (" + full + ")",
                                           "No backup of " + userPath("s_part2") + " (" + full + ")"});

  const rTmpfsRun run = runOnSmallTmpfs(userDictBackupFolder, 64 * 1024, [&](int fd) {
    smalltmpfs::fillUp(userDictBackupFolder + "filler");
    const bool written = mergeVkbFiles("s", {"s_part1", "s_part2"}, hooks);
    sendReport(fd, mergeReport(written, fakeHost, userDictBackupFolder));
  });
  if (!run.mounted)
    GTEST_SKIP() << "no tmpfs in a mount namespace on this machine: " << run.refusal.toStdString();
  ASSERT_EQ(run.child.exitCode, 0);
  // The folder holds what filled it, and nothing else.
  const QString report = QString::fromUtf8(run.child.report);
  const QString expected = "written\n" + expectedDialog + "\nbackups\nfiller ";
  EXPECT_TRUE(report.startsWith(expected) && !report.mid(expected.size()).contains(u' ') &&
              report.count(u'\n') == expected.count(u'\n') + 1)
      << report.toStdString();
  EXPECT_EQ(readFile(userPath("s_part1")), part1);
  EXPECT_EQ(readFile(userPath("s_part2")), part2);
  EXPECT_EQ(records(userPath("s")), QStringList({"0:1:Axe=Hache", "0:1:Shield=Bouclier", "0:1:Sword=Lame"}));
}

// The same with the backup folder's disk stood in for on one file system: renames into it fail
// as across file systems, and the copy's write finds the disk full.
TEST_F(DictMergeTest, AMergeWhoseSourcesCannotBeCopiedAcrossKeepsThemAndSaysWhy) {
  struct tSeams {
    ~tSeams() { resetWriteStepHook(); }
  } seams;
  const QString backupFolder = userDictBackupFolder;
  otherFileSystemHook() = [backupFolder](const QString &target) { return target.startsWith(backupFolder); };
  writeStepHook() = [backupFolder](tWriteStep step, const QString &target) {
    if (step == tWriteStep::written && target.startsWith(backupFolder))
      throw std::system_error(ENOSPC, std::generic_category());
  };
  addUser("s_part1", {{0, 1, "Sword", "Lame"}});
  addUser("s_part2", {{0, 1, "Axe", "Hache"}});
  const QString full = QString::fromLocal8Bit(std::system_error(ENOSPC, std::generic_category()).what());

  EXPECT_TRUE(mergeVkbFiles("s", {"s_part1", "s_part2"}, hooks));

  EXPECT_EQ(QString::fromUtf8(mergeReport(true, fakeHost, userDictBackupFolder)),
            "written\ndialog " + QString::number(mbOk) + ' ' +
                resLines({"Saved s_english_french.vkb, sources kept:",
                          "No backup of " + userPath("s_part1") + " (" + full + ")",
                          "No backup of " + userPath("s_part2") + " (" + full + ")"}) +
                "\nbackups\n");
  EXPECT_EQ(records(userPath("s_part1")), QStringList{"0:1:Sword=Lame"});
  EXPECT_EQ(records(userPath("s_part2")), QStringList{"0:1:Axe=Hache"});
}

TEST_F(DictMergeTest, AnEmptyNameDoesNothing) {
  addUser("part1", {{0, 1, "Sword", "Lame"}});
  EXPECT_FALSE(mergeVkbFiles("", {"part1"}, hooks));
  EXPECT_TRUE(hooks.events.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(userPath("part1")));
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
}

// ---- deleting --------------------------------------------------------------------------

TEST_F(DictMergeTest, DeleteAsksThenMovesTheFileToTheTrashOrSaysWhyNot) {
  struct rCase {
    const char *what;
    int answer;
    tMergeHooks::tTrash trash;
    bool removeFirst; // the file went away after the tree listed it
    bool deleted;
    bool errorShown;
  };
  const rCase cases[] = {
      {"Yes", mrYes, tMergeHooks::tTrash::real, false, true, false},
      {"No", mrNo, tMergeHooks::tTrash::real, false, false, false},
      {"no trash on that disk", mrYes, tMergeHooks::tTrash::fail, false, false, true},
      {"a trash that claims a move", mrYes, tMergeHooks::tTrash::lie, false, false, true},
      {"file already gone", mrYes, tMergeHooks::tTrash::real, true, false, true},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    // The file in another letter case than the listed name.
    const QString file = userDictFolder + "MyMod_English_French.vkb";
    ASSERT_TRUE(writeFile(file, dictBytes(tDictKind::user, {{0, 1, "Sword", "Lame"}})));
    addCache("skyrim", {});
    refreshVocabTree(catalog);
    hooks.trash = c.trash;
    hooks.trashed.clear();
    fakeHost.dialogs.clear();
    if (c.removeFirst)
      QFile::remove(file);
    fakeHost.expectQuestion("Trash mymod?", c.answer);

    EXPECT_EQ(deleteUserDict(catalog, rowNamed("mymod"), hooks), c.deleted);

    EXPECT_TRUE(fakeHost.allQuestionsAsked());
    EXPECT_EQ(QFileInfo::exists(file), !c.deleted && !c.removeFirst);
    EXPECT_EQ(QFileInfo::exists(hooks.trashFolder + "MyMod_English_French.vkb"), c.deleted);
    // The message names the file, as found on disk or as the listed name would have it.
    const QString named = c.removeFirst ? userDictFolder + "mymod_english_french.vkb" : file;
    EXPECT_EQ(dialogShown(named + " not trashed", mbOk), c.errorShown);
    if (!hooks.trashed.isEmpty())
      EXPECT_EQ(hooks.trashed, QStringList{file});
    QFile::remove(hooks.trashFolder + "MyMod_English_French.vkb");
  }
}

// The program's own move to the trash, with a home of the test's own: a machine without a
// data folder gets the desktop's trash made, and one where no trash can be made keeps the file
// and says so, leaving the program's folder (the current one) alone either way.
TEST_F(DictMergeTest, DeleteWithTheRealTrashMakesItOrKeepsTheFileAndSaysSo) {
  struct rCase {
    const char *what;
    bool dataFolderIsAFile;
    bool deleted;
  };
  const rCase cases[] = {
      {"no data folder yet", false, true},
      {"a file where the data folder goes", true, false},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir home;
    const QString program = home.path() + "/program";
    ASSERT_TRUE(QDir().mkpath(program));
    if (c.dataFolderIsAFile)
      ASSERT_TRUE(writeFile(home.path() + "/.local", "not a folder"));
    const tEnvVar homeVar("HOME", home.path());
    const tEnvVar dataVar("XDG_DATA_HOME", std::nullopt);
    const tCurrentFolder current(program);
    const QString file = userPath("mymod");
    ASSERT_TRUE(writeFile(file, dictBytes(tDictKind::user, {{0, 1, "Sword", "Lame"}})));
    fakeHost.dialogs.clear();
    fakeHost.expectQuestion("Trash mymod?", mrYes);

    EXPECT_EQ(deleteToRecycleBin(file, "mymod", noUserDictHooks()), c.deleted);
    EXPECT_EQ(QFileInfo::exists(file), !c.deleted);
    EXPECT_EQ(QFileInfo::exists(home.path() + "/.local/share/Trash/files/mymod_english_french.vkb"),
              c.deleted);
    EXPECT_EQ(dialogShown(file + " not trashed", mbOk), !c.deleted);
    EXPECT_TRUE(QDir(program).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  }
}

// Deleting on a full disk: the trash's note cannot be written, so nothing moves. The dictionary
// stays where it was, no empty note is left in the trash, and the dialog names the file and why.
TEST_F(DictMergeTest, DeleteOnAFullDiskKeepsTheDictionaryAndSaysWhy) {
  QTemporaryDir home;
  const tEnvVar homeVar("HOME", home.path());
  const tEnvVar dataVar("XDG_DATA_HOME", std::nullopt);
  const QString file = userPath("mymod");
  ASSERT_TRUE(writeFile(file, dictBytes(tDictKind::user, {{0, 1, "Sword", "Lame"}})));
  const QByteArray before = readFile(file);
  fakeHost.expectQuestion("Trash mymod?", mrYes);

  const rChildResult r = runInChild([&](int fd) {
    limitFileSize(0);
    const bool deleted = deleteToRecycleBin(file, "mymod", noUserDictHooks());
    QByteArray report = deleted ? "deleted" : "kept";
    for (const tAskedQuestion &q : fakeHost.dialogs)
      report += '\n' + q.text.toUtf8();
    sendReport(fd, report);
  });
  const QString trash = home.path() + "/.local/share/Trash";
  const QString note = trash + "/info/mymod_english_french.vkb.trashinfo";
  EXPECT_EQ(QString::fromUtf8(r.report), "kept\nTrash mymod?\n" + file + " not trashed (no note " + note +
                                             " (" + QString::fromLocal8Bit(::strerror(EFBIG)) + "))");
  EXPECT_EQ(readFile(file), before);
  for (const char *folder : {"/info", "/files"})
    EXPECT_TRUE(QDir(trash + folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << folder;
}

TEST_F(DictMergeTest, DeleteLeavesCachesAloneAndStopsOnCancelToTheSaveQuestion) {
  addUser("mymod", {{0, 1, "Sword", "Lame"}});
  addCache("skyrim", {});
  refreshVocabTree(catalog);

  EXPECT_FALSE(deleteUserDict(catalog, rowNamed("skyrim"), hooks));
  EXPECT_FALSE(deleteUserDict(catalog, -1, hooks));
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());

  currentMode = modeStrings;
  currentAddon = "MyMod";
  isModified = true;
  fakeHost.expectQuestion("Save the work on MyMod?", mrCancel);
  EXPECT_FALSE(deleteUserDict(catalog, rowNamed("mymod"), hooks));
  EXPECT_TRUE(fakeHost.allQuestionsAsked());
  EXPECT_TRUE(QFileInfo::exists(userPath("mymod")));
  EXPECT_TRUE(hooks.trashed.isEmpty());
}

// ---- applying --------------------------------------------------------------------------

TEST_F(DictMergeTest, ApplySelectedUsesTheCheckedLoadedUserDictionariesThenTheOthers) {
  addUser("first", {{0, 1, "Sword", "Lame"}, {0, 1, "Door", "Porte"}, {1, 4, "Book", "Livre ?"}});
  addUser("second", {{0, 1, "Door", "Portail"}, {2, 1, "Iron", "Fer"}});
  addUser("unchecked", {{0, 1, "Axe", "Hache"}});
  addUser("unloaded", {{0, 1, "Bow", "Arc"}});
  addCache("skyrim", {{0, 1, "Sword", QStringLiteral("Épée")}, {0, 1, "Shield", "Bouclier"}});
  refreshVocabTree(catalog);
  loadDictionaries(catalog, noDictJobHooks());
  catalog.setChecked(rowNamed("unchecked"), false);
  catalog.setFlag(rowNamed("unloaded"), sFdrParam::fdrLoaded, false);
  catalog.setFlag(rowNamed("skyrim"), sFdrParam::fdrLocked, true);
  appliedDictNames = QStringList{"mymod"};
  currentMode = modeStrings;
  tSkyStr *sword = addString(0, "Sword");
  tSkyStr *door = addString(0, "Door");
  tSkyStr *shield = addString(0, "Shield");
  tSkyStr *axe = addString(0, "Axe");
  tSkyStr *book = addString(1, "Book");
  tSkyStr *iron = addString(2, "Iron");
  fakeHost.logLines.clear();

  QList<int> all;
  for (int row = catalog.count() - 1; row >= 0; --row)
    all << row;
  const QStringList applied = applySelectedVkb(catalog, all, hooks);

  QStringList expected;
  for (int row = 0; row < catalog.count(); ++row)
    if (catalog.folder(row)->s == "first" || catalog.folder(row)->s == "second")
      expected << catalog.folder(row)->s;
  EXPECT_EQ(applied, expected);
  EXPECT_EQ(appliedDictNames, expected);
  for (int row = 0; row < catalog.count(); ++row)
    EXPECT_EQ(catalog.isLocked(row), expected.contains(catalog.folder(row)->s)) << row;

  // The selected ones first, then the loaded dictionaries for what they left.
  EXPECT_EQ(sword->gTrans, "Lame");
  EXPECT_EQ(sword->sparams, sStrParams{sp::translated});
  EXPECT_TRUE(door->gTrans == "Porte" || door->gTrans == "Portail");
  EXPECT_TRUE(door->has(si::nTransUser));
  EXPECT_EQ(book->gTrans, "Livre ?");
  EXPECT_EQ(book->sparams, sStrParams{sp::incompleteTrans});
  EXPECT_EQ(iron->gTrans, "Fer");
  EXPECT_EQ(shield->gTrans, "Bouclier");
  EXPECT_EQ(axe->gTrans, "Hache"); // from the loaded dictionaries, not as a selected one
  // A later save can write both translations of the ambiguous source again.
  ASSERT_EQ(userDictAlternatives[0].size(), 2u);
  for (const tSkyStrList &l : tempLists)
    EXPECT_TRUE(l.empty());

  EXPECT_EQ(hooks.events,
            QStringList({"begin Applying user dictionaries", "table 0", "table 1", "table 2",
                         "begin Exact translation", "table 0", "table 1", "table 2", "end", "end"}));
  const qsizetype dashes = fakeHost.logLines.indexOf(QString(41, u'-'));
  ASSERT_GE(dashes, 0);
  EXPECT_EQ(fakeHost.logLines.mid(0, dashes),
            QStringList({".strings: 2 not found", ".dlstrings: 0 not found", ".ilstrings: 0 not found"}));
}

TEST_F(DictMergeTest, ApplySelectedWithNothingApplicableOnlyUnlocks) {
  addUser("mymod", {{0, 1, "Sword", "Lame"}});
  addCache("skyrim", {{0, 1, "Sword", QStringLiteral("Épée")}});
  refreshVocabTree(catalog);
  catalog.setFlag(rowNamed("mymod"), sFdrParam::fdrLocked, true);
  appliedDictNames = QStringList{"mymod"};
  userDictAlternatives[0].push_back(entry("Door", "Porte"));
  tSkyStr *sword = addString(0, "Sword");

  // The cache selected, the user dictionary listed but not loaded.
  EXPECT_TRUE(applySelectedVkb(catalog, {rowNamed("skyrim"), rowNamed("mymod")}, hooks).isEmpty());

  EXPECT_TRUE(appliedDictNames.isEmpty());
  EXPECT_FALSE(catalog.isLocked(rowNamed("mymod")));
  EXPECT_TRUE(userDictAlternatives[0].empty());
  EXPECT_EQ(sword->gTrans, "Sword");
  EXPECT_TRUE(hooks.events.isEmpty());
}
