#pragma once
// A piece of a test run in a forked child process, so that what it does to itself stays there:
// a file-size limit that makes every write past it fail, or a SIGKILL at a chosen point of a
// save that stands in for a crash or a power cut. The child reports through a pipe; the parent
// reads the report and looks at the files the child left.
#include <QByteArray>
#include <QString>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct rChildResult {
  QByteArray report;   // everything the child wrote to its pipe
  bool killed = false; // ended by the parent's SIGKILL
  int exitCode = -1;   // when it ended by itself
};

// Writes bytes whole to the report pipe (in the child).
inline void sendReport(int fd, const QByteArray &bytes) {
  const char *p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    p += n;
    left -= n;
  }
}

// In the child: every write past bytes fails with EFBIG, as on a full quota, instead of ending
// the process with SIGXFSZ.
inline void limitFileSize(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// In the child, at the chosen point: tells the parent and waits for its SIGKILL.
inline void reachKillPoint(int fd) {
  sendReport(fd, QByteArrayLiteral("!"));
  for (;;)
    ::pause();
}

// Runs work(reportFd) in a forked child, which then ends with _exit(0) (never the test
// program's exit handlers). When the report holds "!" (reachKillPoint) the parent kills the
// child at once with SIGKILL; what came before it is the report.
inline rChildResult runInChild(const std::function<void(int reportFd)> &work) {
  rChildResult result;
  int fds[2];
  if (::pipe(fds) != 0)
    return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    work(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    result.report.append(buffer, n);
    if (const qsizetype at = result.report.indexOf('!'); at >= 0) {
      result.report.truncate(at);
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// For one scope of this process (a window test, where a child could not drive the window):
// every write past bytes fails with EFBIG, SIGXFSZ ignored; the limit and the signal's
// handling come back at the scope's end.
class tFileSizeLimitScope {
public:
  explicit tFileSizeLimitScope(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved);
    savedHandler = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~tFileSizeLimitScope() {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, savedHandler);
  }
  tFileSizeLimitScope(const tFileSizeLimitScope &) = delete;
  tFileSizeLimitScope &operator=(const tFileSizeLimitScope &) = delete;

private:
  rlimit saved{};
  sighandler_t savedHandler = SIG_DFL;
};
