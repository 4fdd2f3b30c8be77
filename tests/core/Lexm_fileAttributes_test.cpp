// What a file written over by saveBytesAtomic, or copied by keepFileCopy, keeps: owner, group,
// mode, ACL and extended attributes, as far as the file system and the user's rights allow, and
// never wider access; where the file system keeps no permissions (FAT through FUSE) the write
// goes on; a read-only file, or another user's in a sticky folder, is not replaced.
#include "core/Lexm_files.h"
#include "core/Lexm_resText.h"
#include "support/Lexm_childProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The unprivileged user the tests drop to; nobody and nogroup on Debian.
constexpr uid_t nobodyId = 65534;
constexpr gid_t nogroupId = 65534;

void writeFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray nativeOf(const QString &path) {
  return QFile::encodeName(path);
}

struct stat statOf(const QString &path) {
  struct stat st {};
  ::stat(nativeOf(path).constData(), &st);
  return st;
}

QStringList folderEntries(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

void setOwnerAndMode(const QString &path, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(::chown(nativeOf(path).constData(), uid, gid), 0) << std::strerror(errno);
  ASSERT_EQ(::chmod(nativeOf(path).constData(), mode), 0) << std::strerror(errno);
}

// The value of an extended attribute, or an empty array.
QByteArray attributeOf(const QString &path, const char *name) {
  QByteArray value(4096, '\0');
  const ssize_t n = ::getxattr(nativeOf(path).constData(), name, value.data(), size_t(value.size()));
  return n < 0 ? QByteArray() : value.left(n);
}

// An access ACL in Linux's extended-attribute form, written out by hand: version 2, then entries
// of tag, permissions and id (little-endian); the ids of the owner, group, mask and others
// entries are unused (-1).
QByteArray aclBytes(std::initializer_list<std::tuple<quint16, quint16, quint32>> entries) {
  QByteArray out;
  auto put16 = [&out](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
  auto put32 = [&](quint32 v) {
    put16(quint16(v & 0xffff));
    put16(quint16(v >> 16));
  };
  put32(2);
  for (const auto &[tag, perm, id] : entries) {
    put16(tag);
    put16(perm);
    put32(id);
  }
  return out;
}
enum : quint16 { aclUserObj = 0x01, aclUser = 0x02, aclGroupObj = 0x04, aclMask = 0x10, aclOther = 0x20 };
constexpr quint32 noId = 0xffffffff;

// In a forked child, as nobody:nogroup: the result of saveBytesAtomic as "1" or "0" and the cause.
QByteArray saveAsNobody(const QString &path, const QByteArray &bytes) {
  return runInChild([&](int fd) {
           if (::setgroups(0, nullptr) != 0 || ::setgid(nogroupId) != 0 || ::setuid(nobodyId) != 0) {
             sendReport(fd, "setuid failed");
             return;
           }
           QString why;
           const bool ok = saveBytesAtomic(path, bytes, &why);
           sendReport(fd, QByteArray(ok ? "1" : "0") + why.toUtf8());
         })
      .report;
}

class FileAttributesTest : public ::testing::Test {
protected:
  QTemporaryDir tmp;
  QString at(const QString &rel) const { return tmp.path() + u'/' + rel; }
  // A folder every user may write in (sticky: only a file's owner may replace it there).
  QString openFolder(const QString &rel, mode_t mode) const {
    const QString folder = at(rel);
    QDir().mkpath(folder);
    ::chmod(nativeOf(tmp.path()).constData(), 0755);
    ::chmod(nativeOf(folder).constData(), mode);
    return folder;
  }
  void SetUp() override {
    if (::geteuid() != 0)
      GTEST_SKIP() << "owners and other users need the tests to run as root";
  }
};

// A FAT image mounted through FUSE (fusefat) below folder, where chmod and chown fail with
// ENOSYS and there are no extended attributes; unmounted when the object goes.
class tFatMount {
public:
  explicit tFatMount(const QString &folder) : mountPoint(folder + QStringLiteral("/fat")) {
    const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {"/usr/sbin", "/sbin"});
    const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")) || mkfs.isEmpty() || fusefat.isEmpty()) {
      why = "no /dev/fuse, fusefat or mkfs.vfat (scripts/install-deps installs the last two)";
      return;
    }
    const QString image = folder + QStringLiteral("/fat.img");
    QFile img(image);
    if (!img.open(QIODevice::WriteOnly) || !img.resize(4 * 1024 * 1024)) {
      why = "no room for the image";
      return;
    }
    img.close();
    QDir().mkpath(mountPoint);
    if (run(mkfs, {image}) != 0 ||
        run(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, mountPoint}) != 0 ||
        statOf(mountPoint).st_dev == statOf(folder).st_dev) {
      why = "the FAT image could not be mounted through FUSE here";
      return;
    }
    mounted = true;
  }
  ~tFatMount() {
    if (mounted)
      run(QStringLiteral("fusermount"), {QStringLiteral("-u"), mountPoint});
  }
  tFatMount(const tFatMount &) = delete;
  tFatMount &operator=(const tFatMount &) = delete;

  bool ready() const { return mounted; }
  const char *skipReason() const { return why; }
  QString path(const QString &name) const { return mountPoint + u'/' + name; }

private:
  static int run(const QString &program, const QStringList &args) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(20000))
      return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QString mountPoint;
  const char *why = "";
  bool mounted = false;
};

} // namespace

// On FAT, chmod and chown say "Function not implemented": the second save over a file, a save
// over a file already there and a backup copy onto FAT or from it all succeed.
TEST_F(FileAttributesTest, AFileSystemWithoutPermissionsStillTakesSavesAndCopies) {
  tFatMount fat(tmp.path());
  if (!fat.ready())
    GTEST_SKIP() << fat.skipReason();
  struct stat probe {};
  const QByteArray probePath = nativeOf(fat.path("probe"));
  writeFile(fat.path("probe"), "x");
  ASSERT_EQ(::stat(probePath.constData(), &probe), 0);
  ASSERT_NE(::chmod(probePath.constData(), 0644), 0) << "this FAT mount keeps permissions";

  QString why;
  EXPECT_TRUE(saveBytesAtomic(fat.path("Frostfall.esp"), "first", &why)) << why.toStdString();
  EXPECT_TRUE(saveBytesAtomic(fat.path("Frostfall.esp"), "second", &why)) << why.toStdString();
  EXPECT_EQ(readFile(fat.path("Frostfall.esp")), QByteArray("second"));

  // The backup copies: within FAT (no hard links there), from FAT and onto it.
  EXPECT_TRUE(keepFileCopy(fat.path("Frostfall.esp"), fat.path("Frostfall.esp.bak"), &why))
      << why.toStdString();
  EXPECT_EQ(readFile(fat.path("Frostfall.esp.bak")), QByteArray("second"));
  EXPECT_TRUE(keepFileCopy(fat.path("Frostfall.esp"), at("Frostfall.esp.bak"), &why)) << why.toStdString();
  EXPECT_EQ(readFile(at("Frostfall.esp.bak")), QByteArray("second"));
  writeFile(at("prefs.ini"), "[prefs]");
  EXPECT_TRUE(keepFileCopy(at("prefs.ini"), fat.path("prefs.ini.bak"), &why)) << why.toStdString();
  EXPECT_EQ(readFile(fat.path("prefs.ini.bak")), QByteArray("[prefs]"));
  EXPECT_EQ(folderEntries(fat.path(QString())),
            QStringList({"Frostfall.esp", "Frostfall.esp.bak", "prefs.ini.bak", "probe"}));
}

// Saved by the superuser, a file keeps its owner, group and mode (so its owner can still read
// it); so does a backup copied onto another file system.
TEST_F(FileAttributesTest, OwnerGroupAndModeAreKept) {
  struct rCase {
    uid_t uid;
    gid_t gid;
    mode_t mode;
  };
  const rCase cases[] = {
      {nobodyId, nogroupId, 0600},
      {nobodyId, 0, 0640},
      {0, nogroupId, 0664},
      {nobodyId, nogroupId, 02755},
  };
  QTemporaryDir shm(QStringLiteral("/dev/shm/lexm-test-XXXXXX"));
  for (const rCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.uid << ':' << c.gid << ' ' << std::oct << c.mode);
    const QString path = at("Data/Mod.esp");
    writeFile(path, "old");
    setOwnerAndMode(path, c.uid, c.gid, c.mode);
    QString why;
    ASSERT_TRUE(saveBytesAtomic(path, "new", &why)) << why.toStdString();
    const struct stat st = statOf(path);
    EXPECT_EQ(st.st_uid, c.uid);
    EXPECT_EQ(st.st_gid, c.gid);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(readFile(path), QByteArray("new"));
    EXPECT_EQ(folderEntries(at("Data")), QStringList{"Mod.esp"});
    if (!shm.isValid() || statOf(shm.path()).st_dev == st.st_dev)
      continue; // a hard link keeps everything by itself
    const QString copy = shm.path() + QStringLiteral("/Mod.esp.bak");
    QFile::remove(copy);
    ASSERT_TRUE(keepFileCopy(path, copy, &why)) << why.toStdString();
    const struct stat kept = statOf(copy);
    EXPECT_EQ(kept.st_uid, c.uid);
    EXPECT_EQ(kept.st_gid, c.gid);
    EXPECT_EQ(kept.st_mode & 07777, c.mode);
  }
}

// An ACL that lets a named user write and the owning group only read (its mask rw-, so the
// mode's group bits say rw) comes back whole, and with it the mode; a user.* attribute too.
TEST_F(FileAttributesTest, TheAclAndExtendedAttributesAreKept) {
  const QString path = at("Mod.esp");
  writeFile(path, "old");
  ASSERT_EQ(::chmod(nativeOf(path).constData(), 0640), 0);
  const QByteArray acl = aclBytes({{aclUserObj, 6, noId},
                                   {aclUser, 6, nobodyId},
                                   {aclGroupObj, 4, noId},
                                   {aclMask, 6, noId},
                                   {aclOther, 0, noId}});
  const QByteArray native = nativeOf(path);
  if (::setxattr(native.constData(), "user.origin", "nexus:1234", 10, 0) != 0)
    GTEST_SKIP() << "the temporary folder's file system has no user extended attributes: "
                 << std::strerror(errno);
  if (::setxattr(native.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
    GTEST_SKIP() << "the temporary folder's file system has no POSIX ACLs: " << std::strerror(errno);
  ASSERT_EQ(statOf(path).st_mode & 0777, 0660u);

  QString why;
  ASSERT_TRUE(saveBytesAtomic(path, "new", &why)) << why.toStdString();
  EXPECT_EQ(readFile(path), QByteArray("new"));
  EXPECT_EQ(attributeOf(path, "system.posix_acl_access"), acl);
  EXPECT_EQ(attributeOf(path, "user.origin"), QByteArray("nexus:1234"));
  EXPECT_EQ(statOf(path).st_mode & 07777, 0660u);
}

// A file the saving user may not replace keeps its content, nothing is left beside it, and the
// cause says that it is read-only: a 0444 mark protects the file from the superuser too.
TEST_F(FileAttributesTest, AReadOnlyFileIsNotReplaced) {
  for (const mode_t mode : {0444, 0555, 0400}) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    const QString path = at("Data/Mod.esp");
    writeFile(path, "old");
    ASSERT_EQ(::chmod(nativeOf(path).constData(), mode), 0);
    QString why;
    EXPECT_FALSE(saveBytesAtomic(path, "new", &why));
    EXPECT_EQ(why, getResFmt(QStringLiteral("Fbk_FileReadOnly"), {path}));
    EXPECT_EQ(readFile(path), QByteArray("old"));
    EXPECT_EQ(statOf(path).st_mode & 07777, mode);
    EXPECT_EQ(folderEntries(at("Data")), QStringList{"Mod.esp"});
    ASSERT_EQ(::chmod(nativeOf(path).constData(), 0644), 0);
  }
  // Behind a link the file named is the read-only one.
  writeFile(at("real/Mod.esp"), "old");
  ASSERT_EQ(::chmod(nativeOf(at("real/Mod.esp")).constData(), 0444), 0);
  ASSERT_TRUE(QFile::link(at("real/Mod.esp"), at("Link.esp")));
  QString why;
  EXPECT_FALSE(saveBytesAtomic(at("Link.esp"), "new", &why));
  EXPECT_EQ(why, getResFmt(QStringLiteral("Fbk_FileReadOnly"), {at("real/Mod.esp")}));
  EXPECT_EQ(readFile(at("real/Mod.esp")), QByteArray("old"));
}

// As an unprivileged user in a folder he may write: a file he may not write is refused as
// read-only; one he may write but does not own becomes his, and gives no one more access than
// the old file did (the others lose the write they had over the old group's read).
TEST_F(FileAttributesTest, AnotherUsersFileAsAnUnprivilegedUser) {
  const QString folder = openFolder(QStringLiteral("shared"), 0777);
  const QString locked = folder + QStringLiteral("/Locked.esp");
  writeFile(locked, "old");
  setOwnerAndMode(locked, 0, 0, 0644);
  EXPECT_EQ(saveAsNobody(locked, "new"),
            QByteArray("0") + getResFmt(QStringLiteral("Fbk_FileReadOnly"), {locked}).toUtf8());
  EXPECT_EQ(readFile(locked), QByteArray("old"));

  struct rCase {
    mode_t old;
    mode_t expected; // worked out by hand from the rule
  };
  const rCase cases[] = {
      {0646, 0644}, // root's group had r: others, now holding them, keep only that
      {0666, 0666}, // everyone had rw: nothing to narrow
      {0662, 0222}, // he could only write; the old group's and the others' bits in common
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.old);
    const QString open = folder + QStringLiteral("/Open.esp");
    writeFile(open, "old");
    setOwnerAndMode(open, 0, 0, c.old);
    EXPECT_EQ(saveAsNobody(open, "new"), QByteArray("1"));
    const struct stat st = statOf(open);
    EXPECT_EQ(st.st_uid, nobodyId);
    EXPECT_EQ(st.st_gid, nogroupId);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    QFile::remove(open);
  }
  EXPECT_EQ(folderEntries(folder), QStringList{"Locked.esp"});
}

// In a sticky folder (mode 1777, as /tmp) the system lets only a file's owner replace it: a file
// of another user that this one may write is refused with that cause, before anything is
// written; his own file there saves.
TEST_F(FileAttributesTest, AnotherUsersFileInAStickyFolderIsRefusedWithItsCause) {
  const QString folder = openFolder(QStringLiteral("sticky"), 01777);
  const QString theirs = folder + QStringLiteral("/Theirs.esp");
  writeFile(theirs, "old");
  setOwnerAndMode(theirs, 0, 0, 0666);
  EXPECT_EQ(saveAsNobody(theirs, "new"),
            QByteArray("0") +
                getResFmt(QStringLiteral("Fbk_NotOwnerInSharedFolder"), {theirs, folder}).toUtf8());
  EXPECT_EQ(readFile(theirs), QByteArray("old"));

  const QString mine = folder + QStringLiteral("/Mine.esp");
  writeFile(mine, "old");
  setOwnerAndMode(mine, nobodyId, nogroupId, 0644);
  EXPECT_EQ(saveAsNobody(mine, "new"), QByteArray("1"));
  EXPECT_EQ(readFile(mine), QByteArray("new"));
  EXPECT_EQ(folderEntries(folder), QStringList({"Mine.esp", "Theirs.esp"}));
}
