// Committing the shown string, driven through the real editor window: the keys, the buttons,
// the trim, the confirmation and what reaches the main window.
#include "Lexm_editorFixture.h"

#include "core/Lexm_sortedLists.h"
#include "dictionary/Lexm_exactTranslate.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

namespace {

const sStrParams validated{sStrParam::validated};
const sStrParams partial{sStrParam::incompleteTrans};
const sStrParams exact{sStrParam::translated};
const QString ideo(QChar(0x3000));

using EditorCommit = EditorTest;

TEST_F(EditorCommit, F1OnAnExactMatchUntouchedChangesNothingAndMovesOn) {
  tSkyStr *a = add(0, "Iron Sword", "Epee de fer", exact);
  tSkyStr *b = add(0, "Shield", "Bouclier");
  link.fill();
  open(a);
  key(Qt::Key_F1);
  EXPECT_EQ(a->sparams, exact);
  EXPECT_FALSE(isModified);
  EXPECT_TRUE(link.calls.empty());
  EXPECT_EQ(focusedNode.fstring, b);
  EXPECT_EQ(translationShown(), "Bouclier");
}

TEST_F(EditorCommit, F1ValidatesAnUntouchedTranslationAndOffersItToTheSameSource) {
  tSkyStr *a = add(0, "Iron Sword", "Epee de fer", partial);
  a->LDResult = 3.2f;
  a->LDFound = 2;
  add(0, "Iron Sword", "Iron Sword");
  link.fill();
  open(a);
  key(Qt::Key_F1);
  EXPECT_EQ(a->sparams, validated);
  EXPECT_EQ(a->LDResult, 0.0f);
  EXPECT_TRUE(isModified);
  ASSERT_EQ(link.calls.size(), 1u);
  EXPECT_EQ(link.calls[0].sk, a);
  EXPECT_EQ(link.calls[0].v1, validated);
  EXPECT_EQ(link.calls[0].v2, partial);
  EXPECT_FALSE(link.calls[0].autoAccept);
}

TEST_F(EditorCommit, F2MarksPartialAndMovesOn) {
  tSkyStr *a = add(0, "Iron Sword", "Epee de fer", validated);
  tSkyStr *b = add(0, "Shield", "Bouclier");
  link.fill();
  open(a);
  typeTranslation("Epee de fer ?");
  key(Qt::Key_F2);
  EXPECT_EQ(a->gTrans, "Epee de fer ?");
  EXPECT_EQ(a->sparams, partial);
  ASSERT_EQ(link.calls.size(), 1u);
  EXPECT_EQ(link.calls[0].v1, partial);
  EXPECT_EQ(link.calls[0].v2, validated);
  EXPECT_EQ(focusedNode.fstring, b);
}

TEST_F(EditorCommit, F1AndF2WithAModifierDoNothing) {
  tSkyStr *a = add(0, "Iron Sword", "Epee de fer");
  add(0, "Shield", "Bouclier");
  link.fill();
  open(a);
  typeTranslation("Glaive");
  for (Qt::KeyboardModifiers m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
    key(Qt::Key_F1, m);
    key(Qt::Key_F2, m);
  }
  EXPECT_EQ(a->gTrans, "Epee de fer");
  EXPECT_TRUE(a->sparams.empty());
  EXPECT_EQ(focusedNode.fstring, a);
  EXPECT_FALSE(isModified);
}

TEST_F(EditorCommit, AutoOffStaysWithoutMoving) {
  optAutoSelectField = false;
  tSkyStr *a = add(0, "Iron Sword", "Epee de fer");
  add(0, "Shield", "Bouclier");
  link.fill();
  open(a);
  key(Qt::Key_F1);
  EXPECT_EQ(a->sparams, validated);
  key(Qt::Key_F2);
  EXPECT_EQ(a->sparams, partial);
  EXPECT_EQ(focusedNode.fstring, a);
}

TEST_F(EditorCommit, F3CommitsOnlyChangesAndMovesByItsModifiers) {
  tSkyStr *a = add(0, "a", "A");
  tSkyStr *b = add(0, "b", "B");
  tSkyStr *c = add(0, "c", "C");
  link.fill();
  form->ConfirmChange->setChecked(false);
  open(b);
  key(Qt::Key_F3); // unchanged: nothing stored, but it moves
  EXPECT_TRUE(b->sparams.empty());
  EXPECT_EQ(focusedNode.fstring, c);
  key(Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(focusedNode.fstring, b);
  typeTranslation("B2  ");
  key(Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier); // committed, stays
  EXPECT_EQ(b->gTrans, "B2  ") << "F3 never trims";
  EXPECT_EQ(b->sparams, validated);
  EXPECT_EQ(focusedNode.fstring, b);
  key(Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(focusedNode.fstring, a);
}

TEST_F(EditorCommit, ConfirmNoKeepsTheEntryAndF3StillMoves) {
  tSkyStr *a = add(0, "a", "A");
  tSkyStr *b = add(0, "b", "B");
  link.fill();
  ASSERT_TRUE(form->ConfirmChange->isChecked());
  open(a);
  typeTranslation("A changed");
  host.expectQuestion("Ask_ConfirmStr", mrNo);
  key(Qt::Key_F3);
  EXPECT_TRUE(host.allQuestionsAsked());
  EXPECT_EQ(a->gTrans, "A");
  EXPECT_TRUE(a->sparams.empty());
  EXPECT_FALSE(isModified);
  EXPECT_TRUE(link.calls.empty());
  EXPECT_EQ(focusedNode.fstring, b);
}

TEST_F(EditorCommit, ConfirmYesStores) {
  tSkyStr *a = add(0, "a", "A");
  link.fill();
  open(a);
  typeTranslation("A changed");
  host.expectQuestion("Ask_ConfirmStr", mrYes);
  form->commitPendingEdit();
  EXPECT_EQ(a->gTrans, "A changed");
  EXPECT_EQ(a->sparams, validated);
}

TEST_F(EditorCommit, TrimOnlyWithTheButtonDown) {
  tSkyStr *a = add(0, "a", "A");
  link.fill();
  open(a);
  form->ToolButton10->setChecked(false);
  typeTranslation("  A with blanks  " + ideo);
  form->Validate2Click();
  EXPECT_EQ(a->gTrans, "  A with blanks  " + ideo);

  form->ToolButton10->setChecked(true);
  typeTranslation("  A with more blanks  " + ideo);
  form->Validate2Click();
  EXPECT_EQ(a->gTrans, "A with more blanks");
  EXPECT_EQ(translationShown(), "A with more blanks") << "the trimmed text is written back";
}

TEST_F(EditorCommit, ReadOnlyMemosAreNeverTrimmed) {
  // A script string that may not be translated: its translation memo is read-only.
  tSkyStr *a = add(0, "Quest01 ", "Quest01 ", {}, {sStrInternalParam::pexNoTrans});
  link.fill();
  open(a);
  EXPECT_TRUE(form->Memo2->isReadOnly());
  EXPECT_TRUE(form->Memo1->isReadOnly());
  form->Validate2Click();
  EXPECT_EQ(a->gTrans, "Quest01 ");
  EXPECT_EQ(a->gS, "Quest01 ");
  EXPECT_EQ(form->Memo2->text(), "Quest01 ");

  tSkyStr *b = add(0, "b", "B");
  focusedNode.fstring = b;
  form->editNewString(QString());
  EXPECT_FALSE(form->Memo2->isReadOnly());
}

// The memo hands back its own kind of line break, and the auto-trim would cut a blank the
// stored text ends with: neither may turn an untouched string into a change.
TEST_F(EditorCommit, AnUntouchedTextIsNoChangeWhateverItsLineBreaks) {
  struct {
    const char *name;
    QString source;
    QString trans;
    sStrParams status;
    QString edited;    // typed for the third step, lines broken by LF as a memo gives them
    QString committed; // what that commit stores
  } cases[] = {
      {"LF", "Line one\nLine two", "Line one\nLine two", {}, "Ligne un\nLigne deux", "Ligne un\nLigne deux"},
      {"CR LF", "One\r\nTwo", "Un\r\nDeux", partial, "Un\nTrois", "Un\r\nTrois"},
      {"lone CR", "One\rTwo", "Un\rDeux", {}, "Un\nTrois", "Un\rTrois"},
      {"trailing blank", "Sword ", "Epee ", {}, "Glaive ", "Glaive"},
      {"exact match with LF", "One\nTwo", "Un\nDeux", exact, "Un\r\nTrois", "Un\nTrois"},
      // No break stored in the translation: the source's kind; in neither: CR LF.
      {"breaks of the source", "One\nTwo", "Un", {}, "Un\r\nDeux", "Un\nDeux"},
      {"no breaks stored", "One", "Un", {}, "Un\nDeux", "Un\r\nDeux"},
  };
  form->ConfirmChange->setChecked(false);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    stringLists[0].clear();
    tSkyStr *a = add(0, c.source, c.trans, c.status);
    tSkyStr *b = add(0, "Other", "Autre");
    link.fill();
    isModified = false;
    link.calls.clear();

    // Moved on untouched, by another string opening or by F3.
    open(a);
    form->commitPendingEdit();
    key(Qt::Key_F3);
    EXPECT_EQ(focusedNode.fstring, b);
    EXPECT_EQ(a->gTrans, c.trans);
    EXPECT_EQ(a->sparams, c.status);
    EXPECT_FALSE(isModified);
    EXPECT_TRUE(link.calls.empty());

    // F1 untouched: the status (none for an exact match), the text as stored.
    open(a);
    key(Qt::Key_F1);
    EXPECT_EQ(a->gTrans, c.trans);
    EXPECT_EQ(a->sparams, c.status == exact ? exact : validated);
    EXPECT_EQ(isModified, c.status != exact);

    // Edited: committed, with the stored kind of line break.
    open(a);
    typeTranslation(c.edited);
    form->commitPendingEdit();
    EXPECT_EQ(a->gTrans, c.committed);
    EXPECT_EQ(a->sparams, validated);
    EXPECT_TRUE(isModified);
  }
}

// A text the translator wrote is no dictionary result any more: the next exact pass leaves it
// alone. An untouched one only takes its status and stays the dictionary's.
TEST_F(EditorCommit, AnEditedTextLeavesTheDictionarysAmbiguity) {
  const sStrInternalParams ambiguous{sStrInternalParam::nTrans};
  const sStrInternalParams ambiguousUser{sStrInternalParam::nTransUser};
  tSkyStr *a = add(0, "Shield", "Bouclier", partial, ambiguous);
  tSkyStr *b = add(0, "Sword", "Epee", partial, ambiguousUser);
  tSkyStr *c = add(0, "Helmet", "Casque", partial, ambiguous);
  link.fill();
  optAutoSelectField = false;
  open(a);
  typeTranslation("Ecu");
  key(Qt::Key_F2);
  open(b);
  typeTranslation("Glaive");
  key(Qt::Key_F2);
  open(c);
  key(Qt::Key_F2); // untouched, already partial: nothing at all
  for (tSkyStr *e : {a, b})
    EXPECT_FALSE(e->has(sStrInternalParam::nTrans) || e->has(sStrInternalParam::nTransUser))
        << e->gS.toStdString();
  EXPECT_EQ(a->sparams, partial);
  EXPECT_TRUE(c->has(sStrInternalParam::nTrans));

  // The dictionary's translations of the three sources, the first of each as the pass takes it.
  tSkyStrList dict;
  for (const char *pair : {"Shield=Bouclier", "Sword=Epee", "Helmet=Heaume"}) {
    const QStringList p = QString::fromLatin1(pair).split(u'=');
    dict.push_back(tSkyStr::init(p[0], p[1], 0, 0, 0, {}, ambiguous, nullptr, false));
  }
  std::sort(dict.begin(), dict.end(),
            [](const auto &x, const auto &y) { return cmpHashSourceId(x.get(), y.get()) < 0; });
  exactTranslateList(dict, stringLists[0]);
  EXPECT_EQ(a->gTrans, "Ecu");
  EXPECT_EQ(b->gTrans, "Glaive");
  EXPECT_EQ(c->gTrans, "Heaume") << "an untouched dictionary text is still the dictionary's";
}

TEST_F(EditorCommit, IsModifiedInEveryMode) {
  ASSERT_FALSE(vocabLoaded);
  tSkyStr *a = add(0, "a", "A");
  link.fill();
  open(a);
  typeTranslation("A2");
  form->Validate2Click();
  EXPECT_TRUE(isModified);
}

TEST_F(EditorCommit, CustomDictionarySourceSetBeforeTranslation) {
  currentMode = modeVkbEditCustom;
  tSkyStr *a = add(0, "Talk to him", "Parle-lui");
  link.fill();
  form->setSourceReadOnly(false);
  open(a);
  EXPECT_EQ(QApplication::focusWidget(), form->Memo1) << "the source takes the focus in mode 1";
  form->Memo1->setText("Talk to <Alias=Target>  ");
  typeTranslation("Parle a <Alias=Target>");
  form->Validate2Click();
  EXPECT_EQ(a->gS, "Talk to <Alias=Target>") << "the editable source is trimmed too";
  EXPECT_EQ(a->gTrans, "Parle a <Alias=Target>");
  // The translation's tag check ran against the new source.
  EXPECT_FALSE(a->has(sStrInternalParam::aliasError));
  EXPECT_EQ(a->sTagCount, 1);
}

TEST_F(EditorCommit, CustomDictionarySourceEditAloneIsKept) {
  currentMode = modeVkbEditCustom;
  tSkyStr *a = add(0, "Talk to him", "Parle-lui", validated);
  link.fill();
  form->ConfirmChange->setChecked(false);
  form->setSourceReadOnly(false);
  open(a);
  form->Memo1->setText("Talk to her");
  // Not forced, translation untouched: the source change alone is still a change.
  form->commitPendingEdit();
  EXPECT_EQ(a->gS, "Talk to her");
}

TEST_F(EditorCommit, CtrlEnterAndOkCommitAndClose) {
  tSkyStr *a = add(0, "a", "A");
  link.fill();
  open(a);
  typeTranslation("A2");
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(a->gTrans, "A2");
  EXPECT_EQ(a->sparams, validated);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(focusedNode.fstring, nullptr);

  tSkyStr *b = add(0, "b", "B");
  open(b);
  typeTranslation("B2");
  form->Button1->click();
  EXPECT_EQ(b->gTrans, "B2");
  EXPECT_FALSE(form->isVisible());
}

TEST_F(EditorCommit, EscapeAndCancelCloseWithoutCommit) {
  tSkyStr *a = add(0, "a", "A");
  link.fill();
  open(a);
  typeTranslation("A2");
  key(Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(a->gTrans, "A");
  open(a);
  typeTranslation("A3");
  form->Button2->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(a->gTrans, "A");
  // With no string current, every command does nothing.
  form->Validate2Click();
  form->RestoreStrClick();
  form->commitPendingEdit();
  EXPECT_EQ(a->gTrans, "A");
}

TEST_F(EditorCommit, NeverCommitsIntoAStringItDoesNotShow) {
  tSkyStr *a = add(0, "a", "A");
  tSkyStr *b = add(0, "b", "B");
  link.fill();
  form->ConfirmChange->setChecked(false);
  open(a);
  typeTranslation("text typed for a");
  // Another part of the program makes b the focused string without showing it here.
  focusedNode.fstring = b;
  form->commitPendingEdit();
  form->Validate2Click();
  EXPECT_EQ(b->gTrans, "B");
  EXPECT_TRUE(b->sparams.empty());
  EXPECT_EQ(a->gTrans, "A");
}

TEST_F(EditorCommit, CtrlTDoesNothingInTheTranslation) {
  tSkyStr *a = add(0, "a", "line one\r\nline two");
  link.fill();
  open(a);
  form->Memo2->setCursorPosition(1, 2);
  form->Memo2->setFocus();
  key(Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(form->Memo2->text(), "line one\r\nline two");
}

TEST_F(EditorCommit, NoKeysWhileAJobRuns) {
  tSkyStr *a = add(0, "a", "A");
  add(0, "b", "B");
  link.fill();
  open(a);
  isIdle = false;
  key(Qt::Key_F1);
  isIdle = true;
  EXPECT_TRUE(a->sparams.empty());
  EXPECT_EQ(focusedNode.fstring, a);
}

TEST_F(EditorCommit, ReplaceAllDialogFromF1) {
  link.runDialog = true;
  vocabLoaded = true;
  tSkyStr *a = add(0, "Iron Sword", "Iron Sword");
  tSkyStr *b = add(0, "Iron Sword", "Iron Sword");
  tSkyStr *c = add(0, "Iron Sword", "Epee de fer", validated); // already there: not offered
  tSkyStr *d = add(1, "Iron Sword", "Iron Sword");             // other table: not offered
  link.fill();
  open(a);
  typeTranslation("Epee de fer");
  int rows = -1;
  int selected = -1;
  onNextModal([&](QDialog *dlg) {
    auto *f = qobject_cast<TForm5 *>(dlg);
    ASSERT_NE(f, nullptr);
    rows = f->replaceModel->rowCount();
    selected = int(f->selectedCandidates().size());
    f->Button1->click();
  });
  key(Qt::Key_F1);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(b->gTrans, "Epee de fer");
  EXPECT_EQ(b->sparams, validated);
  EXPECT_EQ(c->sparams, validated);
  EXPECT_EQ(d->gTrans, "Iron Sword");
}

// A translation of millions of characters shared by two strings: F1 on the first offers it to
// the second, and the dialog's title shows the beginning of it, not all of it (a title of
// that size ends the X11 connection). The string itself keeps its whole text.
TEST_F(EditorCommit, ReplaceAllTitleOfAHugeTranslationIsALine) {
  link.runDialog = true;
  vocabLoaded = true;
  const QString huge = QStringLiteral("Epee ") + QString(3'000'000, u'x');
  tSkyStr *a = add(0, "Iron Sword", huge);
  tSkyStr *b = add(0, "Iron Sword", huge);
  link.fill();
  open(a);
  QString title;
  onNextModal([&](QDialog *dlg) {
    auto *f = qobject_cast<TForm5 *>(dlg);
    ASSERT_NE(f, nullptr);
    title = f->windowTitle();
    f->Button1->click();
  });
  key(Qt::Key_F1);
  EXPECT_LE(title.size(), 200);
  EXPECT_TRUE(title.startsWith(QStringLiteral("Update_Similar_StringsEpee xxx")))
      << title.left(80).toStdString();
  EXPECT_TRUE(title.endsWith(QChar(0x2026)));
  EXPECT_EQ(a->gTrans, huge);
  EXPECT_EQ(b->gTrans, huge);
  EXPECT_EQ(b->sparams, validated);
}

} // namespace
