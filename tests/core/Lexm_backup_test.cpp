#include "core/Lexm_backup.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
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
    host.answerAllWith(mbOk);
    gameFileBackupHooks().now = [this] { return stamp; };
    espBackupOptSimple = true;
    espBackupOptFolder = false;
    espBackupFolder = at("backup/");
  }
  void TearDown() override {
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
  EXPECT_TRUE(host.logged(getRes(QStringLiteral("Fbk_RenameError"))));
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

TEST_F(GameFileBackupTest, AMoverThatLiesOrThrowsIsAFailure) {
  writeTestFile(at("Mod.esp"), "x");
  const std::vector<tFileMover> movers = {
      [](const QString &, const QString &, QString *) { return true; }, // claims, moves nothing
      [](const QString &, const QString &, QString *) -> bool { throw std::runtime_error("busy"); },
      [](const QString &, const QString &, QString *) { return false; },
  };
  for (const tFileMover &mover : movers) {
    gameFileBackupHooks().renameInPlace = mover;
    QString backup;
    EXPECT_FALSE(backupEsp(at("Mod.esp"), &backup));
    EXPECT_TRUE(backup.isEmpty());
    EXPECT_EQ(readTestFile(at("Mod.esp")), QByteArray("x"));
  }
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
