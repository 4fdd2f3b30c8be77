// A cell hint over a long book text: a 300,000-character text with a tag every 50 characters,
// measured and painted as the hint window does, against one split of the same text at blanks.
// The 400-pixel cut ends the layout early, so the cost is the splitting into items.
// Prints the times and their ratio. Then a list cell's hint over a translation of 20,000,000
// characters against one of 8,000, both longer than a hint shows: the text read and measured
// as hovering does, whose cost should not grow with the text.
#include "Lexm_benchSupport.h"

#include "core/view/Lexm_hint.h"
#include "core/view/Lexm_hintWindow.h"
#include "core/view/Lexm_treeProcs.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QToolTip>

#include <cstdio>

static QString bookText() {
  static const QString text = [] {
    const QStringList tags{"<b>", "</b>", "<font color='255'>", "</font>",
                           "<i>", "</i>", "<alias=Player>",     "<br>"};
    QString t;
    int tag = 0;
    while (t.size() < 300000) {
      t += QStringLiteral("the quiet river kept its course past the ");
      t += tags[tag++ % tags.size()];
      t += QLatin1Char(' ');
    }
    return t;
  }();
  return text;
}

static void BM_SplitAtBlanks(benchmark::State &state) {
  const QString text = bookText();
  for (auto _ : state) {
    QStringList parts = text.split(QLatin1Char(' '));
    benchmark::DoNotOptimize(parts);
  }
}
BENCHMARK(BM_SplitAtBlanks)->Unit(benchmark::kMillisecond);

static void BM_HintMeasureAndPaint(benchmark::State &state) {
  const QString text = bookText();
  TLexmHint hint;
  QImage image(520, 520, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    const QRect r = hint.CalcHintRect(0, text);
    QPainter p(&image);
    tQtHintCanvas canvas(hint.font(), QToolTip::palette().color(QPalette::ToolTipText), &p);
    rHintRect paint{hint.GlobalTipParam.SideBorder,
                    hint.GlobalTipParam.TopBorder + hint.GlobalTipParam.FirstLineHeight,
                    r.width() - hint.GlobalTipParam.SideBorder, r.height()};
    rGlobalTipParam tip = hint.GlobalTipParam;
    renderHint(canvas, text, paint, 0, 1.0, tip);
    benchmark::DoNotOptimize(paint);
  }
}
BENCHMARK(BM_HintMeasureAndPaint)->Unit(benchmark::kMillisecond);

static void hoverHint(benchmark::State &state, qsizetype chars) {
  const QString text =
      QStringLiteral("the quiet river kept its course ").repeated(chars / 32 + 1).left(chars);
  const auto e = tSkyStr::init(QStringLiteral("river"), text, 0, 1, 0, {}, {}, nullptr, false);
  TLexmHint hint;
  for (auto _ : state) {
    const QRect r = hint.CalcHintRect(0, vtHintText(*e, vtColTrans));
    benchmark::DoNotOptimize(r);
  }
}
static void BM_HoverHugeTranslation(benchmark::State &state) {
  hoverHint(state, 20'000'000);
}
static void BM_HoverShortTranslation(benchmark::State &state) {
  hoverHint(state, 8'000);
}
BENCHMARK(BM_HoverHugeTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverShortTranslation)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  useOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::map<std::string, double> times = runAndTime();
  const double split = times["BM_SplitAtBlanks"];
  const double hint = times["BM_HintMeasureAndPaint"];
  if (split > 0 && hint > 0)
    std::printf("cell hint over %lld characters, measured and painted: %.2f ms; one split at blanks %.2f ms: "
                "%.2fx the split (at most 3)\n",
                static_cast<long long>(bookText().size()), hint, split, hint / split);
  const double huge = times["BM_HoverHugeTranslation"];
  const double brief = times["BM_HoverShortTranslation"];
  if (huge > 0 && brief > 0)
    std::printf("hint of a hovered translation of 20,000,000 characters: %.2f ms; of 8,000 %.2f ms: "
                "%.2fx (about 1: the hint reads only what it can show)\n",
                huge, brief, huge / brief);
  benchmark::Shutdown();
  return 0;
}
