/*
 * Passes text to the host's log and, when shown, to its dialog, moving jobStartTick by the wait.
 */
#include "core/Lexm_log.h"

#include "core/Lexm_globals.h"

void addLog(const QString &text, bool show, int flags)
{
  host().appendLog(text);
  if (!show)
    return;
  const quint32 t0 = getTickCount();
  host().showDialog(text, flags, 1000);
  jobStartTick += getTickCount() - t0;
}
