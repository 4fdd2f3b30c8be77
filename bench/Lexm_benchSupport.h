#pragma once
// What every bench program shares: the ratios are printed after all runs, from the time per
// iteration each benchmark reported, so one run shows them side by side.
#include <benchmark/benchmark.h>

#include "core/Lexm_compress.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <iterator>
#include <map>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Keeps each benchmark's time per iteration (by function name) for the closing ratio lines,
// while the console shows the runs as usual.
class tRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration)
        times[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs the benchmarks the command line selects and returns each one's time per iteration
// (absent ones read as 0, so a ratio line checks its times are above 0).
inline std::map<std::string, double> runAndTime() {
  tRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return reporter.times;
}

// The benches on real game files read them from LEXMORA_TESTDATA_DIR; where a file is not
// there the bench skips, naming the cache path, rather than timing an empty read.
inline bool skipWithoutRealFiles(benchmark::State &state, const QStringList &paths) {
  for (const QString &path : paths)
    if (!QFileInfo::exists(path)) {
      state.SkipWithError("real game files not found: set LEXMORA_TESTDATA_DIR");
      return true;
    }
  return false;
}

// Window benches run on a machine without a display too; call before the QApplication exists.
inline void useOffscreenWithoutDisplay() {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// One closing line: what, the ratio of a's time to b's, and the target it should stay under.
inline void printRatio(std::map<std::string, double> &t, const char *what, const char *a, const char *b,
                       double target) {
  if (t[a] > 0 && t[b] > 0)
    std::printf("%s: %.2f (target %.1f at most)\n", what, t[a] / t[b], target);
}

// Plugin bytes for the generated plugins: a little-endian 32-bit number, and a record or
// group header (signature, data size, flags, form ID, two zero words).
// A dictionary-like text about 36 characters long, unique by its leading number.
inline QString randomText(std::mt19937 &rng, int index) {
  static const char *const words[] = {"the",    "dragon", "sword", "of",   "fire",   "shield", "and", "ice",
                                      "master", "dream",  "lost",  "gold", "forest", "iron",   "bow", "helm"};
  QString s = QString::number(index) + u' ';
  while (s.size() < 36)
    s += QLatin1String(words[rng() % std::size(words)]) + u' ';
  return s;
}

inline void putLe32(QByteArray &b, quint32 v) {
  for (int i = 0; i < 4; ++i)
    b += char((v >> (8 * i)) & 0xFF);
}
inline void putRecordHeader(QByteArray &b, const char *sig, quint32 size, quint32 flags, quint32 id) {
  b.append(sig, 4);
  putLe32(b, size);
  putLe32(b, flags);
  putLe32(b, id);
  putLe32(b, 0);
  putLe32(b, 0);
}
// A field: signature, 16-bit size, data.
inline void putPluginField(QByteArray &b, const char *sig, const QByteArray &data) {
  b.append(sig, 4);
  b += char(data.size() & 0xFF);
  b += char((data.size() >> 8) & 0xFF);
  b += data;
}

// A record's data as a compressed record stores it: the inflated size, then the zlib stream.
inline QByteArray packedRecordData(const QByteArray &data, int level) {
  QByteArray packed;
  putLe32(packed, quint32(data.size()));
  return packed + deflateBytes(data, level);
}
// The TES4 record a generated plugin starts with: a HEDR of version 1.7 with no counts.
inline QByteArray generatedTes4Record() {
  QByteArray tes4;
  putPluginField(tes4, "HEDR", QByteArray("\x9a\x99\xd9\x3f", 4) + QByteArray(8, '\0'));
  QByteArray out;
  putRecordHeader(out, "TES4", quint32(tes4.size()), 0, 0);
  return out + tes4;
}

// Runs probe in a child process of its own and waits for it: a figure of resident memory is
// then measured from a clean start, not on heap that an earlier probe freed but left mapped.
// Call it while this process holds nothing large; what the child prints comes in order.
template <typename F> void runInOwnProcess(F probe) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    probe();
    std::fflush(stdout);
    ::_exit(0);
  }
  if (child > 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::printf("(a probe's process ended without its figure)\n");
  } else {
    probe(); // no process to be had: measured here, after what ran before
  }
}

// A run that frees megabytes would otherwise hand the memory back to the system, and the next
// run would spend its time in page faults, which measures the machine, not the code.
inline void keepFreedMemoryMapped() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  // Older glibc refuses a threshold above 32 MiB (and says so); take the largest it accepts.
  if (!mallopt(M_MMAP_THRESHOLD, 1 << 30))
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}
