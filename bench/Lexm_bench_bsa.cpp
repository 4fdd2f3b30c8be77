// One compressed archive entry of 1 MB (string-table-like text) read through getBsaFile, as a
// caller does it (open the archive, find the folder and the file, read and inflate the entry),
// against zlib's uncompress of the same stream into a ready buffer. Prints the ratio; the
// reader should stay within 1.3 times the bare inflate.
#include "gamedata/Lexm_bsa.h"

#include "Lexm_benchSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// 1 << 20 is 1,048,576 bytes; the reader bench checks every read against this exact size, and both
// benches report it as the bytes handled per iteration.
constexpr int entrySize = 1 << 20;

// Built once and kept for the whole run. dir owns the temporary folder, so the archive file lasts
// as long as the static tArchive. original is the plain text, and packed is what uncompress gets.
struct tArchive {
  QTemporaryDir dir;
  QString path;
  QByteArray original;
  QByteArray packed; // the zlib stream alone
};

void append32(QByteArray &b, quint32 v) {
  for (int i = 0; i < 4; ++i)
    b += char((v >> (8 * i)) & 0xFF);
}
void append64(QByteArray &b, quint64 v) {
  append32(b, quint32(v));
  append32(b, quint32(v >> 32));
}

// A version 104 archive with flags 7 (names, compressed) and one entry in "strings".
const tArchive &archive() {
  // The static lambda builds the archive on the first call. main makes that call before any
  // benchmark runs, so the build is never timed.
  static tArchive a = [] {
    tArchive r;
    std::mt19937 rng(7);
    const char *words[] = {"the ",     "dragon ", "sword ", "of ",    "Whiterun ", "quest ",  "gold ", "and ",
                           "ancient ", "shout ",  "\0",     "frost ", "iron ",     "helmet ", "guard "};
    std::uniform_int_distribution<int> pick(0, 14);
    while (r.original.size() < entrySize) {
      const char *w = words[pick(rng)];
      // The "\0" word has strlen 0, so it is appended as a single zero byte. Every other word adds
      // its own characters.
      r.original.append(w, *w ? qsizetype(strlen(w)) : 1);
    }
    // The last word usually overshoots 1 MiB, and the cut makes original exactly entrySize long.
    r.original.truncate(entrySize);
    // compressBound gives the worst-case stream size. compress2 writes the real length back into
    // len, and the buffer is then cut to it.
    uLongf len = compressBound(entrySize);
    r.packed.resize(qsizetype(len));
    compress2(reinterpret_cast<Bytef *>(r.packed.data()), &len,
              reinterpret_cast<const Bytef *>(r.original.constData()), entrySize, Z_DEFAULT_COMPRESSION);
    r.packed.truncate(qsizetype(len));

    const QByteArray folder = "strings", file = "bench_english.strings";
    const quint32 namesLength = quint32(file.size() + 1);
    // 36 is the header: the 4-byte "BSA\0" plus eight 32-bit words. 16 is the one folder record: a
    // 64-bit hash and two 32-bit words. So the folder block starts at 52.
    const quint32 block = 36 + 16;
    const quint32 data = block + 1 + quint32(folder.size()) + 1 + 16 + namesLength;
    QByteArray out("BSA", 4);
    for (quint32 v : {104u, 36u, 7u, 1u, 1u, quint32(folder.size() + 1), namesLength, 0u})
      append32(out, v);
    append64(out, hashBsaName(QString::fromLatin1(folder), QString()));
    append32(out, 1);
    // The folder's file-record offset is written as 52 + 22 = 74.
    append32(out, block + namesLength);
    out += char(folder.size() + 1);
    out += folder + '\0';
    append64(out, hashBsaName(QStringLiteral("bench_english"), QStringLiteral(".strings")));
    append32(out, quint32(4 + r.packed.size()));
    append32(out, data);
    out += file + '\0';
    append32(out, entrySize);
    out += r.packed;

    r.path = r.dir.filePath(QStringLiteral("bench.bsa"));
    QFile f(r.path);
    f.open(QIODevice::WriteOnly);
    f.write(out);
    return r;
  }();
  return a;
}

void BM_GetBsaFile(benchmark::State &state) {
  const tArchive &a = archive();
  for (auto _ : state) {
    // The pointer and buffer are new in each iteration, so each one opens the archive and finds
    // the entry again, as a caller would.
    std::unique_ptr<TbxBSAFile> bsa;
    QByteArray buf;
    if (!getBsaFile(bsa, buf, a.path, QStringLiteral("strings"), QStringLiteral("bench_english"),
                    QStringLiteral(".strings"), true) ||
        buf.size() != entrySize) {
      state.SkipWithError("entry not read");
      break;
    }
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(state.iterations() * entrySize);
}
BENCHMARK(BM_GetBsaFile)->Unit(benchmark::kMicrosecond);

void BM_ZlibUncompress(benchmark::State &state) {
  const tArchive &a = archive();
  // The output buffer is made once, outside the loop, so only the inflate itself is timed.
  std::vector<Bytef> out(entrySize);
  for (auto _ : state) {
    // uncompress writes the produced length back into len, so it is reset to the buffer's capacity
    // before every call.
    uLongf len = entrySize;
    uncompress(out.data(), &len, reinterpret_cast<const Bytef *>(a.packed.constData()),
               uLong(a.packed.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * entrySize);
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  archive();
  std::map<std::string, double> times = runAndTime();
  const double reader = times["BM_GetBsaFile"];
  const double inflate = times["BM_ZlibUncompress"];
  if (reader > 0 && inflate > 0)
    std::printf("1 MB compressed entry (%lld bytes stored): getBsaFile %.0f us, uncompress %.0f us, "
                "ratio %.2f (target 1.3 at most)\n",
                static_cast<long long>(archive().packed.size() + 4), reader, inflate, reader / inflate);
  benchmark::Shutdown();
  return 0;
}
