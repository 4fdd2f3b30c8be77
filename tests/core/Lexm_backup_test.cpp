#include "core/Lexm_backup.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "support/Lexm_childProcess.h"
#include "support/Lexm_failureMessage.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_testFiles.h"

#include <QTemporaryDir>

#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class GameFileBackupTest : public ::testing::Test {
protected:
  QTemporaryDir tmp;
  tFakeHost host;
  const bool savedSimple = espBackupOptSimple;
  const bool savedFolder = espBackupOptFolder;
  const QString savedFolderPath = espBackupFolder;
  const QDateTime stamp{QDate(2026, 3, 4), QTime(5, 6, 7)};

  void SetUp() override {
    resList().setLines({"Fbk_RenameError=No backup made", "Fbk_RenameErrorWhy=No backup of %s: %s.",
                        "Fbk_NameTaken=%s is taken", "Fbk_FolderNotMadeWhy=no folder %s (%s)",
                        "Fbk_NotMoved=nothing at %s", "Fbk_NoMemoryCause=no memory left"});
    host.answerAllWith(mbOk);
    gameFileBackupHooks().now = [this] { return stamp; };
    espBackupOptSimple = true;
    espBackupOptFolder = false;
    espBackupFolder = at("backup/");
  }
  void TearDown() override {
    resetUiTexts();
    resetGameFileBackupHooks();
    espBackupOptSimple = savedSimple;
    espBackupOptFolder = savedFolder;
    espBackupFolder = savedFolderPath;
  }
  QString at(const QString &rel) const { return tmp.path() + u'/' + rel; }
};

} // namespace

// The original stays at its path until a write replaces it: a kill or memory running out
// between the backup and the write leaves the game a whole plugin.
TEST_F(GameFileBackupTest, InPlaceBackupWithTheFileNameAndStamp) {
  writeTestFile(at("Data/Mod.esp"), "plugin");
  QString backup;
  EXPECT_TRUE(backupEsp(at("Data/Mod.esp"), &backup));
  EXPECT_EQ(backup, at("Data/Mod.esp.2026_03_04_05_06_07"));
  EXPECT_EQ(readTestFile(backup), QByteArray("plugin"));
  EXPECT_EQ(readTestFile(at("Data/Mod.esp")), QByteArray("plugin"));

  // The backup is the same content, not a second copy of its bytes, where the file system
  // allows a link.
  struct stat original {
  }, kept{};
  ASSERT_EQ(::stat(QFile::encodeName(at("Data/Mod.esp")).constData(), &original), 0);
  ASSERT_EQ(::stat(QFile::encodeName(backup).constData(), &kept), 0);
  EXPECT_EQ(original.st_ino, kept.st_ino);

  // A second backup within the same second replaces nothing: it fails and says so. (The
  // export that followed the first replaced the file, as a new file at that name.)
  ASSERT_TRUE(QFile::remove(at("Data/Mod.esp")));
  writeTestFile(at("Data/Mod.esp"), "second");
  EXPECT_FALSE(backupEsp(at("Data/Mod.esp"), &backup));
  EXPECT_TRUE(backup.isEmpty());
  EXPECT_EQ(readTestFile(at("Data/Mod.esp.2026_03_04_05_06_07")), QByteArray("plugin"));
  EXPECT_EQ(readTestFile(at("Data/Mod.esp")), QByteArray("second"));
  // One dialog naming the file and the backup in the way.
  ASSERT_EQ(host.dialogs.size(), 1);
  EXPECT_EQ(host.dialogs[0].text,
            getResFmt(QStringLiteral("Fbk_RenameErrorWhy"),
                      {at("Data/Mod.esp"), getResFmt(QStringLiteral("Fbk_NameTaken"),
                                                     {at("Data/Mod.esp.2026_03_04_05_06_07")})}));
  EXPECT_EQ(host.dialogs[0].flags, mbOk);
}

TEST_F(GameFileBackupTest, IntoTheBackupFolderRenamesOnCollision) {
  espBackupOptFolder = true;
  writeTestFile(at("Data/Mod.esp"), "one");
  QString backup;
  EXPECT_TRUE(backupEsp(at("Data/Mod.esp"), &backup));
  EXPECT_EQ(backup, at("backup/Mod.esp.2026_03_04_05_06_07"));
  ASSERT_TRUE(QFile::remove(at("Data/Mod.esp")));
  writeTestFile(at("Data/Mod.esp"), "two");
  EXPECT_TRUE(backupEsp(at("Data/Mod.esp"), &backup));
  EXPECT_EQ(backup, at("backup/Mod.esp.2026_03_04_05_06_07 (2)"));
  EXPECT_EQ(readTestFile(backup), QByteArray("two"));
}

TEST_F(GameFileBackupTest, OptionOffMakesNoBackup) {
  espBackupOptSimple = false;
  writeTestFile(at("Mod.esp"), "x");
  QString backup = QStringLiteral("stale");
  EXPECT_TRUE(backupEsp(at("Mod.esp"), &backup));
  EXPECT_TRUE(backup.isEmpty());
  EXPECT_EQ(readTestFile(at("Mod.esp")), QByteArray("x"));
}

TEST_F(GameFileBackupTest, AKeeperThatLiesOrThrowsIsAFailureWithItsCause) {
  writeTestFile(at("Mod.esp"), "x");
  const QString target = at("Mod.esp.2026_03_04_05_06_07");
  const QString notMoved = getResFmt(QStringLiteral("Fbk_NotMoved"), {target});
  struct rCase {
    const char *what;
    tFileKeeper mover;
    QString cause;
  };
  const rCase cases[] = {
      {"claims, moves nothing", [](const QString &, const QString &, QString *, QString *) { return true; },
       notMoved},
      {"throws",
       [](const QString &, const QString &, QString *, QString *) -> bool {
         throw std::runtime_error("busy");
       },
       QStringLiteral("busy")},
      {"fails without a word", [](const QString &, const QString &, QString *, QString *) { return false; },
       notMoved},
      {"runs out of memory",
       [](const QString &, const QString &, QString *, QString *) -> bool { throw std::bad_alloc(); },
       QStringLiteral("no memory left")},
      {"fails and says why",
       [](const QString &, const QString &, QString *, QString *why) {
         *why = QStringLiteral("Device or resource busy");
         return false;
       },
       QStringLiteral("Device or resource busy")},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    gameFileBackupHooks().keepInPlace = c.mover;
    host.dialogs.clear();
    QString backup;
    EXPECT_FALSE(backupEsp(at("Mod.esp"), &backup));
    EXPECT_TRUE(backup.isEmpty());
    EXPECT_EQ(readTestFile(at("Mod.esp")), QByteArray("x"));
    ASSERT_EQ(host.dialogs.size(), 1);
    EXPECT_EQ(host.dialogs[0].text,
              getResFmt(QStringLiteral("Fbk_RenameErrorWhy"), {at("Mod.esp"), c.cause}));
  }
}

// The real keepers: the backup folder's place taken by a file, and a plugin gone from disk.
TEST_F(GameFileBackupTest, TheRealKeepersSayWhyTheBackupFailed) {
  writeTestFile(at("Data/Mod.esp"), "x");
  writeTestFile(at("NotAFolder"), "a file where the backup folder's parent should be");
  espBackupOptFolder = true;
  espBackupFolder = at("NotAFolder/Backups/");
  EXPECT_FALSE(backupEsp(at("Data/Mod.esp")));
  ASSERT_EQ(host.dialogs.size(), 1);
  EXPECT_EQ(host.dialogs[0].text,
            getResFmt(QStringLiteral("Fbk_RenameErrorWhy"),
                      {at("Data/Mod.esp"), "no folder " + at("NotAFolder/Backups") + " (" +
                                               QString::fromLocal8Bit(::strerror(ENOTDIR)) + ")"}));
  EXPECT_EQ(readTestFile(at("Data/Mod.esp")), QByteArray("x"));

  // Renamed in place: the system's word on a file that is not there.
  espBackupOptFolder = false;
  host.dialogs.clear();
  EXPECT_FALSE(backupEsp(at("Data/Gone.esp")));
  ASSERT_EQ(host.dialogs.size(), 1);
  EXPECT_TRUE(
      namesFileAndCause(host.dialogs[0].text, QStringLiteral("Fbk_RenameErrorWhy"), at("Data/Gone.esp")))
      << host.dialogs[0].text.toStdString();
  EXPECT_FALSE(host.dialogs[0].text.endsWith(QStringLiteral(".."))) << host.dialogs[0].text.toStdString();
}

TEST_F(GameFileBackupTest, RestoreBackupPutsItBackOnlyWhenThePathIsFree) {
  writeTestFile(at("Mod.esp.bak"), "old");
  restoreBackup(at("Mod.esp.bak"), at("Mod.esp"));
  EXPECT_EQ(readTestFile(at("Mod.esp")), QByteArray("old"));

  writeTestFile(at("Other.esp.bak"), "old");
  writeTestFile(at("Other.esp"), "new");
  restoreBackup(at("Other.esp.bak"), at("Other.esp"));
  EXPECT_EQ(readTestFile(at("Other.esp")), QByteArray("new"));
  EXPECT_TRUE(QFileInfo::exists(at("Other.esp.bak")));
}

// A plugin reached through a link (a mod manager's): the backup holds the content of the file
// the link names, as a file of its own, and the link stays a link to the unchanged file.
TEST_F(GameFileBackupTest, ABackupThroughALinkKeepsTheLinkedFilesContent) {
  writeTestFile(at("real/Mod.esp"), "plugin");
  ASSERT_TRUE(QDir().mkpath(at("links")));
  ASSERT_TRUE(QFile::link("../real/Mod.esp", at("links/Mod.esp")));
  for (const bool intoFolder : {false, true}) {
    SCOPED_TRACE(intoFolder ? "backup folder" : "beside");
    espBackupOptFolder = intoFolder;
    QString backup;
    ASSERT_TRUE(backupEsp(at("links/Mod.esp"), &backup));
    EXPECT_EQ(backup, intoFolder ? at("backup/Mod.esp.2026_03_04_05_06_07")
                                 : at("links/Mod.esp.2026_03_04_05_06_07"));
    EXPECT_FALSE(QFileInfo(backup).isSymLink());
    EXPECT_EQ(readTestFile(backup), QByteArray("plugin"));
    EXPECT_TRUE(QFileInfo(at("links/Mod.esp")).isSymLink());
    EXPECT_EQ(readTestFile(at("real/Mod.esp")), QByteArray("plugin"));
  }
}

// An export over a file, killed after its backup while the new file is being put in place (a
// crash, a power cut): the plugin is still at its path, whole, and its backup beside it.
TEST_F(GameFileBackupTest, AnExportKilledAfterTheBackupLeavesTheOriginalWhole) {
  const QByteArray original(50000, 'o');
  for (const bool intoFolder : {false, true}) {
    SCOPED_TRACE(intoFolder ? "backup folder" : "beside");
    espBackupOptFolder = intoFolder;
    const QString file = at(intoFolder ? "InFolder/Mod.esp" : "Beside/Mod.esp");
    writeTestFile(file, original);
    const rChildResult r = runInChild([&](int fd) {
      writeStepHook() = [fd](tWriteStep step, const QString &) {
        if (step == tWriteStep::replacing)
          reachKillPoint(fd);
      };
      if (backupEsp(file))
        saveBytesAtomic(file, QByteArray(70000, 'n'));
    });
    EXPECT_TRUE(r.killed);
    EXPECT_EQ(readTestFile(file), original);
    const QString backup = intoFolder ? at("backup/Mod.esp.2026_03_04_05_06_07")
                                      : QFileInfo(file).absolutePath() + "/Mod.esp.2026_03_04_05_06_07";
    EXPECT_EQ(readTestFile(backup), original);
  }
}

// After a write that failed, the original is still whole: its backup is then only a duplicate
// and goes, so that it neither counts among the backups nor hides that nothing was written.
TEST_F(GameFileBackupTest, RestoreBackupDropsADuplicateOfTheFileInPlace) {
  writeTestFile(at("Mod.esp"), "same");
  QString backup;
  ASSERT_TRUE(backupEsp(at("Mod.esp"), &backup));
  restoreBackup(backup, at("Mod.esp"));
  EXPECT_FALSE(QFileInfo::exists(backup));
  EXPECT_EQ(readTestFile(at("Mod.esp")), QByteArray("same"));

  // A copy of the same bytes (another file system's backup) goes too.
  writeTestFile(at("Copy.esp"), "bytes");
  writeTestFile(at("Copy.esp.bak"), "bytes");
  restoreBackup(at("Copy.esp.bak"), at("Copy.esp"));
  EXPECT_FALSE(QFileInfo::exists(at("Copy.esp.bak")));
}

// Exports killed after their backup, one after the other (a crash each time): the file was never
// replaced, so each backup would be one more name of it. One backup holds it, the export that
// gets through keeps that one, and the next export backs up the new content under a new name.
TEST_F(GameFileBackupTest, RepeatedlyKilledExportsLeaveOneBackupOfTheFileNotReplaced) {
  for (const bool intoFolder : {false, true}) {
    SCOPED_TRACE(intoFolder ? "backup folder" : "beside");
    espBackupOptFolder = intoFolder;
    const QString file = at(intoFolder ? "InFolder/Mod.esp" : "Beside/Mod.esp");
    const QString folder = intoFolder ? at("backup") : QFileInfo(file).absolutePath();
    const auto backups = [&folder] {
      return QDir(folder).entryList({QStringLiteral("Mod.esp.*")}, QDir::Files, QDir::Name);
    };
    writeTestFile(file, "v1");
    for (int crash = 0; crash < 3; ++crash) {
      gameFileBackupHooks().now = [this, crash] { return stamp.addSecs(crash); };
      const rChildResult r = runInChild([&](int fd) {
        writeStepHook() = [fd](tWriteStep step, const QString &) {
          if (step == tWriteStep::replacing)
            reachKillPoint(fd);
        };
        if (backupEsp(file))
          saveBytesAtomic(file, "v2");
      });
      ASSERT_TRUE(r.killed);
    }
    const QString first = folder + "/Mod.esp.2026_03_04_05_06_07";
    EXPECT_EQ(backups(), QStringList{QFileInfo(first).fileName()});
    EXPECT_EQ(readTestFile(first), QByteArray("v1"));

    gameFileBackupHooks().now = [this] { return stamp.addSecs(10); };
    QString backup;
    ASSERT_TRUE(backupEsp(file, &backup));
    EXPECT_EQ(backup, first);
    ASSERT_TRUE(saveBytesAtomic(file, "v2"));
    gameFileBackupHooks().now = [this] { return stamp.addSecs(11); };
    ASSERT_TRUE(backupEsp(file, &backup));
    EXPECT_EQ(backup, folder + "/Mod.esp.2026_03_04_05_06_18");
    EXPECT_EQ(readTestFile(backup), QByteArray("v2"));
    EXPECT_EQ(backups().size(), 2);
    EXPECT_TRUE(host.dialogs.isEmpty());
  }
}
