// The editor window's frame: geometry kept in the settings, closing, the pages the modes
// show, the memo menu, the case commands and a picture of the window.
#include "Lexm_editorFixture.h"

#include "editor/Lexm_editorPlacement.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <limits>

namespace {

using EditorWindow = EditorTest;

// Stored 700x300 with a panel of 400. Making the form clamps Control1 to 300 − 100 = 200, in the
// settings as well as in the widget. Showing the window then raises it to its minimum height, and
// the panel stays at 200 rather than growing with it.
TEST_F(EditorWindow, StoredPanelNeverOutgrowsTheStoredWindow) {
  form.reset();
  editorWindowPos = rwindowpos{700, 300, 40, 30, 400};
  form = std::make_unique<TForm2>(&link);
  EXPECT_EQ(editorWindowPos.Control1, 200);
  EXPECT_EQ(form->panel1Height(), 200);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_EQ(form->panel1Height(), 200);
  EXPECT_GE(form->height(), 480) << "the window's minimum height";

  // A stored window under 100 pixels high gives no negative panel.
  form.reset();
  // A stored height of 60 would give 60 − 100 = −40, so the clamp stops at 0 instead.
  editorWindowPos = rwindowpos{700, 60, 40, 30, 300};
  form = std::make_unique<TForm2>(&link);
  EXPECT_EQ(editorWindowPos.Control1, 0);
}

// Numbers from a settings file anyone can edit, as large or as small as an int holds: the
// window opens on the desktop within the screen, its panel leaving room above it.
TEST_F(EditorWindow, StoredValuesOutOfAnyRangeStillOpenAWholeWindow) {
  // The rows are a window of the largest height with the largest panel, every field at the int
  // maximum, and positions at the int minimum with a negative panel.
  constexpr qint32 most = std::numeric_limits<qint32>::max();
  constexpr qint32 least = std::numeric_limits<qint32>::min();
  const rwindowpos cases[] = {
      {700, most, 40, 30, most},
      {most, most, most, most, most - 50},
      {-5, 0, least, least, -40},
  };
  for (const rwindowpos &pos : cases) {
    SCOPED_TRACE(testing::Message() << pos.width << "x" << pos.height << " at " << pos.left << "," << pos.top
                                    << " panel " << pos.Control1);
    // The form is destroyed and rebuilt from the stored values for each row, so no geometry
    // carries over from the row before.
    form.reset();
    editorWindowPos = pos;
    form = std::make_unique<TForm2>(&link);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Queued events run before the geometry is read, so the placement made at show time has taken
    // effect.
    QCoreApplication::processEvents();
    // The screen's size bounds the width and height, while the virtual desktop of all screens
    // bounds the place: the window must overlap it and its top must not sit above it.
    const QSize screen = form->screen()->size();
    const QRect desktop = form->screen()->virtualGeometry();
    EXPECT_TRUE(desktop.intersects(form->geometry()));
    EXPECT_GE(form->y(), desktop.top());
    EXPECT_LE(form->width(), screen.width());
    EXPECT_LE(form->height(), screen.height());
    EXPECT_GE(form->panel1Height(), 0);
    // The panel leaves 100 pixels above it, both on the widget and in the value kept for the
    // settings.
    EXPECT_LE(form->panel1Height(), form->height() - 100);
    EXPECT_LE(editorWindowPos.Control1, form->height() - 100);
  }
}

// A place from the settings that would leave part of the window off the screen (Ok and
// Cancel below it, the title above it, a side past an edge): the window opens wholly on the
// screen's available area, frame and buttons included, and that is the place it keeps.
TEST_F(EditorWindow, StoredPlaceOpensWhollyOnTheScreen) {
  constexpr qint32 most = std::numeric_limits<qint32>::max();
  constexpr qint32 least = std::numeric_limits<qint32>::min();
  const rwindowpos cases[] = {
      {800, 600, 999999, 50, 300},      // SPOST=999999
      {800, 600, 50, -50000, 300},      // SPOSL=-50000
      {999999, 999999, 50, 50, 300},    // larger than any screen
      {999999, 600, 50, -50000, 300},   // wide, and left of the screen
      {700, 500, -999999, 999999, 200}, // above and right of it
      {most, most, most, most, most},   {least, least, least, least, least},
  };
  // One string is added and the lists are filled, so that open(a) shows the editor the same way
  // for every row.
  tSkyStr *a = add(0, "a", "A");
  link.fill();
  for (const rwindowpos &pos : cases) {
    SCOPED_TRACE(testing::Message() << pos.width << "x" << pos.height << " at " << pos.left << ","
                                    << pos.top);
    form.reset();
    editorWindowPos = pos;
    form = std::make_unique<TForm2>(&link);
    open(a);
    // The available geometry leaves out the areas the desktop reserves, so this check is stricter
    // than the plain screen rectangle.
    const QRect avail = form->screen()->availableGeometry();
    // The frame geometry includes the title bar and frame, so a title pushed above the screen is
    // caught as well.
    const QRect frame = form->frameGeometry();
    EXPECT_TRUE(avail.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    for (const QWidget *button :
         {static_cast<QWidget *>(form->Button1), static_cast<QWidget *>(form->Button2)}) {
      // Each button's own rectangle is mapped to global coordinates, because the frame can fit on
      // screen while its lower edge is still covered.
      const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
      EXPECT_TRUE(avail.contains(at)) << button->objectName().toStdString() << " at " << at.y();
    }
    // Closing writes the current place back to editorWindowPos. The rectangle built from the
    // stored left, top, width and height must lie on the available area too, so the next opening
    // starts there.
    form->closeEditor();
    const QRect kept(editorWindowPos.left, editorWindowPos.top, editorWindowPos.width,
                     editorWindowPos.height);
    EXPECT_TRUE(avail.contains(kept)) << kept.x() << "," << kept.y();
  }
}

// At 580 pixels high with a panel of 440, 140 pixels stay above the panel. Shrinking to 480 would
// leave only 40, so the panel must drop to at most 380, yet not below 100.
TEST_F(EditorWindow, ShrinkingTheWindowKeepsRoomAboveThePanel) {
  tSkyStr *a = add(0, "a", "A");
  link.fill();
  form->resize(700, 580);
  open(a);
  form->setPanel1Height(440);
  QCoreApplication::processEvents();
  form->resize(700, 480);
  QCoreApplication::processEvents();
  EXPECT_LE(form->panel1Height(), form->height() - 100);
  EXPECT_GE(form->panel1Height(), 100);
}

// The stored width is 50 pixels wider than the primary screen and comes down to the screen's
// width, while the stored height of 520 is kept as it is.
TEST_F(EditorWindow, GeometryIsStoredOnClose) {
  form.reset();
  const QSize screen = QGuiApplication::primaryScreen()->size();
  editorWindowPos = rwindowpos{screen.width() + 50, 520, 60, 70, 250};
  form = std::make_unique<TForm2>(&link);
  EXPECT_EQ(form->width(), screen.width()) << "no wider than the screen";
  EXPECT_EQ(form->height(), 520);
  tSkyStr *a = add(0, "a", "A");
  link.fill();
  open(a);
  // The size and panel are changed while the editor is open. closeEditor must store exactly these
  // values, 700, 560 and 333, and forget the focused string.
  form->resize(700, 560);
  form->setPanel1Height(333);
  QCoreApplication::processEvents();
  form->closeEditor();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(editorWindowPos.width, 700);
  EXPECT_EQ(editorWindowPos.height, 560);
  EXPECT_EQ(editorWindowPos.Control1, 333);
  EXPECT_EQ(focusedNode.fstring, nullptr);
  // Shown again, the window keeps what it had: it is hidden, never destroyed.
  open(a);
  EXPECT_EQ(form->width(), 700);
}

// With no place of its own stored, the editor first appears beside the row of its string, not
// over the lists; a stored place is kept as it stands.
TEST_F(EditorWindow, FirstShownBesideTheFocusedRow) {
  // The first list view is stretched across the available width at 20 pixels below the top. Then
  // the row of the string is worked out in global coordinates from its cell and the viewport's
  // width.
  tSkyStr *a = add(0, "Iron Sword", "Epee de fer");
  link.fill();
  QTreeView *list = link.views[0].get();
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  list->setGeometry(avail.left(), avail.top() + 20, avail.width(), 120);
  list->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
  const QRect cell = list->visualRect(link.models[0]->indexOfNode(a->pNode));
  const QRect row(list->viewport()->mapToGlobal(QPoint(0, cell.top())),
                  QSize(list->viewport()->width(), cell.height()));
  ASSERT_FALSE(row.isEmpty());

  // The fixture starts with the default place, which is the case where the editor picks its own
  // spot.
  ASSERT_TRUE(isDefaultEditorPos(editorWindowPos));
  open(a);
  // The whole frame, title included, must miss the row, so the editor lands above or below it and
  // never over it.
  EXPECT_FALSE(form->frameGeometry().intersects(row));
  EXPECT_TRUE(avail.contains(form->geometry()));
  form->closeEditor();
  // Once closed, the chosen place is stored, so later openings use it instead of looking for the
  // row again.
  EXPECT_FALSE(isDefaultEditorPos(editorWindowPos)) << "the place it was given is stored";

  // A stored place: the window goes there, over the row or not.
  form.reset();
  // In rwindowpos the top comes before the left, so the expected top-left point is (left + 10, top
  // + 10).
  editorWindowPos = rwindowpos{640, 500, avail.top() + 10, avail.left() + 10, 200};
  form = std::make_unique<TForm2>(&link);
  open(a);
  EXPECT_EQ(form->geometry().topLeft(), QPoint(avail.left() + 10, avail.top() + 10));
}

// Both page models are filled, along with the search text and the editing state. Then the widget's
// own close() must empty all of them and forget the focused string.
TEST_F(EditorWindow, ClosingForgetsTheStringAndClearsThePages) {
  tSkyStr *a = add(0, "a", "A");
  link.fill();
  open(a);
  auto *record = qobject_cast<tStringTreeModel *>(form->esprecordTree->model());
  auto *dialogs = qobject_cast<tStringTreeModel *>(form->DialogTree->model());
  record->setEntries({a});
  dialogs->setEntries({a});
  form->Edit3->setText("INFO topic");
  form->CurrentMaxStringLength = 260;
  form->CurrentCRState = true;
  form->backupOriginalSourceString = "x";
  form->close();
  EXPECT_EQ(record->rowCount(), 0);
  EXPECT_EQ(dialogs->rowCount(), 0);
  EXPECT_TRUE(form->Edit3->text().isEmpty());
  EXPECT_EQ(form->CurrentMaxStringLength, 0);
  EXPECT_FALSE(form->CurrentCRState);
  EXPECT_TRUE(form->backupOriginalSourceString.isEmpty());
  EXPECT_EQ(focusedNode.fstring, nullptr);
  // The main window closing a hidden editor clears it the same way.
  focusedNode.fstring = a;
  form->closeEditor();
  EXPECT_EQ(focusedNode.fstring, nullptr);
}

// In plugin mode the record page is current and all three plugin pages are visible. Outside it the
// search page is current and those pages are hidden rather than removed, so the page constants
// stay valid as tab indexes.
TEST_F(EditorWindow, PagesByMode) {
  form->setPluginPages(true);
  EXPECT_EQ(form->PageControl1->currentIndex(), int(pageEspRecord));
  for (int p : {pageEspRecord, pageEspCompare, pageDialogs})
    EXPECT_TRUE(form->PageControl1->isTabVisible(p));
  form->setPluginPages(false);
  EXPECT_EQ(form->PageControl1->currentIndex(), int(pageSearch));
  for (int p : {pageEspRecord, pageEspCompare, pageDialogs})
    EXPECT_FALSE(form->PageControl1->isTabVisible(p));
  EXPECT_EQ(form->PageControl1->count(), 6) << "hidden pages keep their index";
  EXPECT_EQ(form->PageControl1->widget(pageDialogs), form->TabSheet6);

  // With both arguments false, ToolButton10 is unchecked and disabled; with both true it is
  // checked again.
  form->setAutoTrim(false, false);
  EXPECT_FALSE(form->ToolButton10->isChecked());
  EXPECT_FALSE(form->ToolButton10->isEnabled());
  form->setAutoTrim(true, true);
  EXPECT_TRUE(form->ToolButton10->isChecked());
}

// b is the second row in the record list and the first in the dialogue list. Selecting b must make
// it current in both trees and leave exactly row 0 selected in the dialogue tree.
TEST_F(EditorWindow, RecordAndDialogueRowsOfTheStringAreSelected) {
  tSkyStr *a = add(0, "a", "A");
  tSkyStr *b = add(0, "b", "B");
  auto *record = qobject_cast<tStringTreeModel *>(form->esprecordTree->model());
  auto *dialogs = qobject_cast<tStringTreeModel *>(form->DialogTree->model());
  record->setEntries({a, b});
  dialogs->setEntries({b, a});
  form->selectEditedRows(b);
  EXPECT_EQ(record->entry(form->esprecordTree->currentIndex()), b);
  EXPECT_EQ(dialogs->entry(form->DialogTree->currentIndex()), b);
  EXPECT_EQ(form->DialogTree->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(form->DialogTree->selectionModel()->selectedRows()[0].row(), 0);
}

TEST_F(EditorWindow, RestoreSpecialCharsAndFont) {
  tSkyStr *a = add(0, "a", "Stored");
  link.fill();
  open(a);
  // The typed text replaces the shown translation; RestoreStr must bring back the stored "Stored".
  typeTranslation("Typed");
  form->RestoreStr->trigger();
  EXPECT_EQ(translationShown(), "Stored");

  // SpChar is checkable. Each trigger toggles whitespace and line-end display on all three memos
  // together.
  form->SpChar->trigger();
  EXPECT_TRUE(form->SpChar->isChecked());
  for (QsciScintilla *m : {form->Memo1, form->Memo2, form->Memo3}) {
    EXPECT_EQ(m->whitespaceVisibility(), QsciScintilla::WsVisible);
    EXPECT_TRUE(m->eolVisibility());
  }
  form->SpChar->trigger();
  for (QsciScintilla *m : {form->Memo1, form->Memo2, form->Memo3})
    EXPECT_EQ(m->whitespaceVisibility(), QsciScintilla::WsInvisible);

  // chooseFont stands in for the font dialog. It gets the current font name by reference, and
  // synFont takes the new name only when it returns true.
  QString offered;
  form->chooseFont = [&](QString &name) {
    offered = name;
    name = "DejaVu Sans Mono";
    return true;
  };
  form->ChangeFont->trigger();
  EXPECT_EQ(offered, "Courier New");
  EXPECT_EQ(synFont, "DejaVu Sans Mono");
  form->chooseFont = [](QString &name) {
    name = "Other";
    return false;
  };
  form->ChangeFont->trigger();
  EXPECT_EQ(synFont, "DejaVu Sans Mono") << "a cancelled dialog changes nothing";
}

TEST_F(EditorWindow, CaseButtonsAndKeys) {
  tSkyStr *a = add(0, "a", "the iron sword");
  link.fill();
  open(a);
  form->Memo2->setSelection(0, 4, 0, 8); // "iron"
  form->ToolButton5->click();
  EXPECT_EQ(translationShown(), "the IRON sword");
  EXPECT_EQ(form->Memo2->selectedText(), "IRON");
  form->Memo2->selectAll();
  form->ToolButton7->click();
  EXPECT_EQ(translationShown(), "The Iron Sword");
  form->Memo2->setFocus();
  form->Memo2->selectAll();
  key(Qt::Key_F6);
  EXPECT_EQ(translationShown(), "the iron sword");
  // Title case without a selection: the word at the caret.
  form->Memo2->setCursorPosition(0, 6);
  key(Qt::Key_F7);
  EXPECT_EQ(translationShown(), "the Iron sword");
  form->Memo2->selectAll();
  key(Qt::Key_F5);
  EXPECT_EQ(translationShown(), "THE IRON SWORD");
  // Nothing of it on a read-only memo.
  form->Memo1->selectAll();
  form->sendCaseCommand(form->Memo1, ecUpperCaseBlock);
  EXPECT_EQ(form->Memo1->text(), "a");
}

TEST_F(EditorWindow, GutterClickLinesUpTheOtherMemo) {
  QStringList lines;
  for (int i = 0; i < 200; ++i)
    lines << QStringLiteral("line %1").arg(i);
  // 200 numbered lines joined with CRLF, the same text as source and translation, so both memos
  // hold the same number of lines.
  tSkyStr *a = add(0, lines.join("\r\n"), lines.join("\r\n"));
  link.fill();
  form->resize(900, 700);
  open(a);
  QCoreApplication::processEvents();
  centerMemoLine(form->Memo2, 150);
  const long first = form->Memo2->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
  const long onScreen = form->Memo2->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
  EXPECT_GT(first, 100);
  EXPECT_LE(first, 150);
  EXPECT_GE(first + onScreen, 150);
}

TEST_F(EditorWindow, Screenshot) {
  form.reset();
  // UI texts are loaded from the source tree for the picture, and resetUiTexts at the end puts
  // them back for the tests that follow.
  appFolder = sourceDir();
  loadUiLanguage();
  editorWindowPos = rwindowpos{916, 640, 40, 40, 300};
  form = std::make_unique<TForm2>(&link);
  // The edited string is marked as an incomplete translation. A second string with the same source
  // and an untranslated text gives the search page two rows to show.
  tSkyStr *a = add(0, "Bring <Alias=Target> the Iron Sword from Whiterun.\r\nBe quick about it.",
                   "Apportez a <Alias=Target> l'epee de fer de Blancherive.\r\nFaites vite.",
                   sStrParams{sStrParam::incompleteTrans});
  add(0, "Bring <Alias=Target> the Iron Sword from Whiterun.\r\nBe quick about it.",
      "Bring <Alias=Target> the Iron Sword from Whiterun.\r\nBe quick about it.");
  link.fill();
  open(a);
  auto *search = qobject_cast<tStringTreeModel *>(form->searchTree->model());
  search->setEntries({stringLists[0][1].get(), a});
  QCoreApplication::processEvents();
  // The pictures go under the build directory, which is created if it does not exist yet.
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  const QPixmap shot = form->grab();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(dir + QStringLiteral("/editor.png")));

  // The diff page: the string against the source of the dictionary entry offered.
  form->PageControl1->setCurrentIndex(pageDiff);
  // The diff compares the open string with a different source text, which the page then shows.
  form->getDiff(QStringLiteral("Bring <Alias=Target> the Steel Sword to Whiterun.\r\nBe quick."));
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/editor-diff.png")));
  resetUiTexts();
}

} // namespace
