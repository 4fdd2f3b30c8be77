// The move to the desktop's trash on a machine whose data folder or trash is missing: the
// trash is made where the desktop looks for it, and a move that cannot reach a trash leaves
// the file where it was (Qt's own move otherwise fills the current folder).
#include "core/Lexm_trash.h"

#include "core/Lexm_files.h"
#include "core/Lexm_resText.h"
#include "support/Lexm_childProcess.h"
#include "support/Lexm_smallTmpfs.h"
#include "support/Lexm_testEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstring>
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

namespace {

// The trash's two folders hold nothing, hidden files included.
bool trashEmpty(const QString &trash) {
  for (const char *folder : {"/info", "/files"})
    if (!QDir(trash + folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
      return false;
  return true;
}

QString systemWord(int err) {
  return QString::fromLocal8Bit(::strerror(err));
}

} // namespace

// The move as a whole on a disk that cannot take it: the note first, then the file. A note that
// cannot be written moves nothing; a file that cannot follow its note (the trash on another,
// full disk) takes the note back. Either way the file is where it was, whole, the trash holds
// nothing of it, and the cause names what failed.
TEST_F(TrashTest, OnAFullDiskTheFileStaysAndTheCauseIsSaid) {
  resList().setLines({"Fbk_TrashInfoNotSaved=no note %s (%s)", "Fbk_FolderNotMade=no folder %s"});
  struct tTexts {
    ~tTexts() {
      resetUiTexts();
      resetWriteStepHook();
    }
  } texts;
  prepare();
  const tEnvVar home("HOME", at("home"));
  const tEnvVar data("XDG_DATA_HOME", std::nullopt);
  const tCurrentFolder current(at("program"));
  const QString trash = at("home/.local/share/Trash");
  const QByteArray content(10000, 'd');
  {
    QFile f(dict);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  const auto readDict = [this] {
    QFile f(dict);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const auto moveInChild = [this](rlim_t limit) {
    return runInChild([this, limit](int fd) {
      limitFileSize(limit);
      QString why;
      const bool moved = moveToDesktopTrash(dict, &why);
      sendReport(fd, QByteArray(moved ? "moved|" : "kept|") + why.toUtf8());
    });
  };

  // No room even for the note.
  rChildResult r = moveInChild(0);
  EXPECT_EQ(QString::fromUtf8(r.report),
            "kept|no note " + trash + "/info/mymod_english_french.vkb.trashinfo (" + systemWord(EFBIG) + ")");
  EXPECT_EQ(readDict(), content);
  EXPECT_TRUE(trashEmpty(trash));

  // Room for the note, not for the file's copy onto the trash's disk.
  otherFileSystemHook() = [trash](const QString &target) { return target.startsWith(trash + "/files/"); };
  r = moveInChild(4096);
  EXPECT_EQ(QString::fromUtf8(r.report), "kept|" + systemWord(EFBIG));
  EXPECT_EQ(readDict(), content);
  EXPECT_TRUE(trashEmpty(trash));

  // With room the same copy goes through, and the note says where the file was.
  ASSERT_TRUE(moveToDesktopTrash(dict));
  EXPECT_FALSE(QFileInfo::exists(dict));
  QFile trashed(trash + "/files/mymod_english_french.vkb");
  ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
  EXPECT_EQ(trashed.readAll(), content);
  QFile note(trash + "/info/mymod_english_french.vkb.trashinfo");
  ASSERT_TRUE(note.open(QIODevice::ReadOnly));
  const QByteArray noteText = note.readAll();
  EXPECT_TRUE(
      noteText.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(dict, "/") + "\nDeletionDate="))
      << noteText.toStdString();
}

// The home trash on a disk of its own that is full (a tmpfs): the note fits, the dictionary
// does not; it stays where it was and the note goes again.
TEST_F(TrashTest, ATrashOnAnotherFullDiskKeepsTheFileAndTakesItsNoteBack) {
  prepare();
  const QByteArray content(200 * 1024, 'd');
  {
    QFile f(dict);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  const tEnvVar home("HOME", at("home"));
  const tEnvVar data("XDG_DATA_HOME", std::nullopt);
  const tCurrentFolder current(at("program"));
  const QString trash = at("home/.local/share/Trash");
  const rTmpfsRun run = runOnSmallTmpfs(at("home"), 64 * 1024, [&](int fd) {
    QString why;
    const bool moved = moveToDesktopTrash(dict, &why);
    sendReport(fd, QByteArray(moved ? "moved|" : "kept|") + why.toUtf8() + '|' +
                       smalltmpfs::listing(trash + "/info") + '|' + smalltmpfs::listing(trash + "/files"));
  });
  if (!run.mounted)
    GTEST_SKIP() << "no tmpfs in a mount namespace on this machine: " << run.refusal.toStdString();
  EXPECT_EQ(QString::fromUtf8(run.child.report), "kept|" + systemWord(ENOSPC) + "||");
  QFile f(dict);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), content);
}
