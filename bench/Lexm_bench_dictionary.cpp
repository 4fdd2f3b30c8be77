// Loading the dictionaries as the program does (loadDictionaries: a cache of the size the base
// game gives, 300,000 pairs of about 40 characters a side, read, sorted for look-up, its short
// sources analysed for the heuristic, duplicates marked, the one-word list and the
// exact-translation index built) against reading the file and constructing its 600,000
// strings alone: the whole path should stay within 2 times that. Exact translation of
// 100,000 strings against those entries should take at most a tenth of the load. Closing the
// dictionaries and loading them again is measured as one step, so that work the close leaves
// to the next load is counted. The heap that the loaded dictionaries hold is reported per
// entry, whole and beyond the UTF-16 of the two texts (at most 400 and 250 bytes), and the
// resident size after a load and after a close.
#include "Lexm_benchSupport.h"
#include "core/Lexm_byteReader.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_heap.h"
#include "core/Lexm_slabPool.h"
#include "core/Lexm_sortedLists.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_dictJob.h"
#include "dictionary/Lexm_exactIndex.h"
#include "dictionary/Lexm_exactTranslate.h"
#include "dictionary/Lexm_vocabCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int entryCount = 300000;
constexpr int translateCount = 100000;

struct rFixture {
  QTemporaryDir dir;
  QString file;
  std::vector<QString> sources; // in file order
};

// About 4 in 5 records in STRINGS, the rest in the two other tables; one record in 50 repeats
// an earlier pair, as caches built from several tables do.
void makeFixture(rFixture *r) {
  std::mt19937 rng(7);
  QByteArray bytes = dictMagicBytes(tDictKind::cache);
  bytes.reserve(qsizetype(entryCount) * 170);
  QString lastSource, lastTrans;
  quint8 lastTable = 0;
  for (int i = 0; i < entryCount; ++i) {
    if (i % 50 == 49) {
      appendDictRecord(bytes, tDictKind::cache, lastTable, 0, lastSource, lastTrans);
      continue;
    }
    const int roll = int(rng() % 20);
    lastTable = quint8(roll < 16 ? 0 : roll < 19 ? 1 : 2);
    lastSource = randomText(rng, i);
    lastTrans = QStringLiteral("fr ") + randomText(rng, i);
    appendDictRecord(bytes, tDictKind::cache, lastTable, 0, lastSource, lastTrans);
    r->sources.push_back(lastSource);
  }
  r->file = r->dir.path() + QStringLiteral("/bench_english_french.cache");
  // The folders and languages loadDictionaries lists the cache under.
  cacheFolder = r->dir.path();
  userDictFolder.clear();
  sourceLang = QStringLiteral("english");
  destLang = QStringLiteral("french");
  QFile out(r->file);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
    std::fprintf(stderr, "cannot write the bench cache\n");
}

// A static object, not a leaked one: its destruction at exit removes the folder with the 50 MB
// cache, which every run would otherwise leave behind in the temporary folder.
const rFixture &fixture() {
  static rFixture f;
  static const bool made = (makeFixture(&f), true);
  Q_UNUSED(made);
  return f;
}

// The vocabulary tree's catalog the loads list the cache in; never destroyed, as the lists
// its entries point at.
tVocabCatalog &catalog() {
  static tVocabCatalog *c = new tVocabCatalog;
  return *c;
}

// The program's load of the checked dictionaries.
void loadVocab() {
  fixture();
  loadDictionaries(catalog(), noDictJobHooks());
}

// The program's close of the dictionaries (the window gives the memory back only once it is idle).
void freeVocab() {
  unloadDictionaries(catalog(), noDictJobHooks());
}

void BM_ReadAndConstruct(benchmark::State &state) {
  const rFixture &f = fixture();
  for (auto _ : state) {
    QFile file(f.file);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    tByteReader reader(bytes);
    reader.skip(4);
    tDictRecordReader records(reader, tDictKind::cache);
    rDictRecord rec;
    std::vector<QString> texts;
    texts.reserve(size_t(entryCount) * 2);
    while (records.next(rec)) {
      texts.push_back(std::move(rec.source));
      texts.push_back(std::move(rec.trans));
    }
    benchmark::DoNotOptimize(texts.data());
    state.PauseTiming();
    texts = {};
    state.ResumeTiming();
  }
}

void BM_LoadDictionaries(benchmark::State &state) {
  for (auto _ : state) {
    loadVocab();
    benchmark::DoNotOptimize(vocabLists[0].data());
    state.PauseTiming();
    freeVocab();
    state.ResumeTiming();
  }
}

// Close and reload together, with nothing untimed between them.
void BM_CloseAndReload(benchmark::State &state) {
  loadVocab();
  for (auto _ : state) {
    freeVocab();
    loadVocab();
    benchmark::DoNotOptimize(vocabLists[0].data());
  }
  freeVocab();
}

// The dictionaries as the loader leaves them, and 100,000 open strings, half of them known.
// Each string owns its text, made in list order, as the strings of a table just read do.
void prepareTranslation(tSkyStrList &strings) {
  const rFixture &f = fixture();
  loadVocab();
  std::mt19937 rng(11);
  strings.clear();
  for (int i = 0; i < translateCount; ++i) {
    const QString known = f.sources[rng() % f.sources.size()];
    const QString source = i % 2 == 0 ? QString(known.constData(), known.size()) : randomText(rng, -i);
    strings.push_back(tSkyStr::init(source, QString(), 0, quint32(i), 99, {}, {}, nullptr, true));
  }
}

void BM_ExactTranslate(benchmark::State &state) {
  tSkyStrList strings;
  prepareTranslation(strings);
  for (auto _ : state) {
    // Back to the state of a table just read: no ruling and no translation.
    state.PauseTiming();
    for (const auto &sk : strings) {
      sk->sparams = {};
      sk->sInternalparams.exclude(sStrInternalParam::nTrans);
      sk->setTransLite(QString());
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(exactTranslateList(vocabLists[0], strings));
  }
  freeVocab();
}

// What the program adds to the load for exact translation: the index of the sorted lists.
void BM_BuildExactIndex(benchmark::State &state) {
  tSkyStrList strings;
  prepareTranslation(strings);
  for (auto _ : state) {
    dropExactIndexes();
    buildExactIndexes();
    benchmark::DoNotOptimize(exactIndexes[0].get());
  }
  freeVocab();
}

// Repeated, and compared by their fastest repetition: the machine is shared, and a ratio of
// two means would measure the neighbours as much as the code.
BENCHMARK(BM_ReadAndConstruct)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BM_LoadDictionaries)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_CloseAndReload)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ExactTranslate)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BuildExactIndex)->Unit(benchmark::kMillisecond)->Repetitions(5);

class tFastestReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> perIteration;
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      if (r.run_type != Run::RT_Iteration)
        continue;
      const std::string name = r.run_name.function_name;
      const double t = r.GetAdjustedRealTime();
      const auto it = perIteration.find(name);
      if (it == perIteration.end() || t < it->second)
        perIteration[name] = t;
    }
  }
};

long maxRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

long currentRssKb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly))
    return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Heap held by the loaded dictionaries, and the growth of the peak resident size during the
// first load (file bytes and the merge's pointer vectors included), both per loaded entry. The
// heap counts the small blocks, the blocks glibc maps on their own (the lists' pointer arrays)
// and the slabs the entries and their analyses are carved from.
size_t heapInUse() {
  size_t n = tSkyStr::entrySlabs() * tSlabPool::slabBytes;
#if defined(__GLIBC__)
  const struct mallinfo2 m = mallinfo2();
  n += m.uordblks + m.hblkhd;
#endif
  return n;
}

void reportMemory() {
  fixture();
  freeVocab();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  const size_t before = heapInUse();
  const long rssBefore = currentRssKb();
  loadVocab();
  const long rssAfter = maxRssKb();
  const qsizetype entries = totalCount(vocabLists);
  if (entries == 0)
    return;
  const size_t held = heapInUse() - before;
  qint64 textUnits = 0;
  for (const tSkyStrList &list : vocabLists)
    for (const auto &sk : list)
      textUnits += sk->gS.size() + sk->gTrans.size();
  const double perEntry = double(held) / double(entries);
  const double textsPerEntry = double(textUnits) * 2.0 / double(entries);
  std::printf("dictionary heap per loaded entry: %.0f bytes (%lld entries; aim at most 400)\n", perEntry,
              (long long)entries);
  std::printf("dictionary heap per loaded entry beyond its texts' UTF-16 (%.0f bytes): %.0f bytes (aim at "
              "most 250)\n",
              textsPerEntry, perEntry - textsPerEntry);
  std::printf("dictionary peak resident growth per loaded entry: %.0f bytes\n",
              double(rssAfter - rssBefore) * 1024.0 / double(entries));
  std::printf("dictionary sizeof(tSkyStr): %zu bytes\n", sizeof(tSkyStr));
  const long rssLoaded = currentRssKb();
  freeVocab();
  const long rssClosed = currentRssKb();
  tidyFreedHeap(); // what the window runs once the program is idle after the close
  std::printf("dictionary resident size: %.1f MB before the load, %.1f MB loaded, %.1f MB after the close, "
              "%.1f MB after the idle tidy (%zu entry slabs in use)\n",
              rssBefore / 1024.0, rssLoaded / 1024.0, rssClosed / 1024.0, currentRssKb() / 1024.0,
              tSkyStr::entrySlabs());
}

} // namespace

int main(int argc, char **argv) {
  // Measured first, before the allocator is told to keep what it frees, while the peak
  // resident size still says something about the load.
  reportMemory();
  // Each load run frees 300,000 entries.
  keepFreedMemoryMapped();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  tFastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto &t = reporter.perIteration;
  const auto base = t.find("BM_ReadAndConstruct");
  const auto load = t.find("BM_LoadDictionaries");
  const auto exact = t.find("BM_ExactTranslate");
  if (base != t.end() && load != t.end() && base->second > 0)
    std::printf("dictionary load path/(read+construct) ratio: %.2f (at most 2)\n",
                load->second / base->second);
  const auto reload = t.find("BM_CloseAndReload");
  if (load != t.end() && reload != t.end() && load->second > 0)
    std::printf("dictionary close+reload: %.1f ms, %.2fx the load alone\n", reload->second,
                reload->second / load->second);
  if (load != t.end() && exact != t.end() && load->second > 0)
    std::printf("dictionary exact translation of %d strings / load ratio: %.3f (at most 0.1)\n",
                translateCount, exact->second / load->second);
  const auto index = t.find("BM_BuildExactIndex");
  if (load != t.end() && index != t.end() && load->second > 0)
    std::printf("dictionary exact-translation index build: %.2f ms, %.3fx the load\n", index->second,
                index->second / load->second);
  return 0;
}
