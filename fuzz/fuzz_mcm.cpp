// Feeds arbitrary bytes to the MCM reader as the program reads a loose file or an archive
// entry: the text decoder (byte-order mark, UTF-16 without one, UTF-8, windows-1252, and the
// other readings where the guess finds no key), then the reader's refusals (binary bytes,
// NULs, too many texts, no text at all) and its line rule. A refused
// file must leave nothing behind. What it accepts is written back (every translation its
// source) and read again the same way: keys and texts must survive, so the writer is checked
// on every line the reader lets through.
#include "core/Lexm_files.h"
#include "gamedata/Lexm_mcmFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString path = QStringLiteral("fuzz_english.txt");
  tSkyStrList list;
  QStringList keys;
  {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!parseMcmText(decodeMcmBytes(bytes), path, list, keys)) {
      if (!list.empty() || !keys.isEmpty())
        fail("a refused MCM file left entries behind");
      return 0;
    }
  }
  for (const auto &sk : list)
    sk->setTransLite(sk->gS);

  QByteArray written;
  if (!mcmFileBytes(list, keys, written))
    fail("the writer refused entries the reader made");
  tSkyStrList back;
  QStringList backKeys;
  if (!parseMcmText(decodeMcmBytes(written), path, back, backKeys, false))
    fail("the reader refused the file its writer made");
  bool same = backKeys == keys && back.size() == list.size();
  for (size_t i = 0; same && i < list.size(); ++i)
    same = back[i]->gS == list[i]->gS;
  if (!same)
    fail("an MCM file did not survive a write and a read");
  return 0;
}
