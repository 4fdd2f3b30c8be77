// A string table's worth of texts (200,000) through the code pages: decoding and the
// stream writer on the cached converters, against a converter opened per text and against
// Qt's Latin-1 decoding (the floor: one allocation and a copy per text). Prints the times
// and their ratios. Both Cyrillic (1251: most letters above 127) and Western (1252: a few) texts
// are also decoded byte by byte through the page's table, as before the sixteen-byte path,
// so one run shows that path beside the figure it replaced.
#include "core/Lexm_codepage.h"

#include "Lexm_benchSupport.h"

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int textCount = 200000;

// The three byte vectors hold one text per index. texts holds only the Cyrillic strings, which are
// what the stream writer encodes.
struct tTexts {
  std::vector<QByteArray> bytes1251;
  std::vector<QByteArray> bytes1252;
  std::vector<QByteArray> bytes932;
  std::vector<QString> texts;
};

const tTexts &texts() {
  static const tTexts t = [] {
    tTexts r;
    std::mt19937 rng(4242);
    // Text lengths are 4 to 60 characters. Letters index 32 choices: U+0430 to U+044F for
    // Cyrillic, and the 32 characters of western.
    std::uniform_int_distribution<int> len(4, 60);
    std::uniform_int_distribution<int> letter(0, 31);
    static const char16_t western[] = u"abcdefghijklmnopqrstuvwxyzéèêàçô";
    const rCodepage c932 = codepageByNumber(932);
    for (int i = 0; i < textCount; ++i) {
      QString s;
      const int n = len(rng);
      for (int k = 0; k < n; ++k)
        s.append(k % 7 == 6 ? QChar(u' ') : QChar(char16_t(0x430 + letter(rng))));
      r.texts.push_back(s);
      r.bytes1251.push_back(encodeText(s, codepageByNumber(1251)));
      QString w;
      for (int k = 0; k < n; ++k)
        w.append(k % 7 == 6 ? QChar(u' ') : QChar(western[letter(rng)]));
      r.bytes1252.push_back(encodeText(w, codepageByNumber(1252)));
      // The 932 text is n/2 + 1 copies of one CJK ideograph. Its length stays about half the
      // others, and every character lies outside ASCII.
      r.bytes932.push_back(encodeText(QString(n / 2 + 1, QChar(0x65E5)), c932));
    }
    return r;
  }();
  return t;
}

QString decodeOpeningAConverter(const QByteArray &raw, const char *page) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter *conv = ucnv_open(page, &err);
  // The buffer is sized to raw.size() * 2 + 2 UTF-16 units, to leave headroom. It is then cut to
  // the count ucnv_toUChars returns.
  QString s(raw.size() * 2 + 2, Qt::Uninitialized);
  // ICU functions do nothing when handed a failing error code, so whatever ucnv_open left is
  // cleared before the conversion.
  err = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar *>(s.data()), int32_t(s.size()),
                                  raw.constData(), int32_t(raw.size()), &err);
  ucnv_close(conv);
  s.truncate(n);
  return s;
}

// Opening and closing a converter for each text is the cost that the cached decoders avoid. Both
// this bench and BM_Decode1251 decode the same bytes1251, so their ratio is like for like.
void BM_DecodeOpenPerText(benchmark::State &state) {
  const tTexts &t = texts();
  for (auto _ : state)
    for (const QByteArray &b : t.bytes1251)
      benchmark::DoNotOptimize(decodeOpeningAConverter(b, "windows-1251"));
  state.SetItemsProcessed(state.iterations() * textCount);
}
BENCHMARK(BM_DecodeOpenPerText)->Unit(benchmark::kMillisecond);

// Every text through one decoder, as the table readers decode.
void decodeEach(benchmark::State &state, const std::vector<QByteArray> &bytes, int page) {
  // The decoder is built once, outside the timed loop, so only decode calls are measured.
  const tTextDecoder decoder(codepageByNumber(page));
  for (auto _ : state)
    for (const QByteArray &b : bytes)
      benchmark::DoNotOptimize(decoder.decode(b.constData(), b.size()));
  state.SetItemsProcessed(state.iterations() * textCount);
}
void BM_Decode1251(benchmark::State &state) {
  decodeEach(state, texts().bytes1251, 1251);
}
BENCHMARK(BM_Decode1251)->Unit(benchmark::kMillisecond);
void BM_Decode1252(benchmark::State &state) {
  decodeEach(state, texts().bytes1252, 1252);
}
BENCHMARK(BM_Decode1252)->Unit(benchmark::kMillisecond);

// The page's byte -> UTF-16 table, as ICU gives it.
std::array<char16_t, 256> pageTable(const char *page) {
  // Entries start at zero. Every one of the 256 is then overwritten by the loop below.
  std::array<char16_t, 256> table{};
  UErrorCode err = U_ZERO_ERROR;
  UConverter *conv = ucnv_open(page, &err);
  for (int b = 0; b < 256; ++b) {
    const char byte = char(b);
    UChar out[4];
    err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv, out, 4, &byte, 1, &err);
    // A byte that fails to convert, or that gives other than exactly one UTF-16 unit, is mapped to
    // U+FFFD.
    table[size_t(b)] = (U_SUCCESS(err) && n == 1) ? char16_t(out[0]) : char16_t(0xFFFD);
  }
  ucnv_close(conv);
  return table;
}

// The decoder before the sixteen-byte path: one table lookup per byte.
void decodeByteByByte(benchmark::State &state, const std::vector<QByteArray> &bytes, const char *page) {
  const std::array<char16_t, 256> table = pageTable(page);
  for (auto _ : state) {
    for (const QByteArray &b : bytes) {
      // The output has one UTF-16 unit per input byte, so the string is sized to b.size() and
      // filled in place.
      QString s(b.size(), Qt::Uninitialized);
      char16_t *out = reinterpret_cast<char16_t *>(s.data());
      for (qsizetype i = 0; i < b.size(); ++i)
        out[i] = table[uchar(b[i])];
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetItemsProcessed(state.iterations() * textCount);
}
void BM_ByteByByte1251(benchmark::State &state) {
  decodeByteByByte(state, texts().bytes1251, "windows-1251");
}
BENCHMARK(BM_ByteByByte1251)->Unit(benchmark::kMillisecond);
void BM_ByteByByte1252(benchmark::State &state) {
  decodeByteByByte(state, texts().bytes1252, "windows-1252");
}
BENCHMARK(BM_ByteByByte1252)->Unit(benchmark::kMillisecond);

void BM_Decode932(benchmark::State &state) {
  const tTexts &t = texts();
  const rCodepage c = codepageByNumber(932);
  for (auto _ : state)
    for (const QByteArray &b : t.bytes932)
      benchmark::DoNotOptimize(decodeBytes(b.constData(), b.size(), c));
  state.SetItemsProcessed(state.iterations() * textCount);
}
BENCHMARK(BM_Decode932)->Unit(benchmark::kMillisecond);

void BM_WriteStream1251(benchmark::State &state) {
  const tTexts &t = texts();
  for (auto _ : state) {
    QByteArray stream;
    for (const QString &s : t.texts)
      writeString1251(s, stream, true);
    benchmark::DoNotOptimize(stream);
  }
  state.SetItemsProcessed(state.iterations() * textCount);
}
BENCHMARK(BM_WriteStream1251)->Unit(benchmark::kMillisecond);

void BM_Latin1Floor(benchmark::State &state) {
  const tTexts &t = texts();
  for (auto _ : state)
    for (const QByteArray &b : t.bytes1251)
      benchmark::DoNotOptimize(QString::fromLatin1(b.constData(), b.size()));
  state.SetItemsProcessed(state.iterations() * textCount);
}
BENCHMARK(BM_Latin1Floor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // The 200,000 texts are built here, before any benchmark, so no run times their generation.
  texts();
  std::map<std::string, double> times = runAndTime();
  const double perText = times["BM_DecodeOpenPerText"];
  const double cached = times["BM_Decode1251"];
  const double c932 = times["BM_Decode932"];
  const double write = times["BM_WriteStream1251"];
  const double floor = times["BM_Latin1Floor"];
  if (perText > 0 && cached > 0)
    std::printf("%d texts: converter per text %.2f ms, cached 1251 %.2f ms (%.1fx), cached 932 %.2f ms "
                "(%.1fx), stream writer 1251 %.2f ms\n",
                textCount, perText, cached, perText / cached, c932, c932 > 0 ? perText / c932 : 0.0, write);
  // Each tuple pairs a page's current decoder time with its byte-by-byte time. A ratio over 1
  // means the current path is slower than the table it replaced.
  for (const auto &[page, now, before] :
       {std::tuple{1251, cached, times["BM_ByteByByte1251"]},
        std::tuple{1252, times["BM_Decode1252"], times["BM_ByteByByte1252"]}})
    if (now > 0 && before > 0)
      std::printf("decode %d: %.2f ms, byte by byte through the table %.2f ms: %.2fx (at most 1)\n", page,
                  now, before, now / before);
  if (floor > 0 && cached > 0)
    std::printf("cached 1251 against Latin-1 decoding: %.2fx the time\n", cached / floor);
  benchmark::Shutdown();
  return 0;
}
