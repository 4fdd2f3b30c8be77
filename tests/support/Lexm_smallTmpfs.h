#pragma once
// A second, small file system for a test: a tmpfs of a chosen size mounted over a folder in a
// mount namespace of a forked child (and a user namespace of its own when the test does not run
// as root), so that a move across file systems or a full disk is the system's own and no one
// outside the child sees the mount. The child does the work and reports through its pipe (the
// mount, and what is on it, end with the child); a machine that refuses the namespaces makes
// the test skip, saying so.
#include "support/Lexm_childProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace smalltmpfs {

inline bool writeWhole(const char *path, const QByteArray &bytes) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  ::close(fd);
  return ok;
}

// In the child: a mount namespace of its own, then the tmpfs over folder. False with errno set
// where the machine refuses either.
inline bool mountOver(const QString &folder, qint64 sizeBytes) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0) {
    if (::unshare(CLONE_NEWNS) != 0)
      return false;
  } else {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return false;
    // Root inside, as "unshare -r" maps it, so that the mount is allowed.
    writeWhole("/proc/self/setgroups", "deny");
    if (!writeWhole("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
        !writeWhole("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
      return false;
  }
  // Nothing of this namespace's mounts may reach the test's own.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return false;
  const QByteArray options = "size=" + QByteArray::number(sizeBytes);
  return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

// In the child, on the tmpfs: a file that takes every byte left, so that the next write finds
// the disk full.
inline void fillUp(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return;
  const QByteArray block(4096, 'f');
  while (::write(fd, block.constData(), size_t(block.size())) > 0) {
  }
  const QByteArray byte(1, 'f');
  while (::write(fd, byte.constData(), 1) > 0) {
  }
  ::close(fd);
}

// The entries of folder (hidden ones too) as "name size" lines, sorted by name: what the child
// saw on the tmpfs, for the parent to check.
inline QByteArray listing(const QString &folder) {
  QByteArray out;
  const QDir dir(folder);
  for (const QString &name :
       dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
    out += name.toUtf8() + ' ' + QByteArray::number(QFileInfo(dir.filePath(name)).size()) + '\n';
  return out;
}

} // namespace smalltmpfs

struct rTmpfsRun {
  bool mounted = false;
  QString refusal; // the system's word when the machine refused the namespace or the mount
  rChildResult child;
};

// Makes folder, then runs work(reportFd) in a forked child with a tmpfs of sizeBytes over it. The
// report must not hold "!" (runInChild's kill mark).
inline rTmpfsRun runOnSmallTmpfs(const QString &folder, qint64 sizeBytes,
                                 const std::function<void(int)> &work) {
  rTmpfsRun run;
  QDir().mkpath(folder);
  run.child = runInChild([&](int fd) {
    if (!smalltmpfs::mountOver(folder, sizeBytes)) {
      sendReport(fd, QByteArray("?") + ::strerror(errno));
      return;
    }
    sendReport(fd, "+");
    work(fd);
  });
  run.mounted = run.child.report.startsWith('+');
  if (run.mounted)
    run.child.report.remove(0, 1);
  else
    run.refusal = QString::fromLocal8Bit(run.child.report.mid(1));
  return run;
}
