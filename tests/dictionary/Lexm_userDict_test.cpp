/*
 * Tests for user dictionaries: applying an add-on's dictionary to the loaded string tables, saving
 * it with dated backups and pruning, reporting failed saves, the save question, opening a
 * dictionary for editing in modes 1 and 2, and reloading a dictionary after a save. tHooks records
 * each window call in events, with a fixed clock and a backup move and write that a test can
 * break. UserDictTest adds the resource texts the messages use, makes the backup folder and sets
 * the mode and add-on. The tests call the real apply, save and reload functions, then check the
 * files on disk, the fake host's log lines and dialogs, and globals such as isModified and
 * appliedDictNames.
 */
#include "dictionary/Lexm_userDict.h"
#include "dictionary/Lexm_userDictSave.h"

#include "Lexm_dictTestSupport.h"
#include "core/Lexm_files.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_textAnalysis.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_vocabCatalog.h"
#include "support/Lexm_childProcess.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace dicttest;

namespace {

using sp = sStrParam;
using si = sStrInternalParam;

// The window's side as a list of calls, with a clock and file operations a test can break.
class tHooks : public tUserDictHooks {
public:
  // real hands the move to the base class, fail refuses with a cause, and lie reports success and
  // fills movedTo without moving anything, so a test can check that the save confirms the move on
  // disk before it relies on it.
  enum class tMove { real, fail, lie };

  // One line per hook call, in call order. Tests compare the whole list, so an extra, missing or
  // reordered call fails the test.
  QStringList events;
  // now() returns this time, and the backup names in the tests carry it as underscore-separated
  // fields. saveAgain moves it on by sixty seconds, so the stamp of each save can be worked out
  // from how many saves came before it.
  QDateTime clock{QDate(2024, 3, 5), QTime(14, 7, 9)};
  tMove move = tMove::real;
  // When set, writeUserDict gives "disk full" and false without touching the file. Tests use it to
  // fail a save after its backup step.
  bool failWrite = false;

  void beginJob(const QString &text) override { events << "begin " + text; }
  void endJob() override { events << "end"; }
  void tableTranslated(int t) override { events << QStringLiteral("table %1").arg(t); }
  void dictionariesUnloading() override { events << "unloading"; }
  // This stands in for the window dropping its data. Emptying every table lets the edit test prove
  // that a string added before the open is gone afterwards.
  void clearLoadedData() override {
    events << "clear";
    for (tSkyStrList &l : stringLists)
      l.clear();
  }
  void commitAndCloseEditor() override { events << "commit"; }
  // currentMode is read when the hook runs, so "mode 2" in the list shows that the mode was
  // already switched when the window was told.
  void modeChanged() override { events << QStringLiteral("mode %1").arg(currentMode); }
  void fillStringTrees() override { events << "fill"; }
  void showAllCategories() override { events << "categories"; }
  // Each call is logged as "backup" before the switch, so a failed or faked move still shows in
  // events.
  bool backupFile(const QString &source, const QString &target, QString *movedTo, QString *why) override {
    events << "backup";
    switch (move) {
    case tMove::fail:
      *why = QStringLiteral("device busy");
      return false;
    // movedTo may be null, so it is filled only when given. The fixture's backup test expects the
    // save to report "not moved to" followed by this target.
    case tMove::lie: // claims the move and does nothing
      if (movedTo)
        *movedTo = target;
      return true;
    case tMove::real:
      break;
    }
    // Only the real case reaches here, and it makes an actual file in the backup folder that the
    // tests read back.
    return tUserDictHooks::backupFile(source, target, movedTo, why);
  }
  // The event text tells add-on saves, which write with alternatives, apart from custom-dictionary
  // saves, which write without them.
  bool writeUserDict(const QString &fileName, bool withAlternatives, QString *errorText) override {
    events << (withAlternatives ? "write with alternatives" : "write");
    if (failWrite) {
      *errorText = QStringLiteral("disk full");
      return false;
    }
    return tUserDictHooks::writeUserDict(fileName, withAlternatives, errorText);
  }
  // Saves that run in a child process keep this clock, so their backup names match the parent's
  // expectations.
  QDateTime now() const override { return clock; }
};

// The base DictTest supplies the temporary folders, userPath, cachePath, fakeHost and the file
// helpers. SetUp here adds only what user-dictionary saves and applies need.
class UserDictTest : public DictTest {
protected:
  void SetUp() override {
    DictTest::SetUp();
    // Each line is a key=text resource. The code under test fills %s and %d, and the tests match
    // the filled text, for example "Saved: mymod_english_french.vkb" or ".strings: 2 not found".
    for (const char *line : {
             "Ask_VKBResExists=Use the unchecked user dictionary?",
             "Ask_SavingVKB=Save the work on %s?",
             "Fbk_NOVKBfound=No user dictionary for %s",
             "Fbk_applyVKB=Applying the user dictionary",
             "Fbk_TransResultVKB=%s: %d not found",
             "Fbk_SaveVKB=Saving the user dictionary",
             "Fbk_SaveCustom=Saving the custom dictionary",
             "Fbk_LoadCustom=Opening for editing",
             "Fbk_Saved=Saved: %s",
             "Fbk_SavedError=Not saved: %s",
             "Fbk_SavedErrorWhy=Not saved: %s (%s)",
             "Fbk_UpdateCache=Reloading the dictionary",
             "Fbk_RenameError=No backup made",
             "Fbk_RenameErrorWhy=No backup of %s (%s)",
             "Fbk_NotMoved=not moved to %s",
             "Fbk_FolderNotMadeWhy=no folder %s (%s)",
         })
      resList().append(QString::fromUtf8(line));
    // The folder is made here so that most saves find it. The tests about missing folders delete
    // it or put a file in its place themselves.
    userDictBackupFolder = userDictFolder + QStringLiteral("Backup/");
    ASSERT_TRUE(QDir().mkpath(userDictBackupFolder));
    currentMode = modeStrings;
    // The add-on name is written with capitals. The dictionary file the tests expect for it is
    // mymod_english_french.vkb, in lower case.
    currentAddon = QStringLiteral("MyMod");
  }

  // This writes a user dictionary in the format dictBytes builds. Each record is table, status,
  // source, translation, and the records are written in the order given.
  void addUser(const QString &name, std::initializer_list<rRec> records) {
    ASSERT_TRUE(writeFile(userPath(name), dictBytes(tDictKind::user, records)));
  }
  // A null translation makes the string start out holding its source text, which is how an
  // untranslated string reads in these tests. Every string gets the score 99 and is appended to
  // the table it names.
  tSkyStr *addString(int table, const QString &source, const QString &trans = QString(),
                     sStrParams status = {}) {
    stringLists[size_t(table)].push_back(
        tSkyStr::init(source, trans.isNull() ? source : trans, table, 0, 99, status, {}, nullptr, true));
    return stringLists[size_t(table)].back().get();
  }
  // This gives the first row that is both a user dictionary and has this folder name, or -1.
  // Callers assert that the result is not negative before they use it.
  int rowNamed(const QString &name) const {
    for (int row = 0; row < catalog.count(); ++row)
      if (catalog.folder(row)->s == name && catalog.isUser(row))
        return row;
    return -1;
  }
  tSkyFolder *folderNamed(const QString &name) const {
    const int row = rowNamed(name);
    return row < 0 ? nullptr : catalog.folder(row);
  }
  // The names come back sorted as text, not by the counter in them, so " (10)" lists before "
  // (9)", as the pruning test expects.
  QStringList backups() const {
    return QDir(userDictBackupFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  // A user dictionary's records as "table:status:source=translation", in file order.
  QStringList records(const QString &path) const {
    QStringList out;
    const QByteArray bytes = readFile(path);
    if (!bytes.startsWith("VKU2"))
      return {QStringLiteral("<not a user dictionary>")};
    tByteReader reader(bytes.constData(), bytes.size());
    // This skips the four-byte tag that startsWith has just checked, so the record reader starts
    // at the first record.
    reader.u32();
    tDictRecordReader recs(reader, tDictKind::user);
    rDictRecord rec;
    while (recs.next(rec))
      out << QStringLiteral("%1:%2:%3=%4").arg(rec.listIndex).arg(rec.status).arg(rec.source, rec.trans);
    return out;
  }
  // The flags must match exactly, which tells an error dialog (mbOk) apart from the notice of a
  // successful save (mbNotice) with similar text.
  bool dialogShown(const QString &text, int flags) const {
    return std::any_of(fakeHost.dialogs.begin(), fakeHost.dialogs.end(),
                       [&](const tAskedQuestion &q) { return q.text.contains(text) && q.flags == flags; });
  }
  // This returns the index of the first log line that holds the text, or -1. Tests compare two
  // indexes to check the order in which things were logged.
  int logIndex(const QString &text) const {
    for (int i = 0; i < fakeHost.logLines.size(); ++i)
      if (fakeHost.logLines[i].contains(text))
        return i;
    return -1;
  }
  // One save of the add-on's dictionary with the clock moved on by a minute first.
  tSaveResult saveAgain(const QString &source, const QString &trans) {
    hooks.clock = hooks.clock.addSecs(60);
    addString(0, source, trans, {sp::validated});
    isModified = true;
    return saveAddonUserDict(catalog, hooks);
  }

  // The catalog lists the dictionaries the tests apply, lock, check and reload. Each test starts
  // with a new one.
  tVocabCatalog catalog;
  tHooks hooks;
};

} // namespace

// ---- add-on hash -----------------------------------------------------------------------

TEST_F(UserDictTest, AddonHashFoldsEverySourceHashInTableOrderOnlyWithTheOption) {
  // Two strings in table 0 and one in table 2. The expected value folds the source hashes in table
  // order (Sword, Shield, then Iron) through fnv1aStep, starting from 0.
  addString(0, "Sword");
  addString(0, "Shield");
  addString(2, "Iron");
  const quint32 expected =
      fnv1aStep(fnv1aStep(fnv1aStep(0, strHash("Sword")), strHash("Shield")), strHash("Iron"));

  // The option is off here, so the stale 77 is reset to 0 and nothing is logged.
  addonHash = 77;
  computeAddonHash();
  EXPECT_EQ(addonHash, 0u);
  EXPECT_TRUE(fakeHost.logLines.isEmpty());

  useAddonHash = true;
  computeAddonHash();
  EXPECT_EQ(addonHash, expected);
  // With the option on, the hash is logged after "_" as eight lower-case hex digits with leading
  // zeros, the same form as the suffix a later test checks at nine characters.
  EXPECT_EQ(fakeHost.logLines, QStringList{QStringLiteral("Hash: _%1").arg(expected, 8, 16, QChar('0'))});
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
}

// ---- applying --------------------------------------------------------------------------

TEST_F(UserDictTest, ApplyTranslatesEachTableFromTheAddonsDictionaryAndLocksOnlyIt) {
  // Door has two records, so the dictionary offers alternatives for it. The table 1 record has
  // status 4, the partial status that the later checks expect to be applied as well.
  addUser("mymod", {{0, 1, "Sword", QStringLiteral("Épée")},
                    {0, 0, "Door", "Porte"},
                    {0, 0, "Door", "Portail"},
                    {1, 4, "Long text", "Texte long"},
                    {2, 1, "Iron", "Fer"}});
  addUser("other", {{0, 1, "Axe", "Hache"}});
  refreshVocabTree(catalog);
  vocabLoaded = true;
  // "other" is locked before the apply, and the expectations at the end find it unlocked: the
  // apply leaves only the dictionary it used locked.
  catalog.setFlag(rowNamed("other"), sFdrParam::fdrLocked, true);
  tSkyStr *sword = addString(0, "Sword");
  tSkyStr *door = addString(0, "Door");
  tSkyStr *unknown = addString(0, "Unknown");
  tSkyStr *longText = addString(1, "Long text");
  tSkyStr *iron = addString(2, "Iron");
  tSkyStr *copper = addString(2, "Copper");
  tSkyStr *axe = addString(0, "Axe");

  ASSERT_TRUE(applyVkb(catalog, userDictFolder, "mymod", hooks));

  EXPECT_EQ(sword->gTrans, QStringLiteral("Épée"));
  EXPECT_EQ(sword->sparams, sStrParams{sp::translated});
  // Two translations of one source in the add-on's own dictionary: the string is partial
  // and remembers that its alternatives come from a user dictionary.
  EXPECT_TRUE(door->gTrans == "Porte" || door->gTrans == "Portail") << door->gTrans.toStdString();
  EXPECT_EQ(door->sparams, sStrParams{sp::incompleteTrans});
  EXPECT_TRUE(door->has(si::nTransUser));
  EXPECT_FALSE(door->has(si::nTrans));
  // Partial records are applied too.
  EXPECT_EQ(longText->gTrans, "Texte long");
  EXPECT_EQ(longText->sparams, sStrParams{sp::incompleteTrans});
  EXPECT_EQ(iron->gTrans, "Fer");
  EXPECT_EQ(unknown->gTrans, "Unknown");
  EXPECT_EQ(copper->gTrans, "Copper");
  EXPECT_EQ(axe->gTrans, "Axe"); // another dictionary is not this add-on's

  // There is one tableTranslated call per table, in table order, and no begin or end job event.
  EXPECT_EQ(hooks.events, QStringList({"table 0", "table 1", "table 2"}));
  const int first = logIndex("Applying the user dictionary");
  ASSERT_GE(first, 0);
  // These lines count the strings left unmatched after the apply, per table. Table 0 keeps Unknown
  // and Axe, so 2; table 1 is fully matched, so 0; table 2 keeps Copper, so 1.
  EXPECT_EQ(fakeHost.logLines.mid(first + 1),
            QStringList({".strings: 2 not found", ".dlstrings: 0 not found", ".ilstrings: 1 not found"}));
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());

  EXPECT_EQ(appliedDictNames, QStringList{"mymod"});
  EXPECT_TRUE(catalog.isLocked(rowNamed("mymod")));
  EXPECT_FALSE(catalog.isLocked(rowNamed("other")));
  EXPECT_TRUE(vocabLoaded);
  // After the apply the test expects every temporary list to be empty again.
  for (const tSkyStrList &l : tempLists)
    EXPECT_TRUE(l.empty());
}

// Each case sets the catalog row's checked state and loaded flag. A question is expected only when
// the dictionary is neither checked nor loaded.
TEST_F(UserDictTest, AListedDictionaryThatIsNeitherCheckedNorLoadedIsUsedOnlyOnYesAndLockedAnyway) {
  struct rCase {
    const char *what;
    bool checked;
    bool loaded;
    int answer; // 0: no question
    bool applied;
    bool vocabLoadedAfter;
  };
  const rCase cases[] = {
      {"checked", true, false, 0, true, true},
      {"unchecked but loaded", false, true, 0, true, true},
      {"neither, Yes", false, false, mrYes, true, false},
      {"neither, No", false, false, mrNo, false, true},
  };
  addUser("mymod", {{0, 1, "Sword", QStringLiteral("Épée")}});
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    for (tSkyStrList &l : stringLists)
      l.clear();
    hooks.events.clear();
    catalog.cacheDisabledList.clear();
    appliedDictNames.clear(); // the listing would lock what the last case applied
    refreshVocabTree(catalog);
    vocabLoaded = true;
    const int row = rowNamed("mymod");
    ASSERT_GE(row, 0);
    catalog.setChecked(row, c.checked);
    catalog.setFlag(row, sFdrParam::fdrLoaded, c.loaded);
    tSkyStr *sword = addString(0, "Sword");
    // allQuestionsAsked then proves that the question came exactly when one was expected. A
    // question the host was not told of would fail the case.
    if (c.answer)
      fakeHost.expectQuestion("Use the unchecked user dictionary", c.answer);

    EXPECT_EQ(applyVkb(catalog, userDictFolder, "mymod", hooks), c.applied);
    EXPECT_TRUE(fakeHost.allQuestionsAsked());
    EXPECT_EQ(sword->gTrans, c.applied ? QStringLiteral("Épée") : QStringLiteral("Sword"));
    // Using the dictionary checks its row and declining leaves it unchecked, but the row is locked
    // in every case.
    EXPECT_EQ(catalog.isChecked(row), c.applied);
    EXPECT_TRUE(catalog.isLocked(row));
    // Only the case that answers Yes expects vocabLoaded to be false afterwards; in the other
    // cases it stays true.
    EXPECT_EQ(vocabLoaded, c.vocabLoadedAfter);
    // The three events are the tableTranslated calls for the three tables. A declined dictionary
    // causes none.
    EXPECT_EQ(hooks.events.size(), c.applied ? 3 : 0);
  }
}

// With no file, the log names the add-on as typed ("MyMod"), yet appliedDictNames still records
// the lower-case dictionary name.
TEST_F(UserDictTest, ApplyWithoutADictionaryOnlyLogsAndAnUnlistedOneIsUsedWithoutAsking) {
  tSkyStr *sword = addString(0, "Sword", "Lame", {sp::translated});
  EXPECT_FALSE(applyVkb(catalog, userDictFolder, "mymod", hooks));
  EXPECT_TRUE(fakeHost.logged("No user dictionary for MyMod"));
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
  EXPECT_TRUE(hooks.events.isEmpty());
  EXPECT_EQ(sword->gTrans, "Lame");
  EXPECT_EQ(appliedDictNames, QStringList{"mymod"});

  addUser("mymod", {{0, 1, "Shield", "Bouclier"}});
  tSkyStr *shield = addString(0, "Shield");
  // Nothing refreshed the catalog, so the dictionary is not listed. A dictionary that is not
  // listed is applied without the question the unchecked one needs.
  EXPECT_EQ(catalog.count(), 0);
  EXPECT_TRUE(applyVkb(catalog, userDictFolder, "mymod", hooks));
  EXPECT_EQ(shield->gTrans, "Bouclier");
  EXPECT_EQ(sword->gTrans, "Lame"); // a string with a status is left alone
}

TEST_F(UserDictTest, TheHashNamedDictionaryFallsBackToThePlainOneAndTheSaveWritesTheHashName) {
  useAddonHash = true;
  tSkyStr *sword = addString(0, "Sword");
  addString(0, "Shield");
  addUser("mymod", {{0, 1, "Sword", QStringLiteral("Épée")}});
  const QByteArray plain = readFile(userPath("mymod"));

  ASSERT_TRUE(applyVkb(catalog, userDictFolder, "mymod", hooks));
  // Worked length: the five characters of "mymod" plus nine for the suffix, which is "_" and the
  // eight hex digits logged by computeAddonHash.
  const QString hashed = QStringLiteral("mymod") + addonHashSuffix();
  ASSERT_EQ(hashed.size(), 5 + 9);
  EXPECT_TRUE(fakeHost.logged("Hash: " + addonHashSuffix()));
  EXPECT_EQ(appliedDictNames, QStringList{"mymod"});
  EXPECT_EQ(sword->gTrans, QStringLiteral("Épée"));

  // A validated string is what the save writes. Its record appears under the hash name with status
  // 0, while the plain file read before stays byte for byte the same.
  sword->sparams = {sp::validated};
  isModified = true;
  EXPECT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::saved);
  EXPECT_EQ(appliedDictNames, QStringList{hashed});
  EXPECT_EQ(records(userPath(hashed)), QStringList{QStringLiteral("0:0:Sword=Épée")});
  EXPECT_EQ(readFile(userPath("mymod")), plain);

  // Once the hash-named file exists it is the one applied. The save listed it, unchecked
  // while no dictionaries are loaded, so the load asks before using it.
  addUser(hashed, {{0, 1, "Sword", "Lame"}});
  sword->sparams = {};
  fakeHost.expectQuestion("Use the unchecked user dictionary", mrYes);
  ASSERT_TRUE(applyVkb(catalog, userDictFolder, "mymod", hooks));
  EXPECT_EQ(appliedDictNames, QStringList{hashed});
  EXPECT_EQ(sword->gTrans, "Lame");
}

// Worked names from the cases: "MyMod v8.1.esp" in mode Esp saves as "mymod v8.1", with only the
// extension removed. The old cut stopped at the first dot, giving "mymod v8". The pex and MCM
// modes add "_pex" and "_mcm" after the name.
TEST_F(UserDictTest, ADottedAddonKeepsItsWholeNameAndADictionaryUnderTheOldCutNameIsStillFound) {
  struct rCase {
    const char *addon;
    tMainMode mode;
    const char *saved;  // the name a save writes now
    const char *oldCut; // the name earlier versions wrote
  };
  const rCase cases[] = {
      {"MyMod v8.1.esp", modeEsp, "mymod v8.1", "mymod v8"},
      {"MyMod v8.1", modeStrings, "mymod v8.1", "mymod v8"},
      {"My.Script.pex", modeScriptPex, "my.script_pex", "my"},
      {"MyMod v8.1", modeMCMTranslate, "mymod v8.1_mcm", "mymod v8_mcm"},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.addon);
    currentAddon = QString::fromUtf8(c.addon);
    currentMode = c.mode;
    for (tSkyStrList &l : stringLists)
      l.clear();
    // The dictionary folder is emptied for each case, so only that case's files exist when it
    // applies.
    QDir(userDictFolder).removeRecursively();
    QDir().mkpath(userDictFolder);
    tSkyStr *sword = addString(0, "Sword");
    EXPECT_EQ(savedUserDictName(), QString::fromUtf8(c.saved));

    addUser(c.oldCut, {{0, 1, "Sword", QStringLiteral("Épée")}});
    ASSERT_TRUE(applyVkb(catalog, userDictFolder, addonBaseName(true), hooks));
    EXPECT_EQ(appliedDictNames, QStringList{c.oldCut});
    EXPECT_EQ(sword->gTrans, QStringLiteral("Épée"));

    // The whole name wins once it has a file.
    addUser(c.saved, {{0, 1, "Sword", "Lame"}});
    sword->sparams = {};
    ASSERT_TRUE(applyVkb(catalog, userDictFolder, addonBaseName(true), hooks));
    EXPECT_EQ(appliedDictNames, QStringList{c.saved});
    EXPECT_EQ(sword->gTrans, "Lame");
  }

  // The hash suffix is not cut away as if it were an extension.
  useAddonHash = true;
  currentAddon = "MyMod v8.1.esp";
  currentMode = modeEsp;
  computeAddonHash();
  // The suffix must not be empty, or the check below would not tell a cut name from a whole one.
  ASSERT_FALSE(addonHashSuffix().isEmpty());
  EXPECT_EQ(savedUserDictName(), "mymod v8.1" + addonHashSuffix());
}

// ---- saving ----------------------------------------------------------------------------

TEST_F(UserDictTest, SaveRunsItsStepsInOrderAndTheWorkComesBackOnTheNextLoad) {
  addUser("mymod", {{0, 1, "Old", "Vieux"}});
  const QByteArray before = readFile(userPath("mymod"));
  refreshVocabTree(catalog);
  tSkyStr *sword = addString(0, "Sword", QStringLiteral("Épée"), {sp::validated});
  addString(1, "Long text", "Texte", {sp::incompleteTrans});
  addString(0, "Untouched");
  // "other" stands in for a dictionary applied before. After the save the list holds only the
  // dictionary just written.
  appliedDictNames = QStringList{"other", "mymod"};
  isModified = true;

  EXPECT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::saved);

  // The editor is committed before the job begins, the old file is backed up before the write, and
  // the dictionaries are unloaded for the reload before the job ends.
  EXPECT_EQ(hooks.events, QStringList({"commit", "begin Saving the user dictionary", "backup",
                                       "write with alternatives", "unloading", "end"}));
  const int saved = logIndex("Saved: mymod_english_french.vkb");
  ASSERT_GE(saved, 0);
  EXPECT_GT(logIndex("Reloading the dictionary"), saved);
  EXPECT_TRUE(dialogShown("Saved: mymod_english_french.vkb", mbNotice));
  EXPECT_FALSE(isModified);
  EXPECT_EQ(appliedDictNames, QStringList{"mymod"});
  // The backup is the file name, a dot, and the clock's stamp. It holds exactly the bytes the file
  // had before the save.
  EXPECT_EQ(backups(), QStringList{"mymod_english_french.vkb.2024_03_05_14_07_09"});
  EXPECT_EQ(readFile(userDictBackupFolder + backups().value(0)), before);
  QStringList got = records(userPath("mymod"));
  got.sort();
  // The validated string is stored with status 0 and the partial one with 4. "Untouched" has no
  // status and is not written.
  EXPECT_EQ(got, QStringList({QStringLiteral("0:0:Sword=Épée"), "1:4:Long text=Texte"}));

  // Close and reopen: the add-on's strings come back with the work applied.
  for (tSkyStrList &l : stringLists)
    l.clear();
  sword = addString(0, "Sword");
  tSkyStr *longText = addString(1, "Long text");
  ASSERT_TRUE(applyVkb(catalog, userDictFolder, "mymod", hooks));
  EXPECT_EQ(sword->gTrans, QStringLiteral("Épée"));
  EXPECT_EQ(sword->sparams, sStrParams{sp::translated});
  EXPECT_EQ(longText->gTrans, "Texte");
  EXPECT_EQ(longText->sparams, sStrParams{sp::incompleteTrans});
}

// Every case expects skipped and no hook call: languages that are the same, no mode, no add-on
// name, an add-on save in the custom mode, and a custom save outside it or with languages that are
// the same.
TEST_F(UserDictTest, SavesDoNothingWhereThereIsNothingOfTheirsToSave) {
  struct rCase {
    const char *what;
    tMainMode mode;
    const char *addon;
    bool equalLanguages;
    bool custom;
  };
  const rCase cases[] = {
      {"equal languages", modeStrings, "MyMod", true, false},
      {"nothing loaded", modeNone, "", false, false},
      {"no add-on name", modeEsp, "", false, false},
      {"add-on save in mode 1", modeVkbEditCustom, "_userCustomDictionary", false, false},
      {"custom save outside mode 1", modeStrings, "MyMod", false, true},
      {"custom save with equal languages", modeVkbEditCustom, "_userCustomDictionary", true, true},
  };
  addString(0, "Sword", QStringLiteral("Épée"), {sp::validated});
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    currentMode = c.mode;
    currentAddon = QString::fromUtf8(c.addon);
    destLang = c.equalLanguages ? QStringLiteral("english") : QStringLiteral("french");
    hooks.events.clear();
    const tSaveResult r = c.custom ? saveCustomUserDict(catalog, hooks) : saveAddonUserDict(catalog, hooks);
    EXPECT_EQ(r, tSaveResult::skipped);
    EXPECT_TRUE(hooks.events.isEmpty());
  }
  // None of the skipped saves wrote a file into the dictionary folder.
  EXPECT_TRUE(QDir(userDictFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(UserDictTest, SeveralSavesKeepOnlyTheNewestBackupsOfThatDictionary) {
  // Other dictionaries' backups, and a look-alike without the dot, are not this one's.
  const QStringList foreign = {"mymod2_english_french.vkb.2000_01_01_00_00_00",
                               "mymod_english_french.vkbx.2000_01_01_00_00_00",
                               "xmymod_english_french.vkb.2000_01_01_00_00_00"};
  // Each of these names differs from this dictionary's backup prefix only just, so a prefix test
  // that was any looser would count them.
  for (const QString &name : foreign)
    ASSERT_TRUE(writeFile(userDictBackupFolder + name, "x"));
  // Backups written in capitals belong to this dictionary too, and take their place by
  // their time stamp, not before every lower-case name.
  const QString capital = QStringLiteral("MYMOD_ENGLISH_FRENCH.VKB.2030_01_01_00_00_00");
  ASSERT_TRUE(writeFile(userDictBackupFolder + capital, "x"));
  ASSERT_TRUE(writeFile(userDictBackupFolder + "mymod_english_french.vkb.1999_01_01_00_00_00", "x"));
  refreshVocabTree(catalog);

  // There is no dictionary file before the first save, so it makes no backup. Saves two to five
  // back up the file at clock minutes 09 to 12.
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(saveAgain(QStringLiteral("S%1").arg(i), "T"), tSaveResult::saved);

  // The first save found no file; the other four made a backup each: six of this
  // dictionary's, of which the three latest remain.
  QStringList expected = foreign;
  // Worked count: the four new backups, the old lower-case one and the capital one make six.
  // Ordered by stamp, the capital one, minute 11 and minute 12 are the newest three.
  expected << capital << "mymod_english_french.vkb.2024_03_05_14_11_09"
           << "mymod_english_french.vkb.2024_03_05_14_12_09";
  expected.sort();
  QStringList got = backups();
  got.sort();
  EXPECT_EQ(got, expected);
  // The newest backup is the dictionary as the fourth save left it.
  EXPECT_EQ(records(userDictBackupFolder + "mymod_english_french.vkb.2024_03_05_14_12_09").size(), 4);
}

// Four older backups each hold different bytes, so every one counts as a version of its own
// against the setting.
TEST_F(UserDictTest, TheBackupCountDecidesHowManyOlderBackupsRemain) {
  struct rCase {
    int count;
    QStringList remaining;
  };
  const QString base = QStringLiteral("mymod_english_french.vkb.");
  const QString fresh = base + QStringLiteral("2024_03_05_14_08_09");
  const rCase cases[] = {
      {3, {base + "2021_01_01_00_00_00", base + "2022_01_01_00_00_00", fresh}},
      {1, {fresh}},
      {0, {}},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.count);
    QDir(userDictBackupFolder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(userDictBackupFolder));
    // Each an older version of its own: the count is of distinct versions.
    for (const char *year : {"2019", "2020", "2021", "2022"})
      ASSERT_TRUE(
          writeFile(userDictBackupFolder + base + year + "_01_01_00_00_00", QByteArray("old ") + year));
    addUser("mymod", {{0, 1, "Old", "Vieux"}});
    vkbBackupCount = c.count;
    hooks.events.clear();
    // The clock is reset for each case, so its single saveAgain stamps the fresh backup at minute
    // 08.
    hooks.clock = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));

    // Worked for count 3: the fresh backup and the two newest old ones remain, and 2019 and 2020
    // go. Count 1 keeps only the fresh one. Count 0 makes no backup and leaves none of the old
    // ones.
    ASSERT_EQ(saveAgain("Sword", "Lame"), tSaveResult::saved);
    EXPECT_EQ(backups(), c.remaining);
    // With a count of 0 the file is simply overwritten.
    EXPECT_EQ(hooks.events.contains("backup"), c.count > 0);
  }
}

// Both saves run at the same clock second, so the second backup gets " (2)" after the stamp
// instead of overwriting the first.
TEST_F(UserDictTest, TwoSavesInOneSecondKeepBothBackups) {
  addUser("mymod", {{0, 1, "First", "Premier"}});
  addString(0, "Second", "Deuxième", {sp::validated});
  isModified = true;
  ASSERT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::saved);
  addString(0, "Third", "Troisième", {sp::validated});
  isModified = true;
  ASSERT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::saved);

  const QString stamp = QStringLiteral("mymod_english_french.vkb.2024_03_05_14_07_09");
  EXPECT_EQ(backups(), QStringList({stamp, stamp + " (2)"}));
  // The first backup holds the original file with status 1. The second holds what the first save
  // wrote, with status 0.
  EXPECT_EQ(records(userDictBackupFolder + stamp), QStringList{"0:1:First=Premier"});
  EXPECT_EQ(records(userDictBackupFolder + stamp + " (2)"),
            QStringList{QStringLiteral("0:0:Second=Deuxième")});
  EXPECT_FALSE(fakeHost.logged("No backup"));
}

// All eleven saves share one second, giving backups stamped plain and " (2)" to " (11)". With
// three kept, the highest counters 9, 10 and 11 remain, although a name sort would put " (9)"
// last.
TEST_F(UserDictTest, BackupsOfOneSecondArePrunedByTheirCounterAsANumber) {
  // A new backup never takes the free name of a pruned one (it would be pruned at once as the
  // oldest), and from the tenth within a second on " (10)" sorts before " (2)" by name.
  addUser("mymod", {{0, 1, "First", "Premier"}});
  vkbBackupCount = 3;
  for (int i = 1; i <= 11; ++i) {
    addString(0, QStringLiteral("S%1").arg(i), "T", {sp::validated});
    isModified = true;
    ASSERT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::saved) << i;
  }
  const QString stamp = QStringLiteral("mymod_english_french.vkb.2024_03_05_14_07_09");
  EXPECT_EQ(backups().join(u'|').toStdString(),
            QStringList({stamp + " (10)", stamp + " (11)", stamp + " (9)"}).join(u'|').toStdString());
  // The n-th backup holds the file as the save before it left it: n - 1 strings.
  for (int n : {9, 10, 11})
    EXPECT_EQ(records(userDictBackupFolder + stamp + QStringLiteral(" (%1)").arg(n)).size(), n - 1) << n;
}

// Read as a wildcard pattern, "my[mod]*" would also match the "mym_" file, which the test expects
// to survive. Its four old backups and the new one are pruned by prefix to the newest three.
TEST_F(UserDictTest, BackupsAreFoundByNamePrefixEvenWhenTheNameLooksLikeAPattern) {
  currentAddon = QStringLiteral("My[Mod]*");
  const QString base = QStringLiteral("my[mod]*_english_french.vkb.");
  for (const char *year : {"2019", "2020", "2021", "2022"})
    ASSERT_TRUE(writeFile(userDictBackupFolder + base + year + "_01_01_00_00_00", QByteArray("old ") + year));
  ASSERT_TRUE(writeFile(userDictBackupFolder + "mym_english_french.vkb.2000_01_01_00_00_00", "x"));
  addUser("my[mod]*", {{0, 1, "Old", "Vieux"}});

  ASSERT_EQ(saveAgain("Sword", "Lame"), tSaveResult::saved);
  EXPECT_EQ(backups(),
            QStringList({base + "2021_01_01_00_00_00", base + "2022_01_01_00_00_00",
                         base + "2024_03_05_14_08_09", "mym_english_french.vkb.2000_01_01_00_00_00"}));
}

// ---- failures --------------------------------------------------------------------------

TEST_F(UserDictTest, AFailedSaveKeepsTheUnsavedFlagAndTheQuestionAnswersFalse) {
  struct rCase {
    const char *what;
    tMainMode mode;
    const char *addon;
    const char *file;
    bool throughQuestion;
    bool dialog;
  };
  const rCase cases[] = {
      {"game-file mode, direct", modeStrings, "MyMod", "mymod", false, true},
      {"game-file mode, question", modeEsp, "MyMod.esp", "mymod", true, true},
      {"mode 2, direct", modeVkbViewEdit, "mymod", "mymod", false, false},
      {"mode 2, question", modeVkbViewEdit, "mymod", "mymod", true, true},
      {"custom, question", modeVkbEditCustom, "_userCustomDictionary", "_userCustomDictionary", true, true},
  };
  vocabLoaded = false;
  addString(0, "Sword", QStringLiteral("Épée"), {sp::validated});
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Root writes into any folder; a folder standing where the file goes stops every writer.
    const QString blocked = userPath(QString::fromUtf8(c.file));
    ASSERT_TRUE(QDir().mkpath(blocked));
    currentMode = c.mode;
    currentAddon = QString::fromUtf8(c.addon);
    fakeHost.dialogs.clear();
    isModified = true;
    const QString error = QStringLiteral("Not saved: ") + blocked;

    if (c.throughQuestion) {
      fakeHost.expectQuestion("Save the work on " + currentAddon, mrYes);
      // A failed save makes the question return false even though the answer was Yes, and the work
      // stays marked unsaved.
      EXPECT_FALSE(askSaveIfModified(catalog, hooks));
    } else {
      EXPECT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::failed);
    }
    EXPECT_TRUE(isModified);
    EXPECT_TRUE(fakeHost.logged(error));
    EXPECT_EQ(dialogShown(error, mbOk), c.dialog);
    EXPECT_FALSE(dialogShown("Saved:", mbNotice));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    ASSERT_TRUE(QDir(blocked).removeRecursively());
  }
  EXPECT_TRUE(backups().isEmpty());
}

// The write fails after the backup. The file keeps its old bytes, the backup folder ends up empty,
// and the dialog gives the file and the cause in parentheses.
TEST_F(UserDictTest, AWriteThatFailsAfterTheBackupPutsTheBackupBack) {
  addUser("mymod", {{0, 1, "Old", "Vieux"}});
  const QByteArray before = readFile(userPath("mymod"));
  addString(0, "Sword", QStringLiteral("Épée"), {sp::validated});
  isModified = true;
  hooks.failWrite = true;

  EXPECT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::failed);
  EXPECT_TRUE(hooks.events.contains("backup"));
  EXPECT_EQ(readFile(userPath("mymod")), before);
  EXPECT_TRUE(backups().isEmpty());
  EXPECT_TRUE(isModified);
  EXPECT_TRUE(dialogShown("Not saved: " + userPath("mymod") + " (disk full)", mbOk));
}

// A save that cannot write is one message with the file and the cause; the backup that failed
// on the way is its cause in the log, and nothing after it reads as a save or a reload.
TEST_F(UserDictTest, AFailedSaveIsOneMessageAndClaimsNothingAfterIt) {
  struct rCase {
    const char *what;
    tMainMode mode;
    bool dictionaryExists;
    tHooks::tMove move;
    bool failWrite;
    const char *cause;
  };
  const rCase cases[] = {
      {"a folder where the file goes", modeStrings, false, tHooks::tMove::real, false, ::strerror(EISDIR)},
      {"backup and write both fail", modeStrings, true, tHooks::tMove::fail, true, "disk full"},
      {"custom dictionary, backup and write fail", modeVkbEditCustom, true, tHooks::tMove::fail, true,
       "disk full"},
  };
  addString(0, "Sword", QStringLiteral("Épée"), {sp::validated});
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    currentMode = c.mode;
    const bool custom = c.mode == modeVkbEditCustom;
    currentAddon = custom ? QStringLiteral("_userCustomDictionary") : QStringLiteral("MyMod");
    const QString file = userPath(custom ? "_userCustomDictionary" : "mymod");
    // The file is removed first so that each case starts either from a fresh dictionary or from
    // the folder that blocks the path.
    QFile::remove(file);
    if (c.dictionaryExists)
      addUser(custom ? "_userCustomDictionary" : "mymod", {{0, 1, "Old", "Vieux"}});
    else
      ASSERT_TRUE(QDir().mkpath(file));
    const QByteArray before = readFile(file);
    hooks.move = c.move;
    hooks.failWrite = c.failWrite;
    fakeHost.dialogs.clear();
    fakeHost.logLines.clear();
    isModified = true;

    const tSaveResult r = custom ? saveCustomUserDict(catalog, hooks) : saveAddonUserDict(catalog, hooks);
    EXPECT_EQ(r, tSaveResult::failed);
    // Exactly one dialog: a failed backup on the way adds a log line, not a second dialog.
    ASSERT_EQ(fakeHost.dialogs.size(), 1);
    EXPECT_EQ(fakeHost.dialogs[0].text, "Not saved: " + file + " (" + c.cause + ")");
    EXPECT_EQ(fakeHost.dialogs[0].flags, mbOk);
    // The backup's cause stays a line of the log, without a dialog of its own.
    EXPECT_EQ(fakeHost.logged("No backup of " + file + " (device busy)"), c.move == tHooks::tMove::fail);
    // The message is the last word of the save.
    const int message = logIndex("Not saved: ");
    // Every log line after the failure message is checked, so a later success or reload line, or a
    // line naming the file, fails the test.
    for (int i = message + 1; i < fakeHost.logLines.size(); ++i)
      EXPECT_FALSE(fakeHost.logLines[i].contains(file) || fakeHost.logLines[i].contains("Reloading") ||
                   fakeHost.logLines[i].contains("Saved"))
          << fakeHost.logLines[i].toStdString();
    EXPECT_EQ(readFile(file), before);
    EXPECT_TRUE(isModified);
    if (!c.dictionaryExists)
      ASSERT_TRUE(QDir(file).removeRecursively());
  }
  hooks.move = tHooks::tMove::real;
  hooks.failWrite = false;
}

// Three old backups with the count at 3. The failed save must not prune one of them to make room
// for the backup it took back.
TEST_F(UserDictTest, AFailedWriteLeavesAsManyBackupsAsTheSettingAsks) {
  const QString base = QStringLiteral("mymod_english_french.vkb.");
  QStringList old;
  for (const char *year : {"2020", "2021", "2022"})
    old << base + year + "_01_01_00_00_00";
  for (const QString &name : old)
    ASSERT_TRUE(writeFile(userDictBackupFolder + name, name.toUtf8()));
  addUser("mymod", {{0, 1, "Old", "Vieux"}});
  vkbBackupCount = 3;
  hooks.failWrite = true;

  EXPECT_EQ(saveAgain("Sword", "Lame"), tSaveResult::failed);
  EXPECT_EQ(backups(), old);

  hooks.failWrite = false;
  // The clock has moved two minutes by now, so the kept backup is stamped minute 09 and the oldest
  // of the three, 2020, is pruned.
  EXPECT_EQ(saveAgain("Sword", "Lame"), tSaveResult::saved);
  EXPECT_EQ(backups(), QStringList({old[1], old[2], base + "2024_03_05_14_09_09"}));
}

// Memory running out after the backup, or the program killed while the new file is put in
// place: the dictionary is still whole at its path (the next load finds the work of the last
// save), a failure says so once with the cause in words, and the work stays unsaved.
TEST_F(UserDictTest, ASaveStoppedAfterItsBackupLeavesTheDictionaryWhole) {
  resList().append(QStringLiteral("Fbk_NoMemoryCause=no memory left"));
  addUser("mymod", {{0, 1, "Old", "Vieux"}});
  const QByteArray before = readFile(userPath("mymod"));
  addString(0, "Sword", QStringLiteral("Épée"), {sp::validated});

  struct tOutOfMemory : tHooks {
    // The write throws instead of returning an error. The save still returns failed, and the
    // dialog's cause is the Fbk_NoMemoryCause text added above.
    bool writeUserDict(const QString &, bool, QString *) override { throw std::bad_alloc(); }
  } outOfMemory;
  outOfMemory.clock = hooks.clock;
  isModified = true;
  EXPECT_EQ(saveAddonUserDict(catalog, outOfMemory), tSaveResult::failed);
  EXPECT_EQ(readFile(userPath("mymod")), before);
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_EQ(fakeHost.dialogs[0].text, "Not saved: " + userPath("mymod") + " (no memory left)");
  EXPECT_FALSE(fakeHost.logged("Saved: "));
  EXPECT_TRUE(isModified);
  // The backup made for a write that did not happen was only a duplicate.
  EXPECT_TRUE(backups().isEmpty());

  // The child is killed at the step that puts the new file in place. The parent then finds the old
  // bytes at the path, and a backup that holds those same bytes.
  const rChildResult r = runInChild([&](int fd) {
    writeStepHook() = [fd](tWriteStep step, const QString &) {
      if (step == tWriteStep::replacing)
        reachKillPoint(fd);
    };
    saveAddonUserDict(catalog, hooks);
  });
  EXPECT_TRUE(r.killed);
  EXPECT_EQ(readFile(userPath("mymod")), before);
  EXPECT_EQ(backups(), QStringList{"mymod_english_french.vkb.2024_03_05_14_07_09"});
  EXPECT_EQ(readFile(userDictBackupFolder + backups().value(0)), before);
}

// Saves of versions V1 to V4 with three backups kept, the save of V5 killed after its backup
// (a second name of V4, which was not replaced), then V6 saved: its backup of V4 is a third name
// of it. The backups still hold three distinct versions, V2 to V4, each once; and empty files (a
// copy a full disk cut short, as earlier versions left them) neither count nor stay.
TEST_F(UserDictTest, ASaveKilledAfterItsBackupPushesNoDistinctVersionOut) {
  // The chain: V1 comes from addUser, and the saves at minutes 08, 09 and 10 back up V1, V2 and V3
  // and write V2 to V4. Three backups are kept.
  vkbBackupCount = 3;
  addUser("mymod", {{0, 1, "Old", "Vieux"}}); // V1
  const QStringList v1 = records(userPath("mymod"));
  ASSERT_EQ(saveAgain("S2", "T2"), tSaveResult::saved);
  const QStringList v2 = records(userPath("mymod"));
  ASSERT_EQ(saveAgain("S3", "T3"), tSaveResult::saved);
  const QStringList v3 = records(userPath("mymod"));
  ASSERT_EQ(saveAgain("S4", "T4"), tSaveResult::saved);
  const QStringList v4 = records(userPath("mymod"));
  ASSERT_EQ(backups().size(), 3);

  const rChildResult r = runInChild([&](int fd) {
    writeStepHook() = [fd](tWriteStep step, const QString &) {
      if (step == tWriteStep::replacing)
        reachKillPoint(fd);
    };
    saveAgain("S5", "T5");
  });
  ASSERT_TRUE(r.killed);
  // The child moved its own copy of the clock. Moving the parent's clock keeps the next save at
  // minute 12.
  hooks.clock = hooks.clock.addSecs(60); // the killed save's minute
  EXPECT_EQ(records(userPath("mymod")), v4);
  // The killed save left a fourth backup, a second copy of V4, because the file was not replaced.
  ASSERT_EQ(backups().size(), 4);
  // An empty backup stamped later than any save. If it counted as a version, it would push V2 out.
  ASSERT_TRUE(writeFile(userDictBackupFolder + "mymod_english_french.vkb.2024_03_05_14_30_00", ""));

  ASSERT_EQ(saveAgain("S6", "T6"), tSaveResult::saved);
  QList<QStringList> kept;
  for (const QString &name : backups())
    kept << records(userDictBackupFolder + name);
  // After the save of V6 the backups hold V2, V3 and V4 once each, in name order: the copies of V4
  // collapse, the empty file goes, and V1 is pruned.
  EXPECT_EQ(kept, QList<QStringList>({v2, v3, v4}));
  // V1 and V2 must differ, or the expected list could not show that V1 was pruned.
  EXPECT_NE(v1, v2);
}

// A dictionary linked into a synced folder: the save writes the file the link names, the link
// stays, and the backup holds that file's old content as a file of its own.
TEST_F(UserDictTest, ASaveThroughALinkWritesTheLinkedFile) {
  // The real dictionary lies outside the dictionary folder, and the path the save uses is a link
  // to it.
  const QString synced = tmp.path() + QStringLiteral("/synced/mymod_english_french.vkb");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(synced).absolutePath()));
  ASSERT_TRUE(writeFile(synced, dictBytes(tDictKind::user, {{0, 1, "Old", "Vieux"}})));
  const QByteArray before = readFile(synced);
  ASSERT_TRUE(QFile::link(synced, userPath("mymod")));
  addString(0, "Sword", QStringLiteral("Épée"), {sp::validated});
  isModified = true;

  EXPECT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::saved);
  EXPECT_TRUE(QFileInfo(userPath("mymod")).isSymLink());
  EXPECT_EQ(records(synced), QStringList{QStringLiteral("0:0:Sword=Épée")});
  ASSERT_EQ(backups(), QStringList{"mymod_english_french.vkb.2024_03_05_14_07_09"});
  const QString backup = userDictBackupFolder + backups().value(0);
  // The backup is a copy of the linked file's content, not a second link.
  EXPECT_FALSE(QFileInfo(backup).isSymLink());
  EXPECT_EQ(readFile(backup), before);
}

// The whole dictionary folder is removed, including the backup folder inside it. The save makes
// both again and writes the new record.
TEST_F(UserDictTest, ASaveMakesTheFoldersThatWentMissing) {
  addUser("mymod", {{0, 1, "Old", "Vieux"}});
  ASSERT_TRUE(QDir(userDictFolder).removeRecursively());
  addString(0, "Sword", QStringLiteral("Épée"), {sp::validated});
  isModified = true;

  EXPECT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::saved);
  EXPECT_EQ(records(userPath("mymod")), QStringList{QStringLiteral("0:0:Sword=Épée")});
  EXPECT_TRUE(QFileInfo(userDictBackupFolder).isDir());
  EXPECT_FALSE(isModified);
}

// The loaded dictionaries leave partial records out; the add-on's own ones must not vanish
// for that at the next save.
TEST_F(UserDictTest, EveryAlternativeOfTheAddonsOwnDictionarySurvivesASave) {
  // Shield and Helmet have only partial alternatives and Door has two records with different
  // statuses. After the apply, Shield carries the user-alternative flag.
  addUser("mymod", {{0, 4, "Shield", "Bouclier"},
                    {0, 4, "Shield", "Ecu"},
                    {0, 0, "Door", "Porte"},
                    {0, 1, "Door", "Portail"},
                    {0, 4, "Helmet", "Heaume"},
                    {0, 4, "Helmet", "Casque"}});
  tSkyStr *shield = addString(0, "Shield");
  addString(0, "Door");
  tSkyStr *helmet = addString(0, "Helmet");
  ASSERT_TRUE(applyVkb(catalog, userDictFolder, "mymod", hooks));
  ASSERT_TRUE(shield->has(si::nTransUser));
  // The translator's own text for the helmet replaces the dictionary's choice.
  helmet->setTrans("Bassinet");
  // Clearing both alternative flags and resetting the status to validated makes Helmet the
  // translator's own work, so only Bassinet is saved for it.
  helmet->sInternalparams -= {si::nTrans, si::nTransUser};
  helmet->resetStatus({sp::validated}, {sp::incompleteTrans});
  isModified = true;

  ASSERT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::saved);
  QStringList got = records(userPath("mymod"));
  got.sort();
  // The survivors: both partial Shield records, both Door records with their own statuses, and
  // Helmet's single new record with status 0.
  EXPECT_EQ(got, QStringList({"0:0:Door=Porte", "0:0:Helmet=Bassinet", "0:1:Door=Portail",
                              "0:4:Shield=Bouclier", "0:4:Shield=Ecu"}));

  // A load of another file forgets them.
  for (tSkyStrList &l : stringLists)
    l.clear();
  addString(0, "Shield");
  ASSERT_TRUE(QFile::remove(userPath("mymod")));
  // Applying with the file gone returns false and empties every list of user-dictionary
  // alternatives.
  EXPECT_FALSE(applyVkb(catalog, userDictFolder, "mymod", hooks));
  for (const tSkyStrList &l : userDictAlternatives)
    EXPECT_TRUE(l.empty());
}

// In each case the backup fails in a different way, but the save must still write the file, clear
// the unsaved mark and show the "Saved" notice.
TEST_F(UserDictTest, AFailedBackupIsReportedAndTheSaveGoesOn) {
  const QString backupFolder = userDictFolder + QStringLiteral("Backup");
  struct rCase {
    const char *what;
    tHooks::tMove move;
    bool backupFolderIsAFile;
    QString cause;
  };
  // The clock of each save: saveAgain moves it on by a minute.
  auto backupAt = [&](int minutes) {
    // Worked stamp: saveAgain adds a minute before each save, so the second case saves at 7 + 2 =
    // minute 09, and the lie case's target name carries it.
    return backupFolder + QStringLiteral("/mymod_english_french.vkb.2024_03_05_14_%1_09")
                              .arg(7 + minutes, 2, 10, QChar(u'0'));
  };
  const rCase cases[] = {
      {"the move fails", tHooks::tMove::fail, false, "device busy"},
      {"the move claims success and does nothing", tHooks::tMove::lie, false, "not moved to " + backupAt(2)},
      {"a file stands where the backup folder goes", tHooks::tMove::real, true,
       "no folder " + backupFolder + " (" + QString::fromLocal8Bit(::strerror(ENOTDIR)) + ")"},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Both a folder and a file at the backup path are removed, so each case builds its own kind of
    // obstacle from nothing.
    QDir(backupFolder).removeRecursively();
    QFile::remove(backupFolder);
    if (c.backupFolderIsAFile)
      ASSERT_TRUE(writeFile(backupFolder, "not a folder"));
    else
      ASSERT_TRUE(QDir().mkpath(backupFolder));
    addUser("mymod", {{0, 1, "Old", "Vieux"}});
    // The tables are emptied for each case, so the save writes only the one Sword string that
    // saveAgain adds.
    for (tSkyStrList &l : stringLists)
      l.clear();
    fakeHost.dialogs.clear();
    hooks.move = c.move;

    ASSERT_EQ(saveAgain("Sword", "Lame"), tSaveResult::saved);
    EXPECT_TRUE(dialogShown("No backup of " + userPath("mymod") + " (" + c.cause + ")", mbOk))
        << (fakeHost.dialogs.isEmpty() ? std::string() : fakeHost.dialogs[0].text.toStdString());
    EXPECT_EQ(records(userPath("mymod")), QStringList{"0:0:Sword=Lame"});
    EXPECT_FALSE(isModified);
    EXPECT_TRUE(dialogShown("Saved: mymod_english_french.vkb", mbNotice));
  }
}

// A program folder the user may not write (installed by another user, or read-only): the
// dictionary folder cannot be made again, and the message names it with the system's cause
// instead of the dictionary's "No such file or directory".
TEST_F(UserDictTest, AFolderThatCannotBeMadeIsNamedWithItsCause) {
  // The test needs to drop to another user, which only root can do here. Without root it is
  // skipped.
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to leave the program folder to another user";
  resList().append(QStringLiteral("Fbk_FolderNotMadeWhy=no folder %s (%s)"));
  ASSERT_TRUE(QDir(userDictFolder).removeRecursively());
  // With mode 0755 on the program folder, the unprivileged child cannot create the dictionary
  // folder in it again.
  ASSERT_EQ(::chmod(QFile::encodeName(appFolder).constData(), 0755), 0);
  const rChildResult r = runInChild([&](int fd) {
    const passwd *pw = ::getpwnam("nobody");
    // Any failure in giving up root's groups and ids is reported back, so the parent skips the
    // test instead of failing it.
    if (!pw || ::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) {
      sendReport(fd, "no nobody");
      return;
    }
    const tSaveResult result = saveAgain("Sword", "Lame");
    // The child sends back the result and every dialog text, one per line, because its globals are
    // lost when it exits.
    QByteArray report = result == tSaveResult::failed ? "failed" : "not failed";
    for (const tAskedQuestion &q : fakeHost.dialogs)
      report += '\n' + q.text.toUtf8();
    sendReport(fd, report);
  });
  ASSERT_EQ(r.exitCode, 0);
  if (r.report == "no nobody")
    GTEST_SKIP() << "the child could not become nobody";
  // The folder is named in the message without its trailing slash, and the cause is the system's
  // text for EACCES.
  const QString folder = userDictFolder.chopped(1);
  EXPECT_EQ(r.report.toStdString(), ("failed\nNot saved: " + userPath("mymod") + " (no folder " + folder +
                                     " (" + QString::fromLocal8Bit(::strerror(EACCES)) + "))")
                                        .toStdString());
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// ---- the save question -----------------------------------------------------------------

TEST_F(UserDictTest, TheSaveQuestionSavesDiscardsOrStops) {
  struct rCase {
    const char *what;
    tMainMode mode;
    bool modified;
    bool equalLanguages;
    int answer; // 0: no question
    bool result;
    bool modifiedAfter;
    const char *written; // the dictionary file expected on disk, or empty
  };
  const rCase cases[] = {
      {"equal languages never ask", modeStrings, true, true, 0, true, false, ""},
      {"nothing unsaved", modeStrings, false, false, 0, true, false, ""},
      {"No discards", modeStrings, true, false, mrNo, true, false, ""},
      {"Cancel stops", modeStrings, true, false, mrCancel, false, true, ""},
      {"Yes saves the add-on's dictionary", modeStrings, true, false, mrYes, true, false, "mymod"},
      {"Yes in mode 1 saves the custom dictionary", modeVkbEditCustom, true, false, mrYes, true, false,
       "_userCustomDictionary"},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    QDir(userDictFolder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(userDictFolder));
    for (tSkyStrList &l : stringLists)
      l.clear();
    addString(0, "Sword", QStringLiteral("Épée"), {sp::validated});
    currentMode = c.mode;
    currentAddon =
        c.mode == modeVkbEditCustom ? QStringLiteral("_userCustomDictionary") : QStringLiteral("MyMod");
    destLang = c.equalLanguages ? QStringLiteral("english") : QStringLiteral("french");
    isModified = c.modified;
    if (c.answer)
      fakeHost.expectQuestion("Save the work on " + currentAddon, c.answer);

    EXPECT_EQ(askSaveIfModified(catalog, hooks), c.result);
    EXPECT_TRUE(fakeHost.allQuestionsAsked());
    EXPECT_EQ(isModified, c.modifiedAfter);
    const QStringList files = QDir(userDictFolder).entryList(QDir::Files);
    // An empty string in written means no file may exist. Otherwise exactly the one expected
    // dictionary file must be there.
    if (*c.written)
      EXPECT_EQ(files, QStringList{userPath(QString::fromUtf8(c.written)).section(u'/', -1)});
    else
      EXPECT_TRUE(files.isEmpty());
  }
}

// ---- editing a dictionary --------------------------------------------------------------

TEST_F(UserDictTest, ADictionaryOpenedInMode2IsWrittenBackToTheSameFile) {
  // A dot in a listed name is not an extension here: the file opened is the file saved.
  addUser("v1.2", {{0, 0, "Sword", QStringLiteral("Épée")}, {0, 4, "Bow", "Arc"}, {1, 1, "Door", "Porte"}});
  // The dot in "v1.2" is part of the name, so the catalog row and the saved file must both keep
  // "v1.2".
  refreshVocabTree(catalog);
  const int row = rowNamed("v1.2");
  ASSERT_GE(row, 0);
  useAddonHash = true;
  // A nonzero hash with the option on shows that opening a dictionary for editing resets it to 0,
  // and the save then uses the plain name.
  addonHash = 0x1234;
  // This string is cleared by the "clear" hook, so the table sizes below count only the
  // dictionary's records.
  addString(0, "Leftover");

  ASSERT_TRUE(openUserDictForEdit(catalog, row, hooks));
  // The data is cleared before the job begins, the mode changes before the trees are filled, and
  // the categories are shown after the job ends.
  EXPECT_EQ(hooks.events,
            QStringList({"clear", "begin Opening for editing", "mode 2", "fill", "end", "categories"}));
  EXPECT_EQ(currentMode, modeVkbViewEdit);
  EXPECT_EQ(currentAddon, "v1.2");
  EXPECT_EQ(addonHash, 0u);
  ASSERT_EQ(stringLists[0].size(), 2u);
  ASSERT_EQ(stringLists[1].size(), 1u);
  for (const auto &sk : stringLists[0]) {
    // The validated record, stored as 0, shows as translated; the partial one stays partial.
    const sStrParams want = sk->gS == "Bow" ? sStrParams{sp::incompleteTrans} : sStrParams{sp::translated};
    EXPECT_EQ(sk->sparams, want) << sk->gS.toStdString();
    EXPECT_TRUE(sk->has(si::isSourceInitialized));
  }

  isModified = true;
  hooks.events.clear();
  ASSERT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::saved);
  QStringList got = records(userPath("v1.2"));
  got.sort();
  // Sword, stored with status 0 and opened as translated, is written back with 1. Bow stays
  // partial (4) and Door keeps its 1.
  EXPECT_EQ(got, QStringList({"0:1:Sword=" + QStringLiteral("Épée"), "0:4:Bow=Arc", "1:1:Door=Porte"}));
  EXPECT_EQ(QDir(userDictFolder).entryList(QDir::Files), QStringList{"v1.2_english_french.vkb"});
  EXPECT_EQ(appliedDictNames, QStringList{"v1.2"});

  // Not a user dictionary, or nothing focused: nothing happens.
  hooks.events.clear();
  // A row of -1 opens nothing and calls no hook.
  EXPECT_FALSE(openUserDictForEdit(catalog, -1, hooks));
  EXPECT_TRUE(hooks.events.isEmpty());
}

// The custom dictionary opens in mode 1 even though no dictionaries are loaded.
TEST_F(UserDictTest, TheCustomDictionaryOpensInMode1AndSavesWithoutAlternatives) {
  addUser("_userCustomDictionary", {{0, 1, "Sword", "Lame"}});
  vocabLoaded = false;
  ASSERT_TRUE(openCustomDictionary(catalog, hooks));
  EXPECT_EQ(currentMode, modeVkbEditCustom);
  EXPECT_EQ(currentAddon, "_userCustomDictionary");
  ASSERT_EQ(stringLists[0].size(), 1u);
  stringLists[0][0]->setTrans(QStringLiteral("Épée"));
  stringLists[0][0]->sparams = {sp::validated};
  isModified = true;
  hooks.events.clear();

  ASSERT_EQ(saveCustomUserDict(catalog, hooks), tSaveResult::saved);
  // A custom save writes without alternatives and has no unloading step, so nothing is reloaded
  // and appliedDictNames stays empty.
  EXPECT_EQ(hooks.events,
            QStringList({"commit", "begin Saving the custom dictionary", "backup", "write", "end"}));
  EXPECT_FALSE(fakeHost.logged("Reloading the dictionary"));
  EXPECT_EQ(records(userPath("_userCustomDictionary")), QStringList{QStringLiteral("0:0:Sword=Épée")});
  EXPECT_EQ(backups().size(), 1);
  EXPECT_TRUE(appliedDictNames.isEmpty());

  // Opening a missing custom dictionary gives an empty one.
  QFile::remove(userPath("_userCustomDictionary"));
  isModified = false;
  // With the file removed, the open still succeeds and every table is empty.
  ASSERT_TRUE(openCustomDictionary(catalog, hooks));
  for (const tSkyStrList &l : stringLists)
    EXPECT_TRUE(l.empty());
}

// A dictionary damaged part-way opens with the records before the damage, and a save writes
// only those: the first save over it asks, naming the file. No writes nothing (no backup
// either); Yes saves as always, and the save after it asks no more.
TEST_F(UserDictTest, TheFirstSaveOverADictionaryDamagedPartWayAsks) {
  resList().append(QStringLiteral("Ask_SaveDamagedVKB=Drop the rest of %s?"));
  const QByteArray whole = dictBytes(
      tDictKind::user, {{0, 1, "Sword", "Lame"}, {0, 1, "Shield", "Bouclier"}, {1, 1, "Door", "Porte"}});
  // Three bytes cut from the end leave the last record unreadable, so only the two table-0 records
  // open.
  const QByteArray damaged = whole.chopped(3);
  for (const char *name : {"v1.2", "_userCustomDictionary"}) {
    const bool custom = QLatin1StringView(name) == customDictName;
    for (const int answer : {int(mrNo), int(mrYes)}) {
      SCOPED_TRACE(std::string(name) + (answer == mrYes ? " yes" : " no"));
      // Backups from the earlier round are removed, so the counts below see only this round's
      // save.
      for (const QString &b : backups())
        QFile::remove(userDictBackupFolder + b);
      ASSERT_TRUE(writeFile(userPath(name), damaged));
      refreshVocabTree(catalog);
      isModified = false;
      const bool opened =
          custom ? openCustomDictionary(catalog, hooks) : openUserDictForEdit(catalog, rowNamed(name), hooks);
      EXPECT_FALSE(opened) << "the damage is reported";
      ASSERT_EQ(stringLists[0].size(), 2u);
      ASSERT_EQ(stringLists[1].size(), 0u);

      isModified = true;
      const QString file = userPath(name).section(u'/', -1);
      fakeHost.expectQuestion(QStringLiteral("Drop the rest of ") + file + u'?', answer);
      const tSaveResult result =
          custom ? saveCustomUserDict(catalog, hooks) : saveAddonUserDict(catalog, hooks);
      EXPECT_TRUE(fakeHost.allQuestionsAsked());
      // After No the save fails, the damaged bytes stay, no backup is made and the work remains
      // unsaved.
      if (answer == mrNo) {
        EXPECT_EQ(result, tSaveResult::failed);
        EXPECT_EQ(readFile(userPath(name)), damaged);
        EXPECT_TRUE(backups().isEmpty());
        EXPECT_TRUE(isModified);
        continue;
      }
      EXPECT_EQ(result, tSaveResult::saved);
      QStringList got = records(userPath(name));
      got.sort();
      EXPECT_EQ(got, QStringList({"0:1:Shield=Bouclier", "0:1:Sword=Lame"}));
      // After Yes one backup holds the damaged file, and the file now holds only the two readable
      // records.
      EXPECT_EQ(backups().size(), 1);
      // The file is whole now: no question (the fake host fails on one it was not told of).
      isModified = true;
      EXPECT_EQ(custom ? saveCustomUserDict(catalog, hooks) : saveAddonUserDict(catalog, hooks),
                tSaveResult::saved);
    }
  }
  // A dictionary read to its end never asks.
  ASSERT_TRUE(writeFile(userPath("v1.2"), whole));
  refreshVocabTree(catalog);
  isModified = false;
  ASSERT_TRUE(openUserDictForEdit(catalog, rowNamed("v1.2"), hooks));
  isModified = true;
  EXPECT_EQ(saveAddonUserDict(catalog, hooks), tSaveResult::saved);
}

// ---- the reload after a save -----------------------------------------------------------

TEST_F(UserDictTest, ReloadReplacesTheDictionarysEntriesAndDropsEverythingThatPointedAtThem) {
  // A cache dictionary and mymod both translate Sword, differently. mymod's Helmet entry is
  // tracked in oneWordVocab and paired with a loaded string.
  ASSERT_TRUE(writeFile(cachePath("skyrim"), dictBytes(tDictKind::cache, {{0, 0, "Sword", "Lame"}})));
  addUser("mymod", {{0, 0, "Sword", QStringLiteral("Épée")}, {0, 0, "Helmet", "Heaume"}});
  loadDictionaries(catalog, noDictJobHooks());
  ASSERT_TRUE(vocabLoaded);
  tSkyFolder *mymod = folderNamed("mymod");
  ASSERT_NE(mymod, nullptr);
  tSkyStr *oldEntry = nullptr;
  for (const auto &sk : vocabLists[0])
    if (sk->pNode == mymod && sk->gS == "Helmet")
      oldEntry = sk.get();
  ASSERT_NE(oldEntry, nullptr);
  ASSERT_NE(std::find(oneWordVocab.begin(), oneWordVocab.end(), oldEntry), oneWordVocab.end());
  tSkyStr *loaded = addString(0, "Helmet");
  addPair(loaded, oldEntry);

  // The new file drops Helmet, changes Sword, and adds Shield and the partial Bow.
  addUser("mymod", {{0, 0, "Sword", "Glaive"}, {0, 0, "Shield", "Bouclier"}, {0, 4, "Bow", "Arc"}});
  fakeHost.logLines.clear();
  // The add-on name is passed with capitals, yet the entries reloaded belong to the "mymod"
  // folder.
  reloadUserDict(catalog, "MyMod", hooks);

  EXPECT_EQ(hooks.events, QStringList{"unloading"});
  QStringList mine;
  for (const auto &sk : vocabLists[0])
    if (sk->pNode == mymod)
      mine << sk->gS + "=" + sk->gTrans;
  mine.sort();
  // The folder's count matches its two new entries. The row is checked, flagged as loaded and
  // locked.
  EXPECT_EQ(mine, QStringList({"Shield=Bouclier", "Sword=Glaive"})); // the partial record left out
  EXPECT_EQ(mymod->count, 2);
  const int row = rowNamed("mymod");
  EXPECT_TRUE(catalog.isChecked(row));
  EXPECT_TRUE(mymod->fparams.contains(sFdrParam::fdrLoaded));
  EXPECT_TRUE(catalog.isLocked(row));
  EXPECT_TRUE(fakeHost.logged("mymod_english_french.vkb"));

  // Ready for look-up again: sorted by source and load order, ambiguous sources marked,
  // the new entries analysed, and nothing pointing at the entries that went.
  EXPECT_TRUE(std::is_sorted(vocabLists[0].begin(), vocabLists[0].end(), [](const auto &a, const auto &b) {
    return cmpHashSourceId(a.get(), b.get()) < 0;
  }));
  for (const auto &sk : vocabLists[0])
    EXPECT_EQ(sk->has(si::nTrans), sk->gS == "Sword") << sk->gS.toStdString();
  // Every pointer in oneWordVocab must still be an entry of vocabLists[0], and the new Shield
  // entry has been added to it.
  for (const tSkyStr *w : oneWordVocab)
    EXPECT_TRUE(std::any_of(vocabLists[0].begin(), vocabLists[0].end(),
                            [w](const auto &sk) { return sk.get() == w; }));
  EXPECT_TRUE(std::any_of(oneWordVocab.begin(), oneWordVocab.end(),
                          [](const tSkyStr *w) { return w->gS == "Shield"; }));
  // The pair keeps its slot, but its pointer to the dropped Helmet entry is now null.
  EXPECT_EQ(ldPairs[0].B.size(), 1u);
  EXPECT_EQ(ldPairs[0].B[0], nullptr);
}

// Run once without loaded dictionaries and once with them. The dictionary is new to the catalog in
// both runs.
TEST_F(UserDictTest, ASavedDictionaryNewToTheTreeJoinsItAtTheEnd) {
  for (const bool loadedDicts : {false, true}) {
    SCOPED_TRACE(loadedDicts);
    QFile::remove(userPath("fresh"));
    ASSERT_TRUE(writeFile(cachePath("skyrim"), dictBytes(tDictKind::cache, {{0, 0, "Axe", "Hache"}})));
    loadDictionaries(catalog, noDictJobHooks());
    vocabLoaded = loadedDicts;
    const int before = catalog.count();
    addUser("fresh", {{0, 0, "Sword", "Lame"}});

    reloadUserDict(catalog, "fresh", hooks);
    ASSERT_EQ(catalog.count(), before + 1);
    const int row = before;
    EXPECT_EQ(catalog.folder(row)->s, "fresh");
    EXPECT_TRUE(catalog.isUser(row));
    // The new row is last, takes the load order registered as "vkb_fresh", and is checked, loaded
    // and locked, with one entry, only when dictionaries are loaded.
    EXPECT_EQ(catalog.folder(row)->id, catalog.getLoadOrder("vkb_fresh"));
    EXPECT_EQ(catalog.isChecked(row), loadedDicts);
    EXPECT_EQ(catalog.folder(row)->fparams.contains(sFdrParam::fdrLoaded), loadedDicts);
    EXPECT_EQ(catalog.isLocked(row), loadedDicts);
    EXPECT_EQ(catalog.folder(row)->count, loadedDicts ? 1 : 0);
  }
  // No file, no entry: a first save that failed lists nothing.
  const int count = catalog.count();
  // Without a file on disk, reloading adds no row to the catalog.
  reloadUserDict(catalog, "neverwritten", hooks);
  EXPECT_EQ(catalog.count(), count);
}
