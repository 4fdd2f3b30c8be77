// The script listing: scanning a generated listing of 100,000 lines for the highlighter
// against lower-casing the same lines, the parts of a fold-click rebuild of a script of
// 100,000 instructions (generation, setText, restoring the top line), and a function of
// 16,000 casts over 16,000 locals against as many assignments, whose lines need no type.
#include "Lexm_benchSupport.h"

#include "papyrus/Lexm_papyrusScanner.h"
#include "papyrus/Lexm_pexListing.h"
#include "papyrus/view/Lexm_pexListingView.h"

#include <QApplication>
#include <Qsci/qsciscintilla.h>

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

void listCode(benchmark::State &state, quint8 code) {
  tPexScript sc = castScript(code);
  QStringList lines;
  for (auto _ : state) {
    pexGenerateListing(sc, lines);
    benchmark::DoNotOptimize(lines.size());
  }
}

void BM_ListCasts(benchmark::State &state) {
  listCode(state, 14);
}
BENCHMARK(BM_ListCasts)->Unit(benchmark::kMillisecond);

void BM_ListAssigns(benchmark::State &state) {
  listCode(state, 13);
}
BENCHMARK(BM_ListAssigns)->Unit(benchmark::kMillisecond);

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
  std::map<std::string, double> t = runAndTime();
  printRatio(t, "scanning 100,000 listing lines / lower-casing them", "BM_ScanListing", "BM_LowerListing",
             5.0);
  printRatio(t, "listing 16,000 casts over 16,000 locals / as many assignments", "BM_ListCasts",
             "BM_ListAssigns", 3.0);
  std::printf(
      "fold-click rebuild of %d instructions: generation %.3f ms, setText %.3f ms, top line %.3f ms\n",
      instructionCount, t["BM_GenerateListing"], t["BM_SetText"], t["BM_RestoreTopLine"]);
  benchmark::Shutdown();
  return 0;
}
