// Typing into the editor's translation memo: a key at the end of a long text on one line against
// the same text broken into lines of some 80 characters, as the window receives it (the key
// event through the application, the checks its change runs, the memo painted), five undos,
// the Tags page of a text made of tags, and what the editor costs while it waits for a key.
// LEXMORA_BENCH_TYPING_LENGTHS picks the lengths (comma-separated) when the whole set takes too
// long; each length runs one line and broken, so the ratio lines compare them side by side.
// LEXMORA_BENCH_TYPING_KEYS sets the keys typed per case (10), for a profile of the keys alone.
#include "Lexm_benchSupport.h"

#include "core/Lexm_globals.h"
#include "editor/Lexm_editor.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

TForm2 &editorWindow() {
  static TForm2 *form = [] {
    auto *f = new TForm2(nullptr);
    f->PageControl1->setCurrentIndex(pageSearch);
    return f;
  }();
  return *form;
}

// Words as a plain DESC holds them; broken, every 80th character or so is a CR LF instead.
QString wordsText(qsizetype length, bool broken) {
  QString s;
  s.reserve(length + 16);
  qsizetype lineStart = 0;
  for (int i = 0; s.size() < length; ++i) {
    if (broken && s.size() - lineStart >= 78) {
      s += QStringLiteral("\r\n");
      lineStart = s.size();
    }
    s += QStringLiteral("word%1 ").arg(i % 89);
  }
  s.truncate(length);
  return s;
}

// Five-character tags, each one other: the highlighter's runs and the Tags page's rows at
// their thickest.
QString shortTagsText(qsizetype length) {
  QString s;
  s.reserve(length + 8);
  for (int i = 0; s.size() < length; ++i)
    s += QLatin1Char('<') + QString::number(i, 36).rightJustified(3, QLatin1Char('0')) + QLatin1Char('>');
  s.truncate(length);
  return s;
}

// Words of a wide vocabulary, 20,000 of them, as a real long text has.
QString vocabularyText(qsizetype length) {
  QString s;
  s.reserve(length + 16);
  quint32 x = 12345;
  while (s.size() < length) {
    x = x * 1103515245u + 12345u;
    s += QStringLiteral("v%1 ").arg((x >> 8) % 20000);
  }
  s.truncate(length);
  return s;
}

// Numbers one after another with nothing between: no piece of the line is like another.
QString digitsText(qsizetype length) {
  QString s;
  s.reserve(length + 16);
  for (int i = 0; s.size() < length; ++i)
    s += QString::number(i);
  s.truncate(length);
  return s;
}

// Alias tags the Tags page lists, each one other, as many as the length holds.
QString aliasTagsText(qsizetype length) {
  QString s;
  s.reserve(length + 16);
  for (int i = 0; s.size() < length; ++i)
    s += QStringLiteral("<Alias=%1>").arg(i);
  s.truncate(length);
  return s;
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void sendKey(QWidget *to, int key, Qt::KeyboardModifiers modifiers, const QString &text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(to, &release);
}

// The memo as the screen shows it after a key: painted, and every event the key posted run.
void settle(TForm2 &f) {
  f.Memo2->viewport()->repaint();
  QApplication::processEvents();
}

// Opens text as source and translation, as an untranslated string holds it, with the caret at
// the translation's end.
struct tOpenText {
  tSkyStr entry;
  explicit tOpenText(const QString &text, int page = pageSearch)
      : entry(text, text, 0, 7, 99, {}, {}, nullptr, false) {
    TForm2 &f = editorWindow();
    focusedNode.fstring = &entry;
    f.editNewString(QString());
    f.PageControl1->setCurrentIndex(page);
    f.repaint();
    QApplication::processEvents();
    sendKey(f.Memo2, Qt::Key_End, Qt::ControlModifier);
    settle(f);
  }
  // The window stays shown: shown again, it would wait for the platform to give it the focus.
  ~tOpenText() {
    TForm2 &f = editorWindow();
    focusedNode.fstring = nullptr;
    f.Memo1->clear();
    f.Memo2->clear();
    QApplication::processEvents();
  }
};

// One key typed at the end of the text per iteration; the slowest key goes with the mean.
void keyAtEnd(benchmark::State &state, const QString &text, int page) {
  TForm2 &f = editorWindow();
  tOpenText open(text, page);
  double worst = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    sendKey(f.Memo2, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    settle(f);
    worst = std::max(worst, double(t.nsecsElapsed()) / 1e6);
  }
  state.counters["worst_ms"] = worst;
}

// Five keys, then five undos, each iteration (the keys are not timed).
void fiveUndos(benchmark::State &state, const QString &text) {
  TForm2 &f = editorWindow();
  tOpenText open(text);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 5; ++i) {
      sendKey(f.Memo2, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
      settle(f);
    }
    state.ResumeTiming();
    for (int i = 0; i < 5; ++i) {
      sendKey(f.Memo2, Qt::Key_Z, Qt::ControlModifier);
      settle(f);
    }
  }
}

// The process's CPU time over three seconds of the event loop, the editor shown and waiting
// with the caret at the end of text, as a share of one core.
void printIdleShare(const char *what, const QString &text) {
  tOpenText open(text);
  // The window shown again is activated through the platform's queue.
  QElapsedTimer waited;
  waited.start();
  while (QApplication::focusWidget() != editorWindow().Memo2 && !waited.hasExpired(3000)) {
    editorWindow().activateWindow();
    editorWindow().Memo2->setFocus();
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  sendKey(editorWindow().Memo2, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  settle(editorWindow());
  const double cpu = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(3000, &loop, &QEventLoop::quit);
  loop.exec();
  const double share = (cpuSeconds() - cpu) / (double(wall.nsecsElapsed()) / 1e9);
  // Without the focus the caret does not blink, and the figure would leave out its repaints.
  const bool focused = QApplication::focusWidget() == editorWindow().Memo2;
  std::printf("idle editor, %s: %.2f%% of a core%s (goal: next to nothing)\n", what, 100 * share,
              focused ? "" : " (the memo had no focus: no caret blinked)");
}

QList<qsizetype> askedLengths() {
  QList<qsizetype> lengths;
  const QByteArray asked = qgetenv("LEXMORA_BENCH_TYPING_LENGTHS");
  for (const QByteArray &a : asked.split(','))
    if (a.toLongLong() > 0)
      lengths.append(a.toLongLong());
  if (lengths.isEmpty())
    lengths = {199999, 250000, 900000, 1000000, 2000000};
  return lengths;
}

// The ratios here are of CPU time: on a loaded machine the wall clock of a long key counts the
// other programs' turns too.
class tCpuTimeReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration)
        times[r.run_name.function_name] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

std::string keyName(qsizetype length, bool broken) {
  return "key/" + std::string(broken ? "broken/" : "oneLine/") + std::to_string(length);
}

} // namespace

int main(int argc, char **argv) {
  useOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  const QList<qsizetype> lengths = askedLengths();
  const int asked = qEnvironmentVariableIntValue("LEXMORA_BENCH_TYPING_KEYS");
  const int keys = asked > 0 ? asked : 10;
  if (!qEnvironmentVariableIsSet("LEXMORA_BENCH_NO_IDLE")) {
    editorWindow().show();
    for (const qsizetype n : {qsizetype(199999), qsizetype(1000000), lengths.back()}) {
      const std::string what = std::to_string(n) + " characters on one line";
      printIdleShare(what.c_str(), wordsText(n, false));
    }
  }
  for (const qsizetype n : lengths)
    for (const bool broken : {false, true})
      benchmark::RegisterBenchmark(
          keyName(n, broken).c_str(),
          [n, broken](benchmark::State &s) { keyAtEnd(s, wordsText(n, broken), pageSearch); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(keys);
  for (const qsizetype n : lengths) {
    benchmark::RegisterBenchmark(("key/oneLetter/" + std::to_string(n)).c_str(),
                                 [n](benchmark::State &s) { keyAtEnd(s, QString(n, u'a'), pageSearch); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(keys);
    benchmark::RegisterBenchmark(("key/vocabulary/" + std::to_string(n)).c_str(),
                                 [n](benchmark::State &s) { keyAtEnd(s, vocabularyText(n), pageSearch); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(keys);
    benchmark::RegisterBenchmark(("key/digits/" + std::to_string(n)).c_str(),
                                 [n](benchmark::State &s) { keyAtEnd(s, digitsText(n), pageSearch); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(keys);
  }
  for (const bool broken : {false, true})
    benchmark::RegisterBenchmark(
        (std::string("undo5/") + (broken ? "broken/" : "oneLine/") + std::to_string(lengths.back())).c_str(),
        [n = lengths.back(), broken](benchmark::State &s) { fiveUndos(s, wordsText(n, broken)); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  benchmark::RegisterBenchmark("tagsPage/shortTags/199990",
                               [](benchmark::State &s) { keyAtEnd(s, shortTagsText(199990), pageAlias); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  benchmark::RegisterBenchmark("tagsPage/aliasTags/199990",
                               [](benchmark::State &s) { keyAtEnd(s, aliasTagsText(199990), pageAlias); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  benchmark::RegisterBenchmark("tagsPage/words/199990",
                               [](benchmark::State &s) { keyAtEnd(s, wordsText(199990, false), pageAlias); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  tCpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::map<std::string, double> &t = reporter.times;
  for (const qsizetype n : lengths) {
    const std::string what = "a key at the end of " + std::to_string(n) + " characters, one line / broken";
    printRatio(t, what.c_str(), keyName(n, false).c_str(), keyName(n, true).c_str(), 3.0);
    if (t[keyName(n, false)] > 0)
      std::printf("  one line: %.0f ms of CPU a key (goal: near 100 ms where the text is editable)\n",
                  t[keyName(n, false)]);
  }
  printRatio(t, "a key on the Tags page, 40,000 short tags / plain words", "tagsPage/shortTags/199990",
             "tagsPage/words/199990", 2.0);
  printRatio(t, "a key on the Tags page, alias tags / plain words", "tagsPage/aliasTags/199990",
             "tagsPage/words/199990", 2.0);
  benchmark::Shutdown();
  return 0;
}
