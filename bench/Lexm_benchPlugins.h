#pragma once
// What the plugin benches share: the built-in record rules, and a timed read of plugins into
// the tree whose freeing is not timed.
#include "gamedata/Lexm_espRead.h"
#include "gamedata/Lexm_recordDefs.h"

#include <QStringList>
#include <benchmark/benchmark.h>

inline void loadBuiltInRules() {
  QStringList lines;
  for (const char *l : defaultRecordRules)
    lines << QLatin1String(l);
  loadDefinitions(lines);
}

// Reads each of paths into the plugin tree per iteration.
inline void readTreeLoop(benchmark::State &state, const QStringList &paths) {
  for (auto _ : state)
    for (const QString &path : paths) {
      if (!readEspPlain(path)) {
        state.SkipWithError("plugin not read");
        return;
      }
      state.PauseTiming();
      clearEsp();
      state.ResumeTiming();
    }
}
