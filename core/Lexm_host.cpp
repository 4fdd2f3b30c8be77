#include "core/Lexm_host.h"

#include <QElapsedTimer>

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
tHost *currentHost = &nullHost;
} // namespace

tHost &host() { return *currentHost; }

tHost *setHost(tHost *h)
{
  tHost *previous = currentHost == &nullHost ? nullptr : currentHost;
  currentHost = h ? h : &nullHost;
  return previous;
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
