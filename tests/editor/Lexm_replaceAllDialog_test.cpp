// The replace-all offer: the dialog's rows and columns, and what its answers change.
#include "Lexm_editorFixture.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

// The validated status is given to replaced strings, and partial is the status of a string that is
// offered for replacing.
const sStrParams validated{sStrParam::validated};
const sStrParams partial{sStrParam::incompleteTrans};

class ReplaceAll : public EditorTest {
protected:
  // Three strings share src's source: src itself, x with its translation equal to its source, and
  // y with the partial status. The "Steel Sword" string has another source and is never offered,
  // which leaves x and y as the two candidates.
  void SetUp() override {
    EditorTest::SetUp();
    vocabLoaded = true;
    src = add(0, "Iron Sword", "Epee de fer", validated);
    x = add(0, "Iron Sword", "Iron Sword");
    add(0, "Steel Sword", "Steel Sword");
    y = add(0, "Iron Sword", "Glaive", partial);
  }
  tSkyStr *src = nullptr;
  tSkyStr *x = nullptr;
  tSkyStr *y = nullptr;
};

// The modal hook reads the dialog's title, row count, selection and focus before it clicks Ok. The
// call returns the number of strings changed, and both candidates take src's translation and the
// validated status.
TEST_F(ReplaceAll, EveryRowSelectedAndOkGivesAll) {
  QString title;
  int rows = -1;
  tSkyStrRefs chosen;
  onNextModal([&](QDialog *d) {
    auto *f = qobject_cast<TForm5 *>(d);
    ASSERT_NE(f, nullptr);
    title = f->windowTitle();
    rows = f->replaceModel->rowCount();
    chosen = f->selectedCandidates();
    EXPECT_EQ(QApplication::focusWidget(), f->replaceTree);
    f->Button1->click();
  });
  EXPECT_EQ(replaceAllStrings(nullptr, src, validated, partial, false), 2);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(chosen, (tSkyStrRefs{x, y}));
  // The title is the text for "Update_Similar_Strings" followed directly by the translation on
  // offer.
  EXPECT_EQ(title, "Update_Similar_StringsEpee de fer");
  for (tSkyStr *s : {x, y}) {
    EXPECT_EQ(s->gTrans, "Epee de fer");
    EXPECT_EQ(s->sparams, validated);
  }
  EXPECT_TRUE(isModified);
}

// Deselect all, then select all, then take x's row out. Ok then changes only y, so the count is 1
// and x keeps both its translation and its empty parameters.
TEST_F(ReplaceAll, OnlyRowsStillSelectedTakeIt) {
  onNextModal([&](QDialog *d) {
    auto *f = qobject_cast<TForm5 *>(d);
    f->Button3Click(); // "DeselectAll"
    EXPECT_TRUE(f->selectedCandidates().empty());
    f->Button2Click(); // "SelectAll"
    EXPECT_EQ(f->selectedCandidates().size(), 2u);
    // A Ctrl+click takes one row out.
    f->replaceTree->selectionModel()->select(f->replaceModel->index(0, 0),
                                             QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    f->Button1->click();
  });
  EXPECT_EQ(replaceAllStrings(nullptr, src, validated, partial, false), 1);
  EXPECT_EQ(x->gTrans, "Iron Sword");
  EXPECT_TRUE(x->sparams.empty());
  EXPECT_EQ(y->gTrans, "Epee de fer");
}

TEST_F(ReplaceAll, NoAndEscapeChangeNothing) {
  isModified = false;
  // Button4 and the Escape key both return 0 without touching any string, and isModified stays
  // false.
  onNextModal([](QDialog *d) { qobject_cast<TForm5 *>(d)->Button4->click(); });
  EXPECT_EQ(replaceAllStrings(nullptr, src, validated, partial, false), 0);
  onNextModal([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_EQ(replaceAllStrings(nullptr, src, validated, partial, false), 0);
  EXPECT_EQ(x->gTrans, "Iron Sword");
  EXPECT_EQ(y->gTrans, "Glaive");
  EXPECT_EQ(y->sparams, partial);
  EXPECT_FALSE(isModified);
}

TEST_F(ReplaceAll, AutoAcceptAndNoCandidatesShowNoDialog) {
  // With auto-accept true, no dialog is shown and both candidates change at once.
  EXPECT_EQ(replaceAllStrings(nullptr, src, validated, partial, true), 2);
  EXPECT_EQ(x->gTrans, "Epee de fer");
  EXPECT_EQ(y->sparams, validated);
  // Now every other string already holds translation and status: nothing to offer.
  EXPECT_EQ(replaceAllStrings(nullptr, src, validated, partial, false), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Column 4 shows only in the two plugin modes, at 150 pixels, while column 0 is 85 in every mode.
// A new dialog is made for each case after currentMode is set, because the columns are laid out
// when the dialog is built.
TEST_F(ReplaceAll, EdidColumnOnlyForPlugins) {
  struct {
    tMainMode mode;
    bool shown;
  } cases[] = {{modeStrings, false},
               {modeEsp, true},
               {modeStringsEspLayout, true},
               {modeScriptPex, false},
               {modeVkbViewEdit, false}};
  for (const auto &c : cases) {
    currentMode = c.mode;
    TForm5 f;
    EXPECT_EQ(f.replaceTree->isColumnHidden(4), !c.shown) << int(c.mode);
    if (c.shown)
      EXPECT_EQ(f.replaceTree->columnWidth(4), 150);
    EXPECT_EQ(f.replaceTree->columnWidth(0), 85);
  }
}

} // namespace
