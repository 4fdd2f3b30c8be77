// The move to the desktop's trash on a machine whose data folder or trash is missing: the
// trash is made where the desktop looks for it, and a move that cannot reach a trash leaves
// the file where it was (Qt's own move otherwise fills the current folder).
#include "core/Lexm_trash.h"
#include "support/Lexm_testEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QFile::Permissions ownerGroupOtherBits(const QString &path) {
  // The user bits duplicate the owner's for the owner; the trash rule is about these three.
  return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

class TrashTest : public ::testing::Test {
protected:
  // A fresh folder with a home, the program's folder and a dictionary in a folder of its own.
  void prepare() {
    tmp = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(tmp->isValid());
    ASSERT_TRUE(QDir().mkpath(at("home")));
    ASSERT_TRUE(QDir().mkpath(at("program")));
    ASSERT_TRUE(QDir().mkpath(at("dicts")));
    dict = at("dicts/mymod_english_french.vkb");
    QFile f(dict);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("VKU2");
  }
  QString at(const QString &rel) const { return tmp->path() + u'/' + rel; }
  // Nothing was left in the program's folder, the current one.
  void expectProgramFolderUntouched() const {
    EXPECT_TRUE(
        QDir(at("program")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(at("program")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
  }

  std::unique_ptr<QTemporaryDir> tmp;
  QString dict;
};

} // namespace

TEST_F(TrashTest, AMissingTrashIsMadeWhereTheDesktopLooksAndTheFileGoesThere) {
  struct rCase {
    const char *what;
    std::optional<QString> xdgDataHome; // relative to the test's folder
    QString trash;                      // the trash expected, relative to the test's folder
    QStringList made;                   // the folders the move must make, owner-only
  };
  const rCase cases[] = {
      {"no data folder at all",
       std::nullopt,
       "home/.local/share/Trash",
       {"home/.local", "home/.local/share", "home/.local/share/Trash", "home/.local/share/Trash/files",
        "home/.local/share/Trash/info"}},
      {"XDG_DATA_HOME points at a missing folder",
       QStringLiteral("data"),
       "data/Trash",
       {"data", "data/Trash", "data/Trash/files", "data/Trash/info"}},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    prepare();
    const tEnvVar home("HOME", at("home"));
    const tEnvVar data("XDG_DATA_HOME",
                       c.xdgDataHome ? std::optional<QString>(at(*c.xdgDataHome)) : std::nullopt);
    const tCurrentFolder current(at("program"));
    EXPECT_EQ(homeTrashFolder(), at(c.trash));

    ASSERT_TRUE(moveToDesktopTrash(dict));
    EXPECT_FALSE(QFileInfo::exists(dict));
    EXPECT_TRUE(QFileInfo(at(c.trash + "/files/mymod_english_french.vkb")).isFile());
    EXPECT_TRUE(QFileInfo(at(c.trash + "/info/mymod_english_french.vkb.trashinfo")).isFile());
    for (const QString &folder : c.made)
      EXPECT_EQ(ownerGroupOtherBits(at(folder)), ownerOnly) << folder.toStdString();
    expectProgramFolderUntouched();
  }
}

TEST_F(TrashTest, AnExistingTrashKeepsItsModes) {
  prepare();
  const tEnvVar home("HOME", at("home"));
  const tEnvVar data("XDG_DATA_HOME", std::nullopt);
  const tCurrentFolder current(at("program"));
  const QString trash = at("home/.local/share/Trash");
  ASSERT_TRUE(QDir().mkpath(trash + "/files"));
  const QFile::Permissions open = ownerOnly | QFile::ReadGroup | QFile::ExeGroup;
  ASSERT_TRUE(QFile::setPermissions(trash, open | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));

  ASSERT_TRUE(moveToDesktopTrash(dict));
  EXPECT_TRUE(QFileInfo(trash + "/files/mymod_english_french.vkb").isFile());
  EXPECT_EQ(ownerGroupOtherBits(trash), open);
  EXPECT_EQ(ownerGroupOtherBits(trash + "/info"), ownerOnly);
}

TEST_F(TrashTest, WithoutAPossibleTrashTheFileStaysWhereItIs) {
  struct rCase {
    const char *what;
    const char *fileInTheWay; // relative to the test's folder
    const char *xdgDataHome;
  };
  const rCase cases[] = {
      {"the data folder is a file", "home/.local", nullptr},
      {"XDG_DATA_HOME is a file", "data", "data"},
      {"the trash's files folder is a file", "home/.local/share/Trash/files", nullptr},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    prepare();
    const QString blocker = at(QString::fromUtf8(c.fileInTheWay));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).path()));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const tEnvVar home("HOME", at("home"));
    const tEnvVar data("XDG_DATA_HOME",
                       c.xdgDataHome ? std::optional<QString>(at(c.xdgDataHome)) : std::nullopt);
    const tCurrentFolder current(at("program"));

    EXPECT_FALSE(moveToDesktopTrash(dict));
    EXPECT_TRUE(QFileInfo(dict).isFile());
    EXPECT_TRUE(QFileInfo(blocker).isFile());
    expectProgramFolderUntouched();
  }
}
