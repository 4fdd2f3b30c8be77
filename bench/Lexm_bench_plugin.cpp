// Plugin reading and writing against the bare work they cannot avoid, in one run:
// - a generated 50 MB plugin (100,000 records in groups of 1,000, every tenth compressed)
//   read into the tree, against reading the file and inflating its compressed records
//   alone (target: 2 times at most);
// - the same tree rebuilt and written with every text changed, against deflating its parsed
//   compressed records plus one write of the file (target: 2 times at most);
// - Campfire.esm read into the tree, against a walk of its group and record headers alone
//   (aim: 5 times at most).
#include "core/Lexm_byteReader.h"
#include "core/Lexm_codepage.h"
#include "core/Lexm_compress.h"
#include "core/Lexm_files.h"
#include "gamedata/Lexm_espRead.h"
#include "gamedata/Lexm_espWrite.h"
#include "gamedata/Lexm_recordDefs.h"

#include "Lexm_benchPlugins.h"
#include "Lexm_benchSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

constexpr int recordCount = 100000;
constexpr int perGroup = 1000;

struct tGenerated {
  QTemporaryDir dir;
  QString path;
  QByteArray bytes;
  std::vector<std::pair<qsizetype, qsizetype>> packed; // compressed records: stream start, length
  std::vector<quint32> originals;
};

QByteArray words(std::mt19937 &rng, int length) {
  static const char *w[] = {"the ",   "dragon ", "sword ",   "of ",   "Whiterun ",
                            "quest ", "gold ",   "ancient ", "frost "};
  std::uniform_int_distribution<int> pick(0, 8);
  QByteArray out;
  while (out.size() < length)
    out += w[pick(rng)];
  out.truncate(length);
  return out + '\0';
}

// Books (EDID, FULL, DESC, DATA), misc items without text (EDID, DATA, MODL) and statics
// (skipped), about 500 bytes a record; every tenth record is a compressed book.
const tGenerated &generated() {
  static tGenerated g = [] {
    tGenerated r;
    std::mt19937 rng(11);
    QByteArray out = generatedTes4Record();
    const QByteArray binary(200, '\x11');
    for (int grp = 0; grp < recordCount / perGroup; ++grp) {
      QByteArray group;
      for (int i = 0; i < perGroup; ++i) {
        const int n = grp * perGroup + i;
        QByteArray data;
        putPluginField(data, "EDID", "Item" + QByteArray::number(n) + '\0');
        const char *sig = "BOOK";
        quint32 flags = 0;
        if (n % 10 == 0 || n % 3 == 0) {
          putPluginField(data, "FULL", words(rng, 30));
          putPluginField(data, "DESC", words(rng, 220));
          putPluginField(data, "DATA", binary);
        } else if (n % 3 == 1) {
          sig = "MISC";
          putPluginField(data, "DATA", binary);
          putPluginField(data, "MODL", words(rng, 240));
        } else {
          sig = "STAT";
          putPluginField(data, "MODL", words(rng, 240));
          putPluginField(data, "DATA", binary);
        }
        if (n % 10 == 0) {
          flags = espCompressedFlag;
          r.originals.push_back(quint32(data.size()));
          data = packedRecordData(data, 9);
        }
        const qsizetype at = out.size() + 24 + group.size() + 24;
        putRecordHeader(group, sig, quint32(data.size()), flags, quint32(0x01000000 + n));
        if (flags)
          r.packed.push_back({at + 4, data.size() - 4});
        group += data;
      }
      putRecordHeader(out, "GRUP", quint32(24 + group.size()), 0, 0);
      out.replace(out.size() - 16, 4, "BOOK");
      out += group;
    }
    r.bytes = out;
    r.path = r.dir.path() + QStringLiteral("/bench.esp");
    saveBytesAtomic(r.path, out);
    return r;
  }();
  return g;
}

QString campfirePath() {
  return QStringLiteral(LEXMORA_BENCH_TESTDATA "/plugins/campfire/Campfire.esm");
}

void BM_PluginRead(benchmark::State &state) {
  readTreeLoop(state, {generated().path});
}
BENCHMARK(BM_PluginRead)->Unit(benchmark::kMillisecond);

void BM_FileAndInflate(benchmark::State &state) {
  const tGenerated &g = generated();
  for (auto _ : state) {
    QFile f(g.path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    for (size_t i = 0; i < g.packed.size(); ++i) {
      QByteArray out;
      inflateExact(bytes.constData() + g.packed[i].first, g.packed[i].second, g.originals[i], out);
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_FileAndInflate)->Unit(benchmark::kMillisecond);

// The tree with every text changed, ready for the write.
void changeEveryText() {
  clearEsp();
  readEspPlain(generated().path);
  const rCodepage cp = codepageByNumber(1252);
  pluginTree.forEach([&cp](const tEspNode &n) {
    if (trecord *r = n.record())
      for (auto &f : r->fList)
        if (f->params.contains(sfieldParam::isString))
          f->updateBuffer(QStringLiteral("x"), QStringLiteral("Translated text of the field"), cp);
  });
}

void BM_PluginWrite(benchmark::State &state) {
  changeEveryText();
  QTemporaryDir dir;
  const QString out = dir.path() + QStringLiteral("/out.esp");
  for (auto _ : state)
    if (!writeEspFile(out)) {
      state.SkipWithError("not written");
      break;
    }
  clearEsp();
}
BENCHMARK(BM_PluginWrite)->Unit(benchmark::kMillisecond);

void BM_DeflateAndWrite(benchmark::State &state) {
  changeEveryText();
  std::vector<QByteArray> plain;
  pluginTree.forEach([&plain](const tEspNode &n) {
    if (const trecord *r = n.record(); r && r->compressed && !r->rawRec) {
      QByteArray b;
      for (const auto &f : r->fList) {
        if (f->rawRun)
          b += f->buffer; // fields no rule reads, headers included
        else
          putPluginField(b, f->header.name.data(), f->buffer);
      }
      plain.push_back(b);
    }
  });
  clearEsp();
  QTemporaryDir dir;
  const QString out = dir.path() + QStringLiteral("/out.esp");
  const QByteArray file = generated().bytes;
  for (auto _ : state) {
    for (const QByteArray &b : plain)
      benchmark::DoNotOptimize(deflateBytes(b, 9).data());
    saveBytesAtomic(out, file);
  }
}
BENCHMARK(BM_DeflateAndWrite)->Unit(benchmark::kMillisecond);

void BM_CampfireRead(benchmark::State &state) {
  if (skipWithoutRealFiles(state, {campfirePath()}))
    return;
  readTreeLoop(state, {campfirePath()});
}
BENCHMARK(BM_CampfireRead)->Unit(benchmark::kMicrosecond);

void BM_CampfireHeaderWalk(benchmark::State &state) {
  if (skipWithoutRealFiles(state, {campfirePath()}))
    return;
  for (auto _ : state) {
    QFile f(campfirePath());
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    tByteReader r(bytes);
    int headers = 0;
    while (!r.atEnd()) {
      const bool grup = std::memcmp(r.take(4), "GRUP", 4) == 0;
      const quint32 size = r.u32();
      r.skip(16);
      if (!grup)
        r.skip(size);
      ++headers;
    }
    benchmark::DoNotOptimize(headers);
  }
}
BENCHMARK(BM_CampfireHeaderWalk)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  loadBuiltInRules();
  generated();
  std::printf("generated plugin: %lld bytes, %d records, %zu compressed\n",
              static_cast<long long>(generated().bytes.size()), recordCount, generated().packed.size());
  std::map<std::string, double> times = runAndTime();
  printRatio(times, "50 MB plugin read / file read and inflate", "BM_PluginRead", "BM_FileAndInflate", 2);
  printRatio(times, "50 MB plugin write / deflate and one write", "BM_PluginWrite", "BM_DeflateAndWrite", 2);
  printRatio(times, "Campfire.esm read / header walk", "BM_CampfireRead", "BM_CampfireHeaderWalk", 5);
  benchmark::Shutdown();
  return 0;
}
