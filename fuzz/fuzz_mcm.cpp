// Feeds arbitrary bytes to the text decoder and the MCM line rule as a loaded MCM file. What
// the rule accepts is written back (every translation its source) and read again: keys and
// texts must survive, so the writer is checked on every line the reader lets through.
#include "core/Lexm_files.h"
#include "gamedata/Lexm_mcmFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  tSkyStrList list;
  QStringList keys;
  parseMcmLines(splitTextLines(bytes), list, keys);
  for (const auto &sk : list)
    sk->setTransLite(sk->gS);

  QByteArray written;
  if (!mcmFileBytes(list, keys, written)) {
    std::fprintf(stderr, "the writer refused entries the reader made\n");
    std::abort();
  }
  tSkyStrList back;
  QStringList backKeys;
  parseMcmLines(splitTextLines(written), back, backKeys);
  bool same = backKeys == keys && back.size() == list.size();
  for (size_t i = 0; same && i < list.size(); ++i)
    same = back[i]->gS == list[i]->gS;
  if (!same) {
    std::fprintf(stderr, "an MCM file did not survive a write and a read\n");
    std::abort();
  }
  return 0;
}
