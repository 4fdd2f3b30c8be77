#include "core/Lexm_host.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

int tNullHost::showDialog(const QString &, int flags, int)
{
  if (flags & mbNotice)
    return mrOk;
  if (flags & mbCancel)
    return mrCancel;
  if (flags & mbOk)
    return mrOk;
  if (flags & mbNo)
    return mrNo;
  return mrYes;
}

namespace {
tNullHost nullHost;
// Installed hosts, the current one last. Hosts leave in any order (a test's fake host may
// outlive the window that installed its own before it), so each takes only itself out.
std::vector<tHost *> &installedHosts() {
  static std::vector<tHost *> hosts;
  return hosts;
}
} // namespace

tHost &host() {
  const std::vector<tHost *> &hosts = installedHosts();
  return hosts.empty() ? nullHost : *hosts.back();
}

void installHost(tHost *h) {
  if (h)
    installedHosts().push_back(h);
}

void removeHost(tHost *h) {
  std::vector<tHost *> &hosts = installedHosts();
  hosts.erase(std::remove(hosts.begin(), hosts.end(), h), hosts.end());
}

quint32 getTickCount()
{
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return quint32(clock.elapsed());
}
