// The script listing page with a real script: the listing after the load, folds by mouse
// clicks on the fold signs with the top line kept, the gutter jump, and the search from the
// box, its buttons, the timer and a focus change in the STRINGS list.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "papyrus/Lexm_papyrusScanner.h"
#include "papyrus/Lexm_pexListing.h"
#include "papyrus/Lexm_pexShownText.h"
#include "papyrus/Lexm_scriptPex.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_pexBuilder.h"
#include "support/Lexm_testFiles.h"
#include "support/Lexm_testPaths.h"

#include "papyrus/view/Lexm_pexListingView.h"
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

namespace {

class ScriptListing : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    REQUIRE_TEST_DATA(); // most listings here are of real scripts
    startWindow();
  }
  void startWindow() {
    writePrefs("lexmexpertMode=0\r\n");
    const QString folder = mods.filePath(QStringLiteral("Data/Scripts"));
    QDir().mkpath(folder);
    form.reset(); // a window holds its program folder until it is gone
    form = std::make_unique<tQuietScriptForm>(program.path());
    startWatchdog(100);
    form->resize(1000, 800);
    form->show();
    view = form->SynEdit1;
  }
  void closeWindows() override { form.reset(); }

  void load(const char *name) {
    const QString path = mods.filePath(QStringLiteral("Data/Scripts/")) + QLatin1String(name);
    QFile::remove(path); // a script loaded again
    ASSERT_TRUE(QFile::copy(testDataDir() + QStringLiteral("/pex/campfire/") + QLatin1String(name), path))
        << name;
    loadPath(path);
  }
  void loadPath(const QString &path) {
    tFakeHost fake;
    fake.answerAllWith(mrYes);
    form->loadPex(path, false);
    ASSERT_EQ(currentMode, modeScriptPex);
    form->pagecontrol2->setCurrentIndex(lowerPageScript);
    QApplication::processEvents();
  }
  QString line(int n) const { return pexLineText(view, n); }
  const tpexFeedbackData &feedback() const { return form->scriptData()->pexFeedback; }
  // The first line (from 1) equal to text, 0 when none.
  int lineOf(const QString &text) const {
    for (int n = 1; n <= view->lines(); ++n)
      if (line(n) == text)
        return n;
    return 0;
  }
  // A mouse move, then a press, over column (from 1) of line (from 1), as a user clicks.
  void clickAt(int n, int column, Qt::MouseButton button = Qt::LeftButton) {
    view->ensureLineVisible(n - 1);
    const long pos = view->positionFromLineIndex(n - 1, column - 1);
    const QPoint p(int(view->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)) + 2,
                   int(view->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) + 2);
    QTest::mouseMove(view->viewport(), p);
    QMouseEvent move(QEvent::MouseMove, p, view->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mousePress(view->viewport(), button, Qt::NoModifier, p);
    QTest::mouseRelease(view->viewport(), button, Qt::NoModifier, p);
  }
  void expectOneLinePerRecord() const { EXPECT_EQ(size_t(view->lines()), feedback().LineList.size()); }
  // A click on the row of text in the STRINGS list; false when no row holds it.
  bool clickRowOf(const QString &text) {
    QTreeView *tree = form->skyTree(0);
    tStringTreeModel *m = form->lists->model(0);
    for (int r = 0; r < m->rowCount(); ++r) {
      const QModelIndex cell = m->index(r, 1);
      if (m->entry(cell) && m->entry(cell)->gS == text) {
        tree->scrollTo(cell);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(cell).center());
        return true;
      }
    }
    return false;
  }
  int caretLine() const {
    int l = 0, i = 0;
    view->getCursorPosition(&l, &i);
    return l + 1;
  }

  std::unique_ptr<tQuietScriptForm> form;
  QsciScintilla *view = nullptr;
};

TEST_F(ScriptListing, RealScriptFoldsJumpsAndKeepsTheTopLine) {
  load("_Frost_FallbackReceiverMain.pex");
  ASSERT_EQ(view->lines(), 52);
  expectOneLinePerRecord();
  EXPECT_TRUE(view->isReadOnly());
  EXPECT_EQ(line(20),
            QStringLiteral("[-]\t function String GetState()  {Function that returns the current state}"));
  EXPECT_EQ(line(31), QStringLiteral("\t\tif not ::temp0 then jump 6"));
  EXPECT_EQ(pexTopLine(view), 1);

  // Gutter beside line 31: bookmark 0 at the caret, then line 37.
  view->setCursorPosition(2, 0);
  form->SynEdit1GutterClick(31);
  EXPECT_EQ(caretLine(), 37);
  EXPECT_TRUE(line(37).startsWith(QStringLiteral("\t\t::temp3 = asEventName == \"")));
  EXPECT_EQ(view->markerFindNext(0, 1), 2);
  form->SynEdit1GutterClick(20); // no jump on this line
  EXPECT_EQ(caretLine(), 37);

  // Fold the function GetState by a click on its sign, keeping the top line.
  pexSetTopLine(view, 15);
  const int top = pexTopLine(view);
  clickAt(20, 2);
  EXPECT_EQ(line(20),
            QStringLiteral("[+]\t function String GetState()  {Function that returns the current state}"));
  EXPECT_EQ(line(21), QString());
  EXPECT_LT(view->lines(), 52);
  expectOneLinePerRecord();
  EXPECT_EQ(pexTopLine(view), top);
  clickAt(20, 4); // beside the sign: nothing
  EXPECT_TRUE(line(20).startsWith(QStringLiteral("[+]")));
  clickAt(20, 1, Qt::RightButton); // any button unfolds
  EXPECT_EQ(view->lines(), 52);
  EXPECT_EQ(pexTopLine(view), top);

  // The variables of every object at once; the first click folds them.
  const int vars =
      lineOf(QStringLiteral("[-]vars [count: %1]").arg(form->scriptData()->pexObjects[0]->variables.size()));
  ASSERT_GT(vars, 0);
  pexSetTopLine(view, 1);
  clickAt(vars, 3);
  EXPECT_FALSE(feedback().varOpen);
  EXPECT_TRUE(line(vars).startsWith(QStringLiteral("[+]vars")));
  expectOneLinePerRecord();
  clickAt(vars, 3);
  EXPECT_EQ(view->lines(), 52);
  form->TabSheet10Show();
  EXPECT_EQ(form->pexLogCursorLine, 0);
}

TEST_F(ScriptListing, DocStringsWithLineBreaksKeepOneLinePerRecord) {
  load("CampTent.pex");
  EXPECT_EQ(view->lines(), 3877);
  expectOneLinePerRecord();
  load("_Frost_InspectEquipment.pex");
  EXPECT_EQ(view->lines(), 807);
  expectOneLinePerRecord();
  // Folding a state far down still lands on its own line.
  int state = 0;
  for (int n = view->lines(); n >= 1 && !state; --n)
    if (line(n).startsWith(QStringLiteral("[-]state: ")))
      state = n;
  ASSERT_GT(state, 0);
  form->SynEdit1MouseCursor(1, state);
  form->SynEdit1MouseDown();
  EXPECT_TRUE(line(state).startsWith(QStringLiteral("[+]state: ")));
  expectOneLinePerRecord();
}

TEST_F(ScriptListing, SearchFromTheBoxButtonsTimerAndList) {
  load("_Frost_FallbackReceiverMain.pex");
  tFakeHost fake;
  QLineEdit *box = form->ButtonedEdit3;
  // Typing restarts the timer; it searches from the top.
  box->setText(QStringLiteral("temp"));
  EXPECT_TRUE(form->TimerSearchPex->isActive());
  form->TimerSearchPexTimer();
  EXPECT_FALSE(form->TimerSearchPex->isActive());
  int lf, xf, lt, xt;
  view->getSelection(&lf, &xf, &lt, &xt);
  const int firstHit = lf + 1;
  EXPECT_TRUE(line(firstHit).contains(QStringLiteral("temp"), Qt::CaseInsensitive));

  // Whole words: "::temp0" holds the word temp0; next and previous walk its hits.
  box->setText(QStringLiteral("TEMP0"));
  form->ButtonedEdit3LeftButtonClick();
  view->getSelection(&lf, &xf, &lt, &xt);
  const int first = lf + 1;
  ASSERT_GT(first, 0);
  form->ToolButton37Click();
  view->getSelection(&lf, &xf, &lt, &xt);
  const int second = lf + 1;
  EXPECT_GE(second, first);
  EXPECT_NE(std::make_pair(second, xf), std::make_pair(first, 0));
  form->ToolButton38Click();
  view->getSelection(&lf, &xf, &lt, &xt);
  EXPECT_EQ(lf + 1, first);
  EXPECT_TRUE(fake.dialogs.isEmpty());
  form->ToolButton38Click(); // no earlier hit: collapsed to the start, the notice
  EXPECT_FALSE(view->hasSelectedText());
  EXPECT_EQ(caretLine(), first);
  ASSERT_EQ(fake.dialogs.size(), 1);
  EXPECT_EQ(fake.dialogs[0].flags & mbNotice, mbNotice);

  // Blanks only: nothing at all.
  box->setText(QStringLiteral("   "));
  form->TimerSearchPexTimer();
  EXPECT_EQ(fake.dialogs.size(), 1);
  // A leading blank is searched with the blank: " endState" is there, " objectName" is not.
  box->setText(QStringLiteral(" endState"));
  form->TimerSearchPexTimer();
  EXPECT_TRUE(view->hasSelectedText());
  box->setText(QStringLiteral(" objectName"));
  form->TimerSearchPexTimer();
  EXPECT_EQ(fake.dialogs.size(), 2);

  // The clear button empties the box and the timer then finds it empty.
  QAction *clear = box->findChild<QAction *>(QStringLiteral("ButtonedEdit3Clear"));
  ASSERT_TRUE(clear);
  clear->trigger();
  EXPECT_TRUE(box->text().isEmpty());
  EXPECT_TRUE(form->TimerSearchPex->isActive());

  // A focus change in the STRINGS list searches its text as a whole word from the top.
  QTreeView *tree = form->skyTree(0);
  tStringTreeModel *m = form->lists->model(0);
  int row = -1;
  for (int r = 0; r < m->rowCount() && row < 0; ++r)
    if (m->entry(m->index(r, 1)) && m->entry(m->index(r, 1))->gS == QStringLiteral("Frost_StopFrostfall"))
      row = r;
  ASSERT_GE(row, 0);
  view->setCursorPosition(view->lines() - 1, 0);
  tree->selectionModel()->setCurrentIndex(m->index(row, 1),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(box->text(), QStringLiteral("Frost_StopFrostfall"));
  EXPECT_FALSE(form->TimerSearchPex->isActive());
  EXPECT_EQ(view->selectedText(), QStringLiteral("Frost_StopFrostfall"));
  int l0, x0, l1, x1;
  view->getSelection(&l0, &x0, &l1, &x1);
  EXPECT_EQ(l0 + 1, lineOf(QStringLiteral("\t\t::temp3 = asEventName == \"Frost_StopFrostfall\"")));
}

// Texts built by concatenation begin or end with a blank or a sign; a click on their row
// finds each between its quotes and selects the text itself. A name, never quoted in the
// listing, is still found as a word.
TEST_F(ScriptListing, AClickedStringIsFoundWhateverItsEdges) {
  load("CampPerkNodeController.pex");
  tFakeHost fake;
  for (const char *text : {"(Init/Attach) Found invalid Campfire perk node controller ", ". Cleaning up.",
                           " removed.", " (parent campfire "}) {
    SCOPED_TRACE(text);
    const QString s = QString::fromLatin1(text);
    ASSERT_TRUE(clickRowOf(s));
    EXPECT_EQ(form->ButtonedEdit3->text(), s);
    EXPECT_EQ(view->selectedText(), s);
    int l0, x0, l1, x1;
    view->getSelection(&l0, &x0, &l1, &x1);
    EXPECT_TRUE(line(l0 + 1).contains(u'"' + s + u'"'));
  }
  ASSERT_TRUE(clickRowOf(QStringLiteral("GetFuture")));
  EXPECT_EQ(view->selectedText(), QStringLiteral("GetFuture"));
  EXPECT_TRUE(fake.dialogs.isEmpty());
}

// A string longer than the listing shows is found by the start the listing shows of it.
TEST_F(ScriptListing, AClickedLongStringIsFoundByWhatTheListingShows) {
  QByteArray longText;
  while (longText.size() < 3 * pexShownTextMax)
    longText += "A long message for the player. ";
  tPexBuilder b;
  tPexObjectDef o;
  tPexFuncDef f;
  f.name = "Show";
  f.locals = {{"::temp0", "Bool"}};
  f.code = {{15, {tPexValueDef::id("::temp0"), tPexValueDef::str(longText), tPexValueDef::str("short")}}};
  o.states.push_back({"", {f}});
  b.objects.push_back(o);
  const QString path = mods.filePath(QStringLiteral("Data/Scripts/Long.pex"));
  writeTestFile(path, b.build());
  ASSERT_NO_FATAL_FAILURE(loadPath(path));
  tFakeHost fake;
  const QString text = QString::fromLatin1(longText);
  ASSERT_TRUE(clickRowOf(text));
  EXPECT_EQ(view->selectedText(), pexShownText(text));
  EXPECT_TRUE(fake.dialogs.isEmpty());
}

} // namespace

namespace {

TEST_F(ScriptListing, EveryRealScriptIsHighlighted) {
  ASSERT_TRUE(view->lexer());
  EXPECT_STREQ(view->lexer()->language(), "pex");
  EXPECT_EQ(view->lexer()->description(tkword3), QStringLiteral("word3"));
  EXPECT_EQ(view->lexer()->description(tkUnknown), QStringLiteral("Unknown"));
  const QStringList files =
      QDir(testDataDir() + QStringLiteral("/pex/campfire")).entryList({QStringLiteral("*.pex")}, QDir::Files);
  for (const QString &name : files) {
    load(name.toUtf8().constData());
    // The view holds the listing as generated, wrapped, character for character.
    tPexScript own;
    ASSERT_TRUE(pexLoadFile(own, testDataDir() + QStringLiteral("/pex/campfire/") + name, {}));
    QStringList lines;
    pexGenerateListing(own, lines);
    EXPECT_EQ(view->text(), lines.join(u'\n')) << name.toStdString();
    EXPECT_EQ(view->wrapMode(), QsciScintilla::WrapWord);
    const long length = view->length();
    view->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    // The last byte is styled, and "objectName"'s line carries no open range.
    EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), length) << name.toStdString();
  }
  // A state header: "[" opens Comment3, the event name is word3.
  load("_Frost_FallbackReceiverMain.pex");
  view->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
  const int l = lineOf(QStringLiteral("\t\tself.onBeginState()"));
  ASSERT_GT(l, 0);
  const long pos = view->positionFromLineIndex(l - 1, 7);
  EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, ulong(pos)), long(tkword3));
}

} // namespace

namespace {

using V = tPexValueDef;

// Scripts built to fill the listing's room: what the view costs to show them stays near what
// the view shows, and the listing still reads as it should.
class HostileScriptListing : public ScriptListing {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (!HasFatalFailure())
      startWindow();
  }
  void loadBuilt(const QByteArray &bytes) {
    const QString path = mods.filePath(QStringLiteral("Data/Scripts/Built.pex"));
    writeTestFile(path, bytes);
    ASSERT_NO_FATAL_FAILURE(loadPath(path));
    view->repaint();
    QApplication::processEvents();
  }
  long styledTo() const { return view->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED); }
  // Only the lines on screen keep their layouts, whatever the wrapping: one per line of the
  // document takes some ten bytes a character and is walked at each styling step.
  void expectLayoutsOfOnePage() const {
    EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE),
              long(QsciScintillaBase::SC_CACHE_PAGE));
  }
  // One object whose function F compares the string 65,535 times.
  static QByteArray comparesOf(const QByteArray &text) {
    tPexBuilder b;
    tPexObjectDef o;
    tPexFuncDef f;
    f.name = "F";
    f.locals = {{"::temp0", "Bool"}};
    for (int i = 0; i < 65535; ++i)
      f.code.push_back({15, {V::id("::temp0"), V::str(text), V::id("a")}});
    o.states.push_back({"", {f}});
    b.objects.push_back(o);
    return b.build();
  }
};

// Long lines up to the listing's room: shown unwrapped, styled only as far as they come into
// view, cut at the end; a click on the string in the list still finds it; folding the function
// away leaves a short listing, wrapped again.
TEST_F(HostileScriptListing, ALongListingIsShownUnwrappedAndStyledAsScrolled) {
  QByteArray text;
  while (text.size() < 2 * pexShownTextMax)
    text += "A message far too long for one line. ";
  ASSERT_NO_FATAL_FAILURE(loadBuilt(comparesOf(text)));
  expectOneLinePerRecord();
  EXPECT_EQ(line(view->lines()), pexCutLine());
  EXPECT_EQ(view->wrapMode(), QsciScintilla::WrapNone);
  expectLayoutsOfOnePage();
  const long length = view->length();
  EXPECT_GT(length, 4L * 1000 * 1000);
  EXPECT_LT(styledTo(), length / 100);

  pexSetTopLine(view, view->lines());
  view->repaint();
  EXPECT_EQ(styledTo(), length);
  const int function = lineOf(QStringLiteral("[-]\t function F()  "));
  ASSERT_GT(function, 0);
  EXPECT_EQ(line(function + 2), QStringLiteral("\t\t::temp0 = \"") + pexShownText(QString::fromLatin1(text)) +
                                    QStringLiteral("\" == a"));

  tFakeHost fake;
  ASSERT_TRUE(clickRowOf(QString::fromLatin1(text)));
  EXPECT_EQ(view->selectedText(), pexShownText(QString::fromLatin1(text)));
  EXPECT_TRUE(fake.dialogs.isEmpty());

  view->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0UL); // the found string scrolled right
  clickAt(function, 2);
  EXPECT_TRUE(line(function).startsWith(QStringLiteral("[+]")));
  expectOneLinePerRecord();
  EXPECT_NE(line(view->lines()), pexCutLine());
  EXPECT_EQ(view->wrapMode(), QsciScintilla::WrapWord);
  expectLayoutsOfOnePage();
}

// Many short lines stay wrapped, as a real script's: their layouts are kept for the screen
// only, so that styling the rest of the listing does not walk one per line at each step.
TEST_F(HostileScriptListing, ManyShortLinesStayWrappedWithLayoutsOfOnePage) {
  ASSERT_NO_FATAL_FAILURE(loadBuilt(comparesOf("s")));
  expectOneLinePerRecord();
  EXPECT_GT(view->lines(), 65535);
  EXPECT_EQ(view->wrapMode(), QsciScintilla::WrapWord);
  expectLayoutsOfOnePage();
  pexSetTopLine(view, view->lines());
  view->repaint();
  EXPECT_EQ(styledTo(), view->length());
  EXPECT_EQ(line(view->lines()), QStringLiteral("   endState"));
}

// Calls that each pass one long string fill the room with lines of the shortened text: the
// view, filled as the lines are made, holds the listing as generated, cut at the room's end,
// unwrapped; and the page shows it the same way again after a fold click.
TEST_F(HostileScriptListing, CallsPassingOneLongStringListAsGenerated) {
  QByteArray text;
  for (int i = 0; text.size() < 60000; ++i)
    text += "Word" + QByteArray::number(i % 97) + ' ';
  tPexBuilder b;
  tPexObjectDef o;
  tPexFuncDef f;
  f.name = "F";
  for (int i = 0; i < 40000; ++i)
    f.code.push_back({23, {V::id("Show"), V::id("Debug"), V::id("::NoneVar"), V::integer(1), V::str(text)}});
  o.states.push_back({"", {f}});
  b.objects.push_back(o);
  const QByteArray bytes = b.build();
  ASSERT_NO_FATAL_FAILURE(loadBuilt(bytes));

  tPexScript own;
  ASSERT_TRUE(pexLoadFile(own, mods.filePath(QStringLiteral("Data/Scripts/Built.pex")), {}));
  QStringList lines;
  pexGenerateListing(own, lines);
  ASSERT_EQ(lines.last(), pexCutLine());
  const QString expected = lines.join(u'\n');
  EXPECT_TRUE(view->text() == expected) << view->text().size() << " against " << expected.size();
  expectOneLinePerRecord();
  EXPECT_EQ(view->wrapMode(), QsciScintilla::WrapNone);
  expectLayoutsOfOnePage();
  const int function = lineOf(QStringLiteral("[-]\t function F()  "));
  ASSERT_GT(function, 0);
  EXPECT_TRUE(line(function + 2).contains(u'"' + pexShownText(QString::fromLatin1(text)) + u'"'))
      << line(function + 2).left(80).toStdString();

  // Folded and opened again: the same listing, from the top line it had.
  clickAt(function, 2);
  EXPECT_TRUE(line(function).startsWith(QStringLiteral("[+]")));
  clickAt(function, 2);
  EXPECT_TRUE(view->text() == expected);
  EXPECT_EQ(view->wrapMode(), QsciScintilla::WrapNone);
  EXPECT_TRUE(view->isReadOnly());
}

} // namespace
