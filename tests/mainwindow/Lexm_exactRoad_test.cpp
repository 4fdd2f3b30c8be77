// The road with dictionaries: a program folder holding a cache and a user dictionary written
// by our own writers, an add-on's string tables opened for translation, the dictionaries
// loaded and the known strings translated exactly, the rest given their own source, the
// result exported. Also the vocabulary tools of the window (reload, check all, sort), the
// settings that keep their choices, a dictionary that fails, and caches built by the window
// from the game's tables.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/view/Lexm_vocabTree.h"
#include "gamedata/Lexm_stringTable.h"
#include "mainwindow/Lexm_prefs.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_childProcess.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_stringTableBuilder.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstring>

namespace {

struct tRow {
  quint32 id;
  QByteArray cp1252; // as the table stores an English or French text
};

// The add-on: two strings the cache knows, one the user dictionary knows, one nobody does;
// a known and an unknown book; an unknown line of dialogue.
const QList<tRow> addonRows[3] = {
    {{0x001, "Iron Sword"}, {0x002, "Shield"}, {0x003, "Dragon Shield"}, {0x004, "Nothing like it"}},
    {{0x100, "A very old book."}, {0x101, "Letter"}},
    {{0x200, "Where is he?"}},
};
const char *const addonFiles[3] = {"MyMod_English.STRINGS", "MyMod_english.dlstrings",
                                   "mymod_english.ILSTRINGS"};

// What the dictionaries give, and what the export must hold: the translation or the source.
const QMap<quint32, QString> expectedTexts = {
    {0x001, QStringLiteral("Épée de fer")},           {0x002, QStringLiteral("Bouclier")},
    {0x003, QStringLiteral("Bouclier du dragon")},    {0x004, QStringLiteral("Nothing like it")},
    {0x100, QStringLiteral("Un livre très ancien.")}, {0x101, QStringLiteral("Letter")},
    {0x200, QStringLiteral("Where is he?")},
};
const QList<quint32> unknownIds = {0x004, 0x101, 0x200};

QByteArray tableBytes(int t, const QList<tRow> &rows) {
  tStringTableBuilder b(t);
  for (const tRow &r : rows)
    b.add(r.id, r.cp1252);
  return b.build();
}

struct tPair {
  int table;
  const char *source;
  const char *trans;
  sStrParams status;
};

tSkyStrLists dictLists(std::initializer_list<tPair> pairs) {
  tSkyStrLists lists;
  for (const tPair &p : pairs)
    lists[size_t(p.table)].push_back(tSkyStr::init(QString::fromUtf8(p.source), QString::fromUtf8(p.trans),
                                                   p.table, 0, 99, p.status, {}, nullptr, false));
  return lists;
}

// Dictionary bytes from our own writers.
QByteArray cacheBytes(std::initializer_list<tPair> pairs) {
  return buildCacheBytes(dictLists(pairs));
}
QByteArray vkbBytes(std::initializer_list<tPair> pairs) {
  return buildVkbBytes(dictLists(pairs));
}

tSkyStr *entryOf(quint32 id) {
  for (const tSkyStrList &list : stringLists)
    for (const auto &sk : list)
      if (sk->id == id)
        return sk.get();
  return nullptr;
}

class ExactRoad : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    writePrefs("");
    for (int t = 0; t < 3; ++t)
      writeTestFile(table(t), tableBytes(t, addonRows[t]));
    // The game's cache knows more than the add-on uses; the user dictionary adds one string.
    program.write(QStringLiteral("Cache/skyrim_english_french.cache"),
                  cacheBytes({{0, "Iron Sword", "Épée de fer", {}},
                              {0, "Shield", "Bouclier", {}},
                              {0, "Steel Axe", "Hache d'acier", {}},
                              {1, "A very old book.", "Un livre très ancien.", {}},
                              {2, "Hello there", "Bonjour", {}}}));
    program.write(QStringLiteral("UserDictionary/extra_english_french.vkb"),
                  vkbBytes({{0, "Dragon Shield", "Bouclier du dragon", {sStrParam::translated}}}));
    startWatchdog(100);
  }
  void closeWindows() override { form.reset(); }

  void writePrefs(const QByteArray &more) { tRoadTest::writePrefs("lexmexpertMode=-1\r\n" + more); }
  QString table(int t) const { return addonFile(addonFiles[t]); }
  TForm1 &start() {
    form.reset(); // a window holds its program folder until it is gone
    form = std::make_unique<TForm1>(program.path());
    return *form;
  }
  QStringList treeTexts() const {
    QStringList r;
    const QAbstractItemModel *m = form->VocabTree->model();
    for (int row = 0; row < m->rowCount(); ++row)
      r << m->index(row, vocabColName).data().toString();
    return r;
  }
  int logCount(const QString &text) const { return int(form->logText().count(text)); }
  void trigger(const char *name) { form->action(QLatin1String(name))->trigger(); }
  void expectExactTranslation() {
    for (auto it = expectedTexts.begin(); it != expectedTexts.end(); ++it) {
      const tSkyStr *sk = entryOf(it.key());
      ASSERT_NE(sk, nullptr) << it.key();
      EXPECT_EQ(sk->gTrans, it.value()) << it.key();
      if (unknownIds.contains(it.key())) {
        EXPECT_TRUE(sk->sparams.empty()) << it.key();
        EXPECT_EQ(sk->LDResult, 99.0f) << it.key();
      } else {
        EXPECT_EQ(sk->sparams, sStrParams{sStrParam::translated}) << it.key();
        EXPECT_EQ(sk->LDResult, 0.0f) << it.key();
      }
    }
  }

  std::unique_ptr<TForm1> form;
};

} // namespace

TEST_F(ExactRoad, OpeningTheTablesLoadsTheDictionariesTranslatesExactlyAndExports) {
  start();
  // Listed at start, nothing loaded yet; the language panel shows the pair.
  EXPECT_EQ(treeTexts(), QStringList({"extra - [User] ", "skyrim "}));
  EXPECT_FALSE(vocabLoaded);
  EXPECT_TRUE(form->statusPanel1->text().startsWith(QStringLiteral("[english]->[french]")));

  form->loadStringsFile(table(0), true);
  ASSERT_EQ(currentMode, modeStrings);
  EXPECT_TRUE(isIdle);
  EXPECT_TRUE(vocabLoaded);
  EXPECT_EQ(treeTexts(), QStringList({"extra - [User] - [1]", "skyrim - [5]"}));
  EXPECT_FALSE(form->VocabTree->model()->index(1, vocabColMark).data(Qt::DecorationRole).isNull());
  expectExactTranslation();
  // Exact translation does not count as unsaved work.
  EXPECT_FALSE(isModified);

  // One line per table and one for all, in the language file's words.
  const QString log = form->logText();
  EXPECT_TRUE(log.contains(QStringLiteral(".strings: 1 of 4 strings not found (25.0%)")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral(".dlstrings: 1 of 2 strings not found (50.0%)")));
  EXPECT_TRUE(log.contains(QStringLiteral(".ilstrings: 1 of 1 strings not found (100.0%)")));
  EXPECT_TRUE(log.contains(QStringLiteral("All tables: 3 of 7 strings not found (42.9%)")));
  EXPECT_TRUE(log.contains(getResFmt(QStringLiteral("FbK_cachecount"), {qint64(6)})));
  EXPECT_TRUE(log.contains(QStringLiteral("skyrim_english_french.cache")));
  EXPECT_TRUE(log.indexOf(getRes(QStringLiteral("FbK_CacheLoad"))) <
              log.indexOf(getRes(QStringLiteral("Fbk_DirectTrans"))));
  // Each table was sorted on its LD column, where the rows without a match come first.
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(form->lists->model(t)->sortColumn(), vtColScore) << t;
    EXPECT_EQ(form->lists->model(t)->sortOrder(), Qt::AscendingOrder) << t;
  }
  EXPECT_EQ(form->lists->model(0)->entryInOrder(0)->id, 0x004u);

  // A picture of the dictionary page with a filter: the cache bold, the user dictionary pale.
  form->resize(1000, 700);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->pagecontrol2->setCurrentWidget(form->VocabTree->parentWidget()->parentWidget());
  form->ButtonedEdit2->setText(QStringLiteral("sky"));
  QCoreApplication::processEvents();
  const QString shots = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(shots);
  EXPECT_TRUE(form->grab().save(shots + QStringLiteral("/mainwindow-vocabulary.png")));

  // The export writes the translations, and the unknown strings as their own source.
  trigger("Save1");
  const char *const exts[3] = {".STRINGS", ".DLSTRINGS", ".ILSTRINGS"};
  for (int t = 0; t < 3; ++t) {
    const QMap<quint32, QString> back = readTableBack(exported(exts[t]), t);
    ASSERT_EQ(back.size(), addonRows[t].size()) << t;
    for (const tRow &r : addonRows[t])
      EXPECT_EQ(back.value(r.id), expectedTexts.value(r.id)) << t << " " << r.id;
  }
  EXPECT_TRUE(readTestFile(exported(".STRINGS")).contains("\xC9p\xE9\x65 de fer"));
}

TEST_F(ExactRoad, ReloadKeepsUnsavedWorkAndTranslatesWhatIsStillOpen) {
  start();
  form->loadStringsFile(table(0), true);
  ASSERT_EQ(currentMode, modeStrings);
  // The user's own work: one string validated by hand, one left to a heuristic guess.
  tSkyStr *validated = entryOf(0x002);
  validated->setTrans(QStringLiteral("Écu"));
  validated->sparams = sStrParams{sStrParam::validated};
  tSkyStr *guessed = entryOf(0x001);
  guessed->sparams = {};
  guessed->setTrans(QStringLiteral("Épée"));
  guessed->LDResult = 10;
  isModified = true;

  trigger("ToolButton18");
  EXPECT_TRUE(isIdle);
  EXPECT_TRUE(vocabLoaded);
  EXPECT_EQ(currentMode, modeStrings);
  EXPECT_TRUE(isModified);
  EXPECT_EQ(logCount(getRes(QStringLiteral("FbK_CacheLoad"))), 2);
  EXPECT_EQ(logCount(QStringLiteral("All tables:")), 2);
  EXPECT_EQ(validated->gTrans, QStringLiteral("Écu"));
  EXPECT_EQ(validated->sparams, sStrParams{sStrParam::validated});
  EXPECT_EQ(guessed->gTrans, QStringLiteral("Épée de fer"));
  EXPECT_EQ(guessed->sparams, sStrParams{sStrParam::translated});
  EXPECT_EQ(treeTexts(), QStringList({"extra - [User] - [1]", "skyrim - [5]"}));

  // The command of the Translation menu does the same pass on demand (Ctrl+T).
  tSkyStr *book = entryOf(0x100);
  book->sparams = {};
  book->setTrans(QString());
  trigger("TranslateExactMenu1");
  EXPECT_EQ(book->gTrans, QStringLiteral("Un livre très ancien."));
  EXPECT_EQ(book->sparams, sStrParams{sStrParam::translated});
  EXPECT_EQ(logCount(QStringLiteral("All tables:")), 3);
  EXPECT_TRUE(isModified);
  isModified = false; // nobody to answer the question at close
}

TEST_F(ExactRoad, TheToolsChecksAndOrderAreKeptInTheSettings) {
  writePrefs("loadOrder000=skyrim\r\nloadOrder001=vkb_extra\r\n");
  start();
  EXPECT_EQ(treeTexts(), QStringList({"skyrim ", "extra - [User] "}));
  QTreeView *tree = form->VocabTree;
  auto *model = qobject_cast<tVocabTreeModel *>(tree->model());
  ASSERT_NE(model, nullptr);

  // The edit tool follows a focused user dictionary; merge and apply follow the selection,
  // apply only with a file loaded.
  tree->setCurrentIndex(model->index(1, vocabColName));
  EXPECT_TRUE(form->action(QStringLiteral("ToolButton19"))->isEnabled());
  EXPECT_TRUE(form->action(QStringLiteral("ToolButton30"))->isEnabled());
  EXPECT_FALSE(form->action(QStringLiteral("ToolButton35"))->isEnabled());
  tree->setCurrentIndex(model->index(0, vocabColName));
  EXPECT_FALSE(form->action(QStringLiteral("ToolButton19"))->isEnabled());
  tree->clearSelection();
  EXPECT_FALSE(form->action(QStringLiteral("ToolButton30"))->isEnabled());
  EXPECT_FALSE(form->action(QStringLiteral("menuApplyvkb1"))->isEnabled());

  // The filter box only changes the drawing; its clear button empties it.
  form->ButtonedEdit2->setText(QStringLiteral("EXT"));
  EXPECT_TRUE(model->index(1, vocabColName).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(model->index(0, vocabColName).data(Qt::FontRole).value<QFont>().bold());
  auto *clear = form->ButtonedEdit2->findChild<QAction *>(QStringLiteral("ButtonedEdit2RightButton"));
  ASSERT_NE(clear, nullptr);
  clear->trigger();
  EXPECT_TRUE(form->ButtonedEdit2->text().isEmpty());
  EXPECT_FALSE(model->index(1, vocabColName).data(Qt::FontRole).value<QFont>().bold());

  // Uncheck all, then the sort tool: user dictionaries first, and that is the load order.
  trigger("ToolButton17");
  EXPECT_EQ(form->vocab().cacheDisabledList, QStringList({"skyrim", "vkb_extra"}));
  trigger("ToolButton31");
  EXPECT_EQ(treeTexts(), QStringList({"extra - [User] ", "skyrim "}));
  EXPECT_EQ(form->vocab().loadOrder, QStringList({"vkb_extra", "skyrim"}));

  // Nothing checked: the reload loads nothing and says so.
  trigger("ToolButton18");
  EXPECT_TRUE(vocabLoaded);
  EXPECT_TRUE(form->logText().contains(getResFmt(QStringLiteral("FbK_cachecount"), {qint64(0)})));

  // Check all again, then uncheck the cache by its box; the settings keep both lists.
  trigger("ToolButton16");
  EXPECT_TRUE(form->vocab().cacheDisabledList.isEmpty());
  ASSERT_TRUE(model->setData(model->index(1, vocabColName), Qt::Unchecked, Qt::CheckStateRole));
  form->FormClose();
  const tPrefsMap prefs(program.read(QStringLiteral("prefs.ini")));
  EXPECT_EQ(prefs.value(QStringLiteral("cachedisabled000")), QStringLiteral("skyrim"));
  EXPECT_EQ(prefs.value(QStringLiteral("loadOrder000")), QStringLiteral("vkb_extra"));
  EXPECT_EQ(prefs.value(QStringLiteral("loadOrder001")), QStringLiteral("skyrim"));
  form.reset();

  // The next start lists them so, and translates only from the checked dictionary.
  resetGlobals();
  start();
  EXPECT_EQ(treeTexts(), QStringList({"extra - [User] ", "skyrim "}));
  EXPECT_FALSE(form->vocab().isChecked(1));
  form->loadStringsFile(table(0), true);
  EXPECT_EQ(entryOf(0x003)->gTrans, QStringLiteral("Bouclier du dragon"));
  EXPECT_EQ(entryOf(0x001)->gTrans, QStringLiteral("Iron Sword"));
  EXPECT_TRUE(form->logText().contains(QStringLiteral("All tables: 6 of 7 strings not found (85.7%)")));
}

TEST_F(ExactRoad, ADamagedDictionaryIsUncheckedAndTheRestStillTranslates) {
  // The length of the first source runs past the end of the file.
  program.write(QStringLiteral("Cache/broken_english_french.cache"), QByteArray("VKB2\x00\xFF\xFF\x7F", 8));
  start();
  tFakeHost host;
  host.expectQuestion(QStringLiteral("broken_english_french.cache"), mrOk);
  form->loadStringsFile(table(0), true);
  EXPECT_TRUE(host.allQuestionsAsked());
  EXPECT_TRUE(isIdle);
  EXPECT_TRUE(vocabLoaded);
  EXPECT_EQ(form->vocab().cacheDisabledList, QStringList({"broken"}));
  expectExactTranslation();
  EXPECT_TRUE(host.logged(QStringLiteral("All tables: 3 of 7 strings not found (42.9%)")));
}

// Caches built by the window's rebuild from the game's own tables: English loose in the
// strings folder (in the letter case the game ships), French only inside the game file's
// archive, compressed, with embedded names.
class CacheRebuild : public ExactRoad {
protected:
  void SetUp() override {
    ExactRoad::SetUp();
    QDir(program.file(QStringLiteral("Cache"))).removeRecursively();
    QDir(program.file(QStringLiteral("UserDictionary"))).removeRecursively();
    gameStrings = mods.filePath(QStringLiteral("Game/Data/Strings/"));
    writePrefs("StringsFolder=" + gameStrings.toUtf8() + "\r\n");
    program.write(QStringLiteral("vocabulary.txt"),
                  "# the game files\r\nstrings\\skyrim\r\ntextures\\notes\r\n");
  }
  void makeGame(bool utf8French) {
    writeTestFile(gameStrings + "Skyrim_English.STRINGS",
                  tableBytes(0, {{1, "Iron Sword"}, {2, "Shield"}, {3, "English only"}}));
    writeTestFile(gameStrings + "skyrim_english.DLSTRINGS", tableBytes(1, {{10, "A very old book."}}));
    writeTestFile(gameStrings + "SKYRIM_ENGLISH.ilstrings", tableBytes(2, {{20, "Hello there"}}));
    const QByteArray sword =
        utf8French ? QByteArray("\xC3\x89p\xC3\xA9\x65 de fer") : QByteArray("\xC9p\xE9\x65 de fer");
    const QByteArray book =
        utf8French ? QByteArray("Un livre tr\xC3\xA8s ancien.") : QByteArray("Un livre tr\xE8s ancien.");
    tBsaBuilder bsa(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames | tBsaBuilder::compressed |
                             tBsaBuilder::embeddedNames);
    bsa.addFile("strings", "skyrim_french.strings",
                tableBytes(0, {{1, sword}, {2, "Bouclier"}, {4, "Seul"}}));
    bsa.addFile("strings", "skyrim_french.dlstrings", tableBytes(1, {{10, book}}));
    bsa.addFile("strings", "skyrim_french.ilstrings", tableBytes(2, {{20, "Bonjour"}}));
    writeTestFile(mods.filePath(QStringLiteral("Game/Data/Skyrim.bsa")), bsa.build());
  }

  QString gameStrings;
};

TEST_F(CacheRebuild, TheWindowBuildsTheCachesAndTranslatesWithThem) {
  makeGame(false);
  start();
  EXPECT_TRUE(treeTexts().isEmpty());
  form->rebuildCaches();
  EXPECT_TRUE(isIdle);
  EXPECT_FALSE(vocabLoaded);
  EXPECT_TRUE(form->logText().contains(getRes(QStringLiteral("Build_Cache"))));
  EXPECT_TRUE(QFileInfo::exists(program.file(QStringLiteral("Cache/skyrim_english_french.cache"))));
  // A line that names no game file still gives its (empty) cache.
  EXPECT_EQ(readTestFile(program.file(QStringLiteral("Cache/notes_english_french.cache"))),
            QByteArray("VKB2"));

  // As after the options dialog: the tree listed again, the empty cache struck through.
  form->refreshVocabTree();
  EXPECT_EQ(treeTexts(), QStringList({"notes ", "skyrim "}));
  EXPECT_TRUE(form->VocabTree->model()->index(0, vocabColName).data(Qt::FontRole).value<QFont>().strikeOut());

  form->loadStringsFile(table(0), true);
  ASSERT_EQ(currentMode, modeStrings);
  EXPECT_EQ(treeTexts(), QStringList({"notes ", "skyrim - [4]"}));
  EXPECT_EQ(entryOf(0x001)->gTrans, QStringLiteral("Épée de fer"));
  EXPECT_EQ(entryOf(0x002)->gTrans, QStringLiteral("Bouclier"));
  EXPECT_EQ(entryOf(0x100)->gTrans, QStringLiteral("Un livre très ancien."));
  EXPECT_EQ(entryOf(0x003)->gTrans, QStringLiteral("Dragon Shield"));
  EXPECT_TRUE(form->logText().contains(QStringLiteral("All tables: 4 of 7 strings not found (57.1%)")));
}

// A program folder on a full disk (every write past a file-size limit fails): every cache
// fails alike, and the rebuild says so once, as a failed save naming the cache and the cause;
// the other caches' failures are in the log, and none is left half written.
TEST_F(CacheRebuild, AFullDiskSaysOnceThatTheCachesCouldNotBeSaved) {
  makeGame(false);
  program.write(QStringLiteral("vocabulary.txt"),
                "strings\\skyrim\r\nstrings\\update\r\ntextures\\notes\r\nstrings\\dawnguard\r\n");
  start();
  tFakeHost fake;
  {
    tFileSizeLimitScope fullDisk(2);
    form->rebuildCaches();
  }
  EXPECT_TRUE(isIdle);
  const QString cause = QString::fromLocal8Bit(::strerror(EFBIG));
  const auto failedSave = [&](const char *name) {
    return getResFmt(
        QStringLiteral("Fbk_SavedErrorWhy"),
        {program.file(QStringLiteral("Cache/%1_english_french.cache").arg(QLatin1String(name))), cause});
  };
  ASSERT_EQ(fake.dialogs.size(), 1);
  EXPECT_EQ(fake.dialogs[0].text, failedSave("skyrim"));
  EXPECT_EQ(fake.dialogs[0].flags, mbOk);
  for (const char *name : {"update", "notes", "dawnguard"})
    EXPECT_TRUE(fake.logged(failedSave(name))) << name;
  EXPECT_TRUE(QDir(program.file(QStringLiteral("Cache")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .isEmpty());
}

TEST_F(CacheRebuild, TheUtf8SwitchReadsTheGameTablesAsUtf8) {
  makeGame(true);
  start();
  form->action(QStringLiteral("ForceUtf8onload1"))->trigger();
  ASSERT_TRUE(form->forceUtf8Load());
  form->rebuildCaches();
  qint32 count = 0;
  ASSERT_TRUE(
      loadCacheFile(program.file(QStringLiteral("Cache/skyrim_english_french.cache")), nullptr, 0, count));
  QStringList pairs;
  for (const tSkyStrList &list : vocabLists)
    for (const auto &sk : list)
      pairs << sk->gS + u'=' + sk->gTrans;
  pairs.sort();
  EXPECT_EQ(pairs,
            QStringList({QStringLiteral("A very old book.=Un livre très ancien."),
                         QStringLiteral("Hello there=Bonjour"), QStringLiteral("Iron Sword=Épée de fer"),
                         QStringLiteral("Shield=Bouclier")}));
}

TEST_F(CacheRebuild, ARebuildWaitsForTheRunningJob) {
  makeGame(false);
  start();
  form->beginJob(QStringLiteral("Working"), true, true);
  form->rebuildCaches();
  EXPECT_FALSE(QFileInfo::exists(program.file(QStringLiteral("Cache/skyrim_english_french.cache"))));
  EXPECT_FALSE(isIdle);
  form->endJob(true);
}
