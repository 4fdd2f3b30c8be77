// The XML exchange file at the size of a big add-on: 200,000 strings loaded, 200,000 in the file.
// Importing it (read the whole document into entries, sort, drop duplicates, translate exactly)
// against reading the same file with QXmlStreamReader alone into the same entries plus one
// exact-translation pass over them: at most 2 times. Exporting (gather, check every text, write,
// commit) against writing the same elements alone: at most 2 times.
// A translation that multiplies: loaded plugin strings of one source "a" and a file of one
// String from "a" into a long Dest, imported, exported and searched and replaced (x into y);
// against the same road with a Dest of one character. 2,000 strings and 400,000 characters:
// every string used to take the text (800 MB exported); 124,000 strings and 900,000
// characters: each string checked the whole text (two minutes). Run one shape alone
// (--benchmark_filter=Multiplied2000) under /usr/bin/time -v for its peak memory.
#include "Lexm_benchSupport.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_sortedLists.h"
#include "dictionary/Lexm_dictJob.h"
#include "dictionary/Lexm_exactTranslate.h"
#include "dictionary/Lexm_searchReplace.h"
#include "gamedata/Lexm_espRecord.h"
#include "dictionary/Lexm_xmlExport.h"
#include "dictionary/Lexm_xmlImport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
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
// Owned, not leaked: its destruction at exit removes its folder from the temporary folder.
const rFixture &fixture() {
  static const std::unique_ptr<rFixture> f = [] {
    auto r = std::make_unique<rFixture>();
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

// ---- a translation that multiplies ----------------------------------------------------------

// Loaded strings of source "a", each linked to a plugin field that allows no line break (as a
// FULL), and an exchange file of one String "a" whose Dest is destChars long.
struct rMultiplied {
  QTemporaryDir dir;
  QString file;
  QString exportFile;
  trecord rec;
  tSkyStrLists strings;
};

std::unique_ptr<rMultiplied> multiplied(int strings, int destChars) {
  auto r = std::make_unique<rMultiplied>();
  auto field = std::make_unique<tField>();
  field->header.name = {'F', 'U', 'L', 'L'};
  field->hasCR = false;
  tField *full = field.get();
  r->rec.fList.push_back(std::move(field));
  for (int i = 0; i < strings; ++i) {
    r->strings[0].push_back(tSkyStr::init(QStringLiteral("a"), QStringLiteral("a"), 0, quint32(i), 99, {}, {},
                                          nullptr, true));
    r->strings[0].back()->esp = {&r->rec, full};
  }
  r->file = r->dir.filePath(QStringLiteral("multiplied.xml"));
  r->exportFile = r->dir.filePath(QStringLiteral("out.xml"));
  QFile f(r->file);
  if (!f.open(QIODevice::WriteOnly) ||
      f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VKBXMLRessources><Content><String "
              "List=\"0\"><Source>a</Source><Dest>" +
              QByteArray(destChars, 'x') + "</Dest></String></Content></VKBXMLRessources>") < 0)
    std::fprintf(stderr, "cannot write the bench file\n");
  return r;
}

// Import, export and replace over the shape; the loaded strings are the shape's own for the
// run, and untranslated again before each.
void runMultiplied(benchmark::State &state, int strings, int destChars) {
  const std::unique_ptr<rMultiplied> shape = multiplied(strings, destChars);
  std::swap(stringLists, shape->strings);
  const rSearchData xIntoY{QStringLiteral("x"), QStringLiteral("y"), scopeAll, methodReplaceInTrans, true};
  for (auto _ : state) {
    state.PauseTiming();
    for (auto &sk : stringLists[0]) {
      sk->resetStatus({}, anyStatus);
      sk->setTrans(sk->gS);
    }
    state.ResumeTiming();
    importXml(shape->file, noDictJobHooks());
    benchmark::DoNotOptimize(exportXml(shape->exportFile));
    benchmark::DoNotOptimize(replaceInTable(0, xIntoY));
  }
  std::swap(stringLists, shape->strings);
}

void BM_Multiplied2000(benchmark::State &state) {
  runMultiplied(state, 2000, 400000);
}
void BM_OneCharacter2000(benchmark::State &state) {
  runMultiplied(state, 2000, 1);
}
void BM_Multiplied124000(benchmark::State &state) {
  runMultiplied(state, 124000, 900000);
}
void BM_OneCharacter124000(benchmark::State &state) {
  runMultiplied(state, 124000, 1);
}

} // namespace

BENCHMARK(BM_Multiplied2000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OneCharacter2000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Multiplied124000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OneCharacter124000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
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
  printRatio(t, "2,000 strings: a 400,000-character Dest/a one-character Dest ratio",
             "BM_Multiplied2000", "BM_OneCharacter2000", 100.0);
  printRatio(t, "124,000 strings: a 900,000-character Dest/a one-character Dest ratio",
             "BM_Multiplied124000", "BM_OneCharacter124000", 20.0);
  return 0;
}
