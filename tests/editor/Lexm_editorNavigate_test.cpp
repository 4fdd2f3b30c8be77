// Moving to the next or previous string in the string lists.
#include "Lexm_editorFixture.h"

#include <QItemSelectionModel>

namespace {

using EditorNavigate = EditorTest;

// Four rows of table 0 with b hidden, walked from c: forward gives d, then wraps to a, then skips
// b to reach c; backward gives a, then wraps to d. The two memos end up holding d's translation
// and source.
TEST_F(EditorNavigate, WrapsAndSkipsHiddenRows) {
  tSkyStr *a = add(0, "a", "A");
  tSkyStr *b = add(0, "b", "B");
  tSkyStr *c = add(0, "c", "C");
  tSkyStr *d = add(0, "d", "D");
  link.fill();
  // The predicate hides only b; b stays in the model, so the walk itself has to pass over it.
  link.models[0]->setVisibility([&](tSkyStr &e) { return &e != b; });
  open(c);
  form->gotoNextString(true);
  EXPECT_EQ(focusedNode.fstring, d);
  form->gotoNextString(true);
  EXPECT_EQ(focusedNode.fstring, a) << "wraps from the last visible row to the first";
  form->gotoNextString(true);
  EXPECT_EQ(focusedNode.fstring, c) << "the hidden row is skipped";
  form->gotoNextString(false);
  EXPECT_EQ(focusedNode.fstring, a);
  form->gotoNextString(false);
  EXPECT_EQ(focusedNode.fstring, d) << "wraps backward";
  EXPECT_EQ(translationShown(), "D");
  EXPECT_EQ(form->Memo1->text(), "d");
}

// Only b is shown, so from b there is no other shown row to go to in either direction and the
// focus stays put.
TEST_F(EditorNavigate, StaysWhenEveryOtherRowIsHidden) {
  tSkyStr *a = add(0, "a", "A");
  tSkyStr *b = add(0, "b", "B");
  add(0, "c", "C");
  link.fill();
  link.models[0]->setVisibility([&](tSkyStr &e) { return &e == b; });
  open(b);
  form->gotoNextString(true);
  EXPECT_EQ(focusedNode.fstring, b);
  form->gotoNextString(false);
  EXPECT_EQ(focusedNode.fstring, b);
  // A hidden current string moves to the next shown one.
  open(a);
  form->gotoNextString(true);
  EXPECT_EQ(focusedNode.fstring, b);
}

// In table 1's view the sort puts apple, mango and zebra in that order, so the forward walk goes
// b, c, a and then wraps back to b. The table 0 entry is never reached, because the walk stays
// inside the current string's table.
TEST_F(EditorNavigate, FollowsTheListsSortOrderWithinTheTable) {
  tSkyStr *a = add(1, "zebra", "Z");
  tSkyStr *b = add(1, "apple", "A");
  tSkyStr *c = add(1, "mango", "M");
  add(0, "other table", "X");
  link.fill();
  link.models[1]->sortBy(1, Qt::AscendingOrder, false); // apple, mango, zebra
  open(b);
  form->gotoNextString(true);
  EXPECT_EQ(focusedNode.fstring, c);
  form->gotoNextString(true);
  EXPECT_EQ(focusedNode.fstring, a);
  form->gotoNextString(true);
  EXPECT_EQ(focusedNode.fstring, b);
}

// Row 2 (c) is selected before the walk starts; moving from a to b must change only the current
// index, leaving the selection as it was.
TEST_F(EditorNavigate, FocusesTheRowWithoutLookupAndLeavesTheSelection) {
  tSkyStr *a = add(0, "a", "A");
  tSkyStr *b = add(0, "b", "B");
  add(0, "c", "C");
  link.fill();
  QTreeView *view = link.views[0].get();
  QItemSelectionModel *sel = view->selectionModel();
  sel->select(link.models[0]->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const QModelIndexList before = sel->selectedRows();
  // Starts true, so the EXPECT_FALSE below also fails if currentChanged never fires; the handler
  // records whether lookup was on at the moment the current row changed.
  bool lookupDuringChange = true;
  QObject::connect(sel, &QItemSelectionModel::currentChanged,
                   [&](const QModelIndex &) { lookupDuringChange = ldLookupEnabled; });
  open(a);
  form->gotoNextString(true);
  EXPECT_EQ(focusedNode.fstring, b);
  EXPECT_EQ(link.models[0]->entry(sel->currentIndex()), b);
  EXPECT_FALSE(lookupDuringChange);
  EXPECT_TRUE(ldLookupEnabled);
  EXPECT_EQ(sel->selectedRows(), before);
}

// Two guards: with optAutoSelectField off the walk does nothing, and with no focused string it
// does nothing either, leaving fstring null.
TEST_F(EditorNavigate, NothingMovesWithoutTheOptionOrAString) {
  tSkyStr *a = add(0, "a", "A");
  add(0, "b", "B");
  link.fill();
  open(a);
  optAutoSelectField = false;
  form->gotoNextString(true);
  EXPECT_EQ(focusedNode.fstring, a);
  optAutoSelectField = true;
  focusedNode.fstring = nullptr;
  form->gotoNextString(true);
  EXPECT_EQ(focusedNode.fstring, nullptr);
}

// The translation memo gets the focus with only the text before the first CRLF selected; an
// override given to open is shown without touching gTrans.
TEST_F(EditorNavigate, OpeningSelectsTheFirstLineOnly) {
  tSkyStr *a = add(0, "a", QString::fromUtf8("Première ligne\r\nSeconde ligne"));
  link.fill();
  open(a);
  EXPECT_EQ(QApplication::focusWidget(), form->Memo2);
  EXPECT_EQ(form->Memo2->selectedText(), QString::fromUtf8("Première ligne"));
  // An override is shown in place of the stored translation, which stays.
  open(a, "Autre");
  EXPECT_EQ(translationShown(), "Autre");
  EXPECT_EQ(a->gTrans, QString::fromUtf8("Première ligne\r\nSeconde ligne"));
}

} // namespace
