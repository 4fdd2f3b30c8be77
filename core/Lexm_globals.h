#pragma once
// The program-wide state in one place: constant tables, settings with their start values,
// facts about the loaded file, the lists that own the string entries, and the mode byte.
// Everything here lives on the UI thread. The window objects (string trees, progress bar,
// log, main window) are reached through host(), never held here.
#include "core/Lexm_typedef.h"
#include "core/Lexm_wordStats.h"

#include <QLatin1StringView>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <unordered_map>

// ---- constant tables -------------------------------------------------------------------

// Magic numbers as the little-endian value of their four bytes.
constexpr quint32 cacheMagic = 0x32424B56;    // "VKB2"
constexpr quint32 userDictMagic = 0x32554B56; // "VKU2"

inline constexpr std::array<QLatin1StringView, 3> stringTableExts = {
    QLatin1StringView(".strings"), QLatin1StringView(".dlstrings"), QLatin1StringView(".ilstrings")};
inline constexpr std::array<QLatin1StringView, 3> stringTableNames = {
    QLatin1StringView("STRINGS"), QLatin1StringView("DLSTRINGS"), QLatin1StringView("ILSTRINGS")};
inline constexpr std::array<int, 3> ldMaxLength = {150, 200, 150};
inline constexpr std::array<QLatin1StringView, 3> ldIgnoredBreaks = {
    QLatin1StringView("\r\n"), QLatin1StringView("\n"), QLatin1StringView("[pagebreak]")};
inline constexpr std::array<QLatin1StringView, 4> longTagPrefixes = {
    QLatin1StringView("<alias"), QLatin1StringView("<globa"), QLatin1StringView("<relat"),
    QLatin1StringView("<basen")};
inline constexpr std::array<QLatin1StringView, 4> shortTags = {
    QLatin1StringView("<a>"), QLatin1StringView("<g>"), QLatin1StringView("<r>"), QLatin1StringView("<b>")};
inline constexpr std::array<quint32, 2> blankSourceHashes = {0x250C8F7F, 0x811C9DC5};
inline constexpr std::array<QLatin1StringView, 2> blankTranslations = {QLatin1StringView(" "),
                                                                       QLatin1StringView("")};
inline constexpr QLatin1StringView defaultSynFont("Courier New");
inline constexpr QLatin1StringView badFileNameChars("\"/\\*?<>|:");
extern const std::array<QLatin1StringView, 33> ctrlCharNames; // codes 0-31, then "SPACECHAR "
extern const QString blankChars;                              // codes 0-32 and U+3000
constexpr int progressInterval = 10;
constexpr bool keepOrphanStrings = true;
constexpr int hintMaxHeight = 400;
inline constexpr std::array<QLatin1StringView, 8> modeNames = {
    QLatin1StringView("None"),         QLatin1StringView("vkbEditCustom"),
    QLatin1StringView("vkbViewEdit"),  QLatin1StringView("Strings"),
    QLatin1StringView("Esp"),          QLatin1StringView("Strings+ EspLayout"),
    QLatin1StringView("MCMTranslate"), QLatin1StringView("ScriptPex")};
inline constexpr std::array<QLatin1StringView, 2> authPrefixes = {QLatin1StringView(""),
                                                                  QLatin1StringView("vkb_")};
inline constexpr std::array<int, 2> suggestListIndexes = {0, 2};

inline constexpr QLatin1StringView programName("Lexmora");
inline constexpr QLatin1StringView programVersion("v1.3.3");

// ---- modes -----------------------------------------------------------------------------

using tMainMode = quint8;
enum : tMainMode {
  modeNone = 0,
  modeVkbEditCustom = 1,
  modeVkbViewEdit = 2,
  modeStrings = 3,
  modeEsp = 4,
  modeStringsEspLayout = 5,
  modeMCMTranslate = 6,
  modeScriptPex = 7,
};

// ---- settings (saved in prefs.ini) -----------------------------------------------------

extern QString sourceLang;
extern QString destLang;
extern QString uiLang;
extern QString stringsFolder;
extern QString stringAddonFolder;
extern QString espFolder;
extern QString papyrusPexFolder;
extern QString espCompareFolder;
extern QString xmlFolder;
extern QString espBackupFolder;
extern qint32 vkbBackupCount;
extern bool isFirstLaunch;
extern bool authSound;
extern bool espBackupOptSimple;
extern bool espBackupOptFolder;
extern bool optAutoSelectField;
extern bool expertMode;
extern bool useAddonHash;
extern QString synFont;
extern rwindowpos editorWindowPos;

// ---- state of the running program ------------------------------------------------------

extern tMainMode currentMode;
extern bool isModified;
// The user dictionary opened for editing (its file name in the user-dictionary folder) when
// its read stopped at damage: only the records before it are loaded, and the first save over
// it asks first. Empty otherwise.
extern QString damagedEditDict;
// The damaged user dictionaries said since the user last started some work, each as
// "path|size|time of change": one read after another in the same work says nothing more.
extern QStringList reportedDictDamage;
// What the translations brought in have given the loaded file since it was loaded, over every
// pass (dictionary/Lexm_exactTranslate.h): per source, named as its messages name it, the
// characters it gave past the free floor; and the sources already named for strings left
// without their translations. Emptied with the loaded file. A node map: a pass keeps pointers
// to the figures of the sources it meets while it adds others.
struct rTakenTexts {
  std::unordered_map<QString, qint64> pastFloor;
  QSet<QString> named;
  void reset() {
    pastFloor.clear();
    named.clear();
  }
};
extern rTakenTexts takenTexts;
extern bool isIdle;
extern bool cancelRequested;
extern bool vocabLoaded;
extern qint32 compareOverwriteIndex;
extern bool ldLookupEnabled;
extern tTreeNode hintNode;
extern QString currentAddon;
extern QString currentFilePath;
extern QString currentFolder;
extern QString currentLang;
extern quint32 addonHash;
extern QString appFolder;
extern QString cacheFolder;
extern QString userDictFolder;
extern QString userDictBackupFolder;
extern QString langFolder;
extern quint32 jobStartTick;
extern rfocusedNode focusedNode;
extern rSearchData searchData;

// ---- global lists ----------------------------------------------------------------------

using tSkyStrLists = std::array<tSkyStrList, 3>;

// Per table: A[i] was translated heuristically from the dictionary entry B[i] (B[i] may be
// null once its dictionary is unloaded).
struct tLdPairList {
  tSkyStrRefs A;
  tSkyStrRefs B;
};

extern tSkyStrLists stringLists; // the loaded file's entries, by table; owning
extern tSkyStrLists vocabLists;  // the loaded dictionaries' entries; owning
extern tSkyStrLists tempLists;   // entries read for one command; owning
// The records of the add-on's own user dictionary, as applied to the loaded file, whose source
// it translates in more than one way (partial ones included): a save writes them again for
// the strings still translated from them. Owning; emptied with the loaded file.
extern tSkyStrLists userDictAlternatives;
extern std::array<tLdPairList, 3> ldPairs;
// The heuristic's index of each list of vocabLists, built on first use (dictionary/).
class tHeuristicTableIndex;
extern std::array<std::shared_ptr<const tHeuristicTableIndex>, 3> heuristicIndexes;
// The exact translation's index of each list of vocabLists, built with the load (dictionary/).
class tExactIndex;
extern std::array<std::shared_ptr<const tExactIndex>, 3> exactIndexes;
extern tOneWordVocab oneWordVocab;
extern QStringList appliedDictNames;
extern QStringList mcmKeys;
extern QStringList mcmCompareKeys;
extern QStringList vocabularyList;
extern QStringList codepageList;
extern QStringList fieldSizeRefLines;
extern QStringList headerTplLines;
extern QStringList pexNoTransProcList;

// ---- operations ------------------------------------------------------------------------

bool isModeVkbEditCustom();
bool isModeVkb();
bool isModeFile();
bool isModeEsp();
bool isModeEspOnly();
int modeKind();
bool isVocabActive();
bool sameLanguages();

QString mainCaption();
QString addonHashSuffix();
// The loaded add-on's name without the extension it was loaded by, with "_mcm" or "_pex" by
// mode.
QString addonBaseName(bool lower);
// The lower-cased base name as earlier versions made it, cut at any last dot ("MyMod v8.1"
// gave "mymod v8"), so that dictionaries they saved are still found.
QString legacyAddonBaseName();
QString lowerIf(const QString &s, bool flag);
// Moves the progress bar and lets events run when i is a multiple of step.
void stepProgress(int i, int step);
void resetFocusedNode();
void defaultWindowPos(rwindowpos &r);

// Back to the start values of everything above, freeing the owned entries; for tests.
void resetGlobals();
