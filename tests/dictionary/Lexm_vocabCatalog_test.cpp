/*
 * Tests for tVocabCatalog, which lists the dictionary files of the current language pair as rows,
 * orders them by loadOrder, keeps unchecked rows in cacheDisabledList and locks rows named in
 * appliedDictNames. refreshVocabTree builds the rows, and loadDictionaries loads the checked rows
 * into vocabLists, framing the job through tDictJobHooks. Moving and sorting rows rewrite
 * loadOrder, and the ids taken from it are assigned again only by the next listing. tRecorder logs
 * every listener and hook call as one string, so a test can compare the whole sequence of calls.
 */
#include "dictionary/Lexm_vocabCatalog.h"

#include "Lexm_dictTestSupport.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_text.h"
#include "dictionary/Lexm_dictFiles.h"
#include "mainwindow/Lexm_prefs.h"

using namespace dicttest;

namespace {

using sp = sStrParam;
using si = sStrInternalParam;

// Records what a view would be told, and the job frame's calls.
class tRecorder : public tVocabCatalogListener, public tDictJobHooks {
public:
  // One string per call, in call order; tests clear it before the calls they check.
  QStringList events;
  void catalogAboutToReset() override { events << "aboutToReset"; }
  void catalogReset() override { events << "reset"; }
  void entryAboutToBeAppended(int row) override { events << QStringLiteral("aboutToAppend %1").arg(row); }
  void entryAppended(int row) override { events << QStringLiteral("appended %1").arg(row); }
  void entryAboutToMove(int from, int to) override {
    events << QStringLiteral("aboutToMove %1 %2").arg(from).arg(to);
  }
  void entryMoved(int from, int to) override { events << QStringLiteral("moved %1 %2").arg(from).arg(to); }
  void entryChanged(int row) override { events << QStringLiteral("changed %1").arg(row); }

  void beginJob(const QString &text) override { events << "begin " + text; }
  void endJob() override { events << "end"; }
  void showStatus(const QString &text) override { events << "status " + text; }
  void dictionariesUnloading() override { events << "unloading"; }
};

class VocabCatalogTest : public DictTest {
protected:
  // A failed ASSERT here returns from this helper only, and the test then goes on with the file
  // missing.
  void addCache(const QString &name, std::initializer_list<rRec> records) {
    ASSERT_TRUE(writeFile(cachePath(name), dictBytes(tDictKind::cache, records)));
  }
  void addUser(const QString &name, std::initializer_list<rRec> records) {
    ASSERT_TRUE(writeFile(userPath(name), dictBytes(tDictKind::user, records)));
  }
  // The display text of every row, in row order, which is load order after a listing.
  QStringList texts() const {
    QStringList out;
    for (int row = 0; row < catalog.count(); ++row)
      out << catalog.displayText(row);
    return out;
  }
  // The same name can exist as both a user dictionary and a cache, so the row is looked up by name
  // and kind together; -1 when none matches.
  int rowNamed(const QString &name, bool user) const {
    for (int row = 0; row < catalog.count(); ++row)
      if (catalog.folder(row)->s == name && catalog.isUser(row) == user)
        return row;
    return -1;
  }

  // Default-constructed: tests fill loadOrder and cacheDisabledList themselves before the first
  // refreshVocabTree.
  tVocabCatalog catalog;
  tRecorder rec;
};

} // namespace

// ---- listing ---------------------------------------------------------------------------

TEST_F(VocabCatalogTest, ListsOnlyTheExactLanguagePairAndLowerCasesTheSettings) {
  // Only name_english_french files with the .vkb suffix in the user folder or .cache in the cache
  // folder are listed; frenchy, german, a name without a language and a .txt file are all passed
  // over.
  addCache("skyrim", {{0, 0, "a", "b"}});
  addUser("mymod", {{0, 0, "a", "b"}});
  ASSERT_TRUE(writeFile(userDictFolder + "MixedCase_English_FRENCH.vkb", "VKU2xx"));
  ASSERT_TRUE(writeFile(cacheFolder + "skyrim_english_frenchy.cache", "VKB2xx"));
  ASSERT_TRUE(writeFile(cacheFolder + "skyrim_english_german.cache", "VKB2xx"));
  ASSERT_TRUE(writeFile(cacheFolder + "nolanguage.cache", "VKB2xx"));
  ASSERT_TRUE(writeFile(cacheFolder + "skyrim_english_french.txt", "VKB2xx"));
  // The mixed-case settings are lower-cased in place by the listing, and vocabLoaded drops because
  // a new listing leaves nothing loaded.
  sourceLang = "English";
  destLang = "French";
  vocabLoaded = true;
  refreshVocabTree(catalog);
  EXPECT_EQ(sourceLang, QStringLiteral("english"));
  EXPECT_EQ(destLang, QStringLiteral("french"));
  EXPECT_FALSE(vocabLoaded);
  // First listing: user dictionaries, then caches, each appended to the load order.
  EXPECT_EQ(texts(), QStringList({"mixedcase - [User] ", "mymod - [User] ", "skyrim "}));
  // In loadOrder a user dictionary's key has the vkb_ prefix and a cache's key is its bare name.
  EXPECT_EQ(catalog.loadOrder, QStringList({"vkb_mixedcase", "vkb_mymod", "skyrim"}));
  for (int row = 0; row < catalog.count(); ++row) {
    EXPECT_TRUE(catalog.isChecked(row));
    // After a first listing each id equals the row, because each row's key is appended to
    // loadOrder in row order.
    EXPECT_EQ(catalog.folder(row)->id, row);
  }
}

// The rows follow loadOrder; "gone" has no file yet keeps its place, newmod is unknown, so it is
// appended as vkb_newmod and checked, and dawnguard starts unchecked because it is in
// cacheDisabledList.
TEST_F(VocabCatalogTest, LoadOrderDecidesTheTreeOrderAndNewDictionariesComeLastChecked) {
  addCache("skyrim", {});
  addCache("dawnguard", {});
  addUser("mymod", {});
  addUser("newmod", {});
  catalog.loadOrder = {"skyrim", "gone", "VKB_MYMOD", "dawnguard"};
  catalog.cacheDisabledList = {"dawnguard"};
  refreshVocabTree(catalog);
  EXPECT_EQ(texts(), QStringList({"skyrim ", "mymod - [User] ", "dawnguard ", "newmod - [User] "}));
  // A name found in another letter case keeps its place; a dictionary that went stays listed.
  EXPECT_EQ(catalog.loadOrder, QStringList({"skyrim", "gone", "VKB_MYMOD", "dawnguard", "vkb_newmod"}));
  // The id is the key's position in loadOrder, not the row: newmod sits in row 3 but at index 4,
  // behind "gone".
  EXPECT_EQ(catalog.folder(3)->id, 4);
  EXPECT_FALSE(catalog.isChecked(2));
  EXPECT_TRUE(catalog.isChecked(3));
}

// A dictionary with no records and a three-byte file both get fdrEmpty and never fdrLoaded, yet
// stay checked and stay out of cacheDisabledList, unlike a file that fails to load.
TEST_F(VocabCatalogTest, EmptyFilesAreListedAndNeverLoaded) {
  addUser("empty", {});
  addCache("skyrim", {{0, 0, "Sword", "Epee"}});
  ASSERT_TRUE(writeFile(cachePath("tiny"), "VKB"));
  loadDictionaries(catalog, rec);
  const int empty = rowNamed("empty", true);
  const int tiny = rowNamed("tiny", false);
  ASSERT_GE(empty, 0);
  ASSERT_GE(tiny, 0);
  for (int row : {empty, tiny}) {
    EXPECT_TRUE(catalog.folder(row)->fparams.contains(sFdrParam::fdrEmpty));
    EXPECT_FALSE(catalog.folder(row)->fparams.contains(sFdrParam::fdrLoaded));
    EXPECT_TRUE(catalog.isChecked(row)); // not a failure: it stays checked
  }
  EXPECT_TRUE(catalog.folder(rowNamed("skyrim", false))->fparams.contains(sFdrParam::fdrLoaded));
  EXPECT_TRUE(catalog.cacheDisabledList.isEmpty());
}

// ---- check boxes, locks, order -----------------------------------------------------------

TEST_F(VocabCatalogTest, CheckBoxesKeepTheDisabledListAndLocksRefuse) {
  addCache("skyrim", {});
  addUser("skyrim", {});
  addUser("mymod", {});
  currentMode = modeStrings;
  // In a game-string mode, a user dictionary named in appliedDictNames is listed locked.
  appliedDictNames = {"mymod"};
  refreshVocabTree(catalog);
  const int user = rowNamed("skyrim", true);
  const int cache = rowNamed("skyrim", false);
  const int locked = rowNamed("mymod", true);
  ASSERT_TRUE(catalog.isLocked(locked));
  EXPECT_FALSE(catalog.isLocked(user));

  // A true result means the change was taken; unchecking adds the row's key and checking removes
  // it, and "skyrim", added after "vkb_skyrim", ends up ahead of it, so the list does not follow
  // the order of the calls.
  EXPECT_TRUE(catalog.setChecked(user, false));
  EXPECT_EQ(catalog.cacheDisabledList, QStringList({"vkb_skyrim"}));
  EXPECT_TRUE(catalog.setChecked(cache, false));
  EXPECT_EQ(catalog.cacheDisabledList, QStringList({"skyrim", "vkb_skyrim"}));
  EXPECT_TRUE(catalog.setChecked(user, true));
  EXPECT_EQ(catalog.cacheDisabledList, QStringList({"skyrim"}));

  // A locked row refuses both a single uncheck and setAllChecks(false), so only the two skyrim
  // keys end up disabled; setAllChecks(true) empties the list.
  EXPECT_FALSE(catalog.setChecked(locked, false));
  EXPECT_TRUE(catalog.isChecked(locked));
  catalog.setAllChecks(false);
  EXPECT_TRUE(catalog.isChecked(locked));
  EXPECT_EQ(catalog.cacheDisabledList, QStringList({"skyrim", "vkb_skyrim"}));
  catalog.setAllChecks(true);
  EXPECT_TRUE(catalog.cacheDisabledList.isEmpty());

  // Locks: found without clearing, then all cleared on the way.
  EXPECT_EQ(catalog.findVocabNode("mymod", false), catalog.folder(locked));
  EXPECT_EQ(catalog.findVocabNode("MyMod", false), nullptr);              // names are stored lower-cased
  EXPECT_EQ(catalog.findVocabNode("skyrim", true), catalog.folder(user)); // never the cache
  EXPECT_FALSE(catalog.isLocked(locked));
  // A lock set by hand is cleared by unlockAllDicts.
  catalog.setFlag(locked, sFdrParam::fdrLocked, true);
  catalog.unlockAllDicts();
  EXPECT_FALSE(catalog.isLocked(locked));
}

// Locks come from appliedDictNames only in a mode with a game file: the same listing gives no lock
// in modeVkbViewEdit and a lock in modeScriptPex.
TEST_F(VocabCatalogTest, LocksAreRestoredOnlyWhileAGameFileIsLoaded) {
  addUser("mymod", {});
  appliedDictNames = {"mymod"};
  currentMode = modeVkbViewEdit;
  refreshVocabTree(catalog);
  EXPECT_FALSE(catalog.isLocked(0));
  currentMode = modeScriptPex;
  refreshVocabTree(catalog);
  EXPECT_TRUE(catalog.isLocked(0));
}

// The first listing puts user dictionaries first, then caches, each group alphabetical by
// lower-cased name: "Alpha" becomes vkb_alpha and "C" becomes c.
TEST_F(VocabCatalogTest, DraggingAndSortingRewriteTheLoadOrder) {
  for (const char *name : {"b", "C", "a"})
    addCache(name, {});
  addUser("zed", {});
  addUser("Alpha", {});
  refreshVocabTree(catalog);
  EXPECT_EQ(catalog.loadOrder, QStringList({"vkb_alpha", "vkb_zed", "a", "b", "c"}));
  catalog.setListener(&rec);

  // moveBefore(from, to) puts row from just ahead of row to, and a to equal to count() means the
  // end; each real move reports one aboutToMove/moved pair with the same arguments, and moving a
  // row to its own place reports nothing.
  catalog.moveBefore(4, 0); // "c" before "vkb_alpha"
  EXPECT_EQ(catalog.loadOrder, QStringList({"c", "vkb_alpha", "vkb_zed", "a", "b"}));
  catalog.moveBefore(0, 3); // "c" before "a"
  EXPECT_EQ(catalog.loadOrder, QStringList({"vkb_alpha", "vkb_zed", "c", "a", "b"}));
  catalog.moveBefore(1, catalog.count()); // to the end
  EXPECT_EQ(catalog.loadOrder, QStringList({"vkb_alpha", "c", "a", "b", "vkb_zed"}));
  catalog.moveBefore(2, 3); // onto its own place: nothing
  EXPECT_EQ(rec.events, QStringList({"aboutToMove 4 0", "moved 4 0", "aboutToMove 0 3", "moved 0 3",
                                     "aboutToMove 1 5", "moved 1 5"}));
  // The ids keep their listing values until the next listing.
  EXPECT_EQ(catalog.folder(0)->id, 0);

  // Sorting brings back users first, then caches, alphabetical within each; the next listing then
  // assigns the ids again, so c sits in row 4 with id 4.
  catalog.sortByGroupAndName();
  EXPECT_EQ(catalog.loadOrder, QStringList({"vkb_alpha", "vkb_zed", "a", "b", "c"}));
  refreshVocabTree(catalog);
  EXPECT_EQ(catalog.folder(4)->s, QStringLiteral("c"));
  EXPECT_EQ(catalog.folder(4)->id, 4);
}

TEST_F(VocabCatalogTest, BothListsSurviveTheSettingsFile) {
  // Twelve caches, c00 to c11, so that load-order indexes reach two hex digits in the settings
  // keys.
  for (int i = 0; i < 12; ++i)
    addCache(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), {});
  addUser("mymod", {});
  refreshVocabTree(catalog);
  // With the user dictionary moved behind the twelve caches, index 10 is c10 under key
  // loadOrder00A and index 12 is vkb_mymod under loadOrder00C.
  catalog.moveBefore(0, catalog.count()); // the user dictionary last
  // Unchecks cache c03 and the user dictionary now in row 12, so the disabled list holds a key of
  // each kind.
  catalog.setChecked(3, false);
  catalog.setChecked(12, false);

  tPrefsValues v;
  v.loadOrder = catalog.loadOrder;
  v.cacheDisabledList = catalog.cacheDisabledList;
  const QByteArray file = writePrefs(v);
  EXPECT_TRUE(file.contains("loadOrder00A=c10"));
  EXPECT_TRUE(file.contains("loadOrder00C=vkb_mymod"));

  // A fresh catalog filled from the values read back must list the same names with the same
  // checks, row for row.
  tVocabCatalog next;
  tPrefsValues back;
  readPrefs(file, back);
  next.loadOrder = back.loadOrder;
  next.cacheDisabledList = back.cacheDisabledList;
  refreshVocabTree(next);
  ASSERT_EQ(next.count(), 13);
  for (int row = 0; row < next.count(); ++row) {
    EXPECT_EQ(next.folder(row)->getAuthName(), catalog.folder(row)->getAuthName()) << row;
    EXPECT_EQ(next.isChecked(row), catalog.isChecked(row)) << row;
  }
}

TEST_F(VocabCatalogTest, FilterMatchesLowerCasedNames) {
  // Here the filter and the name match without regard to the letter case of either.
  tSkyFolder f(QStringLiteral("Dawnguard"), {});
  EXPECT_TRUE(vocabFilterMatches(f, QStringLiteral("GUARD")));
  EXPECT_FALSE(vocabFilterMatches(f, QStringLiteral("hearth")));
}

TEST_F(VocabCatalogTest, SortByGroupAndNameIsAStrictOrderForAnyNames) {
  // Names whose first characters differ by far more than any weight given to the group.
  const QString names[] = {QStringLiteral("\u4e00b"), "a", QStringLiteral("\u00e9"), "B",
                           QStringLiteral("\uffff"),  "_x"};
  // Each name becomes both a user dictionary and a cache, giving 12 rows.
  for (const QString &n : names) {
    addUser(n, {});
    addCache(n, {});
  }
  refreshVocabTree(catalog);
  catalog.sortByGroupAndName();
  ASSERT_EQ(catalog.count(), 12);
  for (int row = 0; row < catalog.count(); ++row)
    EXPECT_EQ(catalog.isUser(row), row < 6) << row;
  for (int row = 1; row < catalog.count(); ++row)
    if (catalog.isUser(row) == catalog.isUser(row - 1))
      EXPECT_LE(compareText(catalog.folder(row - 1)->s, catalog.folder(row)->s), 0) << row;
}

// ---- loading -----------------------------------------------------------------------------

TEST_F(VocabCatalogTest, EarliestDictionaryWinsAndAmbiguousSourcesAreMarked) {
  addCache("skyrim", {{0, 0, "Door", "Porte"}, {0, 0, "Sword", "Epee"}, {1, 0, "Long text", "Texte long"}});
  addUser("mymod", {{0, 0, "Door", "Portail"},
                    {0, 0, "Sword", "Epee"},
                    {0, 4, "Partial", "Partiel"},
                    {2, 1, "Shield", "Bouclier"}});
  // mymod comes first in load order, so its entries go ahead of skyrim's.
  catalog.loadOrder = {"vkb_mymod", "skyrim"};
  rec.events.clear();
  loadDictionaries(catalog, rec);
  // The job is framed by begin and end, and in between the previous dictionaries are unloaded and
  // the status shows Preparing.
  EXPECT_EQ(rec.events.first(), "begin Loading dictionaries");
  EXPECT_EQ(rec.events.last(), "end");
  EXPECT_TRUE(rec.events.contains("unloading"));
  EXPECT_TRUE(rec.events.contains("status Preparing"));
  EXPECT_TRUE(vocabLoaded);

  EXPECT_EQ(texts(), QStringList({"mymod - [User] - [3]", "skyrim - [3]"}));
  EXPECT_TRUE(fakeHost.logged("mymod_english_french.vkb"));
  EXPECT_TRUE(fakeHost.logged("Entries loaded: 5"));

  // The same pair from the later dictionary is not there twice.
  ASSERT_EQ(vocabLists[0].size(), 3u);
  // Both "Door" entries, the one of the dictionary first in load order ahead.
  int doors = 0;
  for (size_t i = 0; i < vocabLists[0].size(); ++i) {
    const tSkyStr *sk = vocabLists[0][i].get();
    if (sk->gS == "Door") {
      ++doors;
      // "Door" has two translations across the dictionaries, so both entries carry nTrans, and
      // each entry's pNode is the row of the dictionary it came from.
      EXPECT_TRUE(sk->has(si::nTrans));
      EXPECT_EQ(sk->gTrans, doors == 1 ? QStringLiteral("Portail") : QStringLiteral("Porte"));
      EXPECT_EQ(sk->pNode, catalog.folder(doors == 1 ? 0 : 1));
    } else {
      EXPECT_EQ(sk->gS, QStringLiteral("Sword"));
      EXPECT_FALSE(sk->has(si::nTrans));
      EXPECT_EQ(sk->id, 0u);
    }
    EXPECT_TRUE(sk->has(si::isSourceInitialized));
  }
  EXPECT_EQ(doors, 2);
  // One-word STRINGS entries feed the word suggestions.
  EXPECT_EQ(oneWordVocab.size(), 3u);
  // Each of the three tables is left sorted by cmpHashSourceId.
  for (size_t t = 0; t < 3; ++t)
    EXPECT_TRUE(std::is_sorted(vocabLists[t].begin(), vocabLists[t].end(), [](const auto &a, const auto &b) {
      return cmpHashSourceId(a.get(), b.get()) < 0;
    }));
}

// A source of 150 characters or more is left without isSourceInitialized at load time; the
// 149-character one is initialized.
TEST_F(VocabCatalogTest, LongSourcesWaitForTheHeuristic) {
  const QString longSource(150, u'x');
  addCache("skyrim", {{0, 0, longSource, "long"}, {0, 0, QString(149, u'y'), "short"}});
  loadDictionaries(catalog, rec);
  for (const auto &sk : vocabLists[0])
    EXPECT_EQ(sk->has(si::isSourceInitialized), sk->gS.size() < 150) << sk->gS.size();
}

// "broken" has a valid magic but a damaged body, "wrongmagic" has a user-dictionary magic in a
// cache file; both end unchecked and recorded disabled, while "lockedbroken" is damaged but locked
// in modeStrings and keeps its check.
TEST_F(VocabCatalogTest, AFailingDictionaryIsUncheckedAndRecordedDisabled) {
  addCache("good", {{0, 0, "a", "b"}});
  ASSERT_TRUE(writeFile(cachePath("broken"), QByteArray("VKB2") + hex("07 00000000")));
  ASSERT_TRUE(writeFile(cachePath("wrongmagic"), "VKU2abcdef"));
  addUser("lockedbroken", {});
  ASSERT_TRUE(writeFile(userPath("lockedbroken"), QByteArray("VKU2") + hex("00 00 01000000")));
  currentMode = modeStrings;
  appliedDictNames = {"lockedbroken"};
  loadDictionaries(catalog, rec);
  EXPECT_TRUE(vocabLoaded);
  EXPECT_EQ(rec.events.last(), "end");
  EXPECT_FALSE(catalog.isChecked(rowNamed("broken", false)));
  EXPECT_FALSE(catalog.isChecked(rowNamed("wrongmagic", false)));
  EXPECT_TRUE(catalog.isChecked(rowNamed("lockedbroken", true))); // a locked entry keeps its check
  EXPECT_TRUE(catalog.isChecked(rowNamed("good", false)));
  EXPECT_EQ(catalog.cacheDisabledList, QStringList({"broken", "wrongmagic"}));
  // Only the damaged files speak; the wrong magic is silent.
  EXPECT_EQ(fakeHost.dialogs.size(), 2);
  EXPECT_EQ(totalCount(vocabLists), 1);

  // The disabled state outlives a new listing.
  refreshVocabTree(catalog);
  EXPECT_FALSE(catalog.isChecked(rowNamed("broken", false)));
}

// Saves in mode 2 keep such names, so the load must open the file the row lists.
TEST_F(VocabCatalogTest, NamesWithADotAreLoadedFromTheFileTheyList) {
  // The dot must not be taken as the start of a suffix when the path is built: the log shows the
  // whole mod.v1_english_french.vkb.
  addCache("up.date", {{0, 0, "Bow", "Arc"}});
  addUser("mod.v1", {{0, 1, "Ring", "Anneau"}});
  refreshVocabTree(catalog);
  ASSERT_GE(rowNamed("up.date", false), 0);
  ASSERT_GE(rowNamed("mod.v1", true), 0);
  loadDictionaries(catalog, rec);
  for (int row : {rowNamed("up.date", false), rowNamed("mod.v1", true)}) {
    EXPECT_TRUE(catalog.isChecked(row)) << row;
    EXPECT_TRUE(catalog.folder(row)->fparams.contains(sFdrParam::fdrLoaded)) << row;
  }
  EXPECT_TRUE(catalog.cacheDisabledList.isEmpty());
  EXPECT_EQ(totalCount(vocabLists), 2);
  EXPECT_TRUE(fakeHost.logged("mod.v1_english_french.vkb"));
}

// With the only dictionary disabled nothing is loaded, yet vocabLoaded is still set, and the open
// string list and its unsaved mark are untouched.
TEST_F(VocabCatalogTest, NothingCheckedStillLoadsAndKeepsUnsavedWork) {
  addCache("skyrim", {{0, 0, "a", "b"}});
  catalog.cacheDisabledList = {"skyrim"};
  stringLists[0].push_back(entry("Door", "Porte", 0, {sp::validated}));
  isModified = true;
  loadDictionaries(catalog, rec);
  EXPECT_TRUE(fakeHost.logged("Entries loaded: 0"));
  EXPECT_TRUE(vocabLoaded);
  EXPECT_TRUE(isModified); // the loaded file and its unsaved work stay
  EXPECT_EQ(stringLists[0].size(), 1u);
}

TEST_F(VocabCatalogTest, ARebuiltTreeLeavesNoDanglingNode) {
  addCache("skyrim", {{0, 0, "a", "b"}});
  loadDictionaries(catalog, rec);
  ASSERT_EQ(vocabLists[0].size(), 1u);
  EXPECT_EQ(vocabLists[0][0]->pNode, catalog.folder(0));
  // A new listing rebuilds the rows, so loaded entries lose their pNode rather than keep pointing
  // at a row that is gone.
  refreshVocabTree(catalog);
  EXPECT_EQ(vocabLists[0][0]->pNode, nullptr);
  // Unloading empties vocabLists, the one-word suggestions and the rows.
  unloadDictionaries(catalog, rec);
  EXPECT_EQ(totalCount(vocabLists), 0);
  EXPECT_TRUE(oneWordVocab.empty());
  EXPECT_EQ(catalog.count(), 0);
}
