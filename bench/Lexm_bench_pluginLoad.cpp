// Opening a generated localized plugin with its string tables, the way the command line
// opens it (job, plugin read, entries made, tables merged by ID, orphans weeded, lists filled
// and filtered), against what it cannot avoid: reading the plugin into the tree plus the
// load of the same three tables as an add-on's tables (mode 3). The plugin has 100,000
// string fields; 1% of the IDs are used twice, 1% are missing from the tables, and the tables
// hold 1% IDs no field uses. The dictionary steps of the loads are left out. Target: 2 times
// at most.
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "gamedata/Lexm_espRead.h"
#include "gamedata/Lexm_espRecord.h"
#include "mainwindow/Lexm_main.h"

#include "Lexm_benchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>
#include <string>

namespace {

constexpr int recordCount = 50000; // two string fields each
constexpr int perGroup = 1000;
constexpr int fieldCount = 2 * recordCount;

QByteArray le32(quint32 v) {
  QByteArray b;
  putLe32(b, v);
  return b;
}

QByteArray sentence(std::mt19937 &rng, int words) {
  static const char *const w[] = {"the",     "Iron",  "sword",  "of",      "a",          "Dragon",
                                  "shield",  "guard", "potion", "magic",   "\311p\351e", "village",
                                  "ancient", "Nord",  "road",   "for\xEAt"};
  std::uniform_int_distribution<int> pick(0, int(std::size(w)) - 1);
  QByteArray out;
  for (int k = 0; k < words; ++k)
    out += (k ? " " : "") + QByteArray(w[pick(rng)]);
  return out;
}

// The table: a directory of IDs and offsets, then the texts (a length in front of each in
// the DLSTRINGS and ILSTRINGS tables).
QByteArray table(int t, const std::vector<quint32> &ids, std::mt19937 &rng) {
  QByteArray dir, data;
  for (const quint32 id : ids) {
    const QByteArray text = sentence(rng, t == 0 ? 4 : 20);
    putLe32(dir, id);
    putLe32(dir, quint32(data.size()));
    if (t != 0)
      putLe32(data, quint32(text.size() + 1));
    data += text + '\0';
  }
  QByteArray out;
  putLe32(out, quint32(ids.size()));
  putLe32(out, quint32(data.size()));
  return out + dir + data;
}

// The orphan and notice messages answered at once: a modal dialog would wait for a click.
class tQuietHost : public tHost {
public:
  void appendLog(const QString &) override {}
  int showDialog(const QString &, int, int) override { return mrOk; }
  void setProgressMax(int) override {}
  void setProgressPos(int) override {}
  void processEvents() override {}
  bool isCancelRequested() const override { return false; }
  bool isStringSelected(const tSkyStr *) const override { return false; }
};

struct tFixture {
  QTemporaryDir program;
  QTemporaryDir mods;
  QString pluginPath;
  QString tablePath;
  std::unique_ptr<TForm1> form;
  tQuietHost quiet;
};

// The window with the dictionary steps of a load switched off.
class tBenchForm : public TForm1 {
public:
  using TForm1::TForm1;
  void applyVkb(const QString &, const QString &) override {}
  void loadDictionaries() override {}
  void exactTranslateAll() override {}
  void SetStringsLanguage1Click() override {}
};

tFixture &fixture() {
  static tFixture f;
  static bool made = false;
  if (made)
    return f;
  made = true;
  std::mt19937 rng(16);
  // Field k of a book: its title (k even, STRINGS) or its text (k odd, DLSTRINGS).
  std::vector<quint32> tableIds[3];
  QByteArray out;
  QByteArray tes4;
  putPluginField(tes4, "HEDR", QByteArray("\x9a\x99\xd9\x3f", 4) + QByteArray(8, '\0'));
  putRecordHeader(out, "TES4", quint32(tes4.size()), espLocalizedFlag, 0);
  out += tes4;
  for (int grp = 0; grp < recordCount / perGroup; ++grp) {
    QByteArray group;
    for (int i = 0; i < perGroup; ++i) {
      const int n = grp * perGroup + i;
      QByteArray data;
      putPluginField(data, "EDID", "Book" + QByteArray::number(n) + '\0');
      for (int side = 0; side < 2; ++side) {
        const int k = 2 * n + side;
        quint32 id = quint32(0x10000 + k);
        if (k % 100 == 2)
          id = quint32(0x10000 + k - 2); // the same table's ID of two fields before
        else if (k % 100 == 51)
          id = quint32(0x800000 + k); // no table has it
        else
          tableIds[side].push_back(id);
        putPluginField(data, side == 0 ? "FULL" : "DESC", le32(id));
      }
      putPluginField(data, "DATA", QByteArray(16, '\x11'));
      putRecordHeader(group, "BOOK", quint32(data.size()), 0, quint32(0x01000000 + n));
      group += data;
    }
    putRecordHeader(out, "GRUP", quint32(24 + group.size()), 0, 0);
    out.replace(out.size() - 16, 4, "BOOK");
    out += group;
  }
  for (int i = 0; i < fieldCount / 100; ++i)
    tableIds[i % 3].push_back(quint32(0x900000 + i));

  QDir(f.mods.path()).mkpath(QStringLiteral("Data/Strings"));
  f.pluginPath = f.mods.filePath(QStringLiteral("Data/BigMod.esp"));
  QFile plugin(f.pluginPath);
  if (plugin.open(QIODevice::WriteOnly))
    plugin.write(out);
  const char *const exts[3] = {".STRINGS", ".DLSTRINGS", ".ILSTRINGS"};
  for (int t = 0; t < 3; ++t) {
    std::sort(tableIds[t].begin(), tableIds[t].end());
    QFile file(f.mods.filePath(QStringLiteral("Data/Strings/bigmod_english") + QLatin1String(exts[t])));
    if (file.open(QIODevice::WriteOnly))
      file.write(table(t, tableIds[t], rng));
  }
  f.tablePath = f.mods.filePath(QStringLiteral("Data/Strings/bigmod_english.STRINGS"));
  QFile prefs(f.program.filePath(QStringLiteral("prefs.ini")));
  if (prefs.open(QIODevice::WriteOnly))
    prefs.write("isFirstLaunch=0\r\nSourceLang=english\r\nDestLang=french\r\nPOSW=1000\r\nPOSH=700\r\n");
  f.form = std::make_unique<tBenchForm>(f.program.path());
  f.form->show();
  installHost(&f.quiet);
  // Once before measuring, so that no side pays for the first touch of files and memory.
  f.form->openFileByExt(f.pluginPath);
  f.form->clearLoadedData();
  return f;
}

void BM_ReadPluginAlone(benchmark::State &state) {
  tFixture &f = fixture();
  f.form->clearLoadedData();
  for (auto _ : state) {
    clearEsp();
    benchmark::DoNotOptimize(readEspLocalized(f.pluginPath));
  }
  clearEsp();
}
BENCHMARK(BM_ReadPluginAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadTablesAlone(benchmark::State &state) {
  tFixture &f = fixture();
  for (auto _ : state) {
    f.form->openFileByExt(f.tablePath);
    benchmark::DoNotOptimize(stringLists[0].size());
  }
  if (currentMode != modeStrings)
    state.SkipWithError("the tables did not load");
  f.form->clearLoadedData();
}
BENCHMARK(BM_LoadTablesAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadLocalizedPlugin(benchmark::State &state) {
  tFixture &f = fixture();
  for (auto _ : state) {
    f.form->openFileByExt(f.pluginPath);
    benchmark::DoNotOptimize(stringLists[0].size());
  }
  if (currentMode != modeStringsEspLayout || f.form->sharedIdList.empty())
    state.SkipWithError("the plugin did not load");
  f.form->clearLoadedData();
  state.SetItemsProcessed(state.iterations() * fieldCount);
}
BENCHMARK(BM_LoadLocalizedPlugin)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
  useOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::map<std::string, double> times = runAndTime();
  // The whole load is measured against its two parts together.
  const double read = times["BM_ReadPluginAlone"];
  const double tables = times["BM_LoadTablesAlone"];
  if (read > 0 && tables > 0)
    times["read and tables"] = read + tables;
  const std::string what = "localized plugin of " + std::to_string(fieldCount) +
                           " string fields: whole load / plugin read + tables load";
  printRatio(times, what.c_str(), "BM_LoadLocalizedPlugin", "read and tables", 2.0);
  removeHost(&fixture().quiet);
  fixture().form.reset();
  resetGlobals();
  benchmark::Shutdown();
  return 0;
}
