// Opening a generated add-on of three string tables with 100,000 strings each, the way the
// command line opens it (job, reading, the lists filled and filtered once), against reading
// and parsing the same three tables alone. The dictionary steps of the load are left out:
// they are measured with the dictionaries. Prints both times and their ratio.
//
// The whole program: the same add-on opened with a 300,000-entry cache in the program's Cache
// folder, which the load reads and exact-translates the strings with, start to filled lists.
// Prints the time and the peak resident size of the process (run alone: --benchmark_filter=
// WithCache, so that the other cases do not set the peak).
#include "core/Lexm_globals.h"
#include "dictionary/Lexm_dictFormat.h"
#include "gamedata/Lexm_stringTable.h"
#include "mainwindow/Lexm_main.h"

#include "Lexm_benchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>

namespace {

constexpr int stringsPerTable = 100000;
const char *const tableFiles[3] = {"BigMod_English.STRINGS", "BigMod_English.DLSTRINGS",
                                   "BigMod_English.ILSTRINGS"};

void put32(QByteArray &out, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}

// A table of random windows-1252 sentences: the directory, then the texts (a length in
// front of each in the DLSTRINGS and ILSTRINGS tables).
QByteArray generateTable(int t, std::mt19937 &rng, QList<QByteArray> *texts = nullptr) {
  static const char *const words[] = {
      "the",        "Iron",    "sword",   "of",   "a",    "Dragon", "shield",   "guard",  "potion", "magic",
      "\311p\351e", "village", "ancient", "Nord", "road", "to",     "for\xEAt", "bandit", "chest"};
  std::uniform_int_distribution<int> count(2, t == 0 ? 8 : 30);
  std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1);
  QByteArray dir;
  QByteArray data;
  for (int i = 0; i < stringsPerTable; ++i) {
    QByteArray text;
    const int n = count(rng);
    for (int k = 0; k < n; ++k) {
      if (k)
        text += ' ';
      text += words[pick(rng)];
    }
    if (texts)
      texts->append(text);
    put32(dir, quint32(0x10000 + i));
    put32(dir, quint32(data.size()));
    if (t != 0)
      put32(data, quint32(text.size() + 1));
    data += text;
    data += '\0';
  }
  QByteArray out;
  put32(out, stringsPerTable);
  put32(out, quint32(data.size()));
  return out + dir + data;
}

// The window with the dictionary steps of a load switched off.
class tBenchForm : public TForm1 {
public:
  using TForm1::TForm1;
  void applyVkb(const QString &, const QString &) override {}
  void loadDictionaries() override {}
  void exactTranslateAll() override {}
  // A modal options dialog would wait for a click nobody gives.
  void SetStringsLanguage1Click() override {}
};

struct tFixture {
  QTemporaryDir program;
  QTemporaryDir addon;
  std::unique_ptr<tBenchForm> form;
  QString path(int t) const { return addon.filePath(QLatin1String(tableFiles[t])); }
};

tFixture &fixture() {
  static tFixture f;
  static bool made = false;
  if (!made) {
    made = true;
    std::mt19937 rng(6);
    for (int t = 0; t < 3; ++t) {
      QFile file(f.path(t));
      if (file.open(QIODevice::WriteOnly))
        file.write(generateTable(t, rng));
    }
    QFile prefs(f.program.filePath(QStringLiteral("prefs.ini")));
    if (prefs.open(QIODevice::WriteOnly))
      prefs.write("isFirstLaunch=0\r\nPOSW=1000\r\nPOSH=700\r\n");
    f.form = std::make_unique<tBenchForm>(f.program.path());
    f.form->show();
    // Once before measuring, so that neither side pays for the first touch of the files and
    // of the memory the entries take.
    f.form->openFileByExt(f.path(0));
    f.form->clearLoadedData();
  }
  return f;
}

// What the load does with the files at least: read and parse the three tables into the
// loaded lists (with the analysis the load asks for), after the previous ones are freed.
void BM_ParseTablesAlone(benchmark::State &state) {
  tFixture &f = fixture();
  f.form->clearLoadedData();
  for (auto _ : state) {
    for (tSkyStrList &list : stringLists)
      list.clear();
    for (int t = 0; t < 3; ++t)
      benchmark::DoNotOptimize(
          ::readStringTableFile(f.path(t), stringLists[size_t(t)], mergeInitAdd, 0, t, 99, false));
  }
  for (tSkyStrList &list : stringLists)
    list.clear();
  state.SetItemsProcessed(state.iterations() * 3 * stringsPerTable);
}
BENCHMARK(BM_ParseTablesAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

// The command line's way in: the extension picks the loader, which clears the previous
// file, reads the tables, fills the three lists and filters them once.
void BM_LoadFromCommandLine(benchmark::State &state) {
  tFixture &f = fixture();
  for (auto _ : state) {
    f.form->openFileByExt(f.path(0));
    benchmark::DoNotOptimize(stringLists[2].size());
  }
  if (stringLists[0].size() != size_t(stringsPerTable))
    state.SkipWithError("the add-on did not load");
  f.form->clearLoadedData();
  state.SetItemsProcessed(state.iterations() * 3 * stringsPerTable);
}
BENCHMARK(BM_LoadFromCommandLine)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window with every step of a load, dictionaries included.
class tWholeForm : public TForm1 {
public:
  using TForm1::TForm1;
  void SetStringsLanguage1Click() override {}
};

struct tCacheFixture {
  QTemporaryDir program;
  QTemporaryDir addon;
  std::unique_ptr<tWholeForm> form;
  QString path(int t) const { return addon.filePath(QLatin1String(tableFiles[t])); }
};

// The add-on's 300,000 texts, each in the cache with a translation.
tCacheFixture &cacheFixture() {
  static tCacheFixture f;
  static bool made = false;
  if (!made) {
    made = true;
    std::mt19937 rng(6);
    QByteArray cache = dictMagicBytes(tDictKind::cache);
    for (int t = 0; t < 3; ++t) {
      QList<QByteArray> texts;
      QFile file(f.path(t));
      if (file.open(QIODevice::WriteOnly))
        file.write(generateTable(t, rng, &texts));
      for (const QByteArray &text : texts) {
        const QString source = QString::fromLatin1(text);
        appendDictRecord(cache, tDictKind::cache, quint8(t), 0, source, QStringLiteral("fr ") + source);
      }
    }
    QDir(f.program.path()).mkpath(QStringLiteral("Cache"));
    QFile cacheFile(f.program.filePath(QStringLiteral("Cache/bench_english_french.cache")));
    if (cacheFile.open(QIODevice::WriteOnly))
      cacheFile.write(cache);
    QFile prefs(f.program.filePath(QStringLiteral("prefs.ini")));
    if (prefs.open(QIODevice::WriteOnly))
      prefs.write("isFirstLaunch=0\r\nSourceLang=english\r\nDestLang=french\r\nPOSW=1000\r\nPOSH=700\r\n");
  }
  return f;
}

// Start to filled lists: the window made, the add-on opened with its dictionaries loaded and
// applied; each run starts from a new window, as the program does.
void BM_WholeLoadWithCache(benchmark::State &state) {
  tCacheFixture &f = cacheFixture();
  for (auto _ : state) {
    f.form = std::make_unique<tWholeForm>(f.program.path());
    f.form->show();
    f.form->openFileByExt(f.path(0));
    benchmark::DoNotOptimize(stringLists[2].size());
    state.PauseTiming();
    if (stringLists[0].size() != size_t(stringsPerTable))
      state.SkipWithError("the add-on did not load");
    f.form.reset();
    resetGlobals();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WholeLoadWithCache)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
  useOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::map<std::string, double> times = runAndTime();
  const std::string what = "add-on of 3 x " + std::to_string(stringsPerTable) +
                           " strings: load to the filled lists / parse alone";
  printRatio(times, what.c_str(), "BM_LoadFromCommandLine", "BM_ParseTablesAlone", 2.0);
  if (const double whole = times["BM_WholeLoadWithCache"]; whole > 0) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf(
        "add-on of 3 x %d strings with a %d-entry cache, start to filled lists: %.0f ms, peak resident "
        "size %.0f MB\n",
        stringsPerTable, 3 * stringsPerTable, whole, double(u.ru_maxrss) / 1024.0);
  }
  fixture().form.reset();
  resetGlobals();
  benchmark::Shutdown();
  return 0;
}
