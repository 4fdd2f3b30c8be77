// The alias check, the length display, the diff view, the find commands and the highlighter.
#include "Lexm_editorFixture.h"
#include "core/Lexm_charDiff.h"
#include "editor/Lexm_findDialog.h"
#include "editor/Lexm_highlighter.h"
#include "support/Lexm_screenshot.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>

namespace {

class EditorChecks : public EditorTest {
protected:
  bool pageFlagged(int page) const {
    return form->PageControl1->tabIcon(page).pixmap(16).toImage() ==
           TForm2::pageIcon(true).pixmap(16).toImage();
  }
  // Each alias row as "source|translation|code|code".
  QStringList aliasRows() const {
    QStringList out;
    const QAbstractItemModel *m = form->AliasTree->model();
    for (int r = 0; m && r < m->rowCount(); ++r)
      out << QStringLiteral("%1|%2|%3|%4")
                 .arg(m->index(r, 0).data().toString(), m->index(r, 1).data().toString())
                 .arg(m->index(r, 0).data(Qt::UserRole).toInt())
                 .arg(m->index(r, 1).data(Qt::UserRole).toInt());
    return out;
  }
  QString diffText() const { return form->SynEditDiff->text(); }
};

TEST_F(EditorChecks, AliasRowsAndPageImage) {
  const struct {
    const char *source, *trans;
    QStringList rows;
    bool flagged;
  } cases[] = {
      {"Hello", "Salut", {}, false},
      {"<Alias=A> and <Alias=B>",
       "<Alias=B> et <Alias=A>",
       {"<Alias=A>|<Alias=B>|1|1", "<Alias=B>|<Alias=A>|1|1"},
       true},
      {"Take <Alias=Item>", "Prends-le", {"<Alias=Item>||2|1"}, true},
      {"Take <Alias=Item>", "Prends <alias=item>", {"<Alias=Item>|<alias=item>|1|1"}, false},
      {"Take it", "Prends <Alias=Item>", {"|<Alias=Item>|1|3"}, true},
      {"Take <Alias=Item>", "Prends <Alias=Item>", {"<Alias=Item>|<Alias=Item>|0|0"}, false},
  };
  tSkyStr *sk = add(0, QStringLiteral("x"), QStringLiteral("y"));
  open(sk);
  for (const auto &c : cases) {
    form->Memo1->setText(QString::fromUtf8(c.source));
    typeTranslation(QString::fromUtf8(c.trans)); // every change of the translation checks
    EXPECT_EQ(aliasRows(), c.rows) << c.source << " / " << c.trans;
    EXPECT_EQ(pageFlagged(pageAlias), c.flagged) << c.source << " / " << c.trans;
  }
}

// Texts of many tags: the rows stop at a thousand pairs; past the length a memo wraps, no rows
// are listed at all. The page's image compares every tag either way.
TEST_F(EditorChecks, AliasCheckOfManyTags) {
  auto tags = [](int count, int skipped) {
    QString t;
    for (int i = 0; i < count; ++i)
      if (i != skipped)
        t += QStringLiteral("<Alias=T%1> ").arg(i, 5, 10, QLatin1Char('0'));
    return t;
  };
  const struct {
    int count;
    qsizetype rows;
  } cases[] = {{3000, 1000}, {16000, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.count);
    // The translation lacks the last tag but one.
    tSkyStr *sk = add(0, tags(c.count, -1), tags(c.count, c.count - 2));
    ASSERT_EQ(sk->gS.size() > memoWrapRoom, c.rows == 0);
    open(sk);
    const QStringList rows = aliasRows();
    EXPECT_EQ(rows.size(), c.rows);
    if (!rows.isEmpty())
      EXPECT_EQ(rows.first(), QStringLiteral("<Alias=T00000>|<Alias=T00000>|0|0"));
    EXPECT_TRUE(pageFlagged(pageAlias));
  }
}

// A short text of more tags than a real one holds is shown plain, like a long text: no tag is
// coloured and no row listed, and the page's image still says whether the tags agree, at the
// key typed into it as at its opening. One tag fewer and it is highlighted and listed.
TEST_F(EditorChecks, ATextOfVeryManyTagsIsShownPlain) {
  // count tags; the last one named with another letter.
  auto tags = [](qsizetype count, QChar last) {
    QString t;
    for (qsizetype i = 0; i < count; ++i)
      t += QStringLiteral("<Alias=%1%2> ").arg(i + 1 == count ? last : u'T').arg(i, 5, 10, QLatin1Char('0'));
    return t;
  };
  auto styleAt = [](QsciScintilla *memo, qsizetype at) { // ASCII: bytes are units
    memo->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, long(at + 10));
    return memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, ulong(at));
  };
  const struct {
    qsizetype count;
    bool plain;
  } cases[] = {{memoMarkRoom, false}, {memoMarkRoom + 1, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.count);
    // The translation's last tag is not the source's: the two sides disagree.
    tSkyStr *sk = add(0, tags(c.count, u'T'), tags(c.count, u'X'));
    ASSERT_LT(sk->gS.size(), memoWrapRoom);
    open(sk);
    form->PageControl1->setCurrentIndex(pageAlias);
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_X);
    EXPECT_TRUE(translationShown() == sk->gTrans + QLatin1Char('x'));
    EXPECT_EQ(form->Memo2->wrapMode(), QsciScintilla::WrapWord);
    for (QsciScintilla *memo : {form->Memo1, form->Memo2})
      EXPECT_EQ(styleAt(memo, 0),
                c.plain ? long(tEditorLexer::styleIdentifier) : long(tEditorLexer::styleComment2));
    EXPECT_EQ(aliasRows().size(), c.plain ? 0 : 1000);
    EXPECT_TRUE(pageFlagged(pageAlias));
    // The last tag typed again as the source has it: both sides hold the same tags.
    const QString wrong = QStringLiteral("<Alias=X%1> x").arg(c.count - 1, 5, 10, QLatin1Char('0'));
    for (qsizetype i = 0; i < wrong.size(); ++i)
      key(Qt::Key_Backspace);
    const QString right = QStringLiteral("<Alias=T%1> ").arg(c.count - 1, 5, 10, QLatin1Char('0'));
    for (const QChar ch : right)
      QTest::keyClick(form->Memo2, ch.toLatin1());
    EXPECT_TRUE(translationShown() == sk->gS);
    EXPECT_FALSE(pageFlagged(pageAlias));
  }
}

TEST_F(EditorChecks, AliasRightClickInsertsTheSourceTagOnly) {
  tSkyStr *sk = add(0, QStringLiteral("Take it"), QStringLiteral("Prends <Alias=Item> vite"));
  open(sk);
  form->PageControl1->setCurrentIndex(pageAlias);
  form->Memo2->setSelection(0, 0, 0, 6);
  const QRect row = form->AliasTree->visualRect(form->AliasTree->model()->index(0, 0));
  QTest::mouseClick(form->AliasTree->viewport(), Qt::RightButton, {}, row.center());
  // The row has no source tag: the translator's selection stays.
  EXPECT_EQ(translationShown(), QStringLiteral("Prends <Alias=Item> vite"));
  EXPECT_EQ(form->Memo2->selectedText(), QStringLiteral("Prends"));

  tSkyStr *other = add(0, QStringLiteral("Take <Alias=Item>"), QStringLiteral("Prends le"));
  open(other);
  form->Memo2->setSelection(0, 7, 0, 9);
  const QRect row2 = form->AliasTree->visualRect(form->AliasTree->model()->index(0, 0));
  QTest::mouseClick(form->AliasTree->viewport(), Qt::LeftButton, {}, row2.center());
  EXPECT_EQ(translationShown(), QStringLiteral("Prends le")); // a left click does nothing
  QTest::mouseClick(form->AliasTree->viewport(), Qt::RightButton, {}, row2.center());
  EXPECT_EQ(translationShown(), QStringLiteral("Prends <Alias=Item>"));
}

TEST_F(EditorChecks, LengthDisplay) {
  const struct {
    tMainMode mode;
    int max;
    bool crAllowed;
    const char *text;
    const char *label;
    bool red, alert;
  } cases[] = {
      {modeEsp, 50, true, "12345678901234567890123456789012345678901234567890", "50/50 ", false, false},
      {modeEsp, 50, true, "123456789012345678901234567890123456789012345678901", "51/50 ", true, true},
      {modeEsp, 0, true, "123456789012345678901234567890123456789012345678901", "51/0 ", false, false},
      {modeEsp, 4, true, "ab\r\ncd", "6/4 ", true, true}, // a line break counts two
      {modeEsp, 0, false, "ab\ncd", "6/0 [!]", false, true},
      {modeStrings, 0, false, "one\r\ntwo", "8/0 [!]", false, true},
      {modeStrings, 0, false, "one line", "8/0 ", false, false},
  };
  tSkyStr *sk = add(0, QStringLiteral("a\r\nb"), QStringLiteral("y"));
  open(sk);
  const QColor plain = form->palette().color(QPalette::WindowText);
  for (const auto &c : cases) {
    currentMode = c.mode;
    form->CurrentMaxStringLength = c.max;
    form->CurrentCRState = c.crAllowed;
    typeTranslation(QString::fromUtf8(c.text));
    EXPECT_EQ(form->Label1->text(), QString::fromUtf8(c.label)) << c.text;
    EXPECT_EQ(form->Label1->palette().color(QPalette::WindowText) != plain, c.red) << c.text;
    const long gutter = form->Memo2->SendScintilla(
        QsciScintillaBase::SCI_STYLEGETBACK, static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER));
    EXPECT_EQ(gutter == 0xAAAAFF, c.alert) << c.text;
    const long marked =
        form->Memo2->SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, 1UL, static_cast<long>(0));
    EXPECT_EQ(marked > 0, !c.crAllowed && form->Memo2->lines() > 1) << c.text;
  }
  // Modes 6 and 7 measure nothing, and show nothing of the string measured before: no
  // figures, no red, no gutter alert.
  for (tMainMode mode : {modeMCMTranslate, modeScriptPex}) {
    currentMode = modeEsp;
    form->CurrentMaxStringLength = 4;
    form->CurrentCRState = false;
    typeTranslation(QStringLiteral("too long\r\nline"));
    ASSERT_EQ(form->Label1->text(), QStringLiteral("14/4 [!]"));
    currentMode = mode;
    typeTranslation(QStringLiteral("x\ny"));
    EXPECT_EQ(form->Label1->text(), QString()) << mode;
    EXPECT_EQ(form->Label1->palette().color(QPalette::WindowText), plain) << mode;
    const long gutter = form->Memo2->SendScintilla(
        QsciScintillaBase::SCI_STYLEGETBACK, static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER));
    EXPECT_NE(gutter, 0xAAAAFF) << mode;
  }
}

// A string of an interface file opened after a string of a table, as the main window opens it,
// then typed into: the length display never shows the table string's figures.
TEST_F(EditorChecks, AnInterfaceStringShowsNoLengthOfTheStringBefore) {
  tSkyStr *table = add(0, QStringLiteral("Steel Shield"), QStringLiteral("Bouclier d'acier"));
  tSkyStr *line = add(0, QStringLiteral("Guide"), QStringLiteral("Guide"));
  currentMode = modeStrings;
  open(table);
  ASSERT_EQ(form->Label1->text(), QStringLiteral("16/0 "));

  currentMode = modeMCMTranslate;
  open(line);
  EXPECT_EQ(form->Label1->text(), QString());
  form->Memo2->setFocus();
  QTest::keyClick(form->Memo2, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(form->Memo2, QStringLiteral(" du voyageur"));
  ASSERT_EQ(translationShown(), QStringLiteral("Guide du voyageur"));
  EXPECT_EQ(form->Label1->text(), QString());
  saveScreenshot(form.get(), QStringLiteral("editor-mcm-length.png"));
}

TEST_F(EditorChecks, AliasRowsHaveGridLines) {
  tSkyStr *sk = add(0, QStringLiteral("Give <Alias=Hero> the <Alias=Item>"),
                    QStringLiteral("Donne <Alias=Item> a <Alias=Hero> et <Alias=Gold>"));
  form->resize(916, 616);
  open(sk);
  form->PageControl1->setCurrentIndex(pageAlias);
  QCoreApplication::processEvents();
  const QImage shot = form->AliasTree->viewport()->grab().toImage();
  const QRgb line = form->AliasTree->palette().color(QPalette::Mid).rgb();
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 2; ++column) {
      const QRect cell = form->AliasTree->visualRect(form->AliasTree->model()->index(row, column));
      EXPECT_EQ(shot.pixel(cell.right(), cell.center().y()), line) << row << "," << column;
      EXPECT_EQ(shot.pixel(cell.center().x(), cell.bottom()), line) << row << "," << column;
      EXPECT_NE(shot.pixel(cell.center().x(), cell.top() + 2), line) << row << "," << column;
    }
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/editor-alias.png")));
}

TEST_F(EditorChecks, DiffSourcesAndDirection) {
  tSkyStr *sk = add(0, QStringLiteral("cat"), QStringLiteral("chat"));
  open(sk);
  EXPECT_EQ(diffText(), QStringLiteral("Fbk_DiffViewer")); // no pair, no candidate
  form->backupOriginalSourceString = QStringLiteral("kept");
  form->getDiff(QString());
  EXPECT_EQ(form->backupOriginalSourceString, QStringLiteral("kept"));

  focusedNode.bestLDString = QStringLiteral("cut");
  form->getDiff(QString());
  EXPECT_TRUE(focusedNode.bestLDString.isEmpty()); // it serves once
  EXPECT_EQ(form->backupOriginalSourceString, QStringLiteral("cut"));
  const QString first = diffText();
  EXPECT_TRUE(first.endsWith(QStringLiteral("cat"))) << first.toStdString(); // inverted: text 2 is the source
  // The modified character is styled as a modify, the others as matches.
  const long end = form->SynEditDiff->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  EXPECT_EQ(form->SynEditDiff->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                             static_cast<unsigned long>(end - 2)),
            int(TChangeKind::ckModify));
  EXPECT_EQ(form->SynEditDiff->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                             static_cast<unsigned long>(end - 1)),
            int(TChangeKind::ckNone));

  form->InvertSourceDest1->trigger();
  EXPECT_FALSE(form->InvertSourceDest1->isChecked());
  EXPECT_TRUE(diffText().endsWith(QStringLiteral("cut")));
  form->InvertSourceDest1->trigger();
  EXPECT_EQ(diffText(), first);
}

// A text past the length a memo wraps is not compared character by character: the view says
// so, once, whichever side is long.
TEST_F(EditorChecks, DiffOfALongText) {
  const QString longText(memoWrapRoom + 1, u'a');
  const QString shortText = QStringLiteral("aaa");
  const struct {
    QString source, other;
  } cases[] = {{longText, shortText}, {shortText, longText}};
  for (const auto &c : cases) {
    tSkyStr *sk = add(0, c.source, QStringLiteral("x"));
    open(sk);
    form->getDiff(c.other);
    EXPECT_EQ(diffText(), QStringLiteral("Fbk_DiffTooLong"));
    EXPECT_EQ(form->backupOriginalSourceString.size(), c.other.size());
  }
}

TEST_F(EditorChecks, DiffStylesMultiByteRuns) {
  tSkyStr *sk = add(0, QStringLiteral("été"), QStringLiteral("x"));
  open(sk);
  form->getDiff(QStringLiteral("éta"));
  const QByteArray all = form->SynEditDiff->text().toUtf8();
  const long end = long(all.size());
  // "ét" match, then "é" over "a": the last character (2 bytes) is one modify run.
  EXPECT_EQ(form->SynEditDiff->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                             static_cast<unsigned long>(end - 1)),
            int(TChangeKind::ckModify));
  EXPECT_EQ(form->SynEditDiff->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                             static_cast<unsigned long>(end - 3)),
            int(TChangeKind::ckNone));
}

// ---- find ------------------------------------------------------------------------------

TEST_F(EditorChecks, FindHistoryAndNotFound) {
  tSkyStr *sk = add(0, QStringLiteral("x"), QStringLiteral("one Two one"));
  open(sk);
  form->ssearchHistory = QStringLiteral("a\r\nb\r\nTWO\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni");
  onNextModal([](QDialog *d) {
    auto *f = qobject_cast<TFormsText *>(d);
    f->cbSearchText->setEditText(QStringLiteral("two"));
    f->memoButtons[1]->setChecked(true);
    f->reject(); // any way of closing searches
  });
  form->ToolButton1Click();
  EXPECT_EQ(form->ssearchHistory, QStringLiteral("two\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni"));
  EXPECT_EQ(form->ssearchText, QStringLiteral("two"));
  EXPECT_TRUE(form->ToolButton2->isEnabled());
  EXPECT_EQ(form->Memo2->selectedText(), QStringLiteral("Two")); // case ignored, from the start

  onNextModal([](QDialog *d) {
    qobject_cast<TFormsText *>(d)->cbSearchText->setEditText(QStringLiteral("one"));
    d->accept();
  });
  form->ToolButton1Click();
  EXPECT_EQ(form->ssearchHistory.split(QStringLiteral("\r\n")).size(), 10); // the 11th went
  form->ToolButton2Click();
  int line = 0, index = 0;
  form->Memo2->getCursorPosition(&line, &index);
  EXPECT_EQ(index, 11);
  host.dialogs.clear();
  form->ToolButton2Click(); // after the last match
  ASSERT_EQ(host.dialogs.size(), 1);
  EXPECT_EQ(host.dialogs[0].text, QStringLiteral("NoResult"));
  EXPECT_FALSE(form->Memo2->hasSelectedText());
  form->Memo2->getCursorPosition(&line, &index);
  EXPECT_EQ(index, 11);
  form->ToolButton4Click(); // backwards: the last "one"
  EXPECT_EQ(form->Memo2->selectedText(), QStringLiteral("one"));
  form->ToolButton4Click();
  form->ToolButton4Click(); // none before the first: collapses to its start
  EXPECT_FALSE(form->Memo2->hasSelectedText());
  form->Memo2->getCursorPosition(&line, &index);
  EXPECT_EQ(index, 0);
}

// ---- the highlighter -------------------------------------------------------------------

QString tokens(const QString &line, TRangeState &range) {
  std::vector<rHlToken> out;
  range = scanHighlightLine(line, range, out);
  QString s;
  for (const rHlToken &t : out)
    s += QStringLiteral("%1:%2 ").arg("CBIKNSTU"[int(t.kind)]).arg(line.mid(t.start, t.length));
  s.chop(1); // the last separator
  return s;
}

TEST(Highlighter, TokenTable) {
  const struct {
    const char *line;
    TRangeState in, out;
    const char *tokens;
  } cases[] = {
      {"Hi <Alias=Name> you", TRangeState::rsUnKnown, TRangeState::rsUnKnown,
       "I:Hi S:  C:< C:Alias=Name> S:  I:you"},
      {"a <open", TRangeState::rsUnKnown, TRangeState::rshtmlComment, "I:a S:  C:< C:open"},
      {"still> b", TRangeState::rshtmlComment, TRangeState::rsUnKnown, "C:still> S:  I:b"},
      {"x\r\n", TRangeState::rshtmlComment, TRangeState::rshtmlComment, "C:x S:\r\n"},
      {"[note] \"q\"", TRangeState::rsUnKnown, TRangeState::rsUnKnown, "B:[ B:note] S:  T:\" T:q\""},
      {"SkyRim skyrims skyrim_2", TRangeState::rsUnKnown, TRangeState::rsUnKnown,
       "K:SkyRim S:  I:skyrims S:  I:skyrim_2"},
      {"9 é,", TRangeState::rsUnKnown, TRangeState::rsUnKnown, "U:9 S:  U:é U:,"},
  };
  for (const auto &c : cases) {
    TRangeState r = c.in;
    EXPECT_EQ(tokens(QString::fromUtf8(c.line), r), QString::fromUtf8(c.tokens)) << c.line;
    EXPECT_EQ(r, c.out) << c.line;
  }
}

TEST_F(EditorChecks, HighlighterStylesTheMemos) {
  tSkyStr *sk = add(0, QStringLiteral("été <Alias=Ñame> x\r\n<open\r\nstill> y"), QStringLiteral("z"));
  open(sk);
  QsciScintilla *m = form->Memo1;
  m->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
  const QByteArray text = m->text().toUtf8();
  auto styleAt = [&](const char *what) {
    const int pos = int(text.indexOf(what));
    return int(m->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
  };
  EXPECT_EQ(styleAt("<Alias"), tEditorLexer::styleComment2);
  EXPECT_EQ(styleAt("me>"), tEditorLexer::styleComment2); // after a two-byte letter
  EXPECT_EQ(styleAt(" x"), tEditorLexer::styleSpace);
  EXPECT_EQ(styleAt("still"), tEditorLexer::styleComment2); // the open tag carried over
  EXPECT_EQ(styleAt(" y"), tEditorLexer::styleSpace);
  // The chosen font on every style, the tags still bold.
  synFont = QStringLiteral("DejaVu Sans Mono");
  form->applyEditorFont();
  auto *lexer = qobject_cast<tEditorLexer *>(m->lexer());
  ASSERT_NE(lexer, nullptr);
  EXPECT_EQ(lexer->font(tEditorLexer::styleString).family(), synFont);
  EXPECT_TRUE(lexer->font(tEditorLexer::styleComment2).bold());
  EXPECT_NE(form->Memo2->lexer(), lexer); // one per memo
}

} // namespace
