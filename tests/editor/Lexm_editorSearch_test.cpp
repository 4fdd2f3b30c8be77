// The "Search" page and the word-suggestion strip.
#include "Lexm_editorFixture.h"
#include "core/Lexm_sortedLists.h"

#include "support/Lexm_paintedText.h"
#include "support/Lexm_screenshot.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <optional>

namespace {

class EditorSearch : public EditorTest {
protected:
  tSkyStr *dict(int table, const QString &source, const QString &trans) {
    auto e = tSkyStr::init(source, trans, table, quint32(vocabLists[size_t(table)].size() + 1), 99, {}, {},
                           nullptr, true);
    tSkyStr *p = e.get();
    vocabLists[size_t(table)].push_back(std::move(e));
    if (table == 0 && p->has(sStrInternalParam::isOneWord))
      oneWordVocab.push_back(p);
    return p;
  }
  tStringTreeModel *rows() const { return qobject_cast<tStringTreeModel *>(form->searchTree->model()); }
  QStringList rowSources() const {
    QStringList out;
    for (int r = 0; r < rows()->rowCount(); ++r)
      out << rows()->entry(rows()->index(r, 0))->gS;
    return out;
  }
  void searchFor(const QString &text) {
    form->PageControl1->setCurrentIndex(pageSearch);
    form->Edit1->setText(text);
    form->search();
  }
  QStringList strip() const {
    QStringList out;
    for (int i = 0; i < form->ListBox1->count(); ++i)
      out << form->ListBox1->item(i)->text();
    return out;
  }
  // A click in the source on the character at index of its first line, as the translator
  // picks a word.
  void clickSource(int index) {
    QsciScintilla *memo = form->Memo1;
    const long at = memo->positionFromLineIndex(0, index);
    const long x = memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, at);
    const long y = memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at);
    const QPoint onWord(int(x) + 3, int(y + memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL) / 2));
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, onWord);
  }
};

TEST_F(EditorSearch, WhatTheSearchFinds) {
  dict(0, QStringLiteral("Iron Sword"), QStringLiteral("Epee de fer"));
  dict(0, QStringLiteral("Steel sword"), QStringLiteral("Epee d'acier"));
  dict(1, QStringLiteral("The sword book"), QStringLiteral("Le livre"));
  dict(2, QStringLiteral("A SWORD here"), QStringLiteral("Une epee"));
  tSkyStr *current = add(1, QStringLiteral("x"), QStringLiteral("y"));
  const struct {
    const char *text;
    bool inSource, currentOnly, withString;
    int activeTable;
    QStringList sources;
  } cases[] = {
      {"sw", true, false, true, 0, {}}, // two characters: nothing
      {"SWORD",
       true,
       false,
       true,
       0,
       {"Iron Sword", "Steel sword", "The sword book", "A SWORD here"}}, // tables 0, 1, 2 in order
      {"sword", true, true, true, 0, {"The sword book"}},                // the current string's table
      {"sword", true, true, false, 2, {"A SWORD here"}},                 // none current: the active page's
      {"sword", false, false, true, 0, {}},                              // only in sources
      {"epee d", false, false, true, 0, {"Iron Sword", "Steel sword"}},  // in translations, no trim
  };
  for (const auto &c : cases) {
    focusedNode.fstring = c.withString ? current : nullptr;
    link.activeTable = c.activeTable;
    (c.inSource ? form->ToolButton3 : form->ToolButton8)->setChecked(true);
    form->ToolButton9->setChecked(c.currentOnly);
    searchFor(QLatin1String(c.text));
    EXPECT_EQ(rowSources(), c.sources) << c.text;
  }
}

TEST_F(EditorSearch, SearchesOnlyOnItsPage) {
  dict(0, QStringLiteral("Iron Sword"), QStringLiteral("Epee de fer"));
  form->PageControl1->setCurrentIndex(pageDiff);
  form->Edit1->setText(QStringLiteral("iron"));
  QTest::qWait(350); // the timer fires, the page is hidden
  EXPECT_EQ(rows()->rowCount(), 0);
  form->PageControl1->setCurrentIndex(pageSearch);
  EXPECT_EQ(rowSources(), QStringList{QStringLiteral("Iron Sword")});
  // Typing waits for the timer; the timer searches.
  form->Edit1->setText(QStringLiteral("xyz"));
  EXPECT_EQ(rows()->rowCount(), 1);
  QTest::qWait(350);
  EXPECT_EQ(rows()->rowCount(), 0);
  // While a job runs the timer does nothing.
  form->Edit1->setText(QStringLiteral("iron"));
  isIdle = false;
  QTest::qWait(350);
  isIdle = true;
  EXPECT_EQ(rows()->rowCount(), 0);
}

TEST_F(EditorSearch, RowsShowAndGiveTheirTexts) {
  tSkyStr *e = dict(0, QStringLiteral("Iron Sword"), QStringLiteral("Epee <Alias=Hero>"));
  tSkyStr *sk = add(0, QStringLiteral("A steel sword"), QStringLiteral("old"));
  open(sk);
  searchFor(QStringLiteral("iron"));
  ASSERT_EQ(rows()->rowCount(), 1);
  form->searchTree->setCurrentIndex(rows()->index(0, vtColTrans));
  EXPECT_EQ(form->Memo3->text(), e->gTrans);
  form->searchTree->setCurrentIndex(rows()->index(0, vtColSource));
  EXPECT_EQ(form->Memo3->text(), e->gS);
  form->UseTrans->trigger();
  EXPECT_EQ(translationShown(), e->gTrans);
  EXPECT_EQ(form->backupOriginalSourceString, e->gS);
  EXPECT_EQ(sk->gTrans, QStringLiteral("old")); // nothing committed
}

TEST_F(EditorSearch, DictionaryUnloadLeavesNothingDangling) {
  dict(0, QStringLiteral("Iron Sword"), QStringLiteral("Epee de fer"));
  searchFor(QStringLiteral("iron"));
  form->searchTree->setCurrentIndex(rows()->index(0, vtColSource));
  ASSERT_FALSE(form->Memo3->text().isEmpty());
  form->dictionariesUnloading();
  vocabLists[0].clear();
  oneWordVocab.clear();
  EXPECT_EQ(rows()->rowCount(), 0);
  EXPECT_TRUE(form->Memo3->text().isEmpty());
  form->searchTree->grab(); // paints without reaching a freed entry
  // A new search after the reload sees only what is loaded then.
  dict(0, QStringLiteral("Iron helm"), QStringLiteral("Casque"));
  form->search();
  EXPECT_EQ(rowSources(), QStringList{QStringLiteral("Iron helm")});
}

TEST_F(EditorSearch, StripColumnsAndItems) {
  for (const char *t : {"lame", "glaive", "epee", "sabre", "brand"})
    dict(0, QStringLiteral("sword"), QLatin1String(t));
  const struct {
    int width;
    QStringList items;
  } cases[] = {
      {595, {"sword:", "1: lame", "2: glaive", "3: epee"}},
      {100, {"sword:", "1: lame", "2: glaive", "3: epee", "4: sabre", "5: brand"}},
  };
  for (const auto &c : cases) {
    form->ListBox1->resize(c.width, 24);
    form->GetStringWords(QStringLiteral("the sword"));
    QStringList got = strip();
    // Equal counts come in any order.
    ASSERT_EQ(got.size(), c.items.size()) << c.width;
    EXPECT_EQ(got[0], c.items[0]);
    EXPECT_EQ(form->stripColumns, c.width / 125);
  }
  form->GetStringWords(QStringLiteral("the")); // no word of more than 3 characters
  EXPECT_TRUE(strip().isEmpty());
}

// Every item of the strip reads whole in its column, or, when the column is too narrow for
// it, ends in an ellipsis: never an item cut to the looked-up word's width, which reads as a
// shorter word ("1: pain d").
TEST_F(EditorSearch, StripItemsShowWholeOrVisiblyElided) {
  dict(0, QStringLiteral("Bread"), QStringLiteral("Pain de campagne"));
  dict(0, QStringLiteral("Bread"), QStringLiteral("Miche"));
  dict(0, QStringLiteral("Apply"), QStringLiteral("appliquer"));
  dict(0, QStringLiteral("Torch"), QStringLiteral("Torche de résine de pin des montagnes du nord"));
  const struct {
    const char *source;
    QStringList items;
    // Items no column of the strip is too narrow for, and whether an item must be elided
    // (others may be, as the font's widths decide).
    QStringList whole;
    bool mustElide;
    const char *shot;
  } cases[] = {
      {"Bread", {"bread:", "1: pain de campagne", "2: miche"}, {"bread:", "2: miche"}, false,
       "editor-strip-bread.png"},
      {"Apply", {"apply:", "1: appliquer"}, {"apply:", "1: appliquer"}, false, "editor-strip-apply.png"},
      {"Torch", {"torch:", "1: torche de résine de pin des montagnes du nord"}, {"torch:"}, true,
       "editor-strip-elided.png"},
  };
  form->resize(916, 616);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source);
    open(add(0, QLatin1String(c.source), QLatin1String(c.source)));
    clickSource(2);
    ASSERT_EQ(strip(), c.items);
    QCoreApplication::processEvents();
    // What each column shows is read from the strip's painting: the runs of text whose base
    // line starts inside the item's rectangle.
    const std::vector<rPaintedText> painted = paintedTexts(form->ListBox1->viewport());
    bool elided = false;
    int columnEnd = 0;
    for (int row = 0; row < form->ListBox1->count(); ++row) {
      const QString text = form->ListBox1->item(row)->text();
      const QRect rect = form->ListBox1->visualRect(form->ListBox1->model()->index(row, 0));
      QString shown;
      qreal left = rect.right() + 1, right = rect.left();
      std::optional<QFontMetricsF> fm;
      for (const rPaintedText &run : painted) {
        if (!rect.contains(run.baseline.toPoint()))
          continue;
        fm.emplace(run.font);
        shown += run.text;
        left = std::min(left, run.baseline.x());
        right = std::max(right, run.baseline.x() + fm->horizontalAdvance(run.text));
      }
      ASSERT_TRUE(fm) << "item " << row << " shows nothing";
      const qreal room = rect.width() - 2 * stripItemMargin;
      EXPECT_GE(rect.left(), columnEnd) << "item " << row << " lies over the one before";
      columnEnd = rect.right() + 1;
      // Within its column and its margins, whole or visibly cut.
      EXPECT_GE(left, rect.left() + stripItemMargin) << row;
      EXPECT_LE(right, rect.right() + 1 - stripItemMargin) << row << ": " << shown.toStdString();
      if (shown != text) {
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << row << ": " << shown.toStdString();
        EXPECT_TRUE(text.startsWith(shown.chopped(1))) << row << ": " << shown.toStdString();
        EXPECT_GT(fm->horizontalAdvance(text), room) << row << ": cut though it fits";
      }
      if (c.whole.contains(text))
        EXPECT_EQ(shown.toStdString(), text.toStdString()) << row;
      elided = elided || shown != text;
    }
    if (c.mustElide)
      EXPECT_TRUE(elided);
    saveScreenshot(form.get(), QLatin1String(c.shot));
  }
}

TEST_F(EditorSearch, SuggestionsGoIntoTheTranslation) {
  dict(0, QStringLiteral("sword"), QStringLiteral("lame"));
  dict(0, QStringLiteral("sword"), QStringLiteral("lame"));
  dict(0, QStringLiteral("sword"), QStringLiteral("glaive"));
  dict(0, QStringLiteral("sword"), QStringLiteral("glaive"));
  dict(0, QStringLiteral("sword"), QStringLiteral("glaive"));
  dict(0, QStringLiteral("sword"), QStringLiteral("epee"));
  tSkyStr *sk = add(0, QStringLiteral("A sword"), QStringLiteral("Une arme"));
  open(sk);
  form->ListBox1->resize(800, 24);
  form->GetStringWords(QStringLiteral("sword"));
  ASSERT_EQ(strip(), (QStringList{"sword:", "1: glaive", "2: lame", "3: epee"}));

  // Ctrl+5 with three suggestions: nothing inserted, the translation has the focus.
  form->Memo2->setSelection(0, 4, 0, 8); // "arme"
  form->FormKeyDown(Qt::Key_5, Qt::ControlModifier);
  EXPECT_EQ(translationShown(), QStringLiteral("Une arme"));
  // With a selection, the suggestion replaces it and is selected.
  form->FormKeyDown(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(translationShown(), QStringLiteral("Une glaive"));
  EXPECT_EQ(form->Memo2->selectedText(), QStringLiteral("glaive"));
  // Without one, it goes in at the caret and is selected.
  form->Memo2->setCursorPosition(0, 0);
  form->ListBoxKeyClick(2);
  EXPECT_EQ(translationShown(), QStringLiteral("lameUne glaive"));
  EXPECT_EQ(form->Memo2->selectedText(), QStringLiteral("lame"));
  EXPECT_TRUE(form->Memo2->hasFocus());
  EXPECT_EQ(sk->gTrans, QStringLiteral("Une arme"));
}

TEST_F(EditorSearch, RestoreComparesTheStoredTranslationAgain) {
  tSkyStr *offered = dict(0, QStringLiteral("the cat toy"), QStringLiteral("le jouet du chat"));
  tSkyStr *paired = dict(1, QStringLiteral("the cut"), QStringLiteral("la coupe"));
  tSkyStr *sk = add(0, QStringLiteral("the cat"), QStringLiteral("le chat"));
  addPair(sk, paired);
  form->resize(916, 616);
  open(sk);
  const QString stored = form->SynEditDiff->text();
  ASSERT_EQ(form->backupOriginalSourceString, paired->gS);

  // "Use this translation" from the search list's pop-up: the diff compares with its source.
  searchFor(QStringLiteral("cat toy"));
  ASSERT_EQ(rows()->rowCount(), 1);
  QCoreApplication::processEvents();
  const QRect row = form->searchTree->visualRect(rows()->index(0, vtColSource));
  QTest::mouseClick(form->searchTree->viewport(), Qt::LeftButton, {}, row.center());
  chooseFromPopup(form->searchTree->viewport(), row.center(), form->UseTrans);
  EXPECT_EQ(translationShown(), offered->gTrans);
  EXPECT_EQ(form->backupOriginalSourceString, offered->gS);
  EXPECT_NE(form->SynEditDiff->text(), stored);

  // "Restore" from the translation's pop-up: the stored text and its own diff come back.
  chooseFromPopup(form->Memo2->viewport(), QPoint(10, 5), form->RestoreStr);
  EXPECT_EQ(translationShown(), sk->gTrans);
  EXPECT_EQ(form->SynEditDiff->text(), stored);
  EXPECT_EQ(form->backupOriginalSourceString, paired->gS);

  // "Compare the other way round" turns that diff, and back.
  form->PageControl1->setCurrentIndex(pageDiff);
  QCoreApplication::processEvents();
  chooseFromPopup(form->SynEditDiff->viewport(), QPoint(10, 5), form->InvertSourceDest1);
  EXPECT_FALSE(form->InvertSourceDest1->isChecked());
  EXPECT_TRUE(form->SynEditDiff->text().endsWith(paired->gS)) << form->SynEditDiff->text().toStdString();
  chooseFromPopup(form->SynEditDiff->viewport(), QPoint(10, 5), form->InvertSourceDest1);
  EXPECT_EQ(form->SynEditDiff->text(), stored);
  EXPECT_EQ(sk->gTrans, QStringLiteral("le chat"));
}

TEST_F(EditorSearch, ListShowsIdSourceAndTranslationWithTheIdInView) {
  dict(0, QStringLiteral("An iron sword of the old kingdom, forged before the war"),
       QStringLiteral("Une epee de fer de l'ancien royaume, forgee avant la guerre"));
  dict(0, QStringLiteral("Iron sword"), QStringLiteral("Epee de fer"));
  tSkyStr *sk = add(0, QStringLiteral("A sword"), QStringLiteral("Une epee"));
  form.reset();
  appFolder = sourceDir();
  loadUiLanguage();
  form = std::make_unique<TForm2>(&link);
  form->resize(916, 616);
  open(sk);
  searchFor(QStringLiteral("iron"));
  QCoreApplication::processEvents();
  EXPECT_EQ(shownColumns(form->searchTree), (QList<int>{vtColId, vtColSource, vtColTrans}));

  // A click on a translation cell shows the translation and leaves the ID column in view.
  const QRect cell = form->searchTree->visualRect(rows()->index(0, vtColTrans));
  QTest::mouseClick(form->searchTree->viewport(), Qt::LeftButton, {}, cell.center());
  // The view scrolls to a clicked cell once the time for a double click has passed.
  QTest::qWait(QApplication::doubleClickInterval() + 200);
  EXPECT_EQ(form->Memo3->text(), vocabLists[0][0]->gTrans);
  EXPECT_EQ(form->searchTree->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(form->searchTree->visualRect(rows()->index(0, vtColId)).left(), 0);

  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/editor-search.png")));
  resetUiTexts();
}

TEST_F(EditorSearch, IdOrderOfAHeaderClickHoldsForTheNextSearch) {
  // List order, number order and text order ("%.5X") all differ.
  for (quint32 id : {0x30000u, 0x100000u, 0x20000u}) {
    auto e = tSkyStr::init(QStringLiteral("sword %1").arg(id), QStringLiteral("epee"), 0, id, 99, {}, {},
                           nullptr, true);
    vocabLists[0].push_back(std::move(e));
  }
  const QString byNumber = QStringLiteral("sword 131072|sword 196608|sword 1048576");
  const QString reversed = QStringLiteral("sword 1048576|sword 196608|sword 131072");
  for (tMainMode mode : {modeStrings, modeEsp, modeStringsEspLayout, modeMCMTranslate}) {
    resetUiTexts();
    currentMode = mode;
    form = std::make_unique<TForm2>(&link);
    form->resize(916, 616);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    searchFor(QStringLiteral("sword"));
    QHeaderView *header = form->searchTree->header();
    const QPoint onId(header->sectionViewportPosition(vtColId) + header->sectionSize(vtColId) / 2,
                      header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onId);
    EXPECT_EQ(rowSources().join(QLatin1Char('|')).toStdString(), byNumber.toStdString()) << int(mode);
    searchFor(QStringLiteral("swor"));
    EXPECT_EQ(rowSources().join(QLatin1Char('|')).toStdString(), byNumber.toStdString()) << int(mode);
    // The second click on the column turns the order round.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onId);
    searchFor(QStringLiteral("sword"));
    EXPECT_EQ(rowSources().join(QLatin1Char('|')).toStdString(), reversed.toStdString()) << int(mode);
  }
}

TEST_F(EditorSearch, SuggestionKeysAreNotTypedOverTheSuggestion) {
  for (const char *t : {"epee", "epee", "lame"})
    dict(0, QStringLiteral("sword"), QLatin1String(t));
  tSkyStr *sk = add(0, QStringLiteral("The sword is here"), QStringLiteral("the sword is here"));
  open(sk);
  form->ListBox1->resize(800, 24);
  form->GetStringWords(QStringLiteral("sword"));
  ASSERT_EQ(strip(), (QStringList{"sword:", "1: epee", "2: lame"}));
  // Ctrl with a digit of the main row or of the keypad, as the translator types it into the
  // translation: the suggestion of that number replaces the selected word, and the digit
  // itself is never typed, also where no suggestion has that number.
  const struct {
    Qt::Key key;
    const char *expected;
  } cases[] = {
      {Qt::Key_1, "the epee is here"},  {Qt::Key_2, "the lame is here"},  {Qt::Key_3, "the sword is here"},
      {Qt::Key_4, "the sword is here"}, {Qt::Key_5, "the sword is here"},
  };
  for (const Qt::KeyboardModifiers pad :
       {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
    for (const auto &c : cases) {
      typeTranslation(QStringLiteral("the sword is here"));
      form->Memo2->setSelection(0, 4, 0, 9);
      form->Memo2->setFocus();
      key(c.key, Qt::ControlModifier | pad);
      EXPECT_EQ(translationShown(), QLatin1String(c.expected))
          << "Ctrl+" << c.key - Qt::Key_0 << (pad.testFlag(Qt::KeypadModifier) ? " on the keypad" : "");
      EXPECT_TRUE(form->Memo2->hasFocus());
    }
  }
  // The digits alone are typed as ever.
  typeTranslation(QString());
  form->Memo2->setFocus();
  key(Qt::Key_1);
  EXPECT_EQ(translationShown(), QStringLiteral("1"));
  EXPECT_EQ(sk->gTrans, QStringLiteral("the sword is here"));
}

// The strip is the shown string's: whichever way the editor comes to show another string, it
// starts empty, and Ctrl+1 puts nothing from the string before into this one.
TEST_F(EditorSearch, TheStripStartsEmptyForEveryStringShown) {
  dict(0, QStringLiteral("campfire"), QStringLiteral("feu de camp"));
  tSkyStr *fire = add(0, QStringLiteral("The campfire burns"), QStringLiteral("Le feu brule"));
  tSkyStr *guide = add(0, QStringLiteral("Guide"), QStringLiteral("Guide"));
  add(0, QStringLiteral("Lantern"), QStringLiteral("Lanterne"));
  link.fill();
  form->resize(916, 616);
  // A click on "campfire" in the source, as the translator picks the word.
  const auto clickCampfire = [&] {
    clickSource(6);
    ASSERT_EQ(strip(), (QStringList{"campfire:", "1: feu de camp"}));
    form->Memo2->setFocus();
  };
  const QString shots = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(shots);
  open(fire);
  clickCampfire();
  EXPECT_TRUE(form->grab().save(shots + QStringLiteral("/editor-strip-campfire.png")));
  form->Memo2->selectAll();
  key(Qt::Key_1, Qt::ControlModifier);
  ASSERT_EQ(translationShown(), QStringLiteral("feu de camp")) << "the strip works for its own string";
  typeTranslation(fire->gTrans);

  const struct {
    const char *move;
    std::function<void()> go;
  } moves[] = {
      {"F1", [&] { key(Qt::Key_F1); }},
      {"F2", [&] { key(Qt::Key_F2); }},
      {"F3", [&] { key(Qt::Key_F3); }},
      {"Ctrl+F3", [&] { key(Qt::Key_F3, Qt::ControlModifier); }},
      {"a row opened from the list", [&] { open(guide); }},
      {"another file",
       [&] {
         form->closeEditor();
         open(guide);
       }},
  };
  for (const auto &m : moves) {
    open(fire);
    clickCampfire();
    m.go();
    ASSERT_NE(focusedNode.fstring, fire) << m.move;
    const QString shown = translationShown();
    EXPECT_TRUE(strip().isEmpty()) << m.move << ": " << strip().join(u'|').toStdString();
    if (qstrcmp(m.move, "F1") == 0)
      EXPECT_TRUE(form->grab().save(shots + QStringLiteral("/editor-strip-after-F1.png")));
    form->Memo2->setFocus();
    form->Memo2->selectAll();
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(translationShown(), shown) << m.move;
  }
  // A word of the string now shown fills it again.
  open(guide);
  QTest::mouseClick(form->Memo1->viewport(), Qt::LeftButton, {}, QPoint(form->Memo1->marginWidth(0) + 8, 6));
  EXPECT_EQ(strip().value(0).toLower(), QStringLiteral("guide:"));
}

} // namespace
