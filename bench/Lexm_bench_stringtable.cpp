// Parsing a large STRINGS table against one ICU decode of its data block: the parse does the
// decode too, plus a directory walk and one entry per text, and should stay within 3 times it.
// Writing the same strings back is measured against the same decode.
#include "Lexm_benchSupport.h"
#include "core/Lexm_codepage.h"
#include "gamedata/Lexm_stringTable.h"

#include <QtEndian>
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <cstdio>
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
                                          "\xE9p\xE9"
                                          "e",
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
  // Each parse run frees 200,000 entries; the decode it is compared with writes into a buffer
  // that is already mapped as well.
  keepFreedMemoryMapped();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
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
