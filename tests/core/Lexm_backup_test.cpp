#include "core/Lexm_backup.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "support/Lexm_failureMessage.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_testFiles.h"

#include <QTemporaryDir>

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
                        "Fbk_NameTaken=%s is taken", "Fbk_FolderNotMade=no folder %s",
                        "Fbk_NotMoved=nothing at %s"});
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

TEST_F(GameFileBackupTest, InPlaceRenameWithTheFileNameAndStamp) {
  writeTestFile(at("Data/Mod.esp"), "plugin");
  QString backup;
  EXPECT_TRUE(backupEsp(at("Data/Mod.esp"), &backup));
  EXPECT_EQ(backup, at("Data/Mod.esp.2026_03_04_05_06_07"));
  EXPECT_EQ(readTestFile(backup), QByteArray("plugin"));
  EXPECT_FALSE(QFileInfo::exists(at("Data/Mod.esp")));

  // A second backup within the same second replaces nothing: it fails and says so.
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

TEST_F(GameFileBackupTest, AMoverThatLiesOrThrowsIsAFailureWithItsCause) {
  writeTestFile(at("Mod.esp"), "x");
  const QString target = at("Mod.esp.2026_03_04_05_06_07");
  const QString notMoved = getResFmt(QStringLiteral("Fbk_NotMoved"), {target});
  struct rCase {
    const char *what;
    tFileMover mover;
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
      {"fails and says why",
       [](const QString &, const QString &, QString *, QString *why) {
         *why = QStringLiteral("Device or resource busy");
         return false;
       },
       QStringLiteral("Device or resource busy")},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    gameFileBackupHooks().renameInPlace = c.mover;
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

// The real movers: the backup folder's place taken by a file, and a plugin gone from disk.
TEST_F(GameFileBackupTest, TheRealMoversSayWhyTheBackupFailed) {
  writeTestFile(at("Data/Mod.esp"), "x");
  writeTestFile(at("NotAFolder"), "a file where the backup folder's parent should be");
  espBackupOptFolder = true;
  espBackupFolder = at("NotAFolder/Backups/");
  EXPECT_FALSE(backupEsp(at("Data/Mod.esp")));
  ASSERT_EQ(host.dialogs.size(), 1);
  EXPECT_EQ(host.dialogs[0].text,
            getResFmt(QStringLiteral("Fbk_RenameErrorWhy"),
                      {at("Data/Mod.esp"),
                       getResFmt(QStringLiteral("Fbk_FolderNotMade"), {at("NotAFolder/Backups")})}));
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
