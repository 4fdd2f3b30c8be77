// Feeds arbitrary bytes to the string-table parser as one of the three table kinds and in one
// merge mode, both chosen by the input's last byte and its length. A table the parser accepts
// is written back and read again: the ID-to-text map must survive, so the writer is checked on
// every shape the parser lets through. One variant per input, not all twelve: under the
// sanitizers a damaged table may decode its data block several times over in each parse, and
// twelve parses and a round trip per input left the fuzzer a few inputs a second. The last byte
// is the table's final NUL, the one byte whose change leaves the header, the directory and
// every other text as they were, so a mutation there tries the same table in another variant.
#include "core/Lexm_byteReader.h"
#include "core/Lexm_codepage.h"
#include "core/Lexm_undecoded.h"
#include "gamedata/Lexm_stringTable.h"

#include <QMap>
#include <QScopeGuard>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QMap<quint32, QString> textsById(const tSkyStrList &list) {
  QMap<quint32, QString> m;
  for (const auto &sk : list)
    m.insert(sk->id, sk->gS);
  return m;
}

void roundTrip(const QByteArray &bytes, int listIndex, const rCodepage &utf8) {
  tSkyStrList first;
  try {
    parseStringTable(bytes, first, mergeAdd, 0, listIndex, 99, utf8);
  } catch (const eUiTextError &) {
    return;
  }
  for (const auto &sk : first)
    sk->setTransLite(sk->gS);
  const QMap<quint32, QString> before = textsById(first);
  const QByteArray written = buildStringTable(first, listIndex, utf8);
  tSkyStrList second;
  parseStringTable(written, second, mergeAdd, 0, listIndex, 99, utf8); // must not throw
  if (textsById(second) != before) {
    std::fprintf(stderr, "string table %d did not survive a write and a read\n", listIndex);
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  // The bytes kept for one input's texts are the loaded file's: they go with it, at the end
  // too. An input that leaves blocks behind is run a second time by libFuzzer, and its heap
  // scanned for leaks, which cost more than the input itself.
  undecodedTexts.clear();
  const auto dropKept = qScopeGuard([] { undecodedTexts.clear(); });
  const unsigned variant = size == 0 ? 0u : (data[size - 1] + unsigned(size)) % 12u;
  const int listIndex = int(variant % 3);
  const int mode = std::array{mergeAdd, mergeInitAdd, mergeMatchById, mergeSetTrans}[variant / 3];
  // The merge modes that look entries up need a list sorted by ID; a few fixed IDs, two of
  // them shared, stand for a localized plugin's strings. The mode that analyses reads 932.
  tSkyStrList list;
  for (quint32 id : {0u, 1u, 1u, 7u, 0x100u})
    list.push_back(tSkyStr::init(QString(), QString(), listIndex, id, 99, {}, {}, nullptr, false));
  try {
    parseStringTable(bytes, list, mode, 0, listIndex, 99, codepageByNumber(mode == mergeInitAdd ? 932 : 1252));
  } catch (const eUiTextError &) {
  }
  roundTrip(bytes, listIndex, codepageByNumber(65001));
  return 0;
}
