// Feeds arbitrary bytes to the plugin reader, into the tree (every record, and a localized
// plugin's string-ID records) and flat into the compare list, with the built-in rules, and
// writes a read tree back in memory. Only the reader's own refusals are expected.
#include "gamedata/Lexm_espRead.h"
#include "gamedata/Lexm_espWrite.h"
#include "gamedata/Lexm_recordDefs.h"

#include <cstddef>
#include <cstdint>

namespace {

bool loadRules() {
  QStringList lines;
  for (const char *l : defaultRecordRules)
    lines << QLatin1String(l);
  loadDefinitions(lines);
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool rules = loadRules();
  (void)rules;
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  // The plain load and the localized one each read only a plugin of their flag, the other
  // quietly gives false; whichever read a tree writes it back.
  for (const auto read : {readEspPlainBytes, readEspLocalizedBytes}) {
    clearEsp();
    if (read(bytes, QStringLiteral("fuzz.esp"))) {
      rebuildAll();
      computeGrupSizes();
      markGrupStrings(true);
      (void)espFileBytes();
    }
  }
  clearEsp();
  readEspCompareBytes(bytes, QStringLiteral("fuzz.esp"));
  clearEsp();
  return 0;
}
