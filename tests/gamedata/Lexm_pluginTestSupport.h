#pragma once
// Shared by the plugin reader and writer tests: the built-in rules, a recording host, UI
// texts for the read error, and an empty plugin tree before and after every test.
#include "core/Lexm_byteReader.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "gamedata/Lexm_espRead.h"
#include "gamedata/Lexm_recordDefs.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_pluginBuilder.h"

#include <gtest/gtest.h>

class PluginTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobals();
    resetUiTexts();
    resList().setLines({"Fbk_ReadError=Read error", "Fbk_EspReadAt=%s at byte %d: %s",
                        "Fbk_EspDamaged=damaged", "Fbk_EspPastEnd=past the end",
                        "Fbk_EspTooManyFields=too many fields",
                        "Fbk_EspTooManyFieldsInFile=too many in the file", "Fbk_EspNoMemory=no memory",
                        "Fbk_ReadFailed=Could not read %s: %s."});
    QStringList lines;
    for (const char *l : defaultRecordRules)
      lines << QLatin1String(l);
    loadDefinitions(lines);
    clearEsp();
  }
  void TearDown() override {
    clearEsp();
    freeDefinitions();
    resetUiTexts();
    resetGlobals();
  }

  // Reads bytes as the three loads do: a plain plugin into the tree (TES4 added), a localized
  // one into the tree (no TES4: its top-level nodes are the root's children from 0), a plain
  // one flat into the compare list.
  static bool readTree(const QByteArray &bytes) { return readEspPlainBytes(bytes, pluginName); }
  static bool readLocalized(const QByteArray &bytes) { return readEspLocalizedBytes(bytes, pluginName); }
  static bool readFlat(const QByteArray &bytes) { return readEspCompareBytes(bytes, pluginName); }
  static inline const QString pluginName = QStringLiteral("test.esp");
  // The top-level nodes after TES4.
  const tEspNode &top(size_t i) const { return *pluginTree.root.children.at(i + 1); }
  static trecord &rec(const tEspNode &n) { return *n.record(); }

  tFakeHost fakeHost;
};

inline sHeaderSig sigOf(const char *s) {
  sHeaderSig g{};
  std::copy(s, s + 4, g.begin());
  return g;
}
