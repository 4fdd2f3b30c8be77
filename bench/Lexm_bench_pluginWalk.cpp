// The plugin reader against the least work a read can do, and its memory on a plain plugin:
// - the real add-on plugins (Campfire.esm, LastSeed.esp, Blank.esm) read into the tree,
//   against a minimal walk that reads each file, visits every group, record and field header
//   and inflates the compressed records (target: 3 times at most);
// - a generated plain plugin shaped like the game's own (records nested six groups deep, one
//   in twenty compressed, about one text field per five records) read into the tree: the
//   growth of the resident size at the read's peak against the file (goal: 1.5 times the
//   file plus 16 MB at most), measured in this program started afresh to do nothing but the
//   read, and the read's time against reading the file and inflating.
//   25 MB by default; LEXMORA_BENCH_PLAIN_MB=266 gives the game's size for a manual run. Also
//   the resident size once the plugin is closed and the heap tidied, as after Close all;
// - a compressed record inflating to 100 MB of empty fields, alone and behind one FULL: the
//   growth of the resident size at the read's peak (goal: the inflated data plus 64 MiB);
// - a plugin of 1 MB whose compressed records make just under the field objects its size
//   allows, each a one-letter FULL: the growth at the peak of its load (read and entries) and
//   of its export (goal: 64 MiB plus twice the inflated data);
// - records the localized and compare reads mostly drop (57,000 empty FULL before 8,000
//   string IDs; 57,000 EDID before 8,000 FULL texts; 32 of them compressed into about 25 KB):
//   each read, which reads or refuses the file, against the walk (target: 3 times at most).
#include "core/Lexm_byteReader.h"
#include "core/Lexm_compress.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_heap.h"
#include "core/Lexm_host.h"
#include "gamedata/Lexm_espRead.h"
#include "gamedata/Lexm_espStrings.h"
#include "gamedata/Lexm_espWrite.h"
#include "gamedata/Lexm_recordDefs.h"

#include "Lexm_benchPlugins.h"
#include "Lexm_benchSupport.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>

namespace {

const QStringList &realPlugins() {
  static const QStringList paths = [] {
    QStringList p;
    for (const char *name : {"campfire/Campfire.esm", "campfire/LastSeed.esp", "testing-plugins/Blank.esm"})
      p << QStringLiteral(LEXMORA_BENCH_TESTDATA "/plugins/") + QLatin1String(name);
    return p;
  }();
  return paths;
}

QByteArray readWhole(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every field header of the record data, XXXX sizes followed.
int walkFields(const char *data, qsizetype size) {
  tByteReader r(data, size);
  int fields = 0;
  quint32 pending = 0;
  while (!r.atEnd()) {
    const bool xxxx = std::memcmp(r.take(4), "XXXX", 4) == 0;
    const quint16 small = r.u16();
    const char *body = r.take(pending ? qsizetype(pending) : qsizetype(small));
    pending = xxxx ? tByteReader(body, 4).u32() : 0;
    ++fields;
  }
  return fields;
}

// Every group, record and field header of a file, the compressed records inflated.
int walkPlugin(const QByteArray &bytes) {
  tByteReader r(bytes);
  int fields = 0;
  while (!r.atEnd()) {
    const bool grup = std::memcmp(r.take(4), "GRUP", 4) == 0;
    const quint32 size = r.u32();
    const quint32 flags = r.u32();
    r.skip(12);
    if (grup)
      continue;
    const char *data = r.take(size);
    QByteArray plain;
    if (!isCompressedFlag(flags))
      fields += walkFields(data, size);
    else if (size > 4 && inflateExact(data + 4, size - 4, tByteReader(data, 4).u32(), plain))
      fields += walkFields(plain.constData(), plain.size());
  }
  return fields;
}

void walkLoop(benchmark::State &state, const QStringList &paths) {
  for (auto _ : state) {
    int fields = 0;
    for (const QString &path : paths)
      fields += walkPlugin(readWhole(path));
    benchmark::DoNotOptimize(fields);
  }
}

void BM_RealPluginsRead(benchmark::State &state) {
  if (skipWithoutRealFiles(state, realPlugins()))
    return;
  readTreeLoop(state, realPlugins());
}
BENCHMARK(BM_RealPluginsRead)->Unit(benchmark::kMicrosecond);

void BM_RealPluginsWalk(benchmark::State &state) {
  if (skipWithoutRealFiles(state, realPlugins()))
    return;
  walkLoop(state, realPlugins());
}
BENCHMARK(BM_RealPluginsWalk)->Unit(benchmark::kMicrosecond);

// ---- the generated plain plugin -----------------------------------------------------------

QByteArray textOf(std::mt19937 &rng, int length) {
  static const char *w[] = {"the ", "dragon ", "sword ", "of ", "frost ", "ancient ", "gold ", "road "};
  QByteArray out;
  while (out.size() < length)
    out += w[rng() % 8];
  out.truncate(length);
  return out + '\0';
}

// One record of the shape: a book with two texts (one in ten), a placed reference without
// text, or a static (never parsed); about 300 bytes on average.
QByteArray shapeRecord(std::mt19937 &rng, int n) {
  QByteArray data;
  const char *sig = "REFR";
  putPluginField(data, "EDID", "Obj" + QByteArray::number(n) + '\0');
  if (n % 10 == 0) {
    sig = "BOOK";
    putPluginField(data, "FULL", textOf(rng, 24));
    putPluginField(data, "DESC", textOf(rng, 200));
    putPluginField(data, "DATA", QByteArray(16, '\x02'));
    putPluginField(data, "MODL", textOf(rng, 40));
  } else if (n % 10 < 7) {
    putPluginField(data, "NAME", QByteArray(4, '\x03'));
    putPluginField(data, "DATA", QByteArray(24, '\x04'));
    putPluginField(data, "XSCL", QByteArray(4, '\x05'));
    putPluginField(data, "XLKR", QByteArray(8 + 8 * int(rng() % 20), '\x06'));
  } else {
    sig = "STAT";
    putPluginField(data, "OBND", QByteArray(12, '\x07'));
    putPluginField(data, "MODL", textOf(rng, 60 + int(rng() % 60)));
  }
  quint32 flags = 0;
  if (n % 20 == 7) {
    flags = espCompressedFlag;
    data = packedRecordData(data, 9);
  }
  QByteArray out;
  putRecordHeader(out, sig, quint32(data.size()), flags, quint32(0x01000000 + n));
  return out + data;
}

QByteArray grupOf(const char *label, quint32 type, const QByteArray &contents) {
  QByteArray out;
  putRecordHeader(out, "GRUP", quint32(24 + contents.size()), 0, 0);
  out.replace(8, 4, label, 4);
  out.replace(12, 4, QByteArray("\0\0\0\0", 4));
  out[12] = char(type);
  return out + contents;
}

// Groups nested six deep, five wide at each of the upper levels, forty-five records in each
// innermost group, until the file reaches about megabytes MB.
QByteArray generatePlain(int megabytes) {
  std::mt19937 rng(5);
  QByteArray out = generatedTes4Record();
  const qsizetype target = qsizetype(megabytes) * 1000 * 1000;
  int n = 0;
  while (out.size() < target) {
    QByteArray l1;
    for (int a = 0; a < 5; ++a) {
      QByteArray l2;
      for (int b = 0; b < 5; ++b) {
        QByteArray l3;
        for (int c = 0; c < 5; ++c) {
          QByteArray l4;
          for (int d = 0; d < 3; ++d) {
            QByteArray leaf;
            for (int e = 0; e < 45; ++e)
              leaf += shapeRecord(rng, n++);
            l4 += grupOf("\1\0\0\0", 9, leaf);
          }
          l3 += grupOf("\2\0\0\0", 6, l4);
        }
        l2 += grupOf("\3\0\0\0", 5, l3);
      }
      l1 += grupOf("\4\0\0\0", 4, l2);
    }
    out += grupOf("WRLD", 0, grupOf("\5\0\0\0", 1, l1));
  }
  return out;
}

struct tPlain {
  QTemporaryDir dir;
  QString path;
  qsizetype size = 0;
};

// Writes the generated plain plugin into r's folder.
void writePlain(tPlain &r) {
  const int mb = qEnvironmentVariableIntValue("LEXMORA_BENCH_PLAIN_MB");
  const QByteArray bytes = generatePlain(mb > 0 ? mb : 25);
  r.path = r.dir.path() + QStringLiteral("/plain.esp");
  r.size = bytes.size();
  saveBytesAtomic(r.path, bytes);
}

const tPlain &plainFile() {
  static tPlain p;
  static const bool written = (writePlain(p), true);
  Q_UNUSED(written);
  return p;
}

void BM_PlainRead(benchmark::State &state) {
  readTreeLoop(state, {plainFile().path});
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_PlainWalk(benchmark::State &state) {
  walkLoop(state, {plainFile().path});
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

// The resident size now and at its peak since the last reset, in MiB (Linux).
double residentMiB(const char *field) {
  const QList<QByteArray> lines = readWhole(QStringLiteral("/proc/self/status")).split('\n');
  for (const QByteArray &line : lines)
    if (line.startsWith(field))
      return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// Sets the peak resident size to the present one (Linux); false where it cannot.
bool resetResidentPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The argument that makes this program the process that measures one plain load.
constexpr const char *plainLoadArg = "--measure-plain-load";

// One plain load of the plugin at path, from an empty tree to the read tree, the file's read
// included, in a process that has done nothing before it but start.
void measurePlainLoad(const QString &path) {
  if (!resetResidentPeak())
    return;
  const double before = residentMiB("VmRSS:");
  if (!readEspPlain(path))
    return;
  const double peak = residentMiB("VmHWM:") - before;
  const double held = residentMiB("VmRSS:") - before;
  // Close all: the file's entries and tree go, then the heap is tidied as the window does
  // once it is idle.
  clearEsp();
  for (tSkyStrList &list : stringLists)
    list.clear();
  noteLargeFree();
  tidyFreedHeap();
  const double closed = residentMiB("VmRSS:");
  const double file = double(QFile(path).size()) / (1024.0 * 1024.0);
  std::printf("plain %.0f MiB plugin load: peak growth %.1f MiB = %.2f x the file, %.1f MiB held after "
              "(goal: 1.5 x the file + 16 MB = %.1f MiB at most); resident after close all %.1f MiB, "
              "%.1f MiB before the load\n",
              file, peak, peak / file, held, 1.5 * file + 16, closed, before);
}

// The plain plugin is generated here, and its load measured in this program started afresh
// (measurePlainLoad): a process that generated it, or a fork of one that did, starts from the
// generator's heap and reuses what it freed, and its growth reads below a real load's.
void printPlainPeak() {
  const QByteArray path = plainFile().path.toLocal8Bit();
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    char *const args[] = {const_cast<char *>("Lexm_bench_pluginWalk"), const_cast<char *>(plainLoadArg),
                          const_cast<char *>(path.constData()), nullptr};
    ::execv("/proc/self/exe", args);
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::printf("(the plain load's process ended without its figure)\n");
}

// A compressed record that inflates to 100 MB of empty fields, alone and behind one FULL: the
// growth of the resident size at the read's peak against the inflated size (goal: the
// inflated data plus 64 MiB at most, as the fields cost no object each).
QByteArray emptyFieldsPlugin(bool behindFull) {
  constexpr qsizetype emptyFields = 100 * 1000 * 1000 / 6;
  QByteArray plain;
  if (behindFull)
    putPluginField(plain, "FULL", QByteArray("Tent", 5));
  plain += QByteArray(6 * emptyFields, '\0');
  const QByteArray data = packedRecordData(plain, 9);
  QByteArray out = generatedTes4Record();
  putRecordHeader(out, "BOOK", quint32(data.size()), 0x40000, 7);
  return out + data;
}

void printEmptyFieldsPeak() {
  for (const bool behindFull : {false, true}) {
    const QByteArray bytes = emptyFieldsPlugin(behindFull);
    const double inflated = double(100 * 1000 * 1000) / (1024.0 * 1024.0);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/empty.esp");
    saveBytesAtomic(path, bytes);
    if (!resetResidentPeak())
      return;
    const double before = residentMiB("VmRSS:");
    if (!readEspPlain(path))
      return;
    const double peak = residentMiB("VmHWM:") - before;
    clearEsp();
    std::printf("a %lld-byte plugin inflating to %.1f MiB of empty fields (%s): peak growth %.1f MiB "
                "(goal: %.1f MiB at most)\n",
                qlonglong(bytes.size()), inflated, behindFull ? "behind one FULL" : "alone", peak, inflated + 64);
  }
}

// A plugin of about 1 MB whose compressed WEAP records make just under the field objects its
// size allows, each a one-letter FULL, the rest of the megabyte a record never parsed; and the
// bytes those FULLs inflate to.
QByteArray fullBudgetPlugin(qint64 &inflated) {
  constexpr qint64 target = 1000 * 1000;
  const qint64 budget = pluginFieldBudget(target);
  const qint64 records = (budget + qint64(maxRecordFields) - 1) / qint64(maxRecordFields);
  const qint64 perRecord = budget / records - 1;
  QByteArray out = generatedTes4Record();
  inflated = 0;
  for (qint64 r = 0; r < records; ++r) {
    QByteArray plain;
    for (qint64 i = 0; i < perRecord; ++i)
      putPluginField(plain, "FULL", QByteArray("x", 2));
    inflated += plain.size();
    const QByteArray data = packedRecordData(plain, 9);
    putRecordHeader(out, "WEAP", quint32(data.size()), espCompressedFlag, quint32(0x800 + r));
    out += data;
  }
  const qsizetype pad = qsizetype(target) - out.size() - 24;
  putRecordHeader(out, "STAT", quint32(pad), 0, 0x900);
  return out + QByteArray(pad, '\0');
}

void printFullBudgetPeak() {
  qint64 inflatedBytes = 0;
  const QByteArray bytes = fullBudgetPlugin(inflatedBytes);
  const double inflated = double(inflatedBytes) / (1024.0 * 1024.0);
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/budget.esp");
  saveBytesAtomic(path, bytes);
  if (!resetResidentPeak())
    return;
  const double before = residentMiB("VmRSS:");
  if (!readEspPlain(path)) {
    std::printf("the %lld-byte plugin just under the field budget was not read\n", qlonglong(bytes.size()));
    return;
  }
  const rCodepage page = codepageByNumber(1252);
  rEspCounts counts;
  buildEspStrings(pluginTree, stringLists, page, counts);
  const double loaded = residentMiB("VmHWM:") - before;
  updateEspFields(stringLists, page);
  rebuildAll();
  computeGrupSizes();
  const qsizetype written = espFileBytes().size();
  const double exported = residentMiB("VmHWM:") - before;
  clearEsp();
  for (tSkyStrList &list : stringLists)
    list.clear();
  std::printf(
      "a %lld-byte plugin of %d one-letter FULL (just under its field budget, inflating to %.1f MiB): "
      "peak growth %.1f MiB on load, %.1f MiB on export of %lld bytes (goal: %.1f MiB at most)\n",
      qlonglong(bytes.size()), counts.fields, inflated, loaded, exported, qlonglong(written),
      64 + 2 * inflated);
}

// ---- fields the localized and compare reads drop ---------------------------------------------

QByteArray droppedFieldsPlugin(bool localized) {
  QByteArray tes4;
  putPluginField(tes4, "HEDR", QByteArray("\x9a\x99\xd9\x3f", 4) + QByteArray(8, '\0'));
  QByteArray out;
  putRecordHeader(out, "TES4", quint32(tes4.size()), localized ? espLocalizedFlag : 0, 0);
  out += tes4;
  QByteArray id;
  putLe32(id, 5);
  for (quint32 r = 0; r < 32; ++r) {
    QByteArray plain;
    for (int i = 0; i < 57000; ++i)
      putPluginField(plain, localized ? "FULL" : "EDID", localized ? QByteArray() : QByteArray("e", 2));
    for (int i = 0; i < 8000; ++i)
      putPluginField(plain, "FULL", localized ? id : QByteArray("Tent", 5));
    const QByteArray data = packedRecordData(plain, 9);
    putRecordHeader(out, "BOOK", quint32(data.size()), espCompressedFlag, 0x100 + r);
    out += data;
  }
  return out;
}

const QByteArray &droppedFields(bool localized) {
  static const QByteArray shapes[2] = {droppedFieldsPlugin(false), droppedFieldsPlugin(true)};
  return shapes[localized ? 1 : 0];
}

// The read as the load or the compare runs it, whether it keeps the file or refuses it.
void droppedFieldsReadLoop(benchmark::State &state, bool localized) {
  const QByteArray &bytes = droppedFields(localized);
  tNullHost quiet; // a refusal's message goes nowhere
  installHost(&quiet);
  for (auto _ : state) {
    const bool read = localized ? readEspLocalizedBytes(bytes, QStringLiteral("dropped.esp"))
                                : readEspCompareBytes(bytes, QStringLiteral("dropped.esp"));
    benchmark::DoNotOptimize(read);
    state.PauseTiming();
    clearEsp();
    state.ResumeTiming();
  }
  removeHost(&quiet);
}

void BM_DroppedFieldsLocalizedRead(benchmark::State &state) {
  droppedFieldsReadLoop(state, true);
}
BENCHMARK(BM_DroppedFieldsLocalizedRead)->Unit(benchmark::kMillisecond);

void BM_DroppedFieldsCompareRead(benchmark::State &state) {
  droppedFieldsReadLoop(state, false);
}
BENCHMARK(BM_DroppedFieldsCompareRead)->Unit(benchmark::kMillisecond);

void BM_DroppedFieldsLocalizedWalk(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(walkPlugin(droppedFields(true)));
}
BENCHMARK(BM_DroppedFieldsLocalizedWalk)->Unit(benchmark::kMillisecond);

void BM_DroppedFieldsCompareWalk(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(walkPlugin(droppedFields(false)));
}
BENCHMARK(BM_DroppedFieldsCompareWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], plainLoadArg) == 0) {
    loadBuiltInRules();
    measurePlainLoad(QString::fromLocal8Bit(argv[2]));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  loadBuiltInRules();
  // Each peak in a process of its own, started while this one holds nothing large: after
  // another probe, a load reuses the heap that probe freed but left mapped, and its growth
  // reads lower than it is. The plain load's process starts afresh, after its plugin is made.
  runInOwnProcess(printEmptyFieldsPeak);
  runInOwnProcess(printFullBudgetPeak);
  printPlainPeak();
  std::map<std::string, double> times = runAndTime();
  printRatio(times, "real add-on plugins read / walk of every header with inflate", "BM_RealPluginsRead",
             "BM_RealPluginsWalk", 3);
  printRatio(times, "plain plugin read / walk of every header with inflate", "BM_PlainRead", "BM_PlainWalk",
             3);
  printRatio(times, "localized read of records of dropped fields / walk", "BM_DroppedFieldsLocalizedRead",
             "BM_DroppedFieldsLocalizedWalk", 3);
  printRatio(times, "compare read of records of dropped fields / walk", "BM_DroppedFieldsCompareRead",
             "BM_DroppedFieldsCompareWalk", 3);
  benchmark::Shutdown();
  return 0;
}
