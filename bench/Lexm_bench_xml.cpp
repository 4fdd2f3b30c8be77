// The XML exchange file at the size of a big add-on: 200,000 strings loaded, 200,000 in the file.
// Importing it (read the whole document into entries, sort, drop duplicates, translate exactly)
// against reading the same file with QXmlStreamReader alone into the same entries plus one
// exact-translation pass over them: at most 2 times. Exporting (gather, check every text, write,
// commit) against writing the same elements alone: at most 2 times.
#include "Lexm_benchSupport.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_sortedLists.h"
#include "dictionary/Lexm_dictJob.h"
#include "dictionary/Lexm_exactTranslate.h"
#include "dictionary/Lexm_xmlExport.h"
#include "dictionary/Lexm_xmlImport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <random>

namespace {

constexpr int stringCount = 200000;

struct rFixture {
  QTemporaryDir dir;
  QString file;
  QString exportFile;
};

const sStrParams anyStatus{sStrParam::translated, sStrParam::incompleteTrans, sStrParam::validated};

// The loaded add-on, every string translated, 4 in 5 in STRINGS; the file is its export.
const rFixture &fixture() {
  static rFixture *f = [] {
    auto *r = new rFixture;
    std::mt19937 rng(5);
    currentAddon = QStringLiteral("Bench.esp");
    sourceLang = QStringLiteral("english");
    destLang = QStringLiteral("french");
    for (int i = 0; i < stringCount; ++i) {
      const int roll = int(rng() % 20);
      const int t = roll < 16 ? 0 : roll < 19 ? 1 : 2;
      const QString source = randomText(rng, i);
      stringLists[size_t(t)].push_back(tSkyStr::init(
          source, QStringLiteral("fr ") + source, t, quint32(i), 0,
          {i % 10 == 0 ? sStrParam::incompleteTrans : sStrParam::translated}, {}, nullptr, true));
    }
    r->file = r->dir.filePath(QStringLiteral("bench.xml"));
    r->exportFile = r->dir.filePath(QStringLiteral("out.xml"));
    if (!exportXml(r->file))
      std::fprintf(stderr, "cannot write the bench file\n");
    return r;
  }();
  return *f;
}

void clearStatuses() {
  for (tSkyStrList &l : stringLists)
    for (auto &sk : l)
      sk->resetStatus({}, anyStatus);
}

void restoreStatuses() {
  for (tSkyStrList &l : stringLists)
    for (auto &sk : l)
      if (sk->sparams.empty())
        sk->resetStatus({sStrParam::translated}, {});
}

void BM_ImportXml(benchmark::State &state) {
  const rFixture &f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    clearStatuses();
    state.ResumeTiming();
    importXml(f.file, noDictJobHooks());
  }
  restoreStatuses();
}

// The reader alone building the same entries, the lists put in look-up order and one
// exact-translation pass per table.
void BM_ReadAndTranslate(benchmark::State &state) {
  const rFixture &f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    clearStatuses();
    state.ResumeTiming();
    QFile file(f.file);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(file.readAll());
    tSkyStrLists lists;
    int list = 0;
    sStrParams status;
    QString source;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement)
        continue;
      if (xml.name() == QLatin1StringView("String")) {
        list = xml.attributes().value(QStringLiteral("List")).toInt();
        status = {sStrParam::translated};
        if (xml.attributes().value(QStringLiteral("Partial")) == QLatin1StringView("1"))
          status.include(sStrParam::incompleteTrans);
      } else if (xml.name() == QLatin1StringView("Source")) {
        source = xml.readElementText();
      } else if (xml.name() == QLatin1StringView("Dest") && list >= 0 && list <= 2) {
        lists[size_t(list)].push_back(
            tSkyStr::init(source, xml.readElementText(), list, 0, 0, status, {}, nullptr, true));
      }
    }
    for (int t = 0; t < 3; ++t) {
      sortList(lists[size_t(t)], cmpStringFull);
      benchmark::DoNotOptimize(exactTranslateList(lists[size_t(t)], stringLists[size_t(t)]));
    }
    state.PauseTiming();
    lists = {};
    state.ResumeTiming();
  }
  restoreStatuses();
}

void BM_ExportXml(benchmark::State &state) {
  const rFixture &f = fixture();
  for (auto _ : state)
    benchmark::DoNotOptimize(exportXml(f.exportFile));
}

// The same elements written alone, in list order, to the same file.
void BM_WriteElements(benchmark::State &state) {
  const rFixture &f = fixture();
  for (auto _ : state) {
    QFile file(f.exportFile);
    file.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("VKBXMLRessources"));
    w.writeStartElement(QStringLiteral("Content"));
    for (const tSkyStrList &l : stringLists)
      for (const auto &sk : l) {
        w.writeStartElement(QStringLiteral("String"));
        w.writeAttribute(QStringLiteral("List"), QString::number(sk->listIndex));
        if (sk->has(sStrParam::incompleteTrans))
          w.writeAttribute(QStringLiteral("Partial"), QStringLiteral("1"));
        w.writeTextElement(QStringLiteral("Source"), sk->gS);
        w.writeTextElement(QStringLiteral("Dest"), sk->gTrans);
        w.writeEndElement();
      }
    w.writeEndDocument();
    file.close();
  }
}

} // namespace

BENCHMARK(BM_ReadAndTranslate)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ImportXml)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_WriteElements)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ExportXml)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  keepFreedMemoryMapped();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  std::map<std::string, double> t = runAndTime();
  printRatio(t, "XML import/(read+construct+exact translation) ratio", "BM_ImportXml", "BM_ReadAndTranslate",
             2.0);
  printRatio(t, "XML export/(write the elements) ratio", "BM_ExportXml", "BM_WriteElements", 2.0);
  return 0;
}
