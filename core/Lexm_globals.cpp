/*
 * Defines the program-wide globals that the header declares, builds two lookup tables, and
 * provides small helpers that read the current mode, the languages and the add-on name. Every
 * variable gets its start value from resetGlobals, which runs once during static initialisation
 * through startValuesSet and again whenever it is called later. It restores settings and state,
 * then drops the indexes, pair lists and owning entry lists. The naming helpers join the add-on
 * name, optional lower-casing and a mode suffix.
 */
#include "core/Lexm_globals.h"
#include "core/Lexm_undecoded.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_host.h"
#include "core/Lexm_text.h"

// Indexed by character code, so codes 0 to 31 give their control names and index 32, the space,
// gives "SPACECHAR "; each name ends in a space.
const std::array<QLatin1StringView, 33> ctrlCharNames = {
    QLatin1StringView("NUL "), QLatin1StringView("SOH "), QLatin1StringView("STX "),
    QLatin1StringView("ETX "), QLatin1StringView("EOT "), QLatin1StringView("ENQ "),
    QLatin1StringView("ACK "), QLatin1StringView("BEL "), QLatin1StringView("BS "),
    QLatin1StringView("HT "),  QLatin1StringView("LF "),  QLatin1StringView("VT "),
    QLatin1StringView("FF "),  QLatin1StringView("CR "),  QLatin1StringView("SO "),
    QLatin1StringView("SI "),  QLatin1StringView("DLE "), QLatin1StringView("DC1 "),
    QLatin1StringView("DC2 "), QLatin1StringView("DC3 "), QLatin1StringView("DC4 "),
    QLatin1StringView("NAK "), QLatin1StringView("SYN "), QLatin1StringView("ETB "),
    QLatin1StringView("CAN "), QLatin1StringView("EM "),  QLatin1StringView("SUB "),
    QLatin1StringView("ESC "), QLatin1StringView("FS "),  QLatin1StringView("GS "),
    QLatin1StringView("RS "),  QLatin1StringView("US "),  QLatin1StringView("SPACECHAR ")};

const QString blankChars = [] {
  QString s;
  // The bound is inclusive, so the loop adds 33 characters, codes 0 through 32; with the
  // ideographic space the string holds 34.
  for (char16_t c = 0; c <= 32; ++c)
    s.append(QChar(c));
  s.append(QChar(0x3000));
  return s;
}();

QString sourceLang;
QString destLang;
QString uiLang;
QString stringsFolder;
QString stringAddonFolder;
QString espFolder;
QString papyrusPexFolder;
QString espCompareFolder;
QString xmlFolder;
QString espBackupFolder;
qint32 vkbBackupCount;
bool isFirstLaunch;
bool authSound;
bool espBackupOptSimple;
bool espBackupOptFolder;
bool optAutoSelectField;
bool expertMode;
bool useAddonHash;
QString synFont;
rwindowpos editorWindowPos;

tMainMode currentMode;
bool isModified;
QString damagedEditDict;
QStringList reportedDictDamage;
rTakenTexts takenTexts;
bool isIdle;
bool cancelRequested;
bool vocabLoaded;
qint32 compareOverwriteIndex;
bool ldLookupEnabled;
tTreeNode hintNode;
QString currentAddon;
QString currentFilePath;
QString currentFolder;
QString currentLang;
quint32 addonHash;
QString appFolder;
QString cacheFolder;
QString userDictFolder;
QString userDictBackupFolder;
QString langFolder;
quint32 jobStartTick;
rfocusedNode focusedNode;
rSearchData searchData;

tSkyStrLists stringLists;
tSkyStrLists vocabLists;
tSkyStrLists tempLists;
tSkyStrLists userDictAlternatives;
std::array<tLdPairList, 3> ldPairs;
tUndecodedTexts undecodedTexts;
std::array<std::shared_ptr<const tHeuristicTableIndex>, 3> heuristicIndexes;
std::array<std::shared_ptr<const tExactIndex>, 3> exactIndexes;
tOneWordVocab oneWordVocab;
QStringList appliedDictNames;
QStringList mcmKeys;
QStringList mcmCompareKeys;
QStringList vocabularyList;
QStringList codepageList;
QStringList fieldSizeRefLines;
QStringList headerTplLines;
QStringList pexNoTransProcList;

namespace {
// The start values are set by code rather than initialisers so that resetGlobals and the
// program start cannot drift apart.
const bool startValuesSet = [] {
  // Within one source file, globals are initialised in the order they are defined. This runs after
  // every definition above it, so resetGlobals assigns into objects that are already constructed;
  // it must stay below them.
  resetGlobals();
  return true;
}();
} // namespace

bool isModeVkbEditCustom() {
  return currentMode == modeVkbEditCustom;
}
bool isModeVkb() {
  return currentMode == modeVkbEditCustom || currentMode == modeVkbViewEdit;
}
bool isModeFile() {
  // Covers modes 3 to 7: Strings, Esp, Strings+ EspLayout, MCMTranslate and ScriptPex.
  return currentMode >= modeStrings && currentMode <= modeScriptPex;
}
bool isModeEsp() {
  return currentMode == modeEsp || currentMode == modeStringsEspLayout;
}
bool isModeEspOnly() {
  return currentMode == modeEsp;
}

// Only three modes get their own kind. modeStringsEspLayout counts as Esp for isModeEsp but still
// gives 0 here.
int modeKind() {
  switch (currentMode) {
  case modeScriptPex:
    return 3;
  case modeMCMTranslate:
    return 2;
  case modeEsp:
    return 1;
  default:
    return 0;
  }
}

bool isVocabActive() {
  return vocabLoaded || isModeVkb();
}
bool sameLanguages() {
  return ansiLowerCase(sourceLang) == ansiLowerCase(destLang);
}

QString mainCaption() {
  // A mode outside the eight names falls back to "None" instead of reading past the array.
  const QLatin1StringView mode = currentMode < modeNames.size() ? modeNames[currentMode] : modeNames[0];
  return QStringLiteral("%1 - %2 - [mode: %3]").arg(programName, programVersion, mode);
}

QString addonHashSuffix() {
  if (!useAddonHash || addonHash == 0)
    return QString();
  // Eight lower-case hex digits with leading zeros, so addonHash 0x1A2B gives "_00001a2b". A zero
  // hash gives no suffix even when useAddonHash is set.
  return QStringLiteral("_%1").arg(addonHash, 8, 16, QChar('0')).toLower();
}

namespace {

// Takes its argument by value so it can append and return it; every other mode leaves the name
// unchanged.
QString withModeSuffix(QString s) {
  if (currentMode == modeMCMTranslate)
    s += QLatin1StringView("_mcm");
  else if (currentMode == modeScriptPex)
    s += QLatin1StringView("_pex");
  return s;
}

} // namespace

QString addonBaseName(bool lower) {
  return withModeSuffix(lowerIf(stripLoadedExtension(currentAddon), lower));
}

QString legacyAddonBaseName() {
  return withModeSuffix(ansiLowerCase(stripExtension(currentAddon)));
}

QString lowerIf(const QString &s, bool flag) {
  return flag ? ansiLowerCase(s) : s;
}

void stepProgress(int i, int step) {
  // A step of zero or less turns updates off and prevents a modulo by zero. With step 10, i = 0,
  // 10, 20 update and i = 15 does not.
  if (step <= 0 || i % step != 0)
    return;
  host().setProgressPos(i);
  host().processEvents();
}

void resetFocusedNode() {
  focusedNode = rfocusedNode();
}

void defaultWindowPos(rwindowpos &r) {
  r = rwindowpos{800, 600, 50, 50, 300};
}

void resetGlobals() {
  sourceLang = QStringLiteral("english");
  destLang = QStringLiteral("french");
  uiLang = QStringLiteral("English");
  stringsFolder.clear();
  stringAddonFolder.clear();
  espFolder.clear();
  papyrusPexFolder.clear();
  espCompareFolder.clear();
  xmlFolder.clear();
  espBackupFolder.clear();
  vkbBackupCount = 3;
  isFirstLaunch = true;
  authSound = true;
  espBackupOptSimple = true;
  espBackupOptFolder = false;
  optAutoSelectField = true;
  expertMode = false;
  useAddonHash = false;
  // The window settings go back through the same helper that callers use for the default position.
  synFont = defaultSynFont;
  defaultWindowPos(editorWindowPos);

  currentMode = modeNone;
  isModified = false;
  damagedEditDict.clear();
  reportedDictDamage.clear();
  // Empties both the per-source counts and the set of named sources.
  takenTexts.reset();
  isIdle = true;
  cancelRequested = false;
  vocabLoaded = false;
  compareOverwriteIndex = 1;
  ldLookupEnabled = true;
  hintNode = nullptr;
  currentAddon.clear();
  currentFilePath.clear();
  currentFolder.clear();
  currentLang.clear();
  addonHash = 0;
  appFolder.clear();
  cacheFolder.clear();
  userDictFolder.clear();
  userDictBackupFolder.clear();
  langFolder.clear();
  jobStartTick = 0;
  resetFocusedNode();
  // The start-up gives both search modes 1, whatever the record's own start value.
  searchData = rSearchData();
  // Both fields are set after the fresh record is built, so they win over any value it starts
  // with.
  searchData.mode1 = 1;
  searchData.mode2 = 1;

  // Plain-pointer lists first, so none points at a freed entry even for a moment.
  for (auto &index : heuristicIndexes)
    index.reset();
  for (auto &index : exactIndexes)
    index.reset();
  // The heuristic pairs hold references into the owning lists, so they are emptied before those
  // lists are cleared below.
  for (tLdPairList &p : ldPairs) {
    p.A.clear();
    p.B.clear();
  }
  oneWordVocab.clear();
  // Clears each of the three tables in each of the four owning list sets.
  for (tSkyStrLists *lists : {&stringLists, &vocabLists, &tempLists, &userDictAlternatives})
    for (tSkyStrList &l : *lists)
      l.clear();
  // The remaining lists hold only text, so the order in which they are cleared does not matter.
  undecodedTexts.clear();
  appliedDictNames.clear();
  mcmKeys.clear();
  mcmCompareKeys.clear();
  vocabularyList.clear();
  codepageList.clear();
  fieldSizeRefLines.clear();
  headerTplLines.clear();
  pexNoTransProcList.clear();
}
