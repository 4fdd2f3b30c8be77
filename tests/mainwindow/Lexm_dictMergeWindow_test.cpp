// The vocabulary tree's commands on the selected dictionaries through the real window: the
// merge with its dialog, the delete to the trash (a trash of the test's own) and applying
// the selected dictionaries to a loaded add-on. Every dictionary is found by its listed
// name, so a dotted name never reaches the file of the name cut at its dot.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_dictFormat.h"
#include "dictionary/view/Lexm_mergeDialog.h"
#include "dictionary/view/Lexm_vocabTree.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_screenshot.h"
#include "support/Lexm_stringTableBuilder.h"
#include "support/Lexm_userDictRecords.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>

namespace {

// One user-dictionary record as the format helper takes it: table index, status byte, and source
// and translation as UTF-8 text.
struct rRecord {
  int table;
  quint8 status;
  const char *source;
  const char *trans;
};

// Starts with the user-kind magic bytes and appends the records in the order given; an empty list
// yields only the magic.
QByteArray userDictBytes(std::initializer_list<rRecord> records) {
  QByteArray out = dictMagicBytes(tDictKind::user);
  for (const rRecord &r : records)
    appendDictRecord(out, tDictKind::user, r.table, r.status, QString::fromUtf8(r.source),
                     QString::fromUtf8(r.trans));
  return out;
}

// Each test gets the real window over a program folder holding a French cache with Shield as
// Bouclier and an add-on named MyMod whose STRINGS table holds Sword, Shield and Door under ids
// 0x10 to 0x12.
class DictMergeWindow : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    writePrefs("");
    QByteArray cache = dictMagicBytes(tDictKind::cache);
    appendDictRecord(cache, tDictKind::cache, 0, 0, QStringLiteral("Shield"), QStringLiteral("Bouclier"));
    program.write(QStringLiteral("Cache/skyrim_english_french.cache"), cache);
    // All three table files are written; only the STRINGS one gets entries, and the DL and IL
    // tables are empty.
    const char *const files[3] = {"MyMod_English.STRINGS", "MyMod_English.DLSTRINGS",
                                  "MyMod_English.ILSTRINGS"};
    for (int t = 0; t < 3; ++t) {
      tStringTableBuilder b(t);
      if (t == 0)
        for (const auto &[id, text] : {std::pair{0x10u, "Sword"}, {0x11u, "Shield"}, {0x12u, "Door"}})
          b.add(id, QByteArray(text));
      writeTestFile(addonFile(files[t]), b.build());
    }
    startWatchdog(10);
  }
  // A dialog that is already gone counts as answered. A visible merge dialog runs the test's
  // handler once: the handler is moved out and cleared before it runs, so a second merge dialog is
  // not handled, and a test sees from a null handler that the dialog was shown. A visible dialog
  // with no handler is reported.
  bool answerDialog(QDialog *d) override {
    auto *merge = qobject_cast<TForm7 *>(d);
    if (!merge || !d->isVisible())
      return !d->isVisible();
    if (onMergeDialog) {
      const auto act = std::move(onMergeDialog);
      onMergeDialog = nullptr;
      act(merge);
      return true;
    }
    return false;
  }
  // isModified is cleared before FormClose so that closing does not meet unsaved work.
  void closeWindows() override {
    if (form) {
      isModified = false;
      form->FormClose();
    }
    questions.reset();
    form.reset();
  }

  void start() {
    form.reset(); // a window holds its program folder until it is gone
    form = std::make_unique<TForm1>(program.path());
    questions = std::make_unique<tFakeHost>();
    // Every path offered to the trash is recorded, and the file is removed only while trashWorks
    // is true; otherwise the mover returns false, as a refusing trash would.
    form->trashMover = [this](const QString &path) {
      trashed << path;
      return trashWorks && QFile::remove(path);
    };
    form->show();
  }
  void openAddon() {
    form->loadStringsFile(addonFile("MyMod_English.STRINGS"), true);
    ASSERT_EQ(currentMode, modeStrings);
  }
  // The dictionary file for a listed name: "part.one" gives
  // UserDictionary/part.one_english_french.vkb.
  QString userDict(const QString &name) const {
    return program.file(QStringLiteral("UserDictionary/") + name + QStringLiteral("_english_french.vkb"));
  }
  QString backupFolder() const { return program.file(QStringLiteral("UserDictionary/Backup")); }
  QStringList backupsOf(const QString &name) const {
    // Backups are the files in Backup whose names start with the dictionary's file name plus a
    // dot; the backups of "part" need "part_english_french.vkb.", which no backup of "part.one"
    // has.
    const QString file = QFileInfo(userDict(name)).fileName() + u'.';
    QStringList out;
    for (const QString &n : QDir(backupFolder()).entryList(QDir::Files, QDir::Name))
      if (n.startsWith(file))
        out << n;
    return out;
  }
  // Exact match on the listed name, so "part" and "part.one" are different rows; -1 when the name
  // is not listed.
  int rowOf(const QString &name) const {
    for (int row = 0; row < form->vocab().count(); ++row)
      if (form->vocab().folder(row)->s == name)
        return row;
    return -1;
  }
  QStringList listedNames() const {
    QStringList out;
    for (int row = 0; row < form->vocab().count(); ++row)
      out << form->vocab().folder(row)->s;
    return out;
  }
  // Replaces the whole selection with full rows of the named dictionaries.
  void select(const QStringList &names) {
    QItemSelectionModel *sel = form->VocabTree->selectionModel();
    sel->clearSelection();
    for (const QString &n : names) {
      const int row = rowOf(n);
      ASSERT_GE(row, 0) << n.toStdString();
      sel->select(form->vocabModel()->index(row, vocabColName),
                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  // Delete acts on the current row, so this sets the current index of the named row.
  void focus(const QString &name) {
    form->VocabTree->setCurrentIndex(form->vocabModel()->index(rowOf(name), vocabColName));
  }

  std::unique_ptr<TForm1> form;
  std::unique_ptr<tFakeHost> questions;
  std::function<void(TForm7 *)> onMergeDialog;
  QStringList trashed;
  bool trashWorks = true;
};

} // namespace

TEST_F(DictMergeWindow, MergeClosesTheFileAsksANameAndKeepsTheSourcesAsTheBackupCountSays) {
  // A backup count of 0 and then of 3, each run from fresh files.
  for (int count : {0, 3}) {
    SCOPED_TRACE(count);
    writeTestFile(userDict("part.one"), userDictBytes({{0, 4, "Door", "Porte"}, {0, 1, "Sword", "Lame"}}));
    writeTestFile(userDict("part.two"), userDictBytes({{0, 0, "Door", "Porte"}, {0, 1, "Axe", "Hache"}}));
    // What the names cut at their dot would open.
    writeTestFile(userDict("part"), userDictBytes({{0, 1, "Decoy", "Leurre"}}));
    // Backups under the names this second and the next give part.one's: the new one must
    // find a free name and leave these alone.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    // The names for this second and the next are both taken, so whether the merge runs in the same
    // second or the next, its backup cannot reuse an existing name.
    for (int s = 0; s <= 1; ++s) {
      taken << QFileInfo(userDict("part.one")).fileName() + u'.' +
                   now.addSecs(s).toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
      // Each an earlier version of its own: the backups kept are counted by version.
      writeTestFile(backupFolder() + u'/' + taken.last(), "earlier " + QByteArray::number(s));
    }
    start();
    vkbBackupCount = count;
    openAddon();
    isModified = true; // unsaved work: the save question comes first, No gives it up

    QString memo, proposed;
    bool okAtFirst = true, okWithSlash = false;
    // The handler records the memo, the proposed name and Ok's state, then types "/merged " after
    // the proposal. The slash must be refused, so the name becomes "part.merged " and is saved
    // trimmed as part.merged.
    onMergeDialog = [&](TForm7 *d) {
      memo = d->Memo1->toPlainText();
      proposed = d->Edit1->text();
      okAtFirst = d->Button1->isEnabled();
      EXPECT_EQ(d->windowTitle(), getRes(QStringLiteral("MergeVkb")));
      EXPECT_EQ(d->Label1->text(), getRes(QStringLiteral("inputMergeName")));
      EXPECT_TRUE(d->Memo1->isReadOnly());
      EXPECT_EQ(d->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
      EXPECT_EQ(d->Edit1->contextMenuPolicy(), Qt::NoContextMenu);
      d->Edit1->setFocus();
      d->Edit1->end(false);
      QTest::keyClicks(d->Edit1, QStringLiteral("/merged "));
      okWithSlash = d->Edit1->text().contains(u'/');
      d->Button1->click();
    };
    // The selection order and the cache skyrim are deliberate: the memo must list only the user
    // dictionaries, in tree order.
    select({"part.two", "skyrim", "part.one"});
    questions->expectQuestion(textOf("Ask_SavingVKB"), mrNo);
    form->action(QStringLiteral("ToolButton30"))->trigger();
    EXPECT_TRUE(questions->allQuestionsAsked());
    // The handler clears itself when it runs, so a null handler proves the dialog was shown.
    ASSERT_EQ(onMergeDialog, nullptr) << "the merge dialog was not shown";

    EXPECT_EQ(currentMode, modeNone);
    EXPECT_TRUE(stringLists[0].empty());
    EXPECT_FALSE(isModified);
    // Tree order, user dictionaries only; the prefix proposed and accepted as it stands.
    const QStringList memoLines = memo.split(u'\n');
    ASSERT_GE(memoLines.size(), 2);
    EXPECT_EQ(memoLines[0], getRes(QStringLiteral("confirmMerge")));
    // The confirmation line is followed by a rule of 27 dashes, then one line per merged
    // dictionary.
    EXPECT_EQ(memoLines[1], QString(27, u'-'));
    EXPECT_EQ(QStringList(memoLines.mid(2)), QStringList({"part.one", "part.two"}));
    // "part." is the common prefix of part.one and part.two, offered with Ok already enabled.
    EXPECT_EQ(proposed, "part.");
    EXPECT_TRUE(okAtFirst);
    EXPECT_FALSE(okWithSlash);

    // "part.merged" trimmed: its own file, not "part_...".
    EXPECT_EQ(userDictRecords(userDict("part.merged")),
              QStringList({"0:1:Axe=Hache", "0:1:Door=Porte", "0:1:Sword=Lame"}));
    EXPECT_EQ(userDictRecords(userDict("part")), QStringList{"0:1:Decoy=Leurre"});
    for (const char *n : {"part.one", "part.two"})
      EXPECT_EQ(QFileInfo::exists(userDict(n)), count == 0) << n;
    const QStringList oneBackups = backupsOf("part.one");
    for (int s = 0; s < taken.size(); ++s)
      if (count > 0)
        EXPECT_EQ(readTestFile(backupFolder() + u'/' + taken[s]), "earlier " + QByteArray::number(s));
    if (count == 0) {
      EXPECT_TRUE(oneBackups.isEmpty()) << oneBackups.join(u' ').toStdString();
      EXPECT_TRUE(backupsOf("part.two").isEmpty());
    } else {
      // The two earlier ones and the new one.
      ASSERT_EQ(oneBackups.size(), 3) << oneBackups.join(u' ').toStdString();
      int newOnes = 0;
      for (const QString &b : oneBackups)
        newOnes += !taken.contains(b);
      EXPECT_EQ(newOnes, 1) << oneBackups.join(u' ').toStdString();
      EXPECT_EQ(backupsOf("part.two").size(), 1);
    }
    // No error; the dictionaries unloaded and listed again, the merged one among them.
    for (const tAskedQuestion &q : questions->dialogs)
      EXPECT_TRUE(q.flags & mbNotice || q.text.contains(textOf("Ask_SavingVKB"))) << q.text.toStdString();
    EXPECT_FALSE(vocabLoaded);
    EXPECT_TRUE(vocabLists[0].empty());
    EXPECT_TRUE(listedNames().contains("part.merged"));
    EXPECT_EQ(listedNames().contains("part.one"), count == 0);

    // Each pass ends by closing the window, deleting the dictionaries and resetting the globals
    // and texts, so the next pass starts clean.
    closeWindows();
    QDir(program.file(QStringLiteral("UserDictionary"))).removeRecursively();
    resetGlobals();
    resetUiTexts();
  }
}

// The merge closes the loaded file before its dialog: the status bar stops naming it, whether
// the merge then runs or is cancelled, and the dialog's question is read without scrolling.
TEST_F(DictMergeWindow, MergeLeavesNoClosedFileInTheStatusBarAndItsQuestionWraps) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "merged");
    writeTestFile(userDict("part1"), userDictBytes({{0, 1, "Sword", "Lame"}}));
    writeTestFile(userDict("part2"), userDictBytes({{0, 1, "Axe", "Hache"}}));
    start();
    openAddon();
    const QLabel *status = form->findChild<QLabel *>(QStringLiteral("StatusPanel1"));
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->text().contains(currentAddon)) << status->text().toStdString();
    const QString closed = currentAddon;

    int sidewaysRange = -1, firstLineRows = 0;
    QString statusInDialog;
    // The status text is read while the dialog shows; the file is already closed by then.
    onMergeDialog = [&](TForm7 *d) {
      statusInDialog = status->text();
      // A maximum of 0 on the horizontal scroll bar means the memo never scrolls sideways.
      sidewaysRange = d->Memo1->horizontalScrollBar()->maximum();
      // The first sentence takes more than one row of the memo: it wraps.
      const QTextBlock first = d->Memo1->document()->firstBlock();
      firstLineRows = first.layout() ? first.layout()->lineCount() : 0;
      saveScreenshot(d, QStringLiteral("merge-dialog.png"));
      QTest::mouseClick(cancel ? d->Button2 : d->Button1, Qt::LeftButton);
    };
    select({"part1", "part2"});
    // The real tool-bar button is clicked rather than the action being triggered.
    QTest::mouseClick(form->ToolBar3->widgetForAction(form->action(QStringLiteral("ToolButton30"))),
                      Qt::LeftButton);
    ASSERT_EQ(onMergeDialog, nullptr) << "the merge dialog was not shown";

    EXPECT_EQ(currentMode, modeNone);
    EXPECT_FALSE(statusInDialog.contains(closed)) << statusInDialog.toStdString();
    EXPECT_FALSE(status->text().contains(closed)) << status->text().toStdString();
    EXPECT_EQ(sidewaysRange, 0);
    EXPECT_GT(firstLineRows, 1);
    // The common prefix of part1 and part2 is "part", so that file exists only when Ok was
    // pressed.
    EXPECT_EQ(QFileInfo::exists(userDict("part")), !cancel);
    saveScreenshot(form.get(), cancel ? QStringLiteral("merge-cancelled-status.png")
                                      : QStringLiteral("merge-done-status.png"));

    closeWindows();
    QDir(program.file(QStringLiteral("UserDictionary"))).removeRecursively();
    resetGlobals();
    resetUiTexts();
  }
}

// Nothing loaded reads one way: the table tabs at start-up and after a merge (which closes
// whatever was loaded) both give each table's name with empty counts.
TEST_F(DictMergeWindow, TheTabsReadTheSameWithNothingLoadedAtStartAndAfterAMerge) {
  writeTestFile(userDict("part1"), userDictBytes({{0, 1, "Sword", "Lame"}}));
  writeTestFile(userDict("part2"), userDictBytes({{0, 1, "Axe", "Hache"}}));
  start();
  const auto tabs = [this] {
    QStringList out;
    for (int t = 0; t < 3; ++t)
      out << form->PageControl1->tabText(t);
    return out.join(QStringLiteral(" | ")).toStdString();
  };
  // With nothing loaded every tab shows its table name with a count of [0/0].
  const std::string empty = "STRINGS [0/0] | DLSTRINGS [0/0] | ILSTRINGS [0/0]";
  ASSERT_EQ(currentMode, modeNone);
  EXPECT_EQ(tabs(), empty);
  saveScreenshot(form.get(), QStringLiteral("tabs-nothing-loaded-at-start.png"));

  // Accepts the proposed name, "part".
  onMergeDialog = [](TForm7 *d) { QTest::mouseClick(d->Button1, Qt::LeftButton); };
  select({"part1", "part2"});
  QTest::mouseClick(form->ToolBar3->widgetForAction(form->action(QStringLiteral("ToolButton30"))),
                    Qt::LeftButton);
  ASSERT_EQ(onMergeDialog, nullptr) << "the merge dialog was not shown";
  ASSERT_TRUE(QFileInfo::exists(userDict("part")));
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_EQ(tabs(), empty);
  saveScreenshot(form.get(), QStringLiteral("tabs-nothing-loaded-after-merge.png"));
}

TEST_F(DictMergeWindow, MergingOverAnUnselectedDictionaryAsksFirstAndNoMovesNothing) {
  struct rCase {
    int count;
    // With typed null, "part" is kept as proposed; an answer of 0 means no replace question is
    // expected, because the target is one of the merged dictionaries.
    const char *typed; // nullptr: the proposed common prefix, "part"
    int answer;        // 0: no question, the target is among the merged
  };
  const rCase cases[] = {
      {0, nullptr, mrNo}, {3, "PART", mrNo}, {0, "Part", mrYes}, {3, nullptr, mrYes}, {3, "PART1", 0},
  };
  for (const rCase &c : cases) {
    const QString typed = c.typed ? QString::fromLatin1(c.typed) : QStringLiteral("part");
    SCOPED_TRACE(
        QStringLiteral("count %1, \"%2\", answer %3").arg(c.count).arg(typed).arg(c.answer).toStdString());
    writeTestFile(userDict("part1"), userDictBytes({{0, 1, "Sword", "Lame"}}));
    writeTestFile(userDict("part2"), userDictBytes({{0, 1, "Axe", "Hache"}}));
    writeTestFile(userDict("part"), userDictBytes({{0, 1, "Decoy", "Leurre"}}));
    // The file list before the merge, to show that a No writes nothing.
    const QStringList filesBefore =
        QDir(program.file(QStringLiteral("UserDictionary"))).entryList(QDir::Files);
    start();
    vkbBackupCount = c.count;
    onMergeDialog = [&](TForm7 *d) {
      if (c.typed) {
        d->Edit1->clear();
        QTest::keyClicks(d->Edit1, typed);
      }
      EXPECT_EQ(d->Edit1->text(), typed);
      d->Button1->click();
    };
    select({"part1", "part2"});
    if (c.answer != 0)
      questions->expectQuestion(getResFmt(QStringLiteral("Ask_MergeReplacesVkb"), {typed}), c.answer);
    form->action(QStringLiteral("ToolButton30"))->trigger();
    ASSERT_EQ(onMergeDialog, nullptr) << "the merge dialog was not shown";
    EXPECT_TRUE(questions->allQuestionsAsked());

    if (c.answer == mrNo) {
      // Nothing written, nothing moved to the backups.
      EXPECT_EQ(QDir(program.file(QStringLiteral("UserDictionary"))).entryList(QDir::Files), filesBefore);
      EXPECT_TRUE(QDir(backupFolder()).isEmpty());
      EXPECT_EQ(userDictRecords(userDict("part")), QStringList{"0:1:Decoy=Leurre"});
      EXPECT_EQ(userDictRecords(userDict("part1")), QStringList{"0:1:Sword=Lame"});
    } else if (c.answer == mrYes) {
      EXPECT_EQ(userDictRecords(userDict("part")), QStringList({"0:1:Axe=Hache", "0:1:Sword=Lame"}));
      // The replaced dictionary survives only as a backup, when backups are kept.
      const QStringList replaced = backupsOf("part");
      // The replaced "part" is kept as exactly one backup when backups are kept, and not at all
      // when the count is 0.
      ASSERT_EQ(replaced.size(), c.count > 0 ? 1 : 0);
      if (c.count > 0)
        EXPECT_EQ(userDictRecords(backupFolder() + u'/' + replaced[0]), QStringList{"0:1:Decoy=Leurre"});
    } else {
      EXPECT_EQ(userDictRecords(userDict("part")), QStringList{"0:1:Decoy=Leurre"});
      // When the target was among the sources, "part" stays untouched and a saved notice is
      // expected instead of a question.
      EXPECT_TRUE(
          std::any_of(questions->dialogs.begin(), questions->dialogs.end(), [](const tAskedQuestion &q) {
            return (q.flags & mbNotice) && q.text.contains(textOf("Fbk_Saved"));
          }));
    }

    closeWindows();
    QDir(program.file(QStringLiteral("UserDictionary"))).removeRecursively();
    resetGlobals();
    resetUiTexts();
  }
}

TEST_F(DictMergeWindow, TheNameBoxKeepsOkDisabledUntilTheNameCanBeAFile) {
  writeTestFile(userDict("abc"), userDictBytes({{0, 1, "Sword", "Lame"}}));
  writeTestFile(userDict("xyz"), userDictBytes({{0, 1, "Axe", "Hache"}}));
  start();
  openAddon();

  // Each pair holds the box's text and whether Ok is enabled for that text.
  QList<std::pair<QString, bool>> states;
  QString proposed = "unset";
  onMergeDialog = [&](TForm7 *d) {
    proposed = d->Edit1->text();
    states.append({d->Edit1->text(), d->Button1->isEnabled()});
    // Blank text, the label's own prompt and a colon keep Ok disabled; " ok " is accepted, since
    // surrounding blanks do not stop a file name.
    for (const QString &text : {QStringLiteral("   "), getRes(QStringLiteral("inputMergeName")),
                                QStringLiteral("a:b"), QStringLiteral(" ok ")}) {
      d->Edit1->setText(text);
      states.append({text, d->Button1->isEnabled()});
    }
    d->Edit1->clear();
    // Typed keys go through the box's input filter: the backslash and the pipe are dropped,
    // leaving "abc" with Ok enabled.
    QTest::keyClicks(d->Edit1, QStringLiteral("a\\b|c"));
    states.append({d->Edit1->text(), d->Button1->isEnabled()});
    d->Button2->click(); // Cancel
  };
  select({"abc", "xyz"});
  form->action(QStringLiteral("ToolButton30"))->trigger();
  ASSERT_EQ(onMergeDialog, nullptr) << "the merge dialog was not shown";

  // abc and xyz share no prefix, so nothing is proposed.
  EXPECT_EQ(proposed, "");
  const QList<std::pair<QString, bool>> expected = {
      {"", false},    {"   ", false}, {getRes(QStringLiteral("inputMergeName")), false},
      {"a:b", false}, {" ok ", true}, {"abc", true}};
  EXPECT_EQ(states, expected);
  // Cancelled: nothing merged or moved, but the file was closed all the same.
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_TRUE(QFileInfo::exists(userDict("abc")));
  EXPECT_TRUE(QFileInfo::exists(userDict("xyz")));
  // Only the two sources remain; no merged file was written.
  EXPECT_EQ(QDir(program.file(QStringLiteral("UserDictionary"))).entryList(QDir::Files).size(), 2);
}

TEST_F(DictMergeWindow, MergingOnlyCachesClosesTheFileAndShowsNoDialog) {
  start();
  openAddon();
  select({"skyrim"});
  onMergeDialog = [](TForm7 *d) { d->reject(); };
  form->action(QStringLiteral("ToolButton30"))->trigger();
  // The cache skyrim is the only item selected, so nothing can be merged: the handler is still
  // set, which means no merge dialog appeared, yet the loaded file is closed.
  EXPECT_NE(onMergeDialog, nullptr) << "a dialog with nothing to merge";
  EXPECT_EQ(currentMode, modeNone);
  EXPECT_TRUE(stringLists[0].empty());
}

TEST_F(DictMergeWindow, DeleteMovesTheFocusedUserDictionaryToTheTrashAndReloads) {
  struct rCase {
    const char *what;
    int answer;
    bool trashWorks;
    bool deleted;
  };
  const rCase cases[] = {
      {"Yes", mrYes, true, true},
      {"No", mrNo, true, false},
      {"the trash refuses", mrYes, false, false},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    // old.v1 and old are both present, so deleting old.v1 must never touch the file of the name
    // cut at its dot.
    writeTestFile(userDict("old.v1"), userDictBytes({{0, 1, "Shield", "Ecu"}}));
    writeTestFile(userDict("old"), userDictBytes({{0, 1, "Shield", "Pavois"}}));
    start();
    openAddon();
    trashed.clear();
    trashWorks = c.trashWorks;
    focus("old.v1");
    questions->expectQuestion(textOf("Ask_DeleteVkb"), c.answer);
    form->action(QStringLiteral("menuDelete1"))->trigger();
    EXPECT_TRUE(questions->allQuestionsAsked());

    EXPECT_EQ(QFileInfo::exists(userDict("old.v1")), !c.deleted);
    EXPECT_TRUE(QFileInfo::exists(userDict("old")));
    // The trash is asked only after Yes, and only for the focused file.
    EXPECT_EQ(trashed, c.answer == mrYes ? QStringList{userDict("old.v1")} : QStringList());
    const bool errorShown =
        std::any_of(questions->dialogs.begin(), questions->dialogs.end(), [](const auto &q) {
          // The delete error is expected only when Yes met a refusing trash, and then as a plain
          // Ok box.
          return q.text.contains(textOf("Fbk_DeleteVkbError")) && q.flags == mbOk;
        });
    EXPECT_EQ(errorShown, c.answer == mrYes && !c.deleted);
    // After a delete the dictionaries are read again and the file translated from them.
    EXPECT_EQ(listedNames().contains("old.v1"), !c.deleted);
    EXPECT_TRUE(vocabLoaded);

    closeWindows();
    QDir(program.file(QStringLiteral("UserDictionary"))).removeRecursively();
    resetGlobals();
    resetUiTexts();
  }
}

TEST_F(DictMergeWindow, ApplySelectedResetsAndTranslatesFromTheSelectedDictionariesFirst) {
  writeTestFile(userDict("shared.v2"), userDictBytes({{0, 1, "Sword", "Lame"}, {0, 4, "Door", "Porte ?"}}));
  // The name cut at its dot: never read.
  writeTestFile(userDict("shared"), userDictBytes({{0, 1, "Sword", "Glaive"}, {0, 1, "Door", "Huis"}}));
  start();
  openAddon();
  // "shared" is unchecked here, which the last step relies on.
  form->vocab().setChecked(rowOf("shared"), false);
  tSkyStr *sword = loadedEntry(0, 0x10);
  tSkyStr *shield = loadedEntry(0, 0x11);
  tSkyStr *door = loadedEntry(0, 0x12);
  ASSERT_TRUE(sword && shield && door);
  sword->setTrans(QStringLiteral("Mine"));
  // Sword gets a validated translation of its own, which the No must keep and the Yes must
  // replace.
  sword->resetStatus({sStrParam::validated}, {});

  // No: nothing changes.
  select({"shared.v2", "skyrim"});
  questions->expectQuestion(textOf("ask_applyVkb"), mrNo);
  form->action(QStringLiteral("ToolButton35"))->trigger();
  // The No answer leaves the hand-made translation.
  EXPECT_EQ(sword->gTrans, "Mine");

  questions->expectQuestion(textOf("ask_applyVkb"), mrYes);
  form->action(QStringLiteral("ToolButton35"))->trigger();
  EXPECT_TRUE(questions->allQuestionsAsked());
  EXPECT_EQ(sword->gTrans, "Lame");
  // Door's status 4 in shared.v2 gives the translation "Porte ?" and marks it incomplete.
  EXPECT_EQ(door->gTrans, "Porte ?");
  EXPECT_TRUE(door->has(sStrParam::incompleteTrans));
  EXPECT_EQ(shield->gTrans, "Bouclier"); // from the cache afterwards
  // Only user dictionaries count as applied: skyrim was selected but is not named, and its row
  // stays unlocked.
  EXPECT_EQ(appliedDictNames, QStringList{"shared.v2"});
  EXPECT_TRUE(form->vocab().isLocked(rowOf("shared.v2")));
  EXPECT_FALSE(form->vocab().isLocked(rowOf("skyrim")));
  // The selected dictionaries' results, a line of dashes, then exact translation's.
  const QStringList &log = questions->logLines;
  // The last selected-dictionary result line, for the IL table with 0, is followed by 41 dashes
  // and then exact translation's first line for .strings.
  const qsizetype last = log.lastIndexOf(getResFmt(QStringLiteral("Fbk_TransResultVKB"), {".ilstrings", 0}));
  ASSERT_GE(last, 0) << log.join(u'|').toStdString();
  ASSERT_LT(last + 2, log.size());
  EXPECT_EQ(log[last + 1], QString(41, u'-'));
  EXPECT_TRUE(log[last + 2].startsWith(QStringLiteral(".strings"))) << log[last + 2].toStdString();

  // The selection holds only an unchecked dictionary: every translation reset, none redone
  // from it.
  select({"shared"});
  questions->expectQuestion(textOf("ask_applyVkb"), mrYes);
  form->action(QStringLiteral("ToolButton35"))->trigger();
  EXPECT_EQ(sword->gTrans, "Sword");
  EXPECT_EQ(door->gTrans, "Door");
  EXPECT_TRUE(appliedDictNames.isEmpty());
}
