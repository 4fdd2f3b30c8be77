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
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QToolButton>
#include <cstring>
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

// One line of words of length characters, as a plain DESC of a hostile plugin holds.
QString wordsLine(qsizetype length) {
  QString s;
  for (int i = 0; s.size() < length; ++i)
    s += QStringLiteral("word%1 ").arg(i % 89);
  s.truncate(length);
  return s;
}

const QString &longText() {
  static const QString t = wordsLine(900 * 1000);
  return t;
}

// Shows entry in the editor, source and translation, and paints it as the screen would.
void openInEditor(TForm2 &f, tSkyStr &entry) {
  focusedNode.fstring = &entry;
  f.editNewString(QString());
  f.repaint();
  QApplication::processEvents();
}

void BM_OpenLongText(benchmark::State &state) {
  TForm2 &f = editorWindow();
  static tSkyStr entry(longText(), longText(), 0, 2, 99, {}, {}, nullptr, false);
  for (auto _ : state)
    openInEditor(f, entry);
  f.hide();
  focusedNode.fstring = nullptr;
}
BENCHMARK(BM_OpenLongText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareMemoSetText(benchmark::State &state) {
  QsciScintilla memo;
  memo.setUtf8(true);
  memo.setWrapMode(QsciScintilla::WrapNone);
  memo.resize(800, 300);
  memo.show();
  for (auto _ : state) {
    memo.setText(longText());
    memo.repaint();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_BareMemoSetText)->Unit(benchmark::kMillisecond)->Iterations(3);

double residentMiB(const char *field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// Opening a text of 4,000,000 characters on one line in the editor (LEXMORA_BENCH_TEXT_LENGTH
// gives another length, one a run so that each starts clean): the growth of the resident size
// at the peak, and the time it takes (goal: 64 MiB and seconds). The text is the string's,
// source and translation, already loaded.
void printLongTextPeak() {
  TForm2 &f = editorWindow();
  const qsizetype asked = qEnvironmentVariableIntValue("LEXMORA_BENCH_TEXT_LENGTH");
  const qsizetype length = asked > 0 ? asked : qsizetype(4000) * 1000;
  const QString text = wordsLine(length);
  tSkyStr entry(text, text, 0, 3, 99, {}, {}, nullptr, false);
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
    return;
  clear.close();
  const double before = residentMiB("VmRSS:");
  QElapsedTimer timer;
  timer.start();
  openInEditor(f, entry);
  const qint64 ms = timer.elapsed();
  std::printf("opening a %lld-character line in the editor: %lld ms, peak growth %.1f MiB (goal: 64 MiB)\n",
              static_cast<long long>(length), static_cast<long long>(ms), residentMiB("VmHWM:") - before);
  f.hide();
  focusedNode.fstring = nullptr;
  f.Memo1->clear();
  f.Memo2->clear();
}

} // namespace

int main(int argc, char **argv) {
  useOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  printLongTextPeak();
  std::map<std::string, double> t = runAndTime();
  printRatio(t, "suggestWords / plain word-hash pass", "BM_SuggestWords", "BM_PlainWordHashPass", 2.0);
  printRatio(t, "search with rows / plain lower-and-search loop", "BM_SearchEx", "BM_PlainLowerAndSearch",
             2.0);
  printRatio(t, "getDiff / dtl compose", "BM_GetDiff", "BM_DtlCompose", 1.5);
  printRatio(t, "opening a 900,000-character line in the editor / setting it into a bare memo",
             "BM_OpenLongText", "BM_BareMemoSetText", 5.0);
  benchmark::Shutdown();
  return 0;
}
