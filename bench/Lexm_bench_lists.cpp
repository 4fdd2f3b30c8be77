// The three string lists with 100,000 entries each: filling the models against a plain loop
// that touches each entry once (reads its source length, sets its row handle), and one
// text-filter pass against a plain loop that lower-cases each source and searches it.
// The same pass with three shown list views on the models (their layout and one paint
// included) is printed for information. Prints the times and their ratios.
#include "core/Lexm_globals.h"
#include "core/Lexm_text.h"
#include "core/Lexm_typedef.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "core/view/Lexm_stringTreeModel.h"

#include "Lexm_benchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int entriesPerTable = 100000;
// The filter text is lower case and the plain loop lower-cases each source before searching, so
// "SWORDS" matches as well as "sword".
const QString filterText = QStringLiteral("sword");

// Holds one list and one model per table, plus a list that every fill of the three models shares.
struct tFixture {
  tSkyStrLists lists;
  tSkyStrList sharedIdList;
  std::array<std::unique_ptr<tStringTreeModel>, 3> models;
};

tFixture &fixture() {
  // Built once and shared by every benchmark; the fill benchmarks change the models in place.
  static tFixture f = [] {
    tFixture r;
    // Mixed case and a non-ASCII word make lower-casing do real work.
    static const char *const words[] = {
        "the",   "Iron", "sword",   "of",      "a",    "Dragon", "shield", "Whiterun", "guard",  "potion",
        "magic", "Épée", "village", "ancient", "Nord", "road",   "to",     "SWORDS",   "bandit", "chest"};
    std::mt19937 rng(6);
    std::uniform_int_distribution<int> count(2, 14);
    std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1);
    // Two separate draws per entry: a 0 on the first sets the translated flag (about one entry in
    // eight), and a 1 on the second sets LDFound to 2 (about one in eight).
    std::uniform_int_distribution<int> status(0, 7);
    for (int t = 0; t < 3; ++t) {
      tSkyStrList &list = r.lists[size_t(t)];
      list.reserve(entriesPerTable);
      for (int i = 0; i < entriesPerTable; ++i) {
        QString s;
        const int n = count(rng);
        for (int k = 0; k < n; ++k) {
          // Puts a blank only between words, never at either end.
          if (k)
            s += QLatin1Char(' ');
          s += QString::fromUtf8(words[pick(rng)]);
        }
        sStrParams sp;
        if (status(rng) == 0)
          sp.include(sStrParam::translated);
        auto e = tSkyStr::init(s, QString(), t, quint32(i + 1), 99, sp, {}, nullptr, false);
        e->LDFound = status(rng) == 1 ? 2 : 0;
        list.push_back(std::move(e));
      }
      // The models start empty and are filled only by the benchmarks.
      r.models[size_t(t)] = std::make_unique<tStringTreeModel>();
    }
    return r;
  }();
  return f;
}

void BM_FillPlainLoop(benchmark::State &state) {
  tFixture &f = fixture();
  for (auto _ : state) {
    qsizetype sum = 0;
    for (const tSkyStrList &list : f.lists)
      for (const std::unique_ptr<tSkyStr> &e : list) {
        sum += e->gS.size();
        // One read and one write per entry form the baseline that the model fill is measured
        // against.
        e->pNode = e.get();
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 3 * entriesPerTable);
}
BENCHMARK(BM_FillPlainLoop)->Unit(benchmark::kMillisecond);

void BM_FillModels(benchmark::State &state) {
  tFixture &f = fixture();
  for (auto _ : state) {
    for (int t = 0; t < 3; ++t)
      f.models[size_t(t)]->fill(f.lists[size_t(t)], &f.sharedIdList);
    benchmark::DoNotOptimize(f.models[0]->rowCount());
  }
  state.SetItemsProcessed(state.iterations() * 3 * entriesPerTable);
}
BENCHMARK(BM_FillModels)->Unit(benchmark::kMillisecond);

void BM_FilterPlainLoop(benchmark::State &state) {
  tFixture &f = fixture();
  for (auto _ : state) {
    qsizetype shown = 0;
    for (const tSkyStrList &list : f.lists)
      for (const std::unique_ptr<tSkyStr> &e : list)
        if (ansiLowerCase(e->gS).contains(filterText))
          ++shown;
    benchmark::DoNotOptimize(shown);
  }
  state.SetItemsProcessed(state.iterations() * 3 * entriesPerTable);
}
BENCHMARK(BM_FilterPlainLoop)->Unit(benchmark::kMillisecond);

void BM_FilterPass(benchmark::State &state) {
  tFixture &f = fixture();
  // The filter works on filled models, so they are filled once here, outside the timed loop.
  for (int t = 0; t < 3; ++t)
    f.models[size_t(t)]->fill(f.lists[size_t(t)], &f.sharedIdList);
  const tFilterButtons buttons; // source target, every category down
  for (auto _ : state) {
    qsizetype shown = 0;
    for (int t = 0; t < 3; ++t)
      shown += filterTable(*f.models[size_t(t)], filterText, buttons);
    benchmark::DoNotOptimize(shown);
  }
  state.SetItemsProcessed(state.iterations() * 3 * entriesPerTable);
}
BENCHMARK(BM_FilterPass)->Unit(benchmark::kMillisecond);

void BM_FilterPassWithViews(benchmark::State &state) {
  tFixture &f = fixture();
  std::array<std::unique_ptr<QTreeView>, 3> views;
  for (int t = 0; t < 3; ++t) {
    f.models[size_t(t)]->fill(f.lists[size_t(t)], &f.sharedIdList);
    views[size_t(t)] = std::make_unique<QTreeView>();
    // With non-uniform row heights the view has to ask for each row's size during layout.
    views[size_t(t)]->setUniformRowHeights(false);
    // The view is the delegate's parent and deletes it.
    views[size_t(t)]->setItemDelegate(new tSkyStrDelegate(views[size_t(t)].get()));
    views[size_t(t)]->setModel(f.models[size_t(t)].get());
    views[size_t(t)]->resize(900, 600);
    views[size_t(t)]->show();
  }
  // Lets the first show and layout finish before timing begins.
  QApplication::processEvents();
  const tFilterButtons buttons;
  for (auto _ : state) {
    qsizetype shown = 0;
    for (int t = 0; t < 3; ++t) {
      shown += filterTable(*f.models[size_t(t)], filterText, buttons);
      // repaint paints at once, so each iteration includes one full paint of each view.
      views[size_t(t)]->viewport()->repaint();
    }
    benchmark::DoNotOptimize(shown);
  }
  // The views are detached before they are destroyed at scope end, while the models live on in the
  // static fixture.
  for (int t = 0; t < 3; ++t)
    views[size_t(t)]->setModel(nullptr);
  state.SetItemsProcessed(state.iterations() * 3 * entriesPerTable);
}
BENCHMARK(BM_FilterPassWithViews)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  useOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Building the fixture here keeps the generation of 300,000 entries out of the timed runs.
  fixture();
  std::map<std::string, double> times = runAndTime();
  const double fillPlain = times["BM_FillPlainLoop"];
  const double fill = times["BM_FillModels"];
  const double filterPlain = times["BM_FilterPlainLoop"];
  const double filter = times["BM_FilterPass"];
  // A benchmark that did not run reads as 0 from the map, so each ratio is printed only when both
  // of its times are positive.
  if (fillPlain > 0 && fill > 0)
    std::printf(
        "fill, 3 x %d entries: plain loop %.2f ms, models %.2f ms: %.2fx the plain loop (at most 2)\n",
        entriesPerTable, fillPlain, fill, fill / fillPlain);
  if (filterPlain > 0 && filter > 0)
    std::printf(
        "text filter \"%s\", 3 x %d entries: lower-case-and-search loop %.2f ms, filter pass %.2f ms: "
        "%.2fx the plain loop (at most 3)\n",
        qPrintable(filterText), entriesPerTable, filterPlain, filter, filter / filterPlain);
  // Printed for information only, with no stated bound.
  const double withViews = times["BM_FilterPassWithViews"];
  if (filterPlain > 0 && withViews > 0)
    std::printf("the same pass with three shown views laid out and painted: %.2f ms, %.2fx the plain loop\n",
                withViews, withViews / filterPlain);
  benchmark::Shutdown();
  return 0;
}
