#include "core/Lexm_fileAttributes.h"

#include "core/Lexm_resText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char aclName[] = "system.posix_acl_access";

// What a file system or the user's rights refuse to keep: the write goes on without it.
bool refused(int err) {
  return err == EPERM || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP || err == EINVAL;
}

// Linux's extended-attribute form of an access ACL: a 4-byte version (2), then entries of a
// 2-byte tag, 2-byte permissions and 4-byte id, little-endian.
struct rAclBits {
  mode_t groupObj = 7; // the owning group's own entry, cut by the mask
  mode_t named = 7;    // the bits every named user and group has, cut by the mask
};

quint16 le16(const char *p) {
  return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

rAclBits aclBits(const QByteArray &acl) {
  enum : quint16 { userEntry = 0x02, groupObjEntry = 0x04, groupEntry = 0x08, maskEntry = 0x10 };
  mode_t groupObj = 7, named = 7, mask = 7;
  for (qsizetype at = 4; at + 8 <= acl.size(); at += 8) {
    const quint16 tag = le16(acl.constData() + at);
    const mode_t perm = le16(acl.constData() + at + 2) & 7;
    if (tag == groupObjEntry)
      groupObj = perm;
    else if (tag == userEntry || tag == groupEntry)
      named &= perm;
    else if (tag == maskEntry)
      mask = perm;
  }
  return {mode_t(groupObj & mask), mode_t(named & mask)};
}

// The value of one extended attribute of path; false when it cannot be read.
bool readAttribute(const QByteArray &path, const char *name, QByteArray &value) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = ::getxattr(path.constData(), name, nullptr, 0);
    if (size < 0)
      return false;
    value.resize(size);
    const ssize_t got = ::getxattr(path.constData(), name, value.data(), size_t(value.size()));
    if (got >= 0) {
      value.resize(got);
      return true;
    }
    if (errno != ERANGE) // grown in between: ask again
      return false;
  }
  return false;
}

// The names of path's extended attributes; none where the file system has none.
std::vector<QByteArray> attributeNames(const QByteArray &path) {
  std::vector<QByteArray> names;
  QByteArray list;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
    if (size <= 0)
      return names;
    list.resize(size);
    const ssize_t got = ::listxattr(path.constData(), list.data(), size_t(list.size()));
    if (got >= 0) {
      list.resize(got);
      for (const QByteArray &name : list.split('\0'))
        if (!name.isEmpty())
          names.push_back(name);
      return names;
    }
    if (errno != ERANGE)
      return names;
  }
  return names;
}

// The rwx bits this process may use on path, as the system checks them (mode and ACL).
mode_t accessOf(const QByteArray &path) {
  mode_t bits = 0;
  if (::faccessat(AT_FDCWD, path.constData(), R_OK, AT_EACCESS) == 0)
    bits |= 4;
  if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0)
    bits |= 2;
  if (::faccessat(AT_FDCWD, path.constData(), X_OK, AT_EACCESS) == 0)
    bits |= 1;
  return bits;
}

// The mode of the new file (see keepAttributesOf): each class's bits in common with those of
// every class of the old file its members may have belonged to.
mode_t narrowedMode(const struct stat &old, bool ownerKept, bool groupKept, const rAclBits *acl,
                    mode_t userAccess) {
  const mode_t u = (old.st_mode >> 6) & 7;
  const mode_t g = acl ? acl->groupObj : (old.st_mode >> 3) & 7;
  const mode_t o = old.st_mode & 7;
  const mode_t all = 7;
  const mode_t named = acl ? acl->named : all;
  const mode_t owner = ownerKept ? u : userAccess;
  const mode_t group = g & (groupKept ? all : o) & (ownerKept ? all : u) & named;
  const mode_t others = o & (groupKept ? all : g) & (ownerKept ? all : u) & named;
  const mode_t special = ownerKept && groupKept ? old.st_mode & 07000 : old.st_mode & S_ISVTX;
  return special | owner << 6 | group << 3 | others;
}

} // namespace

QString refusalToReplace(const QString &target, const struct stat &old) {
  if (!S_ISREG(old.st_mode))
    return QString();
  const QByteArray native = QFile::encodeName(target);
  if ((old.st_mode & 0222) == 0 ||
      (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES))
    return getResFmt(QStringLiteral("Fbk_FileReadOnly"), {target});
  const uid_t me = ::geteuid();
  if (me == 0 || old.st_uid == me)
    return QString();
  const QString folder = QFileInfo(target).absolutePath();
  struct stat dir {};
  if (::stat(QFile::encodeName(folder).constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) && dir.st_uid != me)
    return getResFmt(QStringLiteral("Fbk_NotOwnerInSharedFolder"), {target, folder});
  return QString();
}

int keepAttributesOf(int fd, const struct stat &old, const QByteArray &oldPath) {
  // An ACL the folder's default gave the new file is not the old file's.
  ::fremovexattr(fd, aclName);

  struct stat now {};
  if (::fstat(fd, &now) != 0)
    return errno;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      if (!refused(errno))
        return errno;
      // Not the superuser: the group alone, where this user is one of its members.
      if (now.st_gid != old.st_gid && ::fchown(fd, uid_t(-1), old.st_gid) != 0 && !refused(errno))
        return errno;
    }
    if (::fstat(fd, &now) != 0)
      return errno;
  }
  const bool ownerKept = now.st_uid == old.st_uid;
  const bool groupKept = now.st_gid == old.st_gid;
  const bool bothKept = ownerKept && groupKept;

  QByteArray acl;
  const bool hasAcl = readAttribute(oldPath, aclName, acl);
  const rAclBits bits = hasAcl ? aclBits(acl) : rAclBits{};
  const mode_t mode =
      narrowedMode(old, ownerKept, groupKept, hasAcl ? &bits : nullptr, ownerKept ? 0 : accessOf(oldPath));
  if (::fchmod(fd, mode) != 0 && !refused(errno))
    return errno;

  // Best effort, one by one: a name the file system or the user's rights refuse is passed over.
  for (const QByteArray &name : attributeNames(oldPath)) {
    if (name == aclName || (!bothKept && name.startsWith("system.")))
      continue;
    QByteArray value;
    if (readAttribute(oldPath, name.constData(), value))
      ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0);
  }
  // Its mask becomes the group bits, as they were on the old file.
  if (hasAcl && bothKept)
    ::fsetxattr(fd, aclName, acl.constData(), size_t(acl.size()), 0);
  return 0;
}
