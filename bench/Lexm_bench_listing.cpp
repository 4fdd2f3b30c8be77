// The script listing: scanning a generated listing of 100,000 lines for the highlighter
// against lower-casing the same lines, the parts of a fold-click rebuild of a script of
// 100,000 instructions (generation, setText, restoring the top line), and a function of
// 16,000 casts over 16,000 locals against as many assignments, whose lines need no type.
#include "Lexm_benchSupport.h"

#include "papyrus/Lexm_papyrusScanner.h"
#include "papyrus/Lexm_pexListing.h"
#include "papyrus/view/Lexm_papyrusLexer.h"
#include "papyrus/view/Lexm_pexListingView.h"

#include <QApplication>
#include <QFile>
#include <Qsci/qsciscintilla.h>
#include <cstring>
#include <map>

namespace {

constexpr int instructionCount = 100000;

// One object, one state, functions of 100 instructions each of the common kinds.
tPexScript &bigScript() {
  static tPexScript sc = [] {
    tPexScript s;
    for (const char *t :
         {"::temp0", "akActor", "Debug", "Trace", "OnInit reached", "GetActorValue", "Health"})
      s.pexStringTable.push_back({QString::fromLatin1(t), {}, true, false});
    auto obj = std::make_unique<TpexObject>();
    obj->name = QStringLiteral("BigScript");
    obj->parentClassName = QStringLiteral("Quest");
    TPexState st;
    const auto ident = [](quint16 i) {
      TpexVarData v;
      v.ident = pexIdentifier;
      v.index = i;
      return v;
    };
    for (int f = 0; f < instructionCount / 100; ++f) {
      TpexFunc fn;
      fn.name = QStringLiteral("Step%1").arg(f);
      fn.rtype = QStringLiteral("None");
      fn.locals.push_back({QStringLiteral("::temp0"), QStringLiteral("Float")});
      for (int i = 0; i < 100; ++i) {
        fn.addInstruction(i % 2 ? 23 : 15);
        if (i % 2) {
          fn.addArg() = ident(3);
          fn.addArg() = ident(2);
          fn.addArg() = ident(0);
          fn.addArg().ident = pexInteger;
          TpexVarData str;
          str.ident = pexString;
          str.index = 4;
          fn.addArg() = str;
        } else {
          fn.addArg() = ident(0);
          fn.addArg() = ident(1);
          fn.addArg() = ident(6);
        }
      }
      st.func.push_back(std::move(fn));
    }
    obj->states.push_back(std::move(st));
    s.pexObjects.push_back(std::move(obj));
    s.fileSize = 16 * instructionCount; // what a compiled script of these takes
    return s;
  }();
  return sc;
}

constexpr int castCount = 16000;

// One function of castCount locals of one name and castCount instructions of code (casts or
// assignments) whose target is no local: each cast's type is asked for in vain.
tPexScript castScript(quint8 code) {
  tPexScript s;
  for (const char *t : {"::temp0", "akOther", "Actor"})
    s.pexStringTable.push_back({QString::fromLatin1(t), {}, true, false});
  auto obj = std::make_unique<TpexObject>();
  TPexState st;
  TpexFunc fn;
  fn.rtype = QStringLiteral("None");
  for (int i = 0; i < castCount; ++i)
    fn.locals.push_back({QStringLiteral("::temp0"), QStringLiteral("Actor")});
  for (int i = 0; i < castCount; ++i) {
    fn.addInstruction(code);
    for (quint16 index : {1, 0}) {
      TpexVarData &v = fn.addArg();
      v.ident = pexIdentifier;
      v.index = index;
    }
  }
  st.func.push_back(std::move(fn));
  obj->states.push_back(std::move(st));
  s.pexObjects.push_back(std::move(obj));
  s.fileSize = 11 * castCount; // four bytes a local, seven an instruction
  return s;
}

void generate(benchmark::State &state, tPexScript &sc) {
  QStringList lines;
  for (auto _ : state) {
    pexGenerateListing(sc, lines);
    benchmark::DoNotOptimize(lines.size());
  }
}

void listCode(benchmark::State &state, quint8 code) {
  tPexScript sc = castScript(code);
  generate(state, sc);
}

void BM_ListCasts(benchmark::State &state) {
  listCode(state, 14);
}
BENCHMARK(BM_ListCasts)->Unit(benchmark::kMillisecond);

void BM_ListAssigns(benchmark::State &state) {
  listCode(state, 13);
}
BENCHMARK(BM_ListAssigns)->Unit(benchmark::kMillisecond);

// One function of 65,535 compares of a string of textLength characters, as a compiled script
// of them holds: a listing of long lines up to its room, or of short ones.
tPexScript &comparesScript(int textLength) {
  static std::map<int, tPexScript> scripts;
  tPexScript &s = scripts[textLength];
  if (!s.pexObjects.empty())
    return s;
  s.pexStringTable.push_back({QStringLiteral("::temp0"), {}, true, false});
  s.pexStringTable.push_back({QString(textLength, u'x'), {}, true, false});
  s.pexStringTable.push_back({QStringLiteral("a"), {}, true, false});
  auto obj = std::make_unique<TpexObject>();
  TPexState st;
  TpexFunc fn;
  fn.name = QStringLiteral("F");
  fn.rtype = QStringLiteral("None");
  for (int i = 0; i < 65535; ++i) {
    fn.addInstruction(15);
    for (quint16 index : {0, 1, 2}) {
      TpexVarData &v = fn.addArg();
      v.ident = index == 1 ? pexString : pexIdentifier;
      v.index = index;
    }
  }
  st.func.push_back(std::move(fn));
  obj->states.push_back(std::move(st));
  s.pexObjects.push_back(std::move(obj));
  s.fileSize = 11 * 65535 + textLength; // an opcode and three 3-byte values each
  return s;
}

// Shown as the window shows it, highlighted, then scrolled to the last line.
void showCompares(benchmark::State &state, int textLength) {
  tPexScript &sc = comparesScript(textLength);
  QStringList lines;
  pexGenerateListing(sc, lines);
  QsciScintilla view;
  pexSetupListingView(&view);
  view.setLexer(new tPapyrusLexer(&view));
  view.resize(1000, 600);
  view.show();
  for (auto _ : state) {
    pexShowListing(&view, lines, 1);
    view.repaint();
    pexSetTopLine(&view, view.lines());
    view.repaint();
    QApplication::processEvents();
  }
}

// 40,000 calls that each pass one 60,000-character string, some 980 KB as a file: the
// listing fills its room with lines of the shortened text.
tPexScript &callFloodScript() {
  static tPexScript s = [] {
    tPexScript sc;
    QString text;
    for (int i = 0; text.size() < 60000; ++i)
      text += QStringLiteral("Word%1 ").arg(i % 97);
    for (const QString &t : {QStringLiteral("Show"), QStringLiteral("Debug"), QStringLiteral("::NoneVar"), text})
      sc.pexStringTable.push_back({t, {}, true, false});
    auto obj = std::make_unique<TpexObject>();
    TPexState st;
    TpexFunc fn;
    fn.name = QStringLiteral("F");
    fn.rtype = QStringLiteral("None");
    for (int i = 0; i < 40000; ++i) {
      fn.addInstruction(23);
      for (quint16 index : {0, 1, 2}) {
        TpexVarData &v = fn.addArg();
        v.ident = pexIdentifier;
        v.index = index;
      }
      TpexVarData &count = fn.addArg();
      count.ident = pexInteger;
      count.intValue = 1;
      TpexVarData &str = fn.addArg();
      str.ident = pexString;
      str.index = 3;
    }
    st.func.push_back(std::move(fn));
    obj->states.push_back(std::move(st));
    sc.pexObjects.push_back(std::move(obj));
    sc.fileSize = 23 * 40000 + 60000; // an opcode, four 3-byte values and an integer each
    return sc;
  }();
  return s;
}

// The listing made straight into the view, as the script page builds it.
void feedListing(QsciScintilla &view, tPexScript &sc) {
  tPexListingFeed feed(&view);
  pexGenerateListing(sc, [&feed](const QString &line) { feed.add(line); });
  feed.finish(1);
}

void BM_FeedCallFlood(benchmark::State &state) {
  QsciScintilla view;
  pexSetupListingView(&view);
  view.setLexer(new tPapyrusLexer(&view));
  view.resize(1000, 600);
  view.show();
  for (auto _ : state) {
    feedListing(view, callFloodScript());
    view.repaint();
  }
}
BENCHMARK(BM_FeedCallFlood)->Unit(benchmark::kMillisecond);

void BM_GenerateCallFlood(benchmark::State &state) {
  generate(state, callFloodScript());
}
BENCHMARK(BM_GenerateCallFlood)->Unit(benchmark::kMillisecond);

// The resident size now and at its peak since the last reset, in MiB (Linux).
double residentMiB(const char *field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// The growth of the resident size at the peak of showing the call flood's listing in a new
// view, the script already read (goal: 64 MiB); measured before any benchmark has left freed
// heap mapped.
void printCallFloodPeak() {
  tPexScript &sc = callFloodScript();
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
    return;
  clear.close();
  const double before = residentMiB("VmRSS:");
  {
    QsciScintilla view;
    pexSetupListingView(&view);
    view.setLexer(new tPapyrusLexer(&view));
    view.resize(1000, 600);
    view.show();
    feedListing(view, sc);
    view.repaint();
    const double peak = residentMiB("VmHWM:") - before;
    std::printf("listing of 40,000 calls passing one 60,000-character string (%lld characters): peak "
                "growth %.1f MiB, %.1f MiB held (goal: 64 MiB)\n",
                static_cast<long long>(view.length()), peak, residentMiB("VmRSS:") - before);
  }
}

void BM_GenerateLongLines(benchmark::State &state) {
  generate(state, comparesScript(1000));
}
BENCHMARK(BM_GenerateLongLines)->Unit(benchmark::kMillisecond);

void BM_ShowLongLines(benchmark::State &state) {
  showCompares(state, 1000);
}
BENCHMARK(BM_ShowLongLines)->Unit(benchmark::kMillisecond);

void BM_GenerateShortLines(benchmark::State &state) {
  generate(state, comparesScript(1));
}
BENCHMARK(BM_GenerateShortLines)->Unit(benchmark::kMillisecond);

void BM_ShowShortLines(benchmark::State &state) {
  showCompares(state, 1);
}
BENCHMARK(BM_ShowShortLines)->Unit(benchmark::kMillisecond);

const QStringList &bigListing() {
  static const QStringList lines = [] {
    QStringList l;
    pexGenerateListing(bigScript(), l);
    return l;
  }();
  return lines;
}

void BM_ScanListing(benchmark::State &state) {
  const QStringList &lines = bigListing();
  std::vector<tPexToken> tokens;
  for (auto _ : state) {
    TRangeState range = rsUnKnown;
    size_t n = 0;
    for (const QString &l : lines) {
      range = pexScanLine(l.constData(), int(l.size()), range, tokens);
      n += tokens.size();
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ScanListing)->Unit(benchmark::kMillisecond);

void BM_LowerListing(benchmark::State &state) {
  const QStringList &lines = bigListing();
  for (auto _ : state) {
    qsizetype n = 0;
    for (const QString &l : lines)
      n += l.toLower().size();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_LowerListing)->Unit(benchmark::kMillisecond);

void BM_GenerateListing(benchmark::State &state) {
  QStringList lines;
  for (auto _ : state) {
    pexGenerateListing(bigScript(), lines);
    benchmark::DoNotOptimize(lines.size());
  }
}
BENCHMARK(BM_GenerateListing)->Unit(benchmark::kMillisecond);

void BM_SetText(benchmark::State &state) {
  QsciScintilla view;
  pexSetupListingView(&view);
  view.resize(800, 600);
  for (auto _ : state)
    view.setText(bigListing().join(u'\n'));
}
BENCHMARK(BM_SetText)->Unit(benchmark::kMillisecond);

void BM_RestoreTopLine(benchmark::State &state) {
  QsciScintilla view;
  pexSetupListingView(&view);
  view.resize(800, 600);
  view.setText(bigListing().join(u'\n'));
  int line = 1;
  for (auto _ : state) {
    pexSetTopLine(&view, line);
    line = line % 90000 + 997;
  }
}
BENCHMARK(BM_RestoreTopLine)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  useOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  printCallFloodPeak();
  std::map<std::string, double> t = runAndTime();
  printRatio(t, "scanning 100,000 listing lines / lower-casing them", "BM_ScanListing", "BM_LowerListing",
             5.0);
  printRatio(t, "listing 16,000 casts over 16,000 locals / as many assignments", "BM_ListCasts",
             "BM_ListAssigns", 3.0);
  printRatio(t, "showing a listing of long lines up to its room, to its end / generating it",
             "BM_ShowLongLines", "BM_GenerateLongLines", 30.0);
  printRatio(t, "showing a listing of 65,535 short lines, to its end / generating it", "BM_ShowShortLines",
             "BM_GenerateShortLines", 12.0);
  printRatio(t, "filling the view with the listing of 40,000 calls passing one long string / generating it",
             "BM_FeedCallFlood", "BM_GenerateCallFlood", 20.0);
  std::printf(
      "fold-click rebuild of %d instructions: generation %.3f ms, setText %.3f ms, top line %.3f ms\n",
      instructionCount, t["BM_GenerateListing"], t["BM_SetText"], t["BM_RestoreTopLine"]);
  benchmark::Shutdown();
  return 0;
}
