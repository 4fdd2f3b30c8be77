// The typical road through the real windows: an add-on's tables opened with the dictionaries
// loaded and exactly translated, a string opened in the editor and translated, validated
// with F1 (the replace-all dialog giving the same translation to the other strings of its
// table with the same source), the add-on's user dictionary saved with Ctrl+S, the add-on
// closed and opened again with the work back from the user dictionary, a second save that
// moves the first file into the backups and prunes them, and the export. Besides: a save that
// cannot write keeps the work and stops the command that asked for it.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_formDialog.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_dictFormat.h"
#include "dictionary/view/Lexm_vocabTree.h"
#include "editor/Lexm_editor.h"
#include "gamedata/Lexm_stringTable.h"
#include "mainwindow/Lexm_replaceAllDialog.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_childProcess.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_stringTableBuilder.h"
#include "support/Lexm_testPaths.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstring>
#include <functional>
#include <memory>

namespace {

struct tRow {
  quint32 id;
  const char *text; // ASCII: the same bytes in every code page
};

// Three strings of STRINGS share a source; DLSTRINGS has it too, which replace-all must leave
// alone (another table).
const QList<tRow> stringsRows = {
    {0x10, "Iron Sword"},   {0x11, "Steel Shield"},  {0x12, "Steel Shield"},
    {0x13, "Steel Shield"}, {0x14, "Leather Boots"},
};
const QList<tRow> dlRows = {{0x100, "A very old book."}, {0x101, "Steel Shield"}};
const QList<tRow> ilRows = {{0x200, "Naive"}, {0x201, "Where is <Alias=Hero>?"}};
const QList<tRow> *const tableRows[3] = {&stringsRows, &dlRows, &ilRows};
const char *const tableFiles[3] = {"MyMod_English.STRINGS", "MyMod_English.DLSTRINGS",
                                   "MyMod_English.ILSTRINGS"};
const char *const exportedExts[3] = {".STRINGS", ".DLSTRINGS", ".ILSTRINGS"};

const QString swordFr = QStringLiteral("Épée en fer");
const QString bookFr = QStringLiteral("Un livre très ancien.");
const QString shieldFr = QStringLiteral("Bouclier d'acier");
const QString bootsFr = QStringLiteral("Bottes de cuir");

// The add-on's user dictionary as the save names it, and the prefix of its backups.
const QString vkbName = QStringLiteral("mymod_english_french.vkb");

QByteArray tableBytes(int t) {
  tStringTableBuilder b(t);
  for (const tRow &r : *tableRows[t])
    b.add(r.id, QByteArray(r.text));
  return b.build();
}

// The game's cache for the pair: it knows the sword and the book, not the shield.
QByteArray cacheBytes() {
  QByteArray out = dictMagicBytes(tDictKind::cache);
  appendDictRecord(out, tDictKind::cache, 0, 0, QStringLiteral("Iron Sword"), swordFr);
  appendDictRecord(out, tDictKind::cache, 1, 0, QStringLiteral("A very old book."), bookFr);
  return out;
}

// source -> translation of a user dictionary on disk, one map per table.
std::array<QMap<QString, QString>, 3> readUserDict(const QString &path) {
  std::array<QMap<QString, QString>, 3> out;
  tSkyStrLists lists;
  qint32 count = 0;
  EXPECT_TRUE(readVkbFile(lists, path, 0, count, {}, {}, false)) << path.toStdString();
  for (int t = 0; t < 3; ++t)
    for (const auto &sk : lists[size_t(t)])
      out[size_t(t)].insert(sk->gS, sk->gTrans);
  return out;
}

// A double click as a desktop delivers it: the second press comes before the double click.
void doubleClick(QWidget *w, const QPoint &pos) {
  const QPointF global = w->mapToGlobal(QPointF(pos));
  const struct {
    QEvent::Type type;
    Qt::MouseButtons held;
  } steps[] = {{QEvent::MouseButtonPress, Qt::LeftButton},
               {QEvent::MouseButtonRelease, Qt::NoButton},
               {QEvent::MouseButtonPress, Qt::LeftButton},
               {QEvent::MouseButtonDblClick, Qt::LeftButton},
               {QEvent::MouseButtonRelease, Qt::NoButton}};
  for (const auto &s : steps) {
    QMouseEvent e(s.type, QPointF(pos), global, Qt::LeftButton, s.held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
}

// Answers the questions from a script like the fake host, while the selection question goes
// to the real lists.
class tRoadHost : public tFakeHost {
public:
  explicit tRoadHost(const TForm1 *form) : form(form) {}
  bool isStringSelected(const tSkyStr *s) const override { return form->lists->isStringSelected(s); }

private:
  const TForm1 *form;
};

class TypicalRoad : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    writePrefs("POSW=1000\r\nPOSH=700\r\nPOST=20\r\nPOSL=20\r\n");
    program.write(QStringLiteral("Cache/skyrim_english_french.cache"), cacheBytes());
    for (int t = 0; t < 3; ++t)
      writeTestFile(table(t), tableBytes(t));
    startWatchdog(10);
  }
  // The replace-all dialog is answered by the test; any other modal dialog is closed and
  // reported.
  bool answerDialog(QDialog *d) override {
    if (!d->isVisible())
      return true;
    if (onOtherDialog && !qobject_cast<TForm5 *>(d)) {
      onOtherDialog(d);
      return true;
    }
    auto *replace = qobject_cast<TForm5 *>(d);
    if (replace && onReplaceAll) {
      const auto act = std::move(onReplaceAll);
      onReplaceAll = nullptr;
      act(replace);
      if (!d->isVisible())
        return true;
    }
    return false;
  }
  void closeWindows() override {
    closeMainWithEditor(form, editor);
    questions.reset();
  }

  QString table(int t) const { return addonFile(tableFiles[t]); }
  QString exported(int t) const { return tRoadTest::exported(exportedExts[t]); }
  QString userDict() const { return program.file(QStringLiteral("UserDictionary/") + vkbName); }
  QString backups() const { return program.file(QStringLiteral("UserDictionary/Backup")); }

  // The main window and the editor as the program entry makes them, shown, with the scripted
  // questions.
  void start() {
    editor.reset(); // it points at the window
    form.reset(); // a window holds its program folder until it is gone
    form = std::make_unique<TForm1>(program.path());
    editor = std::make_unique<TForm2>(form.get());
    form->setEditor(editor.get());
    questions = std::make_unique<tRoadHost>(form.get());
    form->show();
    activateMain();
  }
  void activateMain() {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  void openAddon() {
    form->loadStringsFile(table(0), true);
    ASSERT_EQ(currentMode, modeStrings);
    ASSERT_EQ(stringLists[0].size(), size_t(stringsRows.size()));
  }

  QModelIndex rowOf(const tSkyStr *sk) const {
    return form->lists->model(sk->listIndex)->indexOfNode(sk->pNode, 1);
  }
  // The row becomes the list's focused and only selected row, and the list gets the keyboard.
  void focusRow(const tSkyStr *sk) {
    form->PageControl1->setCurrentIndex(sk->listIndex);
    QTreeView *tree = form->skyTree(sk->listIndex);
    tree->setCurrentIndex(rowOf(sk));
    tree->selectionModel()->select(rowOf(sk),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->setFocus();
    QCoreApplication::processEvents();
  }
  // A key as the user types it: to the widget that has the focus, or to the active window.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget *target = QApplication::focusWidget();
    if (!target)
      target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, k, mods);
  }
  void waitForEditor() {
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QCoreApplication::processEvents();
  }
  // Opens sk in the editor from its row with Enter and types text over its translation.
  void typeInEditor(const tSkyStr *sk, const QString &text) {
    focusRow(sk);
    key(Qt::Key_Return);
    waitForEditor();
    QTest::keyClicks(QApplication::focusWidget(), text);
  }
  // The strings of the table whose translation is text.
  QList<quint32> idsTranslatedAs(int t, const QString &text) const {
    QList<quint32> ids;
    for (const auto &sk : stringLists[size_t(t)])
      if (sk->gTrans == text)
        ids << sk->id;
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  QStringList backupsOf(const QString &file) const {
    QStringList names;
    for (const QString &n : QDir(backups()).entryList(QDir::Files, QDir::Name))
      if (n.startsWith(file + u'.', Qt::CaseInsensitive))
        names << n;
    return names;
  }

  std::unique_ptr<TForm1> form;
  std::unique_ptr<TForm2> editor;
  std::unique_ptr<tRoadHost> questions;
  std::function<void(TForm5 *)> onReplaceAll;
  // Answers every other modal dialog (it must close it) when set.
  std::function<void(QDialog *)> onOtherDialog;
};

} // namespace

TEST_F(TypicalRoad, TranslateValidateSaveReopenBackupsAndExport) {
  start();

  // ---- the add-on opens: no user dictionary yet, the cache loaded, exact translation ------
  openAddon();
  EXPECT_TRUE(vocabLoaded);
  EXPECT_TRUE(questions->logged(textOf("Fbk_NOVKBfound")));
  tSkyStr *sword = loadedEntry(0, 0x10);
  tSkyStr *shield = loadedEntry(0, 0x11);
  ASSERT_TRUE(sword && shield);
  EXPECT_EQ(sword->gTrans, swordFr);
  EXPECT_TRUE(sword->has(sStrParam::translated));
  EXPECT_EQ(loadedEntry(1, 0x100)->gTrans, bookFr);
  // Not in the cache: its own source, nothing to save yet.
  EXPECT_EQ(shield->gTrans, QStringLiteral("Steel Shield"));
  EXPECT_FALSE(isModified);

  // ---- Enter opens the focused string in the editor, typing replaces its first line -------
  focusRow(shield);
  key(Qt::Key_Return);
  waitForEditor();
  EXPECT_EQ(focusedNode.fstring, shield);
  EXPECT_EQ(editor->Memo1->text(), QStringLiteral("Steel Shield"));
  QTest::keyClicks(QApplication::focusWidget(), shieldFr);
  EXPECT_EQ(editor->Memo2->text(), shieldFr);

  {
    // The editor over the main window, as the translator sees them: the editor at its
    // smallest, low on the right, so that the lists stay in sight.
    form->resize(1100, 720);
    editor->resize(editor->minimumSize());
    QCoreApplication::processEvents();
    const QPixmap main = form->grab();
    const QPixmap edit = editor->grab();
    QPixmap shot(main.size());
    shot.fill(Qt::white);
    QPainter p(&shot);
    p.drawPixmap(0, 0, main);
    const QPoint at(qMax(0, main.width() - edit.width() - 24), qMax(0, main.height() - edit.height() - 40));
    p.drawPixmap(at, edit);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(QRect(at, edit.size()).adjusted(0, 0, -1, -1));
    p.end();
    const QString dir = binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/editor-over-main.png")));
  }

  // ---- F1 validates and offers the translation to the same source in the same table -------
  QList<quint32> offered;
  bool allSelected = false;
  QString caption;
  onReplaceAll = [&](TForm5 *d) {
    for (int row = 0; row < d->replaceModel->rowCount(); ++row)
      offered << d->replaceModel->entry(d->replaceModel->index(row, 0))->id;
    allSelected = d->replaceTree->selectionModel()->selectedRows().size() == d->replaceModel->rowCount();
    caption = d->windowTitle();
    d->Button1->click(); // "Ok"
  };
  key(Qt::Key_F1);
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, QList<quint32>({0x12, 0x13}));
  EXPECT_TRUE(allSelected);
  EXPECT_TRUE(caption.endsWith(shieldFr));
  EXPECT_EQ(idsTranslatedAs(0, shieldFr), QList<quint32>({0x11, 0x12, 0x13}));
  for (quint32 id : {0x11u, 0x12u, 0x13u}) {
    EXPECT_TRUE(loadedEntry(0, id)->has(sStrParam::validated)) << id;
    EXPECT_FALSE(loadedEntry(0, id)->has(sStrParam::translated)) << id;
  }
  EXPECT_EQ(loadedEntry(1, 0x101)->gTrans, QStringLiteral("Steel Shield")); // another table
  EXPECT_TRUE(isModified);
  // The editor went on to another string of the list.
  EXPECT_TRUE(editor->isVisible());
  ASSERT_NE(focusedNode.fstring, nullptr);
  EXPECT_NE(focusedNode.fstring, shield);
  EXPECT_EQ(editor->Memo1->text(), focusedNode.fstring->gS);

  // ---- Ctrl+S saves the add-on's user dictionary and closes the editor --------------------
  // The editor's pending text is asked about first; No leaves that string alone and the
  // save goes on.
  tSkyStr *next = focusedNode.fstring;
  const QString nextBefore = next->gTrans;
  editor->Memo2->setText(QStringLiteral("not kept"));
  questions->expectQuestion(textOf("Ask_ConfirmStr"), mrNo);
  activateMain();
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(questions->allQuestionsAsked());
  EXPECT_EQ(next->gTrans, nextBefore);
  EXPECT_FALSE(isModified);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(focusedNode.fstring, nullptr);
  ASSERT_TRUE(QFileInfo(userDict()).isFile());
  EXPECT_TRUE(backupsOf(vkbName).isEmpty()); // nothing to back up the first time
  {
    const auto saved = readUserDict(userDict());
    EXPECT_EQ(saved[0].value(QStringLiteral("Steel Shield")), shieldFr);
    EXPECT_EQ(saved[0].value(QStringLiteral("Iron Sword")), swordFr);
  }
  const QByteArray firstSave = readTestFile(userDict());

  // ---- closed and opened again: the work comes back from the user dictionary --------------
  form->action(QStringLiteral("MenuCloseALL1"))->trigger();
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_TRUE(stringLists[0].empty());
  openAddon();
  EXPECT_TRUE(questions->logged(textOf("Fbk_applyVKB")));
  EXPECT_EQ(idsTranslatedAs(0, shieldFr), QList<quint32>({0x11, 0x12, 0x13}));
  EXPECT_EQ(loadedEntry(1, 0x101)->gTrans, QStringLiteral("Steel Shield"));
  EXPECT_EQ(loadedEntry(0, 0x10)->gTrans, swordFr);
  EXPECT_FALSE(isModified);
  EXPECT_EQ(appliedDictNames, QStringList({QStringLiteral("mymod")}));

  // ---- a double click opens another string; Ctrl+Enter commits and closes -----------------
  tSkyStr *boots = loadedEntry(0, 0x14);
  focusRow(boots);
  const QTreeView *tree = form->skyTree(0);
  const QRect cell = tree->visualRect(rowOf(boots));
  doubleClick(tree->viewport(), cell.center());
  waitForEditor();
  EXPECT_EQ(focusedNode.fstring, boots);
  QTest::keyClicks(QApplication::focusWidget(), bootsFr);
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(boots->gTrans, bootsFr);
  EXPECT_TRUE(boots->has(sStrParam::validated));
  EXPECT_FALSE(editor->isVisible());
  EXPECT_TRUE(isModified);

  // ---- the second save backs the first file up under its time stamp and prunes ------------
  vkbBackupCount = 2;
  QDir().mkpath(backups());
  const QStringList older = {vkbName + QStringLiteral(".2001_01_01_00_00_00"),
                             QStringLiteral("MyMod_English_French.vkb.2002_01_01_00_00_00"),
                             vkbName + QStringLiteral(".2003_01_01_00_00_00")};
  for (const QString &n : older)
    writeTestFile(backups() + u'/' + n, QByteArray("old"));
  // Another dictionary's backup whose name only begins like ours.
  const QString other = QStringLiteral("mymod_english_french.vkbx.2000_01_01_00_00_00");
  writeTestFile(backups() + u'/' + other, QByteArray("other"));

  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  activateMain();
  key(Qt::Key_S, Qt::ControlModifier);
  const QDateTime after = QDateTime::currentDateTime().addSecs(1);
  EXPECT_FALSE(isModified);
  const QStringList kept = backupsOf(vkbName);
  ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
  EXPECT_EQ(kept[0], older[2]);
  const QRegularExpression stamped(QRegularExpression::escape(vkbName) +
                                   QStringLiteral("\\.(\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d)$"));
  const QRegularExpressionMatch m = stamped.match(kept[1]);
  ASSERT_TRUE(m.hasMatch()) << kept[1].toStdString();
  const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
  EXPECT_TRUE(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after)
      << m.captured(1).toStdString();
  EXPECT_EQ(readTestFile(backups() + u'/' + kept[1]), firstSave);
  EXPECT_TRUE(QFileInfo::exists(backups() + u'/' + other));
  EXPECT_EQ(readUserDict(userDict())[0].value(QStringLiteral("Leather Boots")), bootsFr);

  // ---- the export writes the tables in the destination language ---------------------------
  questions->expectQuestion(textOf("Fbk_FinalizeWarn"), mrYes);
  form->action(QStringLiteral("Save1"))->trigger();
  EXPECT_TRUE(questions->allQuestionsAsked());
  const QMap<quint32, QString> wanted[3] = {
      {{0x10, swordFr}, {0x11, shieldFr}, {0x12, shieldFr}, {0x13, shieldFr}, {0x14, bootsFr}},
      {{0x100, bookFr}, {0x101, QStringLiteral("Steel Shield")}},
      {{0x200, QStringLiteral("Naive")}, {0x201, QStringLiteral("Where is <Alias=Hero>?")}},
  };
  for (int t = 0; t < 3; ++t)
    EXPECT_EQ(readTableBack(exported(t), t), wanted[t]) << t;
}

// Ctrl+Enter commits and closes the editor; with no window manager to hand the keyboard on,
// the main window takes it back itself, so its next shortcut works without a click. Run under
// X as well, where a closed window leaves the keyboard with no window at all.
using TypicalRoadUnderX = TypicalRoad;

TEST_F(TypicalRoadUnderX, AfterCtrlEnterClosesTheEditorTheMainWindowHasTheKeys) {
  start();
  openAddon();
  tSkyStr *boots = loadedEntry(0, 0x14);
  typeInEditor(boots, bootsFr);
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(boots->gTrans, bootsFr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }, 2000));
  ASSERT_TRUE(isModified);
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(isModified);
  EXPECT_EQ(readUserDict(userDict())[0].value(QStringLiteral("Leather Boots")), bootsFr);
}

TEST_F(TypicalRoad, MainWindowKeysActOnTheSelectedRows) {
  start();
  openAddon();
  tSkyStr *shield = loadedEntry(0, 0x11);
  tSkyStr *boots = loadedEntry(0, 0x14);
  tSkyStr *sword = loadedEntry(0, 0x10);
  form->PageControl1->setCurrentIndex(0);
  QTreeView *tree = form->skyTree(0);
  tree->selectionModel()->clearSelection();
  for (const tSkyStr *sk : {shield, boots})
    tree->selectionModel()->select(rowOf(sk), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  tree->setFocus();

  key(Qt::Key_F2); // partial
  EXPECT_TRUE(shield->has(sStrParam::incompleteTrans));
  EXPECT_TRUE(boots->has(sStrParam::incompleteTrans));
  EXPECT_FALSE(sword->has(sStrParam::incompleteTrans));
  EXPECT_TRUE(isModified);
  key(Qt::Key_F1, Qt::ShiftModifier); // a modifier held: nothing
  EXPECT_FALSE(shield->has(sStrParam::validated));
  key(Qt::Key_F1);
  EXPECT_TRUE(shield->has(sStrParam::validated));
  EXPECT_FALSE(shield->has(sStrParam::incompleteTrans));
  EXPECT_TRUE(sword->has(sStrParam::translated));

  // F4 cancels: the translation becomes the source again.
  focusRow(sword);
  key(Qt::Key_F4);
  EXPECT_EQ(sword->gTrans, QStringLiteral("Iron Sword"));
  EXPECT_TRUE(sword->sparams.empty());
  EXPECT_TRUE(shield->has(sStrParam::validated));

  // The same commands from the lists' pop-up menu.
  tree->selectionModel()->clearSelection();
  for (const tSkyStr *sk : {shield, boots})
    tree->selectionModel()->select(rowOf(sk), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  form->action(QStringLiteral("ValidTranslationPartial"))->trigger();
  EXPECT_TRUE(shield->has(sStrParam::incompleteTrans));
  EXPECT_TRUE(boots->has(sStrParam::incompleteTrans));
  form->action(QStringLiteral("ValidTranslation1"))->trigger();
  EXPECT_TRUE(boots->has(sStrParam::validated));
  form->action(QStringLiteral("CancelTranslation1"))->trigger();
  EXPECT_TRUE(boots->sparams.empty());
  EXPECT_TRUE(shield->sparams.empty());

  // The alias fix puts the source's tag back into the translation, which becomes partial;
  // a selected string without the fault is left alone.
  tSkyStr *where = loadedEntry(2, 0x201);
  tSkyStr *naive = loadedEntry(2, 0x200);
  where->setTrans(QStringLiteral("Où est <Alias=Heros> ?"));
  ASSERT_TRUE(where->has(sStrInternalParam::aliasOneWordError));
  naive->setTrans(QStringLiteral("Naïve"));
  focusRow(where);
  form->skyTree(2)->selectionModel()->select(rowOf(naive),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  form->action(QStringLiteral("SelectionFixAliasMatch1"))->trigger();
  EXPECT_EQ(where->gTrans, QStringLiteral("Où est <Alias=Hero> ?"));
  EXPECT_TRUE(where->has(sStrParam::incompleteTrans));
  EXPECT_EQ(naive->gTrans, QStringLiteral("Naïve"));
  EXPECT_FALSE(naive->has(sStrParam::incompleteTrans));

  // The reset asks; No keeps everything, Yes puts every string back to its source.
  questions->expectQuestion(textOf("ResetALL"), mrNo);
  form->action(QStringLiteral("ResetallTranslations1"))->trigger();
  EXPECT_EQ(loadedEntry(1, 0x100)->gTrans, bookFr);
  questions->expectQuestion(textOf("ResetALL"), mrYes);
  form->action(QStringLiteral("ResetallTranslations1"))->trigger();
  EXPECT_EQ(loadedEntry(1, 0x100)->gTrans, QStringLiteral("A very old book."));
  EXPECT_TRUE(shield->sparams.empty());
  EXPECT_TRUE(questions->allQuestionsAsked());
}

// Ctrl+S on a disk that takes no more (every write past a file-size limit fails, as on a full
// disk or quota): the dictionary saved before is still whole, the one message names the file
// and the system's cause, nothing claims a save, and the work stays unsaved.
TEST_F(TypicalRoad, CtrlSOnAFullDiskKeepsTheSavedDictionaryAndTheUnsavedWork) {
  start();
  openAddon();
  typeInEditor(loadedEntry(0, 0x11), shieldFr);
  onReplaceAll = [](TForm5 *d) { d->Button1->click(); };
  key(Qt::Key_Return, Qt::ControlModifier);
  activateMain();
  key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_FALSE(isModified);
  const QByteArray saved = readTestFile(userDict());
  ASSERT_FALSE(saved.isEmpty());
  const QStringList backupsBefore = backupsOf(vkbName);

  typeInEditor(loadedEntry(0, 0x14), bootsFr);
  key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(isModified);
  activateMain();
  questions->dialogs.clear();
  const qsizetype logBefore = questions->logLines.size();
  {
    const tFileSizeLimitScope fullDisk(16);
    key(Qt::Key_S, Qt::ControlModifier);
  }
  ASSERT_EQ(questions->dialogs.size(), 1);
  EXPECT_EQ(questions->dialogs[0].text, getResFmt(QStringLiteral("Fbk_SavedErrorWhy"),
                                                  {userDict(), QString::fromLocal8Bit(::strerror(EFBIG))}));
  EXPECT_EQ(questions->dialogs[0].flags, mbOk);
  for (const QString &line : questions->logLines.mid(logBefore))
    EXPECT_FALSE(line == getResFmt(QStringLiteral("Fbk_Saved"), {vkbName}) ||
                 line.contains(textOf("Fbk_UpdateCache")))
        << line.toStdString();
  EXPECT_TRUE(isModified);
  EXPECT_EQ(readTestFile(userDict()), saved);
  EXPECT_EQ(backupsOf(vkbName), backupsBefore);
  EXPECT_EQ(QDir(QFileInfo(userDict()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{vkbName});

  // With room again, the same keys save the work.
  activateMain();
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(isModified);
  EXPECT_EQ(readUserDict(userDict())[0].value(QStringLiteral("Leather Boots")), bootsFr);
}

TEST_F(TypicalRoad, ASaveThatCannotWriteKeepsTheWorkAndStopsTheCommand) {
  start();
  openAddon();
  // A folder where the dictionary must be written: the write fails even for root.
  ASSERT_TRUE(QDir().mkpath(userDict()));
  tSkyStr *shield = loadedEntry(0, 0x11);
  typeInEditor(shield, shieldFr);
  onReplaceAll = [](TForm5 *d) { d->Button1->click(); };
  key(Qt::Key_F1);
  ASSERT_TRUE(isModified);
  activateMain();

  // Ctrl+S: one message naming the file and the cause, and nothing after it claims a save or
  // a reload.
  questions->dialogs.clear();
  const qsizetype logBefore = questions->logLines.size();
  key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(questions->dialogs.size(), 1);
  EXPECT_EQ(questions->dialogs[0].text, getResFmt(QStringLiteral("Fbk_SavedErrorWhy"),
                                                  {userDict(), QString::fromLocal8Bit(::strerror(EISDIR))}));
  EXPECT_EQ(questions->dialogs[0].flags, mbOk);
  const QStringList saveLog = questions->logLines.mid(logBefore);
  const qsizetype message = saveLog.indexOf(questions->dialogs[0].text);
  ASSERT_GE(message, 0) << saveLog.join(u'\n').toStdString();
  for (const QString &line : saveLog.mid(message + 1))
    EXPECT_FALSE(line.contains(textOf("Fbk_UpdateCache")) || line.contains(textOf("Fbk_Saved")) ||
                 line.contains(vkbName))
        << line.toStdString();
  EXPECT_TRUE(isModified);
  questions->dialogs.clear();

  // Close-all: Yes to the question, the save fails, and nothing is closed.
  questions->expectQuestion(textOf("Ask_SavingVKB"), mrYes);
  form->action(QStringLiteral("MenuCloseALL1"))->trigger();
  EXPECT_TRUE(questions->allQuestionsAsked());
  bool errorShown = false;
  for (const tAskedQuestion &q : questions->dialogs)
    errorShown = errorShown || (q.text.contains(textOf("Fbk_SavedError")) && (q.flags & mbOk));
  EXPECT_TRUE(errorShown);
  EXPECT_TRUE(isModified);
  EXPECT_EQ(currentMode, modeStrings);
  EXPECT_EQ(idsTranslatedAs(0, shieldFr), QList<quint32>({0x11, 0x12, 0x13}));
  EXPECT_TRUE(QFileInfo(userDict()).isDir());

  // Loading the add-on again is refused the same way; Cancel stops it too.
  questions->expectQuestion(textOf("Ask_SavingVKB"), mrYes);
  form->loadStringsFile(table(0), true);
  questions->expectQuestion(textOf("Ask_SavingVKB"), mrCancel);
  form->loadStringsFile(table(0), true);
  EXPECT_TRUE(questions->allQuestionsAsked());
  EXPECT_EQ(idsTranslatedAs(0, shieldFr), QList<quint32>({0x11, 0x12, 0x13}));
  EXPECT_TRUE(isModified);

  // The question itself answers False after a failed save.
  questions->expectQuestion(textOf("Ask_SavingVKB"), mrYes);
  EXPECT_FALSE(form->askSaveIfModified());
  EXPECT_TRUE(isModified);

  // Closing the window is refused while the work cannot be saved.
  questions->expectQuestion(textOf("Ask_SavingVKB"), mrYes);
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(isModified);

  // Once the way is clear the same save keeps the work.
  ASSERT_TRUE(QDir(userDict()).removeRecursively());
  activateMain();
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(isModified);
  EXPECT_EQ(readUserDict(userDict())[0].value(QStringLiteral("Steel Shield")), shieldFr);
}

TEST_F(TypicalRoad, TheUserDictionaryFolderOpensInTheFileManager) {
  start();
  QStringList opened;
  form->openFolder = [&](const QString &folder) {
    opened << folder;
    return true;
  };
  ASSERT_TRUE(QDir(program.file(QStringLiteral("UserDictionary"))).removeRecursively());
  form->action(QStringLiteral("ToolButton28"))->trigger();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(QFileInfo(opened[0]).isDir());
  EXPECT_EQ(QDir(opened[0]).canonicalPath(),
            QDir(program.file(QStringLiteral("UserDictionary"))).canonicalPath());
}

// Closing the program with the editor open keeps the editor's place for the next start.
TEST_F(TypicalRoad, TheEditorsPlaceIsKeptWhenTheProgramCloses) {
  start();
  openAddon();
  focusRow(loadedEntry(0, 0x10));
  key(Qt::Key_Return);
  waitForEditor();
  editor->resize(700, 560);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->close());
  const QByteArray prefs = program.read(QStringLiteral("prefs.ini"));
  EXPECT_TRUE(prefs.contains("SPOSW=700\r\n")) << prefs.toStdString();
  EXPECT_TRUE(prefs.contains("SPOSH=560\r\n")) << prefs.toStdString();
}

// The add-on's user dictionary cut in its second record, as a crash during its save leaves it:
// the load applies the record before the cut and says so once, naming the file, though the
// load reads the file twice (to apply it, and among the dictionaries). A later load of the
// add-on says it again.
TEST_F(TypicalRoad, ADamagedUserDictionaryIsNamedOnceForEachLoad) {
  QByteArray dict = dictMagicBytes(tDictKind::user);
  appendDictRecord(dict, tDictKind::user, 0, 0, QStringLiteral("Leather Boots"), bootsFr);
  appendDictRecord(dict, tDictKind::user, 0, 0, QStringLiteral("Iron Sword"), swordFr);
  program.write(QStringLiteral("UserDictionary/") + vkbName, dict.left(dict.size() - 5));
  start();
  const QString said = getResFmt(QStringLiteral("Fbk_VkbDamaged"), {userDict(), getRes(QStringLiteral("Fbk_VkbCut"))});
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    dropFiles(form.get(), {table(0)});
    ASSERT_EQ(currentMode, modeStrings);
    QStringList damage;
    for (const tAskedQuestion &d : questions->dialogs)
      if (d.text.contains(vkbName))
        damage << d.text;
    EXPECT_EQ(damage, QStringList(load, said));
    const auto boots = std::find_if(stringLists[0].begin(), stringLists[0].end(),
                                    [](const auto &sk) { return sk->gS == QLatin1String("Leather Boots"); });
    ASSERT_NE(boots, stringLists[0].end());
    EXPECT_EQ((*boots)->gTrans, bootsFr);
  }
}

// The custom dictionary (mode 1) and a listed user dictionary (mode 2) are opened, edited in
// the editor and saved like a loaded file.
TEST_F(TypicalRoad, DictionariesAreEditedAndSavedInTheirModes) {
  QByteArray custom = dictMagicBytes(tDictKind::user);
  appendDictRecord(custom, tDictKind::user, 0, 0, QStringLiteral("Gold"), QStringLiteral("Or"));
  appendDictRecord(custom, tDictKind::user, 0, 4, QStringLiteral("Silver"), QStringLiteral("Argent ?"));
  program.write(QStringLiteral("UserDictionary/_userCustomDictionary_english_french.vkb"), custom);
  QByteArray listed = dictMagicBytes(tDictKind::user);
  appendDictRecord(listed, tDictKind::user, 0, 0, QStringLiteral("Steel Shield"), QStringLiteral("Bouclier"));
  program.write(QStringLiteral("UserDictionary/") + vkbName, listed);
  start();

  // ---- mode 1: the source is edited with the translation ---------------------------------
  form->action(QStringLiteral("OpenVKBcustom"))->trigger();
  ASSERT_EQ(currentMode, modeVkbEditCustom);
  ASSERT_EQ(stringLists[0].size(), size_t(2));
  EXPECT_TRUE(form->action(QStringLiteral("SaveVKBcustom"))->isEnabled());
  tSkyStr *gold =
      stringLists[0][0]->gS == QLatin1String("Gold") ? stringLists[0][0].get() : stringLists[0][1].get();
  EXPECT_TRUE(gold->has(sStrParam::translated));
  focusRow(gold);
  key(Qt::Key_Return);
  waitForEditor();
  EXPECT_FALSE(editor->Memo1->isReadOnly());
  editor->Memo1->setText(QStringLiteral("Gold coin"));
  editor->Memo2->setText(QStringLiteral("Pièce d'or"));
  key(Qt::Key_F1);
  EXPECT_EQ(gold->gS, QStringLiteral("Gold coin"));
  EXPECT_TRUE(isModified);
  form->action(QStringLiteral("SaveVKBcustom"))->trigger();
  EXPECT_FALSE(isModified);
  EXPECT_FALSE(editor->isVisible());
  {
    const auto saved =
        readUserDict(program.file(QStringLiteral("UserDictionary/_userCustomDictionary_english_french.vkb")));
    EXPECT_EQ(saved[0].value(QStringLiteral("Gold coin")), QStringLiteral("Pièce d'or"));
    EXPECT_EQ(saved[0].value(QStringLiteral("Silver")), QStringLiteral("Argent ?"));
    EXPECT_FALSE(saved[0].contains(QStringLiteral("Gold")));
  }

  // ---- mode 2: the listed dictionary focused in the tree, saved back into its own file ---
  useAddonHash = true; // a dictionary being edited has no add-on hash to add
  int row = -1;
  for (int r = 0; r < form->vocab().count(); ++r)
    if (form->vocab().folder(r)->s == QLatin1String("mymod"))
      row = r;
  ASSERT_GE(row, 0);
  activateMain();
  form->VocabTree->setCurrentIndex(form->vocabModel()->index(row, 1));
  ASSERT_TRUE(form->action(QStringLiteral("ToolButton19"))->isEnabled());
  form->action(QStringLiteral("ToolButton19"))->trigger();
  ASSERT_EQ(currentMode, modeVkbViewEdit);
  ASSERT_EQ(stringLists[0].size(), size_t(1));
  tSkyStr *shield = stringLists[0][0].get();
  focusRow(shield);
  key(Qt::Key_Return);
  waitForEditor();
  EXPECT_TRUE(editor->Memo1->isReadOnly());
  QTest::keyClicks(QApplication::focusWidget(), shieldFr);
  key(Qt::Key_F1);
  EXPECT_TRUE(isModified);
  activateMain();
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(isModified);
  EXPECT_EQ(readUserDict(userDict())[0].value(QStringLiteral("Steel Shield")), shieldFr);
  const QStringList kept = backupsOf(vkbName);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(readTestFile(backups() + u'/' + kept[0]), listed);
  EXPECT_EQ(QDir(program.file(QStringLiteral("UserDictionary")))
                .entryList({QStringLiteral("*.vkb")}, QDir::Files)
                .size(),
            2);
}

// Text typed in the editor and never committed is work too: the close settles it as opening
// another string would, and the unsaved-work question then counts it.
TEST_F(TypicalRoad, TheCloseSettlesTheEditorsTypedTextFirst) {
  start();
  openAddon();
  tSkyStr *shield = loadedEntry(0, 0x11);
  typeInEditor(shield, shieldFr);
  activateMain();
  ASSERT_FALSE(isModified);

  // The editor's own confirmation, the offer to the same source, then the save question.
  questions->expectQuestion(textOf("Ask_ConfirmStr"), mrYes);
  onReplaceAll = [](TForm5 *d) { d->Button1->click(); };
  questions->expectQuestion(textOf("Ask_SavingVKB"), mrCancel);
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(questions->allQuestionsAsked());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(idsTranslatedAs(0, shieldFr), QList<quint32>({0x11, 0x12, 0x13}));
  EXPECT_TRUE(isModified);

  // Ctrl+Q again: nothing left in the editor, Yes saves and the program closes.
  activateMain();
  questions->expectQuestion(textOf("Ask_SavingVKB"), mrYes);
  key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(questions->allQuestionsAsked());
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(readUserDict(userDict())[0].value(QStringLiteral("Steel Shield")), shieldFr);
}

// A translation typed over an exact match of an ambiguous source is the translator's: the
// next exact pass leaves it alone and the save keeps it.
TEST_F(TypicalRoad, ATypedTranslationOutlivesTheNextExactPass) {
  QByteArray cache = cacheBytes();
  appendDictRecord(cache, tDictKind::cache, 0, 0, QStringLiteral("Leather Boots"), QStringLiteral("Bottes"));
  appendDictRecord(cache, tDictKind::cache, 0, 0, QStringLiteral("Leather Boots"),
                   QStringLiteral("Souliers"));
  program.write(QStringLiteral("Cache/skyrim_english_french.cache"), cache);
  start();
  openAddon();
  tSkyStr *boots = loadedEntry(0, 0x14);
  ASSERT_TRUE(boots->has(sStrInternalParam::nTrans));
  ASSERT_TRUE(boots->has(sStrParam::incompleteTrans));
  const QString dictionaryText = boots->gTrans;

  typeInEditor(boots, bootsFr);
  key(Qt::Key_F2);
  EXPECT_EQ(boots->gTrans, bootsFr);
  EXPECT_TRUE(boots->has(sStrParam::incompleteTrans));
  EXPECT_FALSE(boots->has(sStrInternalParam::nTrans));
  editor->closeEditor();

  activateMain();
  key(Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(boots->gTrans, bootsFr);
  EXPECT_NE(boots->gTrans, dictionaryText);
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(isModified);
  EXPECT_EQ(readUserDict(userDict())[0].value(QStringLiteral("Leather Boots")), bootsFr);
}

// A program folder where the folders cannot be made says so once, at the start; a save then
// makes them itself once the way is clear.
TEST_F(TypicalRoad, FoldersThatCannotBeMadeAreReportedOnceAtTheStart) {
  ASSERT_TRUE(QDir(program.file(QStringLiteral("UserDictionary"))).removeRecursively());
  // A file where the folder goes: root ignores permissions, this stops it all the same.
  program.write(QStringLiteral("UserDictionary"), "not a folder");
  // The texts are read while the window starts, in its language.
  auto report = [] { return textOf("Fbk_FolderError").left(30); };
  int shown = 0;
  onOtherDialog = [&](QDialog *d) {
    if (auto *message = qobject_cast<TFormDialog *>(d))
      shown += message->sContent.contains(report()) ? 1 : 0;
    d->accept();
  };
  ASSERT_TRUE(QFileInfo(program.file(QStringLiteral("UserDictionary"))).isFile());
  start();
  QTest::qWait(50);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(form->memo1->text().count(report()), 1);
  onOtherDialog = nullptr;

  ASSERT_TRUE(QFile::remove(program.file(QStringLiteral("UserDictionary"))));
  openAddon();
  tSkyStr *shield = loadedEntry(0, 0x11);
  typeInEditor(shield, shieldFr);
  // Refused: the other strings keep theirs, and F1 moves on by one string only.
  onReplaceAll = [](TForm5 *d) { d->Button4->click(); };
  key(Qt::Key_F1);
  EXPECT_EQ(focusedNode.fstring, loadedEntry(0, 0x12));
  EXPECT_TRUE(loadedEntry(0, 0x12)->sparams.empty());
  activateMain();
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(isModified);
  EXPECT_EQ(readUserDict(userDict())[0].value(QStringLiteral("Steel Shield")), shieldFr);
  EXPECT_TRUE(QFileInfo(backups()).isDir());
}
