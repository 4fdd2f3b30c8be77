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
    resList().setLines({"Fbk_ReadError=Read error"});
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

  // Reads bytes into the plugin tree as the plain-plugin load does (TES4 added).
  bool readTree(const QByteArray &bytes, bool keepAll = true, int expectedLoc = 0) {
    return readEspBytes(bytes, readRecordsTree, true, expectedLoc, keepAll);
  }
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
