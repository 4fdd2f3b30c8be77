// The editor's pages against the plain work they cannot avoid: word suggestions against one
// pass over the word hashes of tables 0 and 2, the dictionary search against a loop that
// lower-cases and searches the same texts, the diff view against dtl's compose alone.
#include "Lexm_benchSupport.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_text.h"
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_wordStats.h"
#include "editor/Lexm_editor.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QToolButton>
#include <dtl/dtl.hpp>

namespace {

const QString askedWord = QStringLiteral("zorvath");

// 300,000 STRINGS entries (20,000 of one word), 50,000 ILSTRINGS; 3,000 of them hold the asked
// word, and no word of their translations comes 100 times.
void buildDictionaries() {
  static bool built = false;
  if (built)
    return;
  built = true;
  QRandomGenerator rng(7);
  auto word = [&](int pool) { return QStringLiteral("w%1x").arg(rng.bounded(pool)); };
  int holders = 0;
  for (int t : {0, 2}) {
    const int count = t == 0 ? 300000 : 50000;
    for (int i = 0; i < count; ++i) {
      QString source;
      QString trans;
      if (t == 0 && i < 20000) {
        source = word(50000);
      } else {
        const bool holder = i % 100 == 7 && holders < 3000;
        holders += holder;
        source = word(50000) + QLatin1Char(' ') + word(50000) + QLatin1Char(' ') + word(50000) +
                 (holder ? QLatin1Char(' ') + askedWord : QString());
        for (int k = 0; k < 6; ++k)
          trans += (holder ? QStringLiteral("t%1y").arg(rng.bounded(60)) : word(50000)) + QLatin1Char(' ');
      }
      auto e = tSkyStr::init(source, trans, t, quint32(i + 1), 99, {}, {}, nullptr, true);
      if (e->has(sStrInternalParam::isOneWord) && t == 0)
        oneWordVocab.push_back(e.get());
      vocabLists[size_t(t)].push_back(std::move(e));
    }
  }
  oneWordVocab.buildIndex();
}

void BM_SuggestWords(benchmark::State &state) {
  buildDictionaries();
  for (auto _ : state) {
    QStringList out;
    suggestWords(out, askedWord, 5);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_SuggestWords)->Unit(benchmark::kMillisecond);

void BM_PlainWordHashPass(benchmark::State &state) {
  buildDictionaries();
  const quint32 h = strHash(askedWord);
  for (auto _ : state) {
    int holding = 0;
    for (int t : suggestListIndexes)
      for (const auto &sk : vocabLists[size_t(t)])
        for (const quint32 w : sk->aWords())
          if (w == h) {
            ++holding;
            break;
          }
    benchmark::DoNotOptimize(holding);
  }
}
BENCHMARK(BM_PlainWordHashPass)->Unit(benchmark::kMillisecond);

TForm2 &editorWindow() {
  static TForm2 *form = [] {
    auto *f = new TForm2(nullptr);
    f->PageControl1->setCurrentIndex(pageSearch);
    f->ToolButton9->setChecked(true);
    return f;
  }();
  return *form;
}

const QString searched = QStringLiteral("w12");

void BM_SearchEx(benchmark::State &state) {
  buildDictionaries();
  TForm2 &f = editorWindow();
  f.Edit1->blockSignals(true);
  f.Edit1->setText(searched);
  f.Edit1->blockSignals(false);
  for (auto _ : state)
    f.search();
}
BENCHMARK(BM_SearchEx)->Unit(benchmark::kMillisecond);

void BM_PlainLowerAndSearch(benchmark::State &state) {
  buildDictionaries();
  for (auto _ : state) {
    tSkyStrRefs found;
    for (const auto &sk : vocabLists[0])
      if (ansiLowerCase(sk->gS).contains(searched))
        found.push_back(sk.get());
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PlainLowerAndSearch)->Unit(benchmark::kMillisecond);

// Two 10,000-character texts that share only their first 200 characters.
std::pair<QString, QString> diffTexts() {
  QRandomGenerator rng(3);
  QString common;
  for (int i = 0; i < 200; ++i)
    common += QChar(u'a' + rng.bounded(26));
  QString a = common;
  QString b = common;
  for (int i = 200; i < 10000; ++i) {
    a += QChar(u'a' + rng.bounded(13));
    b += QChar(u'n' + rng.bounded(13));
  }
  return {a, b};
}

void BM_GetDiff(benchmark::State &state) {
  TForm2 &f = editorWindow();
  const auto [a, b] = diffTexts();
  static tSkyStr entry(a, QString(), 0, 1, 99, {}, {}, nullptr, false);
  focusedNode.fstring = &entry;
  f.Memo1->setText(a);
  f.InvertSourceDest1->setChecked(false);
  for (auto _ : state)
    f.getDiff(b);
  focusedNode.fstring = nullptr;
}
BENCHMARK(BM_GetDiff)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DtlCompose(benchmark::State &state) {
  const auto [a, b] = diffTexts();
  const std::vector<char16_t> va(a.utf16(), a.utf16() + a.size());
  const std::vector<char16_t> vb(b.utf16(), b.utf16() + b.size());
  for (auto _ : state) {
    dtl::Diff<char16_t, std::vector<char16_t>> d(va, vb);
    d.compose();
    benchmark::DoNotOptimize(d.getEditDistance());
  }
}
BENCHMARK(BM_DtlCompose)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
  useOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::map<std::string, double> t = runAndTime();
  printRatio(t, "suggestWords / plain word-hash pass", "BM_SuggestWords", "BM_PlainWordHashPass", 2.0);
  printRatio(t, "search with rows / plain lower-and-search loop", "BM_SearchEx", "BM_PlainLowerAndSearch",
             2.0);
  printRatio(t, "getDiff / dtl compose", "BM_GetDiff", "BM_DtlCompose", 1.5);
  benchmark::Shutdown();
  return 0;
}
