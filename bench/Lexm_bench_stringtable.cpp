// Parsing a large STRINGS table against one ICU decode of its data block: the parse does the
// decode too, plus a directory walk and one entry per text, and should stay within 3 times it.
// Writing the same strings back is measured against the same decode. Damaged tables whose
// entries make the parse repeat work are read once each first, with their CPU time and peak
// resident growth printed, and one whose entries share a long text is edited after the read.
// First, in a process of its own, two replaces over every translation of a 400,000-entry
// table: their CPU time and the resident size after them.
#include "Lexm_benchSupport.h"
#include "core/Lexm_codepage.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_heap.h"
#include "dictionary/Lexm_searchReplace.h"
#include "gamedata/Lexm_stringTable.h"

#include <QFile>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int entryCount = 200000;

struct rTable {
  QByteArray bytes;
  qsizetype dataStart = 0;
};

// About 40 bytes of text per entry in shuffled ID order: cp1252 with accented letters, or
// cp1251 Cyrillic (most bytes above 127).
rTable makeTable(int page) {
  static const char *const words1251[] = {"\xEC\xE5\xF7",
                                          "\xE4\xF0\xE0\xEA\xEE\xED",
                                          "\xEE\xE3\xED\xFF",
                                          "\xE8",
                                          "\xEB\xB8\xE4",
                                          "\xF9\xE8\xF2",
                                          "\xE7\xEE\xEB\xEE\xF2\xEE",
                                          "\xEB\xE5\xF1",
                                          "\xF1\xF2\xE0\xF0\xFB\xE9",
                                          "\xEF\xF3\xF2\xFC"};
  static const char *const words1252[] = {"the",
                                          "dragon",
                                          "\xE9p\xE9\x65",
                                          "of",
                                          "fire",
                                          "b\xE2ton",
                                          "and",
                                          "ice",
                                          "ma\xEEtre",
                                          "shield",
                                          "r\xEAve",
                                          "lost",
                                          "na\xEFve",
                                          "gold",
                                          "for\xEAt"};
  const char *const *words = page == 1251 ? words1251 : words1252;
  const size_t wordCount = page == 1251 ? std::size(words1251) : std::size(words1252);
  std::mt19937 rng(4);
  std::vector<quint32> ids(entryCount);
  for (int i = 0; i < entryCount; ++i)
    ids[size_t(i)] = quint32(i) * 7 + 1;
  std::shuffle(ids.begin(), ids.end(), rng);

  QByteArray data;
  std::vector<quint32> offsets;
  for (int i = 0; i < entryCount; ++i) {
    offsets.push_back(quint32(data.size()));
    QByteArray text;
    while (text.size() < 36) {
      text += words[rng() % wordCount];
      text += ' ';
    }
    data += text;
    data += '\0';
  }
  rTable r;
  r.dataStart = 8 + 8 * qsizetype(entryCount);
  r.bytes.resize(r.dataStart);
  char *p = r.bytes.data();
  qToLittleEndian<quint32>(quint32(entryCount), p);
  qToLittleEndian<quint32>(quint32(data.size()), p + 4);
  for (int i = 0; i < entryCount; ++i) {
    qToLittleEndian<quint32>(ids[size_t(i)], p + 8 + 8 * i);
    qToLittleEndian<quint32>(offsets[size_t(i)], p + 12 + 8 * i);
  }
  r.bytes += data;
  return r;
}

const rTable &table(int page = 1252) {
  static const rTable t1252 = makeTable(1252);
  static const rTable t1251 = makeTable(1251);
  return page == 1251 ? t1251 : t1252;
}

void icuDecodeDataBlock(benchmark::State &state, int page) {
  const rTable &t = table(page);
  UErrorCode err = U_ZERO_ERROR;
  UConverter *conv = ucnv_open(page == 1251 ? "windows-1251" : "windows-1252", &err);
  const char *src = t.bytes.constData() + t.dataStart;
  const int32_t len = int32_t(t.bytes.size() - t.dataStart);
  std::vector<UChar> out(size_t(len) + 1);
  for (auto _ : state) {
    err = U_ZERO_ERROR;
    benchmark::DoNotOptimize(ucnv_toUChars(conv, out.data(), int32_t(out.size()), src, len, &err));
    benchmark::ClobberMemory();
  }
  ucnv_close(conv);
}

void BM_IcuDecodeDataBlock(benchmark::State &state) {
  icuDecodeDataBlock(state, 1252);
}
void BM_IcuDecodeDataBlock1251(benchmark::State &state) {
  icuDecodeDataBlock(state, 1251);
}

void parseTable(benchmark::State &state, int page) {
  const rTable &t = table(page);
  const rCodepage cp = codepageByNumber(page);
  tSkyStrList list;
  for (auto _ : state) {
    parseStringTable(t.bytes, list, mergeAdd, 0, 0, 99, cp);
    benchmark::DoNotOptimize(list.data());
    state.PauseTiming();
    list.clear();
    state.ResumeTiming();
  }
}

void BM_ParseStringTable(benchmark::State &state) {
  parseTable(state, 1252);
}
void BM_ParseStringTable1251(benchmark::State &state) {
  parseTable(state, 1251);
}

void BM_BuildStringTable(benchmark::State &state) {
  const rTable &t = table();
  const rCodepage cp = codepageByNumber(1252);
  tSkyStrList list;
  parseStringTable(t.bytes, list, mergeAdd, 0, 0, 99, cp);
  // Every third translation repeats an earlier one, so the writer shares texts.
  for (size_t i = 0; i < list.size(); ++i)
    list[i]->setTransLite(i % 3 == 2 ? list[i - 1]->gS : list[i]->gS);
  for (auto _ : state) {
    state.PauseTiming();
    std::shuffle(list.begin(), list.end(), std::mt19937(9));
    state.ResumeTiming();
    benchmark::DoNotOptimize(buildStringTable(list, 0, cp));
  }
}

// 40,000 different CJK texts whose characters differ only in their high bytes, which the
// text hash ignores: every one has the same hash. Against as many texts of distinct hashes,
// the writer must stay near 1 (n log n), not grow with the square of the count.
constexpr int collidingCount = 40000;

tSkyStrList cjkTranslations(bool colliding) {
  tSkyStrList list;
  for (int i = 0; i < collidingCount; ++i) {
    QString text;
    int rest = i;
    for (int k = 0; k < 4; ++k) {
      const int high = 0x4E + rest % 80;
      rest /= 80;
      // Colliding: the low byte is always 0; distinct: it carries the index too.
      text += QChar(char16_t(high << 8 | (colliding ? 0 : (i >> (8 * (k % 2))) & 0xFF)));
    }
    list.push_back(tSkyStr::init(QStringLiteral("s"), text, 0, quint32(i), 99, {}, {}, nullptr, false));
  }
  return list;
}

void buildCjk(benchmark::State &state, bool colliding) {
  const rCodepage cp = codepageByNumber(65001);
  tSkyStrList list = cjkTranslations(colliding);
  for (auto _ : state) {
    state.PauseTiming();
    std::shuffle(list.begin(), list.end(), std::mt19937(9));
    state.ResumeTiming();
    benchmark::DoNotOptimize(buildStringTable(list, 1, cp));
  }
}

void BM_BuildCollidingTexts(benchmark::State &state) {
  buildCjk(state, true);
}
void BM_BuildDistinctTexts(benchmark::State &state) {
  buildCjk(state, false);
}

// A damaged STRINGS table: count entries at offsets 0, step, 2 step, ... of one text of 50
// bytes per entry repeating piece (step 1: every entry a suffix of the text; step 0: all at
// its start).
QByteArray damagedTable(quint32 count, quint32 step, const QByteArray &piece) {
  QByteArray text;
  while (text.size() < 50 * qsizetype(count))
    text += piece;
  text.truncate(50 * qsizetype(count));
  text += '\0';
  QByteArray out(8 + 8 * qsizetype(count), '\0');
  qToLittleEndian<quint32>(count, out.data());
  qToLittleEndian<quint32>(quint32(text.size()), out.data() + 4);
  for (quint32 i = 0; i < count; ++i) {
    qToLittleEndian<quint32>(i + 1, out.data() + 8 + 8 * qsizetype(i));
    qToLittleEndian<quint32>(i * step, out.data() + 12 + 8 * qsizetype(i));
  }
  return out + text;
}

// The process's resident size now and at its peak since the peak was last reset, in KB.
long statusKb(const char *field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
  return 0;
}

void resetPeakResident() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly))
    clear.write("5");
}

void probeDamagedTables() {
  struct rShape {
    const char *what;
    quint32 count, step;
    QByteArray piece;
    int page, mode;
  };
  const QByteArray japanese = "Dragon <Alias=Hero> \x93\xFA\x96\x7B\x82\xCC fire. ";
  const QByteArray utf8 = "Dragon <Alias=Hero> \xE6\x97\xA5\xE6\x9C\xAC fire. ";
  const QByteArray western = "Dragon <Alias=Hero> \xE9p\xE9"
                             "e fire. ";
  const rShape shapes[] = {
      {"offsets 0,1,2,... 932 mode 1", 2000, 1, japanese, 932, mergeInitAdd},
      {"offsets 0,1,2,... UTF-8 mode 1", 2000, 1, utf8, 65001, mergeInitAdd},
      {"offsets 0,1,2,... 1252 mode 1", 2000, 1, western, 1252, mergeInitAdd},
      {"offsets 0,1,2,... 932 mode 1", 8000, 1, japanese, 932, mergeInitAdd},
      {"offsets 0,1,2,... UTF-8 mode 1", 8000, 1, utf8, 65001, mergeInitAdd},
      {"offsets 0,1,2,... 1252 mode 1", 8000, 1, western, 1252, mergeInitAdd},
      {"one offset 1252 mode 1", 8000, 0, western, 1252, mergeInitAdd},
      {"one offset 1252 mode 2", 8000, 0, western, 1252, mergeMatchById},
      {"one offset 1252 mode 3", 8000, 0, western, 1252, mergeSetTrans},
  };
  for (const rShape &shape : shapes) {
    const QByteArray bytes = damagedTable(shape.count, shape.step, shape.piece);
    tSkyStrList list;
    if (shape.mode == mergeSetTrans)
      for (quint32 id = 1; id <= shape.count; ++id)
        list.push_back(tSkyStr::init(QStringLiteral("s"), QString(), 0, id, 99, {}, {}, nullptr, false));
    resetPeakResident();
    const long before = statusKb("VmRSS:");
    const std::clock_t start = std::clock();
    parseStringTable(bytes, list, shape.mode, 0, 0, 99, codepageByNumber(shape.page));
    const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("damaged string table, %u entries (%lld KB), %s: %.2f s CPU, peak resident growth %.1f MB\n",
                shape.count, (long long)bytes.size() / 1024, shape.what, cpu,
                double(statusKb("VmHWM:") - before) / 1024.0);
  }
}

// A damaged STRINGS table of 0.9 MB whose 1,000 entries all point at one text of 900,000
// characters, read as a table to translate whose translations are still the sources, then a
// search and replace over every translation: each entry takes a copy of its own of what it
// holds, so the peak growth is what the entries may stand for (stringTableShareBudget), as a
// ratio to the file's size.
void probeSharedTextEdit() {
  constexpr quint32 count = 1000;
  constexpr qsizetype textBytes = 900000;
  QByteArray text;
  while (text.size() < textBytes)
    text += "a dragon of fire and ice. ";
  text.truncate(textBytes);
  text += '\0';
  QByteArray bytes(8 + 8 * qsizetype(count), '\0');
  qToLittleEndian<quint32>(count, bytes.data());
  qToLittleEndian<quint32>(quint32(text.size()), bytes.data() + 4);
  for (quint32 i = 0; i < count; ++i)
    qToLittleEndian<quint32>(i + 1, bytes.data() + 8 + 8 * qsizetype(i));
  bytes += text;

  resetPeakResident();
  const long before = statusKb("VmRSS:");
  const std::clock_t start = std::clock();
  tSkyStrList &list = stringLists[0];
  parseStringTable(bytes, list, mergeInitAdd, 0, 0, 99, codepageByNumber(1252));
  for (const auto &sk : list)
    sk->setTransToSource();
  rSearchData data;
  data.s1 = QStringLiteral("a");
  data.s2 = QStringLiteral("b");
  data.mode1 = scopeAll;
  data.mode2 = methodReplaceInTrans;
  const int hits = replaceInTable(0, data);
  const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
  const double growthMb = double(statusKb("VmHWM:") - before) / 1024.0;
  std::printf("string table of %lld KB, %u entries on one text, search and replace (%d hits): %.2f s CPU, "
              "peak resident growth %.1f MB, growth/file size ratio: %.1f (at most twice the share bound)\n",
              (long long)bytes.size() / 1024, count, hits, cpu, growthMb,
              growthMb * 1024 * 1024 / double(bytes.size()));
  list.clear();
}

// A table of 400,000 entries whose every translation holds an "a": Search and replace "a" by
// "b", then "b" by "a", over every translation, as the window runs it, then the idle heap tidy
// where the replace asked for one. Printed: each replace's CPU time, the peak growth of the
// resident size and what stays resident after both, against the loaded table. Run in a
// process of its own, before the benchmarks keep freed memory mapped.
void probeReplaceTwice() {
  constexpr int count = 400000;
  std::mt19937 rng(11);
  tSkyStrList &list = stringLists[0];
  list.reserve(count);
  for (int i = 0; i < count; ++i) {
    const QString source = randomText(rng, i);
    QString trans = randomText(rng, i);
    trans += QStringLiteral("a");
    list.push_back(tSkyStr::init(source, trans, 0, quint32(i + 1), 99, {}, {}, nullptr, true));
  }
  const long loaded = statusKb("VmRSS:");
  resetPeakResident();
  double cpu[2] = {};
  int hits[2] = {};
  for (int pass = 0; pass < 2; ++pass) {
    rSearchData data;
    data.s1 = QLatin1String(pass == 0 ? "a" : "b");
    data.s2 = QLatin1String(pass == 0 ? "b" : "a");
    data.mode1 = scopeAll;
    data.mode2 = methodReplaceInTrans;
    const std::clock_t start = std::clock();
    hits[pass] = replaceInTable(0, data);
    cpu[pass] = double(std::clock() - start) / CLOCKS_PER_SEC;
  }
  const long peak = statusKb("VmHWM:");
  const bool tidied = isHeapTidyPending();
  if (tidied)
    tidyFreedHeap();
  const long after = statusKb("VmRSS:");
  std::printf("search and replace over %d translations, a into b (%d hits) then b into a (%d hits): %.2f s and "
              "%.2f s CPU; resident %.1f MB with the table loaded, peak growth %.1f MB, %.1f MB after both%s\n",
              count, hits[0], hits[1], cpu[0], cpu[1], double(loaded) / 1024.0, double(peak - loaded) / 1024.0,
              double(after) / 1024.0, tidied ? " and the idle tidy" : " (no idle tidy asked for)");
  list.clear();
}

BENCHMARK(BM_IcuDecodeDataBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCollidingTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDistinctTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseStringTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuDecodeDataBlock1251)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseStringTable1251)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildStringTable)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's CPU time per iteration so the ratios come from this one run; on a
// busy machine the CPU time of the parse and of the decode compare better than their wall time.
class tCpuTimeReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> perIteration;
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration)
        perIteration[r.benchmark_name()] = r.GetAdjustedCPUTime();
  }
};

} // namespace

int main(int argc, char **argv) {
  runInOwnProcess(probeReplaceTwice);
  // Each parse run frees 200,000 entries; the decode it is compared with writes into a buffer
  // that is already mapped as well.
  keepFreedMemoryMapped();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  probeDamagedTables();
  probeSharedTextEdit();
  tCpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto &t = reporter.perIteration;
  const auto colliding = t.find("BM_BuildCollidingTexts");
  const auto distinct = t.find("BM_BuildDistinctTexts");
  if (colliding != t.end() && distinct != t.end() && distinct->second > 0)
    std::printf("string table write, 40,000 texts of one hash / of distinct hashes ratio: %.2f (near 1)\n",
                colliding->second / distinct->second);
  for (const auto &[name, base, label, limit] :
       {std::tuple{"BM_ParseStringTable", "BM_IcuDecodeDataBlock", "parse/decode 1252", "at most 3"},
        std::tuple{"BM_ParseStringTable1251", "BM_IcuDecodeDataBlock1251", "parse/decode 1251", "at most 3"},
        std::tuple{"BM_BuildStringTable", "BM_IcuDecodeDataBlock", "write/decode", "for information"}}) {
    const auto it = t.find(name);
    const auto decode = t.find(base);
    if (it != t.end() && decode != t.end() && decode->second > 0)
      std::printf("string table %s ratio: %.2f (%s)\n", label, it->second / decode->second, limit);
  }
  return 0;
}
