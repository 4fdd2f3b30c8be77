#pragma once
// The log view and the message dialog, reached through the host.
#include "core/Lexm_host.h"

#include <QString>

// Appends text as one line of the log. With show, the dialog shows it too (a notice closes
// itself after one second), and the time the dialog stayed open is taken off the running
// job's clock so that its timing line measures work, not reading.
void addLog(const QString &text, bool show = false, int flags = mbOk);
