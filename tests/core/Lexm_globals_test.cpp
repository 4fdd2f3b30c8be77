/*
 * Unit tests for the global state and helper functions in the core globals module. The fixture
 * resets all globals before and after each test, so each test can assign globals freely and starts
 * from known start values. Tests cover mode predicates, caption text, addon naming, progress
 * stepping, start values, pointer cleanup on reset, and the constant tables.
 */
#include "core/Lexm_globals.h"
#include "core/Lexm_textAnalysis.h"
#include "support/Lexm_fakeHost.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {
class Globals : public ::testing::Test {
protected:
  // Resetting in both SetUp and TearDown keeps values one test assigns from leaking into the next
  // test.
  void SetUp() override { resetGlobals(); }
  void TearDown() override { resetGlobals(); }
};
} // namespace

TEST_F(Globals, ModeTests) {
  struct tRow {
    bool vkbEditCustom, vkb, file, esp, espOnly;
    int kind;
  };
  // Rows are indexed by the integer mode value. The file flag is set from Strings (3) onward. kind
  // is nonzero only for Esp (1), MCMTranslate (2) and ScriptPex (3).
  const tRow rows[8] = {
      {false, false, false, false, false, 0}, // None
      {true, true, false, false, false, 0},   // vkbEditCustom
      {false, true, false, false, false, 0},  // vkbViewEdit
      {false, false, true, false, false, 0},  // Strings
      {false, false, true, true, true, 1},    // Esp
      {false, false, true, true, false, 0},   // Strings+ EspLayout exports string tables
      {false, false, true, false, false, 2},  // MCMTranslate
      {false, false, true, false, false, 3},  // ScriptPex
  };
  for (int m = 0; m < 8; ++m) {
    // Casting the loop counter into tMainMode lets each row be checked against the matching enum
    // value.
    currentMode = tMainMode(m);
    const tRow &r = rows[m];
    EXPECT_EQ(isModeVkbEditCustom(), r.vkbEditCustom) << m;
    EXPECT_EQ(isModeVkb(), r.vkb) << m;
    EXPECT_EQ(isModeFile(), r.file) << m;
    EXPECT_EQ(isModeEsp(), r.esp) << m;
    EXPECT_EQ(isModeEspOnly(), r.espOnly) << m;
    EXPECT_EQ(modeKind(), r.kind) << m;
    EXPECT_EQ(isVocabActive(), r.vkb) << m; // no dictionary loaded
    // Once a dictionary is loaded, vocabulary is active in every mode, not only in the vkb modes.
    vocabLoaded = true;
    EXPECT_TRUE(isVocabActive()) << m;
    vocabLoaded = false;
  }
}

TEST_F(Globals, CaptionNamesTheMode) {
  EXPECT_EQ(mainCaption(), QStringLiteral("Lexmora - v1.3.3 - [mode: None]"));
  // The caption takes the mode's display name, so a name with a space or plus sign, such as
  // Strings+ EspLayout, appears unchanged.
  currentMode = modeStringsEspLayout;
  EXPECT_EQ(mainCaption(), QStringLiteral("Lexmora - v1.3.3 - [mode: Strings+ EspLayout]"));
  currentMode = modeScriptPex;
  EXPECT_EQ(mainCaption(), QStringLiteral("Lexmora - v1.3.3 - [mode: ScriptPex]"));
  currentMode = 200; // never indexes past the names
  EXPECT_EQ(mainCaption(), QStringLiteral("Lexmora - v1.3.3 - [mode: None]"));
}

TEST_F(Globals, AddonHashSuffix) {
  addonHash = 0x00ABCDEFu;
  EXPECT_TRUE(addonHashSuffix().isEmpty()); // option off
  useAddonHash = true;
  // The hash is written as eight lowercase, zero-padded hex digits after an underscore, so
  // 0x00ABCDEF gives _00abcdef.
  EXPECT_EQ(addonHashSuffix(), QStringLiteral("_00abcdef"));
  addonHash = 0xDEADBEEFu;
  EXPECT_EQ(addonHashSuffix(), QStringLiteral("_deadbeef"));
  addonHash = 0;
  // A zero hash gives an empty suffix even with the option on.
  EXPECT_TRUE(addonHashSuffix().isEmpty());
}

TEST_F(Globals, AddonBaseNameByMode) {
  currentAddon = QStringLiteral("My.Cool_Mod.ESP");
  currentMode = modeMCMTranslate;
  // The known extension .ESP is dropped, _mcm is added for MCMTranslate, and true lowercases the
  // result. Inner dots and underscores stay.
  EXPECT_EQ(addonBaseName(true), QStringLiteral("my.cool_mod_mcm"));
  EXPECT_EQ(addonBaseName(false), QStringLiteral("My.Cool_Mod_mcm"));
  currentMode = modeScriptPex;
  EXPECT_EQ(addonBaseName(true), QStringLiteral("my.cool_mod_pex"));
  currentMode = modeStrings;
  EXPECT_EQ(addonBaseName(true), QStringLiteral("my.cool_mod"));
  currentMode = modeEsp;
  EXPECT_EQ(addonBaseName(false), QStringLiteral("My.Cool_Mod"));
  // A name without a loaded extension keeps its dots; earlier versions cut at the last one.
  currentAddon = QStringLiteral("MyMod v8.1");
  EXPECT_EQ(addonBaseName(true), QStringLiteral("mymod v8.1"));
  EXPECT_EQ(legacyAddonBaseName(), QStringLiteral("mymod v8"));
}

TEST_F(Globals, LowerIfAndSameLanguages) {
  // Lowercasing handles non-ASCII letters, so É becomes é.
  EXPECT_EQ(lowerIf(QStringLiteral("ÉCOLE"), true), QStringLiteral("école"));
  EXPECT_EQ(lowerIf(QStringLiteral("ÉCOLE"), false), QStringLiteral("ÉCOLE"));
  // The start values english and french differ. The second check shows the comparison ignores
  // case.
  EXPECT_FALSE(sameLanguages());
  sourceLang = QStringLiteral("English");
  destLang = QStringLiteral("english");
  EXPECT_TRUE(sameLanguages());
}

TEST_F(Globals, StepProgressMovesOnlyOnMultiples) {
  // The fake records every progress position and processEvents call made while it is alive.
  tFakeHost fake;
  stepProgress(20, 10);
  stepProgress(25, 10);
  stepProgress(500, 250);
  stepProgress(7, 0); // no step: nothing, and no division by zero
  // Only 20 (a multiple of 10) and 500 (a multiple of 250) move the bar. Each move also processes
  // events once, which gives 2 calls.
  EXPECT_EQ(fake.progressPositions, (QList<int>{20, 500}));
  EXPECT_EQ(fake.processEventsCalls, 2);
}

TEST_F(Globals, StartValues) {
  // These values come from resetGlobals, which the fixture ran in SetUp.
  EXPECT_EQ(sourceLang, QStringLiteral("english"));
  EXPECT_EQ(destLang, QStringLiteral("french"));
  EXPECT_EQ(uiLang, QStringLiteral("English"));
  EXPECT_EQ(vkbBackupCount, 3);
  EXPECT_TRUE(isFirstLaunch);
  EXPECT_TRUE(authSound);
  EXPECT_TRUE(espBackupOptSimple);
  EXPECT_FALSE(espBackupOptFolder);
  EXPECT_TRUE(optAutoSelectField);
  EXPECT_FALSE(expertMode);
  EXPECT_FALSE(useAddonHash);
  EXPECT_EQ(synFont, QStringLiteral("Courier New"));
  EXPECT_EQ(editorWindowPos.width, 800);
  EXPECT_EQ(editorWindowPos.height, 600);
  EXPECT_EQ(editorWindowPos.top, 50);
  EXPECT_EQ(editorWindowPos.left, 50);
  EXPECT_EQ(editorWindowPos.Control1, 300);

  EXPECT_EQ(currentMode, modeNone);
  EXPECT_FALSE(isModified);
  EXPECT_TRUE(isIdle);
  EXPECT_FALSE(cancelRequested);
  EXPECT_FALSE(vocabLoaded);
  EXPECT_EQ(compareOverwriteIndex, 1);
  EXPECT_TRUE(ldLookupEnabled);
  EXPECT_EQ(searchData.mode1, 1);
  EXPECT_EQ(searchData.mode2, 1);
  EXPECT_TRUE(searchData.s1.isEmpty());
  EXPECT_FALSE(searchData.caseSensitive);
}

TEST_F(Globals, ResetFreesEntriesAndClearsEveryPointerToThem) {
  // stringLists owns entries through the returned smart pointer. The other containers and
  // focusedNode only keep raw pointers to them.
  auto sk = tSkyStr::init(QStringLiteral("a"), QString(), 0, 0, 0, {}, {}, nullptr, false);
  tSkyStr *raw = sk.get();
  stringLists[0].push_back(std::move(sk));
  ldPairs[0].A.push_back(raw);
  ldPairs[0].B.push_back(nullptr);
  oneWordVocab.push_back(raw);
  focusedNode.fstring = raw;
  focusedNode.bestLDString = QStringLiteral("x");
  int node = 0;
  hintNode = &node;
  currentMode = modeEsp;

  // Reset must empty every raw-pointer holder along with the owner. Otherwise those holders would
  // point at freed entries.
  resetGlobals();
  EXPECT_TRUE(stringLists[0].empty());
  EXPECT_TRUE(ldPairs[0].A.empty());
  EXPECT_TRUE(oneWordVocab.empty());
  EXPECT_EQ(focusedNode.fstring, nullptr);
  EXPECT_TRUE(focusedNode.bestLDString.isEmpty());
  EXPECT_EQ(hintNode, nullptr);
  EXPECT_EQ(currentMode, modeNone);

  // raw is only assigned here, never read, to check that resetFocusedNode clears these fields on
  // its own.
  focusedNode.LDfstring = raw;
  focusedNode.editedEspNode = &node;
  resetFocusedNode();
  EXPECT_EQ(focusedNode.LDfstring, nullptr);
  EXPECT_EQ(focusedNode.editedEspNode, nullptr);
}

TEST(Constants, TablesHoldTheirFixedValues) {
  EXPECT_EQ(blankSourceHashes[0], strHash(QStringLiteral(" ")));
  EXPECT_EQ(blankSourceHashes[1], strHash(QString()));
  const QByteArray vkb2("VKB2");
  const QByteArray vku2("VKU2");
  // Each magic value equals its four-byte ASCII tag read as a little-endian 32-bit integer.
  EXPECT_EQ(cacheMagic, qFromLittleEndian<quint32>(vkb2.constData()));
  EXPECT_EQ(userDictMagic, qFromLittleEndian<quint32>(vku2.constData()));

  // There are 33 names: indexes 0 to 31 cover the control codes and index 32 covers the space
  // character. Every name ends in a space.
  ASSERT_EQ(ctrlCharNames.size(), 33u);
  EXPECT_EQ(ctrlCharNames[0], QLatin1StringView("NUL "));
  EXPECT_EQ(ctrlCharNames[13], QLatin1StringView("CR "));
  EXPECT_EQ(ctrlCharNames[31], QLatin1StringView("US "));
  EXPECT_EQ(ctrlCharNames[32], QLatin1StringView("SPACECHAR "));
  for (QLatin1StringView n : ctrlCharNames)
    EXPECT_TRUE(n.endsWith(QLatin1Char(' ')));
  // blankChars holds codes 0 to 32 in order, then 0x3000 as entry 33.
  ASSERT_EQ(blankChars.size(), 34);
  EXPECT_EQ(blankChars.at(0).unicode(), 0);
  EXPECT_EQ(blankChars.at(32).unicode(), 32);
  EXPECT_EQ(blankChars.at(33).unicode(), 0x3000);
  EXPECT_EQ(badFileNameChars.size(), 9);
  EXPECT_EQ(QString(stringTableExts[1]), QStringLiteral(".dlstrings"));
  EXPECT_EQ(QString(stringTableNames[2]), QStringLiteral("ILSTRINGS"));
  EXPECT_EQ(ldMaxLength[1], 200);
  // Eight mode names line up with the eight rows checked in ModeTests.
  EXPECT_EQ(modeNames.size(), 8u);
}
