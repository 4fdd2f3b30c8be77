// The plugin road: a plain plugin opened for translation (its texts from its fields), a
// localized one opened with its string tables (loose or from the add-on's archive), the
// plugin tree page, and the export of a plain plugin over a backup of the file. Also the
// failures of that road. Files are built in code or copied from the real test files.
#include "Lexm_windowFixture.h"

#include "core/Lexm_backup.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_fileDialogs.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_userDict.h"
#include "dictionary/Lexm_xmlExport.h"
#include "dictionary/Lexm_xmlImport.h"
#include "gamedata/Lexm_bsa.h"
#include "gamedata/Lexm_espRead.h"
#include "gamedata/Lexm_espStrings.h"
#include "gamedata/view/Lexm_espTreeModel.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_childProcess.h"
#include "support/Lexm_failureMessage.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_pluginBuilder.h"
#include "support/Lexm_stringTableBuilder.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using P = tPluginBuilder;

QByteArray le32(quint32 v) {
  return tStringTableBuilder::le32(v);
}

// A plain plugin: texts as the game stores them for English (windows-1252), in three tables,
// a group of records without texts and a record the rules never parse.
QByteArray plainPlugin() {
  P b;
  b.add(P::group(
      "WEAP", 0,
      {P::record("WEAP", 0x800, {P::text("EDID", "IronSword"), P::text("FULL", "\311p\351e de fer")})}));
  b.add(P::group("BOOK", 0,
                 {P::record("BOOK", 0x801,
                            {P::text("EDID", "OldBook"), P::text("FULL", "For\xEAt"),
                             P::text("DESC", "Un livre tr\xE8s ancien.")})}));
  b.add(P::group("INFO", 0, {P::record("INFO", 0x802, {P::text("NAM1", "O\xF9 est-il ?")})}));
  b.add(P::group("GLOB", 0,
                 {P::record("GLOB", 0x803, {P::text("EDID", "NoText"), P::field("FLTV", le32(1))})}));
  b.add(P::group("KYWD", 0, {P::record("KYWD", 0x804, {P::text("EDID", "Raw"), P::text("FULL", "Raw")})}));
  return b.build();
}

// A localized plugin: string IDs in its fields. ID 2 is used by two books, 0x999 by two
// others and is missing from the tables; the tables hold 0x50 and 0x200, which no field uses.
QByteArray localizedPlugin() {
  P b(true);
  b.add(P::group("WEAP", 0,
                 {P::record("WEAP", 0x800, {P::text("EDID", "IronSword"), P::field("FULL", le32(1))})}));
  b.add(P::group(
      "BOOK", 0,
      {P::record("BOOK", 0x801,
                 {P::text("EDID", "OldBook"), P::field("FULL", le32(2)), P::field("DESC", le32(0x100))}),
       P::record("BOOK", 0x802, {P::text("EDID", "SameName"), P::field("FULL", le32(2))}),
       P::record("BOOK", 0x803, {P::text("EDID", "Lost"), P::field("DESC", le32(0x999))}),
       P::record("BOOK", 0x805, {P::text("EDID", "LostToo"), P::field("DESC", le32(0x999))})}));
  b.add(P::group("GLOB", 0, {P::record("GLOB", 0x804, {P::text("EDID", "NoText")})}));
  return b.build();
}

struct tRow {
  quint32 id;
  QByteArray cp1252;
};
const QList<tRow> localizedRows[3] = {
    {{0x1, "\311p\351e de fer"}, {0x2, "Livre"}, {0x50, "Unused"}},
    {{0x100, "Un livre tr\xE8s ancien."}},
    {{0x200, "Na\xEFve"}},
};

QByteArray tableBytes(int t) {
  tStringTableBuilder b(t);
  for (const tRow &r : localizedRows[t])
    b.add(r.id, r.cp1252);
  return b.build();
}

QStringList sources(int t) {
  QStringList r;
  for (const auto &sk : stringLists[size_t(t)])
    r << sk->gS;
  return r;
}

QList<quint32> ids(const tSkyStrList &list) {
  QList<quint32> r;
  for (const auto &sk : list)
    r << sk->id;
  return r;
}

QString realPlugin(const char *name) {
  return testDataDir() + QStringLiteral("/plugins/campfire/") + QLatin1String(name);
}

const tEspNode *findRecord(quint32 formID) {
  const tEspNode *found = nullptr;
  pluginTree.forEach([&](const tEspNode &n) {
    if (const trecord *r = n.record(); r && r->headerData.formID == formID)
      found = &n;
  });
  return found;
}

class PluginRoad : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    dataFolder = mods.filePath(QStringLiteral("Data"));
    startExpertRoad(100);
  }
  void closeWindows() override {
    setFileDialogHook({});
    resetGameFileBackupHooks();
    resetWriteStepHook();
    form.reset();
  }

  TForm1 &start(const QString &commandLineFile = QString()) {
    form.reset(); // a window holds its program folder until it is gone
    form = std::make_unique<TForm1>(program.path(), commandLineFile);
    form->setEditor(&editor);
    return *form;
  }
  QString dataFile(const QString &name) const { return dataFolder + u'/' + name; }
  QString plugin(const QByteArray &bytes, const QString &name = QStringLiteral("MyMod.esp")) const {
    writeTestFile(dataFile(name), bytes);
    return dataFile(name);
  }
  void writeLooseTables() const {
    const char *const names[3] = {"Strings/MyMod_English.STRINGS", "Strings/mymod_english.dlstrings",
                                  "Strings/MYMOD_ENGLISH.ILSTRINGS"};
    for (int t = 0; t < 3; ++t)
      writeTestFile(dataFile(QLatin1String(names[t])), tableBytes(t));
  }
  // The localized plugin with its loose tables in a new window, its messages answered.
  void loadLocalizedWithLooseTables() {
    const QString file = plugin(localizedPlugin());
    writeLooseTables();
    start();
    tFakeHost fake;
    fake.answerAllWith(mrOk);
    form->loadEsp(file, false);
  }
  QString copyReal(const char *name) const {
    const QString to = dataFile(QLatin1String(name));
    writeTestFile(to, readTestFile(realPlugin(name)));
    return to;
  }
  int pageOf(QWidget *content) const {
    for (int i = 0; i < form->pagecontrol2->count(); ++i)
      if (form->pagecontrol2->widget(i)->isAncestorOf(content) || form->pagecontrol2->widget(i) == content)
        return i;
    return -1;
  }
  // The shown texts of the tree's top level.
  QStringList topTexts() const {
    QStringList r;
    const QAbstractItemModel *m = form->espTree->model();
    for (int row = 0; row < m->rowCount(); ++row)
      r << m->index(row, 0).data().toString();
    return r;
  }
  QModelIndex treeIndexOf(quint32 formID) const { return form->espTreeModel->indexOf(findRecord(formID)); }
  QStringList backups(const QString &folder, const QString &name) const {
    return QDir(folder).entryList({name + QStringLiteral(".*")}, QDir::Files, QDir::Name);
  }

  QString dataFolder;
  tRecordingEditor editor;
  std::unique_ptr<TForm1> form;
};

} // namespace

// ---- plain plugins -------------------------------------------------------------------

TEST_F(PluginRoad, APlainPluginsTextsComeFromItsFieldsInTreeOrder) {
  const QString file = plugin(plainPlugin());
  start();
  tFakeHost fake;
  form->loadEsp(file, true);
  EXPECT_TRUE(fake.dialogs.isEmpty());
  ASSERT_EQ(currentMode, modeEsp);
  EXPECT_TRUE(isIdle);
  EXPECT_EQ(currentAddon, QStringLiteral("MyMod.esp"));
  EXPECT_EQ(currentLang, sourceLang);
  EXPECT_EQ(currentFolder, dataFolder + u'/');
  EXPECT_EQ(espFolder, dataFolder + u'/');
  EXPECT_EQ(form->recentAddon, QStringList({file}));
  EXPECT_TRUE(fake.logged(getResFmt(QStringLiteral("Fbk_LoadEspResult"), {3, 4})));

  // Decoded from windows-1252; ids run across the tables in tree and field order.
  EXPECT_EQ(sources(0), QStringList({QStringLiteral("Épée de fer"), QStringLiteral("Forêt")}));
  EXPECT_EQ(sources(1), QStringList({QStringLiteral("Un livre très ancien.")}));
  EXPECT_EQ(sources(2), QStringList({QStringLiteral("Où est-il ?")}));
  EXPECT_EQ(ids(stringLists[0]), QList<quint32>({1, 2}));
  EXPECT_EQ(ids(stringLists[1]), QList<quint32>({3}));
  EXPECT_EQ(ids(stringLists[2]), QList<quint32>({4}));
  for (const tSkyStrList &list : stringLists)
    for (const auto &sk : list) {
      ASSERT_TRUE(sk->isEspAssigned());
      EXPECT_EQ(sk->esp.field->sk, sk.get());
      EXPECT_TRUE(sk->has(sStrInternalParam::isSourceInitialized));
      // No dictionary: the exact pass gives every string its own source.
      EXPECT_EQ(sk->gTrans, sk->gS);
    }
  EXPECT_EQ(form->lists->model(0)->rowCount(), 2);
  EXPECT_EQ(form->PageControl1->tabText(1), QStringLiteral("DLSTRINGS [1/1]"));
  EXPECT_TRUE(form->action(QStringLiteral("Save1"))->isEnabled());

  // The whole file is in the tree, TES4 first, every group shown.
  EXPECT_EQ(pluginTree.root.children.size(), 6u);
  EXPECT_EQ(topTexts().size(), 6);
  EXPECT_TRUE(topTexts()[0].startsWith(QStringLiteral("TES4")));
}

TEST_F(PluginRoad, ALoadThatFailsLeavesNothingToExport) {
  // Something loaded before, so the failure has a mode and a tree to leave.
  const QString good = plugin(plainPlugin());
  QByteArray damaged = plainPlugin();
  damaged.chop(10);
  // The last record cut short, and the header record running past the end of the file.
  const QString bad = plugin(damaged, QStringLiteral("Damaged.esp"));
  const QString badHead = plugin(plainPlugin().left(30), QStringLiteral("Head.esp"));
  const QString notPlugin = plugin("not a plugin at all", QStringLiteral("Text.esp"));
  start();
  for (const QString &path : {bad, badHead}) {
    form->loadEsp(good, false);
    ASSERT_EQ(currentMode, modeEsp);

    tFakeHost fake;
    form->loadEsp(path, false);
    ASSERT_EQ(fake.dialogs.size(), 2) << path.toStdString(); // the reader's message, then the load's
    // The reader's names the file and the record that runs past the end.
    EXPECT_TRUE(fake.dialogs[0].text.startsWith(getRes(QStringLiteral("Fbk_ReadError"))))
        << path.toStdString();
    EXPECT_TRUE(fake.dialogs[0].text.contains(path)) << fake.dialogs[0].text.toStdString();
    EXPECT_TRUE(fake.dialogs[0].text.contains(getRes(QStringLiteral("Fbk_EspPastEnd"))))
        << fake.dialogs[0].text.toStdString();
    EXPECT_EQ(fake.dialogs[1].text, getRes(QStringLiteral("Fbk_Failesp")));
    EXPECT_EQ(currentMode, modeNone);
    EXPECT_FALSE(form->action(QStringLiteral("Save1"))->isEnabled());
    EXPECT_FALSE(form->action(QStringLiteral("Save2"))->isEnabled());
    EXPECT_TRUE(pluginTree.empty());
    EXPECT_EQ(form->espTree->model()->rowCount(), 0);
    EXPECT_TRUE(stringLists[0].empty());
    EXPECT_EQ(form->recentAddon, QStringList({good}));
    EXPECT_TRUE(isIdle);
  }
  tFakeHost fake;

  // Not a plugin: the message, and nothing else changes.
  form->loadEsp(good, false);
  fake.dialogs.clear();
  form->loadEsp(notPlugin, false);
  ASSERT_EQ(fake.dialogs.size(), 1);
  EXPECT_EQ(fake.dialogs[0].text, getResFmt(QStringLiteral("Fbk_TES4Error"), {notPlugin}));
  EXPECT_EQ(currentMode, modeEsp);
  EXPECT_EQ(stringLists[0].size(), 2u);
}

// A file that is not there (a stale recent entry, a file deleted after it was chosen) is no
// damaged file: whatever its kind, one message says it could not be read and the system's
// why, and the file loaded before stays. A name that reached the program as bytes that are not
// UTF-8 (Linux allows them; a drop or the command line gives U+FFFD for them, and Qt lists no
// such file) can name no file at all: the message says the name is at fault.
TEST_F(PluginRoad, AFileThatCannotBeOpenedIsSaidOnceWithWhy) {
  const QString good = plugin(plainPlugin());
  const QByteArray latin1Name = QFile::encodeName(dataFolder) + "/Caf\xe9 Mod.esp";
  // Qt lists no such name, so the temporary folder's removal would leave it behind.
  struct tRemoveAtEnd {
    QByteArray name;
    ~tRemoveAtEnd() { ::unlink(name.constData()); }
  } removeAtEnd{latin1Name};
  {
    const int fd = ::open(latin1Name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray bytes = plainPlugin();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
  }
  const QString latin1Decoded = QFile::decodeName(latin1Name);
  ASSERT_TRUE(latin1Decoded.contains(QChar::ReplacementCharacter));
  const QString notThere = QString::fromLocal8Bit(strerror(ENOENT));
  struct {
    const char *what;
    QString path;
    QString cause;
  } cases[] = {
      {"plugin", dataFile(QStringLiteral("Gone.esp")), notThere},
      {"master", dataFile(QStringLiteral("Gone.esm")), notThere},
      {"script", dataFile(QStringLiteral("Scripts/gone.pex")), notThere},
      {"string table", dataFile(QStringLiteral("Strings/Gone_english.dlstrings")), notThere},
      {"plugin with a Latin-1 name", latin1Decoded, QString()},
  };
  start();
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cause.isEmpty()) // in the language the window has read
      c.cause = getRes(QStringLiteral("Fbk_NameNotUtf8"));
    form->loadEsp(good, false);
    ASSERT_EQ(currentMode, modeEsp);
    tFakeHost fake;
    form->openFileByExt(c.path);
    EXPECT_EQ(fake.dialogs.size(), 1);
    if (fake.dialogs.isEmpty())
      continue;
    EXPECT_EQ(fake.dialogs[0].text.toStdString(),
              getResFmt(QStringLiteral("Fbk_ReadFailed"), {c.path, c.cause}).toStdString());
    EXPECT_EQ(fake.dialogs[0].flags, mbOk);
    EXPECT_EQ(currentMode, modeEsp);
    EXPECT_EQ(currentFilePath, good);
    EXPECT_EQ(stringLists[0].size(), 2u);
    EXPECT_EQ(form->recentAddon, QStringList({good}));
  }
}

// The watchdog of the roads ends an error nobody answers, though Escape cannot close a message
// with Ok alone, and names it at the end of the test.
TEST_F(PluginRoad, AnErrorNobodyAnswersIsClosedAndNamed) {
  const QString file = plugin(QByteArray());
  start();
  form->loadEsp(file, false); // returns only once its error is gone
  EXPECT_NE(currentMode, modeEsp);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_FALSE(unexpectedDialogs.isEmpty());
  EXPECT_TRUE(unexpectedDialogs[0].contains(getResFmt(QStringLiteral("Fbk_TES4Error"), {file})))
      << unexpectedDialogs[0].toStdString();
  unexpectedDialogs.clear();
}

TEST_F(PluginRoad, TheLoadMenuAsksForAPluginInTheRememberedFolder) {
  const QString file = plugin(plainPlugin());
  start();
  espFolder = dataFolder + u'/';
  QList<tFileDialogRequest> asked;
  setFileDialogHook([&](const tFileDialogRequest &r) {
    asked << r;
    return asked.size() == 1 ? file : dataFile(QStringLiteral("Gone.esp"));
  });
  form->action(QStringLiteral("LoadEsp1"))->trigger();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].initialDir, dataFolder + u'/');
  EXPECT_EQ(asked[0].filter, getRes(QStringLiteral("FilterEsp")));
  EXPECT_EQ(currentMode, modeEsp);

  tFakeHost fake;
  form->action(QStringLiteral("LoadEsp1"))->trigger();
  ASSERT_EQ(fake.dialogs.size(), 1);
  EXPECT_EQ(fake.dialogs[0].text, getRes(QStringLiteral("FileNotFound")));
  EXPECT_EQ(stringLists[0].size(), 2u);
}

// ---- localized plugins ---------------------------------------------------------------

TEST_F(PluginRoad, ALocalizedPluginTakesItsTextsFromTheTablesBesideOrInTheArchive) {
  enum class tWhere { loose, archive };
  for (const tWhere where : {tWhere::loose, tWhere::archive}) {
    SCOPED_TRACE(where == tWhere::loose ? "loose" : "archive");
    form.reset(); // before the next host is installed: the window puts back the one it found
    QDir(dataFolder).removeRecursively();
    const QString file = plugin(localizedPlugin());
    if (where == tWhere::loose) {
      writeLooseTables();
    } else {
      tBsaBuilder bsa;
      const char *const exts[3] = {".strings", ".dlstrings", ".ilstrings"};
      for (int t = 0; t < 3; ++t)
        bsa.addFile(QStringLiteral("strings"), QStringLiteral("mymod_english") + QLatin1String(exts[t]),
                    tableBytes(t));
      writeTestFile(dataFile(QStringLiteral("MyMod.bsa")), bsa.build());
    }
    start();
    tFakeHost fake;
    form->loadEsp(file, false);
    ASSERT_EQ(currentMode, modeStringsEspLayout);
    EXPECT_TRUE(isIdle);
    EXPECT_EQ(currentAddon, QStringLiteral("MyMod"));
    EXPECT_EQ(currentFolder, dataFolder + QStringLiteral("/strings/"));

    // The notice, the tables' orphans, then the fields whose ID the tables lack.
    ASSERT_EQ(fake.dialogs.size(), 3);
    EXPECT_EQ(fake.dialogs[0].text, getRes(QStringLiteral("Fbk_TESLocalized2")));
    EXPECT_EQ(fake.dialogs[0].flags, mbNotice);
    EXPECT_EQ(fake.dialogs[1].text, getResFmt(QStringLiteral("Fbk_StrOrphean2"), {2, QString()}));
    EXPECT_EQ(fake.dialogs[2].text, getResFmt(QStringLiteral("Fbk_LoadEspOrphean"), {2}));
    EXPECT_TRUE(fake.logged(getResFmt(QStringLiteral("Fbk_LoadEspResult"), {6, 6})));
    // Both fields of the missing ID are dropped; neither is taken for a shared one.
    for (const char *edid : {"Lost", "LostToo"})
      EXPECT_TRUE(fake.logged(QStringLiteral("String ID 00999 is missing from the string tables: EDID [%1]")
                                  .arg(QLatin1String(edid))));
    EXPECT_TRUE(fake.logged(getResFmt(QStringLiteral("Fbk_LoadEspShareID"), {1, 1})));

    // Each used ID once with its text, the table orphans kept, the dropped field gone.
    EXPECT_EQ(ids(stringLists[0]), QList<quint32>({0x1, 0x2, 0x50}));
    EXPECT_EQ(sources(0), QStringList({QStringLiteral("Épée de fer"), "Livre", "Unused"}));
    EXPECT_TRUE(stringLists[0][2]->has(sStrInternalParam::isOrphean));
    EXPECT_EQ(ids(stringLists[1]), QList<quint32>({0x100}));
    EXPECT_EQ(ids(stringLists[2]), QList<quint32>({0x200}));
    const tSkyStr *book = stringLists[0][1].get();
    EXPECT_EQ(book->esp.rec->headerData.formID, 0x801u);
    EXPECT_TRUE(book->has(sStrInternalParam::toLocalizedSharedID));

    // The second field of ID 2 is a child row of the first; its field shows the first.
    ASSERT_EQ(form->sharedIdList.size(), 1u);
    const tSkyStr *shared = form->sharedIdList[0].get();
    EXPECT_EQ(shared->id, 2u);
    EXPECT_EQ(shared->esp.rec->headerData.formID, 0x802u);
    EXPECT_FALSE(shared->has(sStrInternalParam::isDeleted));
    EXPECT_EQ(shared->esp.field->sk, book);
    EXPECT_EQ(form->lists->model(0)->childRowCount(), 1);
    const trecord *lost = findRecord(0x803)->record();
    EXPECT_EQ(lost->fList.back()->sk, nullptr);

    // Only the records with string IDs are in the tree, without TES4; the group of none is hidden.
    EXPECT_EQ(topTexts(), QStringList({"GRUP - WEAP", "GRUP - BOOK"}));
  }
}

// A table the archive lists but cannot give (a broken stream, or a size no table has) is named
// with what is wrong with it, not reported as missing; the load fails as for a missing table.
TEST_F(PluginRoad, ALocalizedPluginWhoseArchivedTableIsDamagedNamesTheEntry) {
  const QString bsaPath = dataFile(QStringLiteral("MyMod.bsa"));
  const QString entry = bsaPath + QStringLiteral("\\strings\\mymod_english.dlstrings");
  for (const bool brokenStream : {true, false}) {
    SCOPED_TRACE(brokenStream ? "broken stream" : "declares 4 GB");
    form.reset(); // before the next host is installed: the window puts back the one it found
    QDir(dataFolder).removeRecursively();
    const QString file = plugin(localizedPlugin());
    tBsaBuilder bsa(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames | tBsaBuilder::compressed);
    const char *const exts[3] = {".strings", ".dlstrings", ".ilstrings"};
    for (int t = 0; t < 3; ++t)
      bsa.addFile(QStringLiteral("strings"), QStringLiteral("mymod_english") + QLatin1String(exts[t]),
                  tableBytes(t));
    if (!brokenStream)
      bsa.setOriginalSize(1, 0xFFFFFFFFu);
    QByteArray bytes = bsa.build();
    if (brokenStream)
      tBsaBuilder::put32(bytes, bsa.files[1].data + 4, 0xFFFFFFFFu); // the zlib header
    writeTestFile(bsaPath, bytes);
    start();
    // The window's texts are there once it is.
    const QString message =
        brokenStream ? getRes(QStringLiteral("Fbk_ReadError")) + u' ' + entry
                     : getResFmt(QStringLiteral("Fbk_FileTooLarge"), {entry, 4294967295LL, bsaEntryMaxBytes});
    tFakeHost fake;
    form->loadEsp(file, false);
    QStringList shown;
    for (const auto &d : fake.dialogs)
      shown << d.text;
    EXPECT_TRUE(shown.contains(message)) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(getRes(QStringLiteral("Fbk_MissingStr"))));
    EXPECT_EQ(currentMode, modeNone);
    EXPECT_TRUE(pluginTree.empty());
  }
}

TEST_F(PluginRoad, ALocalizedPluginWithoutItsTablesFailsWholly) {
  const QString file = plugin(localizedPlugin());
  writeLooseTables();
  QFile::remove(dataFile(QStringLiteral("Strings/mymod_english.dlstrings")));
  start();
  tFakeHost fake;
  form->loadEsp(file, false);
  ASSERT_EQ(fake.dialogs.size(), 3);
  EXPECT_EQ(fake.dialogs[1].text, getRes(QStringLiteral("Fbk_MissingStr")));
  EXPECT_EQ(fake.dialogs[2].text, getRes(QStringLiteral("Fbk_FailespString")));
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_TRUE(pluginTree.empty());
  EXPECT_EQ(form->espTree->model()->rowCount(), 0);
  for (const tSkyStrList &list : stringLists)
    EXPECT_TRUE(list.empty());
  EXPECT_TRUE(form->sharedIdList.empty());
  EXPECT_FALSE(form->action(QStringLiteral("Save1"))->isEnabled());
}

TEST_F(PluginRoad, TheExportOfALocalizedPluginWritesEachUsedIdOnceAndTheTableOrphans) {
  loadLocalizedWithLooseTables();
  ASSERT_EQ(currentMode, modeStringsEspLayout);
  loadedEntry(0, 2)->setTrans(QStringLiteral("Book"));
  form->action(QStringLiteral("Save1"))->trigger();
  const QString base = dataFolder + QStringLiteral("/strings/MyMod_french");
  const QMap<quint32, QString> strings = readTableBack(base + QStringLiteral(".STRINGS"), 0);
  EXPECT_EQ(strings.keys(), QList<quint32>({0x1, 0x2, 0x50}));
  EXPECT_EQ(strings.value(2), QStringLiteral("Book"));
  EXPECT_EQ(readTableBack(base + QStringLiteral(".DLSTRINGS"), 1).keys(), QList<quint32>({0x100}));
  EXPECT_EQ(readTableBack(base + QStringLiteral(".ILSTRINGS"), 2).keys(), QList<quint32>({0x200}));
}

// ---- the plugin tree -----------------------------------------------------------------

TEST_F(PluginRoad, TheTreeShowsRecordsAndGroupsAndGreysWhatHasNoText) {
  const QString file = plugin(plainPlugin());
  start();
  form->loadEsp(file, false);
  ASSERT_EQ(currentMode, modeEsp);
  struct tCase {
    quint32 formID; // 0: the group at that top row
    int topRow;
    const char *text;
    bool grey;
  };
  const tCase cases[] = {
      {0, 1, "GRUP - WEAP", false},
      {0x800, -1, "WEAP IronSword[00000800] [2|0|0]", false},
      {0, 4, "GRUP - GLOB", true}, // a record without texts is kept raw
      {0x803, -1, "GLOB NoText[00000803] [0|0|1]", true},
      {0, 5, "GRUP - KYWD", true},
      {0x804, -1, "KYWD [00000804] [0|0|1]", true},
  };
  const QAbstractItemModel *m = form->espTree->model();
  for (const tCase &c : cases) {
    SCOPED_TRACE(c.text);
    const QModelIndex i = c.formID ? treeIndexOf(c.formID) : m->index(c.topRow, 0);
    ASSERT_TRUE(i.isValid());
    EXPECT_EQ(i.data().toString(), QLatin1String(c.text));
    EXPECT_EQ(i.data(Qt::FontRole).value<QFont>().italic(), c.grey);
    EXPECT_EQ(i.data(Qt::ForegroundRole).isValid(), c.grey);
    if (c.grey)
      EXPECT_EQ(i.data(Qt::ForegroundRole).value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
  }
  form->ExpandAll1Click();
  EXPECT_TRUE(form->espTree->isExpanded(m->index(1, 0)));
  form->CollapseAll1Click();
  EXPECT_FALSE(form->espTree->isExpanded(m->index(1, 0)));
}

TEST_F(PluginRoad, ADoubleClickOpensARecordsFirstStringAndNothingElse) {
  const QString file = plugin(plainPlugin());
  start();
  form->loadEsp(file, false);
  ASSERT_EQ(currentMode, modeEsp);
  const QAbstractItemModel *m = form->espTree->model();
  // A group, a record without texts, a raw record: nothing opens.
  for (const QModelIndex &i : {m->index(2, 0), treeIndexOf(0x803), treeIndexOf(0x804)}) {
    form->espTree->setCurrentIndex(i);
    form->espTreeDblClick();
  }
  EXPECT_EQ(editor.opened, 0);
  EXPECT_EQ(focusedNode.fstring, nullptr);

  // The book opens its title, the first of its two texts.
  const QModelIndex book = treeIndexOf(0x801);
  form->espTree->setCurrentIndex(book);
  form->espTreeDblClick();
  EXPECT_EQ(editor.opened, 1);
  ASSERT_NE(focusedNode.fstring, nullptr);
  EXPECT_EQ(focusedNode.fstring->gS, QStringLiteral("Forêt"));
  EXPECT_EQ(focusedNode.editedEspNode, static_cast<tTreeNode>(const_cast<tEspNode *>(findRecord(0x801))));

  // Through the view's own double click as well.
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->pagecontrol2->setCurrentIndex(pageOf(form->espTree));
  form->espTree->expandAll();
  const QModelIndex weapon = treeIndexOf(0x800);
  form->espTree->setCurrentIndex(weapon);
  const QPoint at = form->espTree->visualRect(weapon).center();
  QTest::mouseClick(form->espTree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(form->espTree->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(editor.opened, 2);
  EXPECT_EQ(focusedNode.fstring->gS, QStringLiteral("Épée de fer"));
}

TEST_F(PluginRoad, ADoubleClickOnARecordWhoseStringWasDroppedOpensNothing) {
  loadLocalizedWithLooseTables();
  ASSERT_EQ(currentMode, modeStringsEspLayout);
  // Some row of the lists is focused: it must not be taken for the record's string.
  form->SkyTree->setCurrentIndex(form->lists->model(0)->index(0, 0));
  form->espTree->setCurrentIndex(treeIndexOf(0x803));
  form->espTreeDblClick();
  EXPECT_EQ(editor.opened, 0);
  // The second user of a shared ID opens the string they share.
  form->espTree->setCurrentIndex(treeIndexOf(0x802));
  form->espTreeDblClick();
  EXPECT_EQ(editor.opened, 1);
  EXPECT_EQ(focusedNode.fstring, loadedEntry(0, 2));
}

TEST_F(PluginRoad, ANewCustomDictionaryStringOnlyWhileTheCustomDictionaryIsEdited) {
  start();
  form->AddFieldCustom1Click();
  EXPECT_TRUE(stringLists[0].empty());
  currentMode = modeVkbEditCustom;
  form->PageControl1->setCurrentIndex(1);
  form->AddFieldCustom1Click();
  ASSERT_EQ(stringLists[1].size(), 1u);
  const tSkyStr *added = stringLists[1][0].get();
  EXPECT_TRUE(added->gS.isEmpty());
  EXPECT_EQ(added->sparams, sStrParams{sStrParam::incompleteTrans});
  EXPECT_EQ(added->LDResult, 0.0f);
  EXPECT_EQ(form->lists->getFocusedString(), added);
  EXPECT_EQ(focusedNode.fstring, added);
  EXPECT_EQ(editor.opened, 1);
}

// ---- the real plugins ----------------------------------------------------------------

TEST_F(PluginRoad, CampfireFromTheCommandLineLoadsWholeAndExportsOverItselfByteForByte) {
  REQUIRE_TEST_DATA();
  struct tReal {
    const char *name;
    int records, fields, strings, dlstrings;
  };
  for (const tReal &r :
       {tReal{"Campfire.esm", 466, 1039, 701, 338}, tReal{"LastSeed.esp", 165, 266, 194, 72}}) {
    SCOPED_TRACE(r.name);
    form.reset();
    resetGlobals(); // nothing of the plugin before, not even its mode
    const QString file = copyReal(r.name);
    const QByteArray original = readTestFile(file);
    start(file);
    form->resize(1000, 700);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (int i = 0; i < 400 && currentMode != modeEsp; ++i)
      QTest::qWait(25);
    ASSERT_EQ(currentMode, modeEsp);
    EXPECT_TRUE(
        form->logText().contains(getResFmt(QStringLiteral("Fbk_LoadEspResult"), {r.records, r.fields})));
    EXPECT_EQ(int(stringLists[0].size()), r.strings);
    EXPECT_EQ(int(stringLists[1].size()), r.dlstrings);
    EXPECT_EQ(stringLists[2].size(), 0u);
    for (const tSkyStrList &list : stringLists)
      for (const auto &sk : list)
        ASSERT_EQ(sk->gTrans, sk->gS);

    if (QLatin1String(r.name) == QLatin1String("Campfire.esm")) {
      form->pagecontrol2->setCurrentIndex(pageOf(form->espTree));
      form->espTree->expand(form->espTree->model()->index(1, 0));
      QCoreApplication::processEvents();
      const QString shots = binaryDir() + QStringLiteral("/screenshots");
      QDir().mkpath(shots);
      EXPECT_TRUE(form->grab().save(shots + QStringLiteral("/mainwindow-plugin-tree.png")));
    }

    tFakeHost fake;
    fake.expectQuestion(QLatin1String(r.name), mrYes);
    form->action(QStringLiteral("Save1"))->trigger();
    EXPECT_TRUE(fake.allQuestionsAsked());
    EXPECT_TRUE(readTestFile(file) == original);
    const QStringList kept = backups(dataFolder, QLatin1String(r.name));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readTestFile(dataFile(kept[0])), original);
  }
}

TEST_F(PluginRoad, ACacheTranslationReachesEveryFieldOfThatSourceAndNoOther) {
  REQUIRE_TEST_DATA();
  program.write(QStringLiteral("Cache/skyrim_english_french.cache"), [] {
    tSkyStrLists lists;
    lists[0].push_back(tSkyStr::init(QStringLiteral("Flickering Campfire"),
                                     QStringLiteral("Feu de camp vacillant"), 0, 0, 99, {}, {}, nullptr,
                                     false));
    return buildCacheBytes(lists);
  }());
  const QString file = copyReal("Campfire.esm");
  start();
  form->loadEsp(file, false);
  ASSERT_EQ(currentMode, modeEsp);
  int translated = 0;
  for (const auto &sk : stringLists[0])
    translated += sk->gS == QStringLiteral("Flickering Campfire");
  ASSERT_GT(translated, 0);
  // Remember every field's text by record and field position.
  QMap<QString, QString> before;
  pluginTree.forEach([&](const tEspNode &n) {
    if (const trecord *rec = n.record())
      for (size_t i = 0; i < rec->fList.size(); ++i)
        if (rec->fList[i]->sk)
          before.insert(rec->getname() + QString::number(i), rec->fList[i]->sk->gS);
  });

  const QString out = dataFile(QStringLiteral("Out.esm"));
  form->saveEsp(dataFolder, QStringLiteral("Out.esm"), true);
  form.reset();
  clearEsp();
  ASSERT_TRUE(readEspPlain(out));
  const tTextDecoder decoder(codepageByNumber(1252));
  int seen = 0, french = 0;
  pluginTree.forEach([&](const tEspNode &n) {
    if (const trecord *rec = n.record())
      for (size_t i = 0; i < rec->fList.size(); ++i) {
        const tField &f = *rec->fList[i];
        if (!f.params.contains(sfieldParam::isString))
          continue;
        ++seen;
        const QString was = before.value(rec->getname() + QString::number(i));
        const QString now = espFieldText(f, decoder);
        if (was == QStringLiteral("Flickering Campfire")) {
          EXPECT_EQ(now, QStringLiteral("Feu de camp vacillant"));
          ++french;
        } else {
          EXPECT_EQ(now, was);
        }
      }
  });
  EXPECT_EQ(seen, 1039);
  EXPECT_EQ(french, translated);
  clearEsp();
}

// Every translation of a real plugin comes back whole, through an exchange file imported and
// through the add-on's user dictionary applied at load: what translations brought in may make
// the loaded file stand for leaves real files untouched.
TEST_F(PluginRoad, CampfiresTranslationsComeBackWholeThroughAnExchangeFileAndItsUserDictionary) {
  REQUIRE_TEST_DATA();
  const QString file = copyReal("Campfire.esm");
  start();
  form->loadEsp(file, false);
  ASSERT_EQ(currentMode, modeEsp);
  // Each source's translation differs from it, and strings of one source share one. A blank
  // source is not looked up: it always gets its fixed translation.
  const auto blank = [](const tSkyStr &sk) { return sk.gS.isEmpty() || sk.gS == QLatin1StringView(" "); };
  const auto pairs = [&blank] {
    QStringList out;
    for (const tSkyStrList &list : stringLists)
      for (const auto &sk : list)
        if (!blank(*sk))
          out << QStringLiteral("%1|%2|%3|%4")
                   .arg(sk->listIndex)
                   .arg(sk->gS, sk->gTrans)
                   .arg(sk->has(sStrParam::translated) ? "T" : "-");
    out.sort();
    return out;
  };
  int strings = 0;
  for (const tSkyStrList &list : stringLists)
    for (const auto &sk : list)
      if (!blank(*sk)) {
        sk->setTrans(QStringLiteral("FR ") + sk->gS);
        sk->sparams = {sStrParam::translated};
        ++strings;
      }
  ASSERT_EQ(strings, 849); // of its 1,039 strings, 190 are empty
  const QStringList translated = pairs();
  const QString xml = dataFile(QStringLiteral("campfire.xml"));
  ASSERT_TRUE(exportXml(xml));
  ASSERT_TRUE(QDir().mkpath(userDictFolder));
  QString why;
  ASSERT_TRUE(saveVkbFile(joinFolder(userDictFolder, userDictFileOf(savedUserDictName())), false, &why))
      << why.toStdString();

  // The strings whose translation or status differs from the one given, for the failure message.
  const auto differing = [&translated](const QStringList &now) {
    QStringList out;
    for (qsizetype i = 0; i < now.size() && i < translated.size() && out.size() < 5; ++i)
      if (now[i] != translated[i])
        out << now[i] + QStringLiteral(" instead of ") + translated[i];
    if (now.size() != translated.size())
      out << QStringLiteral("%1 strings instead of %2").arg(now.size()).arg(translated.size());
    return out.join(u'\n').toStdString();
  };
  const auto noneLeftOut = [](const tFakeHost &fake) {
    for (const tAskedQuestion &d : fake.dialogs)
      EXPECT_FALSE(d.text.contains(QStringLiteral("too much text"))) << d.text.toStdString();
  };
  {
    SCOPED_TRACE("the user dictionary applied at load");
    tFakeHost fake;
    fake.answerAllWith(mrYes);
    isModified = false;
    form->loadEsp(file, false);
    ASSERT_EQ(currentMode, modeEsp);
    EXPECT_EQ(differing(pairs()), "");
    noneLeftOut(fake);
  }
  {
    SCOPED_TRACE("the exchange file imported");
    for (const tSkyStrList &list : stringLists)
      for (const auto &sk : list)
        sk->resetTrans();
    ASSERT_NE(pairs(), translated);
    tFakeHost fake;
    fake.answerAllWith(mrYes);
    ASSERT_TRUE(importXml(xml, noDictJobHooks()));
    EXPECT_EQ(differing(pairs()), "");
    noneLeftOut(fake);
  }
}

// ---- exporting a plain plugin --------------------------------------------------------

namespace {

const QRegularExpression
    backupStamp(QStringLiteral("^MyMod\\.esp\\.\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}"));

class PluginExport : public PluginRoad {
protected:
  void SetUp() override {
    PluginRoad::SetUp();
    if (HasFatalFailure())
      return;
    original = plainPlugin();
    file = plugin(original);
    start();
    form->loadEsp(file, false);
    ASSERT_EQ(currentMode, modeEsp);
    loadedEntry(0, 1)->setTrans(QStringLiteral("Iron sword"));
  }
  // The export command over the loaded file, every question answered Yes.
  QList<tAskedQuestion> exportOver() {
    tFakeHost fake;
    fake.answerAllWith(mrYes);
    form->action(QStringLiteral("Save1"))->trigger();
    return fake.dialogs;
  }
  // The export command over the loaded file, every question answered Yes; the lines logged.
  QStringList exportOverLogged() {
    tFakeHost fake;
    fake.answerAllWith(mrYes);
    form->action(QStringLiteral("Save1"))->trigger();
    return fake.logLines;
  }
  // The title of the weapon as the file on disk holds it.
  QString weaponTitle(const QString &path) const {
    tFakeHost quiet;
    tEspTree saved;
    std::swap(saved.root.children, pluginTree.root.children);
    QString title;
    if (readEspPlain(path))
      if (const tEspNode *n = findRecord(0x800))
        title = espFieldText(*n->record()->fList[1], tTextDecoder(codepageByNumber(1252)));
    clearEsp();
    std::swap(saved.root.children, pluginTree.root.children);
    return title;
  }
  QStringList backupsBeside() const {
    QStringList r;
    for (const QString &name : QDir(dataFolder).entryList(QDir::Files, QDir::Name))
      if (backupStamp.match(name).hasMatch())
        r << name;
    return r;
  }

  QByteArray original;
  QString file;
};

} // namespace

TEST_F(PluginExport, OverTheLoadedFileTheOriginalIsRenamedBesideItFirst) {
  const QList<tAskedQuestion> asked = exportOver();
  ASSERT_GE(asked.size(), 2);
  EXPECT_EQ(asked[0].text,
            getResFmt(QStringLiteral("Fbk_FinalizeConfirm"),
                      {QStringLiteral("MyMod.esp"), getRes(QStringLiteral("Fbk_FinalizeBackup"))}));
  EXPECT_EQ(asked.back().text, getResFmt(QStringLiteral("Fbk_Saved"), {file}));
  EXPECT_EQ(asked.back().flags, mbNotice);
  EXPECT_EQ(weaponTitle(file), QStringLiteral("Iron sword"));
  const QStringList kept = backupsBeside();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(readTestFile(dataFile(kept[0])), original);
  EXPECT_TRUE(isIdle);
}

TEST_F(PluginExport, ASecondExportInTheSameSecondOverwritesNoBackup) {
  gameFileBackupHooks().now = [] { return QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)); };
  exportOver();
  const QByteArray first = readTestFile(file);
  loadedEntry(0, 1)->setTrans(QStringLiteral("Sword of iron"));
  const QList<tAskedQuestion> asked = exportOver();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[1].text,
            getResFmt(QStringLiteral("Fbk_RenameErrorWhy"),
                      {file, getResFmt(QStringLiteral("Fbk_NameTaken"),
                                       {dataFile(QStringLiteral("MyMod.esp.2026_03_01_10_20_30"))})}));
  EXPECT_EQ(readTestFile(file), first);
  EXPECT_EQ(backupsBeside(), QStringList({"MyMod.esp.2026_03_01_10_20_30"}));
  EXPECT_EQ(readTestFile(dataFile(QStringLiteral("MyMod.esp.2026_03_01_10_20_30"))), original);
}

TEST_F(PluginExport, IntoTheBackupFolderACollisionGetsANewName) {
  gameFileBackupHooks().now = [] { return QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)); };
  espBackupOptFolder = true;
  espBackupFolder = mods.filePath(QStringLiteral("Backups")) + u'/';
  exportOver();
  const QByteArray first = readTestFile(file);
  loadedEntry(0, 1)->setTrans(QStringLiteral("Sword of iron"));
  exportOver();
  EXPECT_TRUE(backupsBeside().isEmpty());
  const QStringList kept = QDir(espBackupFolder).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(kept, QStringList({"MyMod.esp.2026_03_01_10_20_30", "MyMod.esp.2026_03_01_10_20_30 (2)"}));
  EXPECT_EQ(readTestFile(espBackupFolder + kept[0]), original);
  EXPECT_EQ(readTestFile(espBackupFolder + kept[1]), first);
  EXPECT_EQ(weaponTitle(file), QStringLiteral("Sword of iron"));
}

// The log says where the overwritten file went, beside it or in the backup folder under the
// name a collision gave.
TEST_F(PluginExport, TheLogNamesTheBackupMade) {
  gameFileBackupHooks().now = [] { return QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)); };
  const QString beside = dataFile(QStringLiteral("MyMod.esp.2026_03_01_10_20_30"));
  EXPECT_TRUE(exportOverLogged().contains(getResFmt(QStringLiteral("Fbk_BackupSaved"), {beside})));
  ASSERT_TRUE(QFileInfo::exists(beside));

  espBackupOptFolder = true;
  espBackupFolder = mods.filePath(QStringLiteral("Backups")) + u'/';
  writeTestFile(espBackupFolder + QStringLiteral("MyMod.esp.2026_03_01_10_20_30"), "older");
  const QString moved = espBackupFolder + QStringLiteral("MyMod.esp.2026_03_01_10_20_30 (2)");
  EXPECT_TRUE(exportOverLogged().contains(getResFmt(QStringLiteral("Fbk_BackupSaved"), {moved})));
  ASSERT_TRUE(QFileInfo::exists(moved));

  // No backup made, no line.
  espBackupOptSimple = false;
  for (const QString &line : exportOverLogged())
    EXPECT_FALSE(line.startsWith(getResFmt(QStringLiteral("Fbk_BackupSaved"), {QString()})))
        << line.toStdString();
}

TEST_F(PluginExport, ExportAsRenamesNothingAndAsksWithoutTheBackupNote) {
  const QString other = dataFile(QStringLiteral("Other.esp"));
  writeTestFile(other, "old");
  setFileDialogHook([&](const tFileDialogRequest &) { return other; });
  tFakeHost fake;
  fake.expectQuestion(QStringLiteral("Other.esp"), mrYes);
  form->action(QStringLiteral("Save2"))->trigger();
  EXPECT_TRUE(fake.allQuestionsAsked());
  EXPECT_EQ(fake.dialogs[0].text,
            getResFmt(QStringLiteral("Fbk_FinalizeConfirm"), {QStringLiteral("Other.esp"), QString()}));
  EXPECT_EQ(weaponTitle(other), QStringLiteral("Iron sword"));
  EXPECT_EQ(readTestFile(file), original);
  EXPECT_EQ(QDir(dataFolder).entryList(QDir::Files).size(), 2);
}

TEST_F(PluginExport, AnsweringNoOrAFailedBackupWritesNothing) {
  {
    tFakeHost fake;
    fake.expectQuestion(QStringLiteral("MyMod.esp"), mrNo);
    form->action(QStringLiteral("Save1"))->trigger();
    EXPECT_EQ(fake.dialogs.size(), 1);
  }
  // The backup folder cannot be made: a file stands where its parent would be.
  writeTestFile(mods.filePath(QStringLiteral("NotAFolder")), "x");
  espBackupOptFolder = true;
  espBackupFolder = mods.filePath(QStringLiteral("NotAFolder/Backups")) + u'/';
  const QList<tAskedQuestion> asked = exportOver();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[1].text, getResFmt(QStringLiteral("Fbk_RenameErrorWhy"),
                                     {file, getResFmt(QStringLiteral("Fbk_FolderNotMadeWhy"),
                                                      {mods.filePath(QStringLiteral("NotAFolder/Backups")),
                                                       QString::fromLocal8Bit(::strerror(ENOTDIR))})}));
  EXPECT_EQ(readTestFile(file), original);
  EXPECT_TRUE(backupsBeside().isEmpty());
  EXPECT_FALSE(form->logText().contains(getRes(QStringLiteral("Fbk_Saveesp"))));
  EXPECT_TRUE(isIdle);
}

// A refused backup stops the export before its job begins, yet the log closes the command as
// a job does: the time line and the dashes, so the next job's lines do not run on from it.
TEST_F(PluginExport, AFailedBackupClosesItsLinesInTheLog) {
  writeTestFile(mods.filePath(QStringLiteral("NotAFolder")), "x");
  espBackupOptFolder = true;
  espBackupFolder = mods.filePath(QStringLiteral("NotAFolder/Backups")) + u'/';
  const QStringList lines = exportOverLogged();
  ASSERT_GE(lines.size(), 3);
  const qsizetype n = lines.size();
  EXPECT_TRUE(lines[n - 3].startsWith(textOf("Fbk_RenameErrorWhy"))) << lines[n - 3].toStdString();
  EXPECT_TRUE(lines[n - 2].startsWith(getRes(QStringLiteral("FbK_Total")) + u' '))
      << lines[n - 2].toStdString();
  EXPECT_TRUE(lines[n - 2].endsWith(u's'));
  EXPECT_EQ(lines[n - 1], QString(41, u'-'));
  EXPECT_EQ(readTestFile(file), original);
  EXPECT_TRUE(isIdle);
}

TEST_F(PluginExport, AFailedWritePutsTheOriginalBackAtItsPath) {
  for (const bool intoFolder : {false, true}) {
    SCOPED_TRACE(intoFolder ? "backup folder" : "beside");
    espBackupOptFolder = intoFolder;
    espBackupFolder = mods.filePath(QStringLiteral("Backups")) + u'/';
    form->espWriter = [](const QString &, QString *why) {
      *why = QStringLiteral("No space left on device");
      return false;
    };
    const QList<tAskedQuestion> asked = exportOver();
    // The overwrite question, then one message with the file and the writer's cause.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.back().text, getResFmt(QStringLiteral("Fbk_SavedErrorWhy"),
                                           {file, QStringLiteral("No space left on device")}));
    EXPECT_EQ(asked.back().flags, mbOk);
    EXPECT_EQ(readTestFile(file), original);
    EXPECT_TRUE(backupsBeside().isEmpty());
    EXPECT_TRUE(QDir(espBackupFolder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(isIdle);
  }
}

// Export over a plugin marked read-only, picked from the File menu with the pointer: the mark
// protects it (a rename over it needs only the folder's write right), one dialog says it is
// read-only, and the backup made for the write is gone again, beside it or in the backup folder.
TEST_F(PluginExport, AReadOnlyPluginIsLeftAsItIsWithOneMessage) {
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
  QMenu *fileMenu = form->menu(QStringLiteral("File1"));
  ASSERT_NE(fileMenu, nullptr);
  for (const bool intoFolder : {false, true}) {
    SCOPED_TRACE(intoFolder ? "backup folder" : "beside");
    espBackupOptFolder = intoFolder;
    espBackupFolder = mods.filePath(QStringLiteral("Backups")) + u'/';
    tFakeHost fake;
    fake.answerAllWith(mrYes);
    fileMenu->popup(form->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
    QAction *command = form->action(QStringLiteral("Save1"));
    ASSERT_TRUE(command->isEnabled());
    QTest::mouseClick(fileMenu, Qt::LeftButton, Qt::NoModifier, fileMenu->actionGeometry(command).center());

    const QList<tAskedQuestion> messages = failureMessages(fake);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, getResFmt(QStringLiteral("Fbk_SavedErrorWhy"),
                                          {file, getResFmt(QStringLiteral("Fbk_FileReadOnly"), {file})}));
    EXPECT_EQ(readTestFile(file), original);
    EXPECT_TRUE(backupsBeside().isEmpty());
    EXPECT_TRUE(QDir(espBackupFolder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(dataFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"MyMod.esp"});
    EXPECT_TRUE(isIdle);
  }
}

// Export and Export as picked from the File menu with the pointer, where the system refuses
// the backup or the write: one dialog, naming the file and the cause, and the files on disk as
// they were.
TEST_F(PluginExport, AnExportTheSystemRefusesIsOneDialogWithTheFileAndTheCause) {
  const QString folderInPlace = dataFile(QStringLiteral("Out.esp"));
  ASSERT_TRUE(QDir().mkpath(folderInPlace));
  writeTestFile(mods.filePath(QStringLiteral("NotAFolder")), "a file where a folder should be");
  const QString underAFile = mods.filePath(QStringLiteral("NotAFolder/Out.esp"));
  struct rCase {
    const char *what;
    const char *command;
    QString chosen; // for Export as
    bool backupFolderUnderAFile;
    const char *key;
    QString named;
  };
  const rCase cases[] = {
      {"a folder where the file goes", "Save2", folderInPlace, false, "Fbk_SavedErrorWhy", folderInPlace},
      {"a file where the folder goes", "Save2", underAFile, false, "Fbk_SavedErrorWhy", underAFile},
      {"the backup folder cannot be made", "Save1", QString(), true, "Fbk_RenameErrorWhy", file},
  };
  QMenu *fileMenu = form->menu(QStringLiteral("File1"));
  ASSERT_NE(fileMenu, nullptr);
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    espBackupOptFolder = c.backupFolderUnderAFile;
    espBackupFolder =
        c.backupFolderUnderAFile ? mods.filePath(QStringLiteral("NotAFolder/Backups")) + u'/' : QString();
    setFileDialogHook([&](const tFileDialogRequest &) { return c.chosen; });
    tFakeHost fake;
    fake.answerAllWith(mrYes);
    fileMenu->popup(form->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
    QAction *command = form->action(QLatin1String(c.command));
    ASSERT_TRUE(command->isEnabled());
    QTest::mouseClick(fileMenu, Qt::LeftButton, Qt::NoModifier, fileMenu->actionGeometry(command).center());

    QList<tAskedQuestion> messages;
    for (const tAskedQuestion &d : fake.dialogs)
      if (d.flags == mbOk)
        messages << d;
    ASSERT_EQ(messages.size(), 1) << (fake.dialogs.isEmpty() ? std::string()
                                                             : fake.dialogs.last().text.toStdString());
    EXPECT_TRUE(namesFileAndCause(messages[0].text, QLatin1String(c.key), c.named))
        << messages[0].text.toStdString();
    EXPECT_FALSE(messages[0].text.endsWith(QStringLiteral(".."))) << messages[0].text.toStdString();
    for (const tAskedQuestion &d : fake.dialogs)
      EXPECT_NE(d.flags, mbNotice) << "no success notice: " << d.text.toStdString();
    EXPECT_EQ(readTestFile(file), original);
    EXPECT_TRUE(QFileInfo(folderInPlace).isDir());
    EXPECT_TRUE(QFileInfo(mods.filePath(QStringLiteral("NotAFolder"))).isFile());
    EXPECT_TRUE(backupsBeside().isEmpty());
    EXPECT_TRUE(isIdle);
  }
}

// Export over the loaded plugin, picked from the File menu with the pointer, where the disk
// takes no more (every write past a file-size limit fails, as on a full disk) or memory runs
// out inside the write: the plugin is whole at its path, the backup made for the write is
// gone, one message names the file and the cause in words, and nothing reads as a save.
TEST_F(PluginExport, AnExportThatCannotWriteKeepsThePluginWholeAndSaysWhy) {
  struct rCase {
    const char *what;
    bool fullDisk;
    QString cause;
  };
  const rCase cases[] = {
      {"a full disk", true, QString::fromLocal8Bit(::strerror(EFBIG))},
      {"memory running out in the write", false, getRes(QStringLiteral("Fbk_NoMemoryCause"))},
  };
  QMenu *fileMenu = form->menu(QStringLiteral("File1"));
  ASSERT_NE(fileMenu, nullptr);
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.fullDisk)
      writeStepHook() = [](tWriteStep step, const QString &) {
        if (step == tWriteStep::written)
          throw std::bad_alloc();
      };
    tFakeHost fake;
    fake.answerAllWith(mrYes);
    fileMenu->popup(form->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
    QAction *command = form->action(QStringLiteral("Save1"));
    ASSERT_TRUE(command->isEnabled());
    {
      std::optional<tFileSizeLimitScope> fullDisk;
      if (c.fullDisk)
        fullDisk.emplace(16);
      QTest::mouseClick(fileMenu, Qt::LeftButton, Qt::NoModifier, fileMenu->actionGeometry(command).center());
    }
    resetWriteStepHook();

    const QList<tAskedQuestion> messages = failureMessages(fake);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, getResFmt(QStringLiteral("Fbk_SavedErrorWhy"), {file, c.cause}));
    EXPECT_FALSE(fake.logged(getResFmt(QStringLiteral("Fbk_Saved"), {file})));
    EXPECT_EQ(readTestFile(file), original);
    EXPECT_TRUE(backupsBeside().isEmpty());
    EXPECT_EQ(QDir(dataFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"MyMod.esp"});
    EXPECT_TRUE(isIdle);
  }
}

// Memory running out after the backup, while the fields are updated or the file is built (the
// export picked from the File menu with the pointer): the plugin was never touched and stays
// whole at its path, the backup made for it goes, and the one message says memory ran out.
TEST_F(PluginExport, MemoryRunningOutAfterTheBackupLeavesThePluginWhole) {
  form->espWriter = [](const QString &, QString *) -> bool { throw std::bad_alloc(); };
  QMenu *fileMenu = form->menu(QStringLiteral("File1"));
  ASSERT_NE(fileMenu, nullptr);
  tFakeHost fake;
  fake.answerAllWith(mrYes);
  fileMenu->popup(form->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
  QAction *command = form->action(QStringLiteral("Save1"));
  QTest::mouseClick(fileMenu, Qt::LeftButton, Qt::NoModifier, fileMenu->actionGeometry(command).center());

  EXPECT_EQ(readTestFile(file), original);
  EXPECT_TRUE(backupsBeside().isEmpty());
  const QList<tAskedQuestion> messages = failureMessages(fake);
  ASSERT_EQ(messages.size(), 1);
  const QString noMemory = getRes(QStringLiteral("Fbk_JobNoMemory")).section(u'%', 0, 0);
  EXPECT_TRUE(messages[0].text.startsWith(noMemory)) << messages[0].text.toStdString();
  EXPECT_TRUE(isIdle);
}

// A plugin a mod manager links into the game's folder: the export over it writes the file the
// link names, the link stays a link, and the backup beside the link holds that file's old
// content as a file of its own.
TEST_F(PluginExport, OverALinkedPluginTheLinkedFileIsWrittenAndTheLinkStays) {
  const QString real = mods.filePath(QStringLiteral("Managed/Linked.esp"));
  writeTestFile(real, original);
  const QString link = dataFile(QStringLiteral("Linked.esp"));
  ASSERT_TRUE(QFile::link(real, link));
  {
    tFakeHost fake;
    fake.answerAllWith(mrNo);
    form->loadEsp(link, false);
  }
  ASSERT_EQ(currentMode, modeEsp);
  loadedEntry(0, 1)->setTrans(QStringLiteral("Iron sword"));
  gameFileBackupHooks().now = [] { return QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)); };
  exportOver();

  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
  EXPECT_EQ(weaponTitle(real), QStringLiteral("Iron sword"));
  const QString backup = dataFile(QStringLiteral("Linked.esp.2026_03_01_10_20_30"));
  EXPECT_FALSE(QFileInfo(backup).isSymLink());
  EXPECT_EQ(readTestFile(backup), original);
  EXPECT_EQ(QDir(mods.filePath(QStringLiteral("Managed"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{"Linked.esp"});
}

TEST_F(PluginExport, CharactersTheCodePageCannotHoldAreReported) {
  loadedEntry(0, 1)->setTrans(QStringLiteral("Меч"));
  tFakeHost fake;
  form->saveEsp(dataFolder, QStringLiteral("Out.esp"), true);
  const QString lost = getResFmt(QStringLiteral("Fbk_CharsReplaced"),
                                 {dataFile(QStringLiteral("Out.esp")), qint64(3), QStringLiteral("1252")});
  EXPECT_TRUE(fake.logged(lost)) << fake.logLines.join(u'\n').toStdString();
  // The notice says it on a line of its own, broken as a Res.ini text's "<br>" is.
  ASSERT_FALSE(fake.dialogs.isEmpty());
  EXPECT_EQ(fake.dialogs.last().flags, mbNotice);
  EXPECT_EQ(
      fake.dialogs.last().text.split(resLineBreak),
      QStringList({getResFmt(QStringLiteral("Fbk_Saved"), {dataFile(QStringLiteral("Out.esp"))}), lost}));
  EXPECT_EQ(weaponTitle(dataFile(QStringLiteral("Out.esp"))), QStringLiteral("???"));
}
