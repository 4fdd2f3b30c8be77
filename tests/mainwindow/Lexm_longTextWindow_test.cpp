// Long texts opened in the editor from the main window's list, by a click and Enter as the
// translator opens them: a book's text is shown wrapped and highlighted, a longer one whole
// but unwrapped and plain, and one past what a memo shows is cut there, read-only, while the
// string keeps its whole text through a commit.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "editor/Lexm_editor.h"
#include "editor/Lexm_highlighter.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_pluginBuilder.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

using P = tPluginBuilder;

// Paragraphs of a book, each line some 600 characters, CR LF between them, up to length.
QByteArray paragraphs(qsizetype length) {
  QByteArray text;
  for (int p = 0; text.size() < length; ++p) {
    if (p > 0)
      text += "\r\n";
    for (int w = 0; w < 100; ++w)
      text += (w == 50 ? QByteArray("<Alias=Player> ") : "word" + QByteArray::number((p + w) % 13) + ' ');
  }
  text.truncate(length);
  return text;
}

const qsizetype bookLength = 30 * 1000;
const qsizetype longLength = memoWrapRoom + 100 * 1000;
const qsizetype floodLength = memoShowRoom + 500 * 1000;

QByteArray booksPlugin() {
  std::vector<rPluginNode> records;
  records.push_back(P::record("BOOK", 0x800, {P::text("FULL", "Book"), P::text("DESC", paragraphs(bookLength))}));
  records.push_back(P::record("BOOK", 0x801, {P::text("FULL", "Long"), P::text("DESC", paragraphs(longLength))}));
  // One line, in a compressed record as a flood comes.
  records.push_back(P::compressed(
      P::record("BOOK", 0x802, {P::text("FULL", "Flood"), P::text("DESC", QByteArray(floodLength, 'a'))}), 9));
  P b;
  b.add(P::group("BOOK", 0, std::move(records)));
  return b.build();
}

class LongTextWindow : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    startExpertRoad(10);
  }
  void closeWindows() override { closeMainWithEditor(form, editor); }

  void start() {
    const QString file = mods.filePath(QStringLiteral("Data/Books.esp"));
    writeTestFile(file, booksPlugin());
    form = std::make_unique<TForm1>(program.path());
    editor = std::make_unique<TForm2>(form.get());
    form->setEditor(editor.get());
    form->show();
    form->loadEsp(file, false);
    ASSERT_EQ(currentMode, modeEsp);
  }
  // The entry whose source is length characters long, and its list.
  tSkyStr *entryOfLength(qsizetype length) {
    for (int t = 0; t < 3; ++t)
      for (const auto &sk : stringLists[size_t(t)])
        if (sk->gS.size() == length) {
          table = t;
          return sk.get();
        }
    return nullptr;
  }
  // A click on the string's row in the main window's list, then Enter.
  void openFromList(const tSkyStr *sk) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->PageControl1->setCurrentIndex(table);
    QTreeView *tree = form->skyTree(table);
    const QModelIndex row = form->lists->model(table)->indexOfNode(sk->pNode, 1);
    ASSERT_TRUE(row.isValid());
    tree->scrollTo(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    ASSERT_EQ(QApplication::focusWidget(), tree);
    QTest::keyClick(tree, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QCoreApplication::processEvents();
    ASSERT_EQ(focusedNode.fstring, sk);
    editor->Memo2->repaint();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->window(), editor.get());
    QTest::keyClick(target, k, mods);
  }
  static bool plain(QsciScintilla *memo) {
    const auto *lexer = qobject_cast<const tEditorLexer *>(memo->lexer());
    return lexer && lexer->isPlain();
  }
  // The style of the first character of the first "<Alias" of memo's text.
  static long styleOfFirstTag(QsciScintilla *memo) {
    const qsizetype at = memo->text().indexOf(QStringLiteral("<Alias"));
    if (at < 0)
      return -1;
    memo->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, long(at + 10));
    return memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, ulong(at)); // ASCII: bytes are units
  }

  std::unique_ptr<TForm1> form;
  std::unique_ptr<TForm2> editor;
  int table = 0;
};

} // namespace

TEST_F(LongTextWindow, TextsAreShownWholeWrappedUpToTheRoomAndCutPastWhatAMemoShows) {
  start();
  if (HasFatalFailure())
    return;
  const struct {
    qsizetype length;
    bool wrapped;
  } rows[] = {{bookLength, true}, {longLength, false}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.length);
    tSkyStr *sk = entryOfLength(r.length);
    ASSERT_NE(sk, nullptr);
    ASSERT_NO_FATAL_FAILURE(openFromList(sk));
    EXPECT_TRUE(editor->Memo1->text() == sk->gS);
    EXPECT_TRUE(editor->Memo2->text() == sk->gTrans);
    for (QsciScintilla *memo : {editor->Memo1, editor->Memo2}) {
      EXPECT_EQ(memo->wrapMode(), r.wrapped ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
      EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE), long(QsciScintillaBase::SC_CACHE_PAGE));
      EXPECT_EQ(plain(memo), !r.wrapped);
      EXPECT_EQ(styleOfFirstTag(memo),
                r.wrapped ? long(tEditorLexer::styleComment2) : long(tEditorLexer::styleIdentifier));
    }
    EXPECT_FALSE(editor->Memo2->isReadOnly());
  }

  // The book's translation edited, then undone: back to the text loaded, and no further.
  tSkyStr *book = entryOfLength(bookLength);
  ASSERT_NO_FATAL_FAILURE(openFromList(book));
  key(Qt::Key_X);
  EXPECT_FALSE(editor->Memo2->text() == book->gTrans);
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(editor->Memo2->text() == book->gTrans);
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(editor->Memo2->text() == book->gTrans);

  // Past what a memo shows: its start, read-only, and a line in the log that says so.
  tSkyStr *flood = entryOfLength(floodLength);
  ASSERT_NE(flood, nullptr);
  ASSERT_NO_FATAL_FAILURE(openFromList(flood));
  for (QsciScintilla *memo : {editor->Memo1, editor->Memo2}) {
    EXPECT_EQ(memo->text().size(), memoShowRoom);
    EXPECT_TRUE(memo->text() == flood->gS.left(memoShowRoom));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->wrapMode(), QsciScintilla::WrapNone);
  }
  EXPECT_TRUE(form->logText().contains(
      getResFmt(QStringLiteral("Fbk_EditorTextCut"), {floodLength, memoShowRoom})));
  // The length display measures the string's text, not what the memo shows of it.
  EXPECT_TRUE(editor->Label1->text().startsWith(QStringLiteral("%1/").arg(floodLength)))
      << editor->Label1->text().toStdString();
  // Committed as validated with Ctrl+Enter: the status changes, the text stays whole.
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(flood->gS.size(), floodLength);
  EXPECT_EQ(flood->gTrans.size(), floodLength);
  EXPECT_TRUE(flood->gTrans == flood->gS);
  EXPECT_TRUE(flood->has(sStrParam::validated));

  // A short string afterwards is editable and wrapped again.
  ASSERT_NO_FATAL_FAILURE(openFromList(book));
  EXPECT_FALSE(editor->Memo2->isReadOnly());
  EXPECT_EQ(editor->Memo2->wrapMode(), QsciScintilla::WrapWord);
  EXPECT_FALSE(plain(editor->Memo2));
}
