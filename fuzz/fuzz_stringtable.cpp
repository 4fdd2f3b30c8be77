// Feeds arbitrary bytes to the string-table parser as each of the three table kinds and in
// each merge mode. A table the parser accepts is written back and read again: the ID-to-text
// map must survive, so the writer is checked on every shape the parser lets through.
#include "core/Lexm_byteReader.h"
#include "core/Lexm_codepage.h"
#include "core/Lexm_undecoded.h"
#include "gamedata/Lexm_stringTable.h"

#include <QMap>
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
  // The bytes kept for one input's texts are the loaded file's: they go with it.
  undecodedTexts.clear();
  const rCodepage cp1252 = codepageByNumber(1252);
  const rCodepage cp932 = codepageByNumber(932);
  const rCodepage utf8 = codepageByNumber(65001);
  for (int listIndex = 0; listIndex < 3; ++listIndex) {
    // The merge modes that look entries up need a list sorted by ID; a few fixed IDs, two of
    // them shared, stand for a localized plugin's strings.
    for (int mode : {mergeAdd, mergeInitAdd, mergeMatchById, mergeSetTrans}) {
      tSkyStrList list;
      for (quint32 id : {0u, 1u, 1u, 7u, 0x100u})
        list.push_back(tSkyStr::init(QString(), QString(), listIndex, id, 99, {}, {}, nullptr, false));
      try {
        parseStringTable(bytes, list, mode, 0, listIndex, 99, mode == mergeInitAdd ? cp932 : cp1252);
      } catch (const eUiTextError &) {
      }
    }
    roundTrip(bytes, listIndex, utf8);
  }
  return 0;
}
