// Reading a compiled script of 200,000 instructions: the reader with the rule and the string
// entries, against a bare walk over the same bytes that builds nothing. The ratio is printed,
// and beside it the reader's alone (no entries), to tell the two costs apart.
#include "Lexm_benchSupport.h"

#include "../tests/support/Lexm_byteWriters.h"

#include "core/Lexm_byteReader.h"
#include "core/Lexm_typedef.h"
#include "papyrus/Lexm_pexEntries.h"
#include "papyrus/Lexm_scriptPex.h"

#include <QStringList>
#include <cstdio>

namespace {

constexpr int stringCount = 4000;
constexpr int functions = 4;
constexpr int perFunction = 50000;

void ident(QByteArray &b, quint16 i) {
  b.append(char(1));
  putBe16(b, i);
}
void str(QByteArray &b, quint16 i) {
  b.append(char(2));
  putBe16(b, i);
}

// Strings 0-99 are names (functions, variables, "Trace", "Show"), the rest literals.
QByteArray makeScript() {
  // The 16-byte header is skipped whole by bareWalk; three length-prefixed strings follow, the
  // first the source name and two empty.
  QByteArray b = QByteArray::fromHex("FA57C0DE030201000000000000000000");
  for (const char *s : {"Big.psc", "", ""}) {
    putBe16(b, quint16(qstrlen(s)));
    b.append(s);
  }
  putBe16(b, stringCount);
  // Index 0 is "Trace", index 1 is "Show" and every other index is a numbered text; all are
  // nonempty, which bareWalk relies on when it reads each string's first byte.
  for (int i = 0; i < stringCount; ++i) {
    const QByteArray s = i == 0   ? QByteArray("Trace")
                         : i == 1 ? QByteArray("Show")
                                  : "text number " + QByteArray::number(i);
    putBe16(b, quint16(s.size()));
    b.append(s);
  }
  // From here to the function count, every field has a fixed size, and bareWalk skips them as one
  // 29-byte block, so a field added here must be added to that skip too.
  b.append(char(0)); // no debug block
  putBe16(b, 0);     // user flags
  putBe16(b, 1);     // one object
  putBe16(b, 2);
  putBe32(b, 0);
  for (int i = 0; i < 2; ++i)
    putBe16(b, 3); // parent, doc
  b.append(QByteArray(4, 0));
  putBe16(b, 3);
  putBe16(b, 0); // variables
  putBe16(b, 0); // properties
  putBe16(b, 1); // one state
  putBe16(b, 4);
  putBe16(b, functions);
  for (int f = 0; f < functions; ++f) {
    putBe16(b, quint16(10 + f));
    putBe16(b, 3);
    putBe16(b, 3);
    b.append(QByteArray(5, 0));
    putBe16(b, 0);
    putBe16(b, 0);
    putBe16(b, perFunction);
    for (int i = 0; i < perFunction; ++i) {
      // Always in 100..3999, inside the table: for f = 1 and i = 600, 100 + (4201 % 3900) = 401.
      const quint16 lit = quint16(100 + (i * 7 + f) % (stringCount - 100));
      // Variables cycle through indices 20..99.
      const quint16 var = quint16(20 + i % 80);
      switch (i % 4) {
      case 0: // var = literal
        b.append(char(13));
        ident(b, var);
        str(b, lit);
        break;
      case 1: // a call with a literal and a variable
        b.append(char(23));
        // With i % 4 == 1, i % 8 is 1 or 5, so the calls alternate between index 0 and index 1,
        // e.g. i = 1 uses 0 and i = 5 uses 1.
        ident(b, i % 8 == 1 ? 0 : 1);
        ident(b, 5);
        ident(b, 6);
        // An integer 2 ahead of the literal and the variable makes six arguments in all, which is
        // the count bareWalk assumes for opcode 23.
        b.append(char(3));
        putBe32(b, 2);
        str(b, lit);
        ident(b, var);
        break;
      case 2: // compare
        b.append(char(15));
        ident(b, 7);
        ident(b, var);
        str(b, lit);
        break;
      default: // add
        b.append(char(1));
        ident(b, 7);
        b.append(char(3));
        putBe32(b, quint32(i));
        b.append(char(4));
        // Type 4 is written as 32 bits, as bareWalk reads it.
        putBe32(b, 0x3F800000);
        break;
      }
    }
  }
  return b;
}

const QByteArray &script() {
  static const QByteArray bytes = makeScript();
  return bytes;
}

// Reads every field of the generated script and builds nothing.
quint64 bareWalk(const QByteArray &bytes) {
  tByteReader r(bytes);
  quint64 sum = 0;
  r.skip(16);
  for (int i = 0; i < 3; ++i)
    r.skip(r.u16be());
  const quint16 n = r.u16be();
  for (quint16 i = 0; i < n; ++i)
    sum += r.take(r.u16be())[0];
  // 29 bytes, matching makeScript's writes from the debug byte to the state's name:
  // 1+2+2+2+4+2+2+4+2+2+2+2+2.
  r.skip(1 + 2 + 2 + 2 + 4 + 2 + 2 + 4 + 2 + 2 + 2 + 2 + 2);
  const quint16 funcs = r.u16be();
  for (quint16 f = 0; f < funcs; ++f) {
    // 15 bytes of each function's header, as written by makeScript: three 16-bit values, five zero
    // bytes, then two more 16-bit values.
    r.skip(2 + 2 + 2 + 4 + 1 + 2 + 2);
    const quint16 count = r.u16be();
    for (quint16 i = 0; i < count; ++i) {
      const quint8 code = r.u8();
      // Opcode 13 takes two arguments and opcode 23 six; the compare and the add both take three.
      const int args = code == 13 ? 2 : code == 23 ? 6 : 3;
      for (int a = 0; a < args; ++a) {
        const quint8 t = r.u8();
        // Types 1 and 2 carry a 16-bit string index, types 3 and 4 carry 32 bits, and makeScript
        // writes no other type.
        if (t == 1 || t == 2)
          sum += r.u16be();
        else if (t == 3 || t == 4)
          sum += r.u32be();
      }
    }
  }
  return sum;
}

void BM_BareWalk(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(bareWalk(script()));
}
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond);

void BM_ReadScript(benchmark::State &state) {
  // The same list is used in both reading cases, so their times differ only by buildPexEntries.
  const QStringList procs{QStringLiteral("GotoState"), QStringLiteral("Trace")};
  for (auto _ : state) {
    tPexScript sc;
    // A failed parse or an unfinished body marks the case as failed instead of timing a partial
    // read.
    if (!pexParse(sc, script(), procs) || !sc.bodyComplete)
      state.SkipWithError("the generated script did not read");
    benchmark::DoNotOptimize(sc.pexObjects.data());
  }
}
BENCHMARK(BM_ReadScript)->Unit(benchmark::kMillisecond);

void BM_ReadScriptWithEntries(benchmark::State &state) {
  const QStringList procs{QStringLiteral("GotoState"), QStringLiteral("Trace")};
  for (auto _ : state) {
    tPexScript sc;
    if (!pexParse(sc, script(), procs) || !sc.bodyComplete)
      state.SkipWithError("the generated script did not read");
    tSkyStrList entries;
    buildPexEntries(sc, true, entries);
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_ReadScriptWithEntries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  keepFreedMemoryMapped();
  benchmark::Initialize(&argc, argv);
  // Unknown flags end the program with status 1 before any case runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  auto t = runAndTime();
  printRatio(t, "script read with rule and entries / bare walk, 200,000 instructions",
             "BM_ReadScriptWithEntries", "BM_BareWalk", 5);
  // std::map's operator[] yields 0 for a case that did not run, for example one left out by a
  // filter, so this second ratio is printed only when both cases were timed.
  if (t["BM_ReadScript"] > 0 && t["BM_BareWalk"] > 0)
    std::printf("script read alone (no entries) / bare walk: %.2f\n", t["BM_ReadScript"] / t["BM_BareWalk"]);
  return 0;
}
