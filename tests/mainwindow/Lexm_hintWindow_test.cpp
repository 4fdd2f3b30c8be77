// The hint window in the running program: a resting mouse over a tool button or a list cell
// shows our window with the text, never the platform's tool tip; and a picture of a hint over
// a marked-up book text.
#include "Lexm_windowFixture.h"

#include "core/view/Lexm_hintWindow.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "core/view/Lexm_treeProcs.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_testPaths.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

using HintWindow = tWindowTest;

namespace {
// What the platform sends once the mouse rests over a widget.
void restOver(QWidget *w, const QPoint &pos) {
  QHelpEvent help(QEvent::ToolTip, pos, w->mapToGlobal(pos));
  QApplication::sendEvent(w, &help);
}
} // namespace

TEST_F(HintWindow, EveryHoverShowsOurWindow) {
  tRecordingForm &window = start();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), hintPause);

  // A tool button's hint.
  QToolButton *button = nullptr;
  for (QToolButton *b : window.findChildren<QToolButton *>())
    if (b->isVisible() && !b->toolTip().isEmpty()) {
      button = b;
      break;
    }
  ASSERT_NE(button, nullptr);
  restOver(button, QPoint(3, 3));
  TLexmHint *hint = lexmHint();
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), button->toolTip());
  EXPECT_TRUE(hint->windowFlags() & Qt::ToolTip);
  EXPECT_EQ(hint->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_GT(hint->width(), 2 * hint->GlobalTipParam.SideBorder);
  // Leaving the button hides it.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  EXPECT_FALSE(hint->isVisible());

  // A list cell: the string's full text, its game tag kept as written.
  appendTestEntry(0, QStringLiteral("Read <alias=Player>'s\nbook"), QStringLiteral("Lire"));
  window.lists->fillStringTrees(stringLists, window.sharedIdList);
  QTreeView *tree = window.skyTree(0);
  QApplication::processEvents();
  const QModelIndex first = tree->model()->index(0, 1);
  ASSERT_TRUE(first.isValid());
  const QRect cell = tree->visualRect(first);
  const QPoint inZone(tree->header()->sectionViewportPosition(1) + 5, cell.center().y());
  QMouseEvent move(QEvent::MouseMove, inZone, tree->viewport()->mapToGlobal(inZone), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &move);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), QStringLiteral("Read <alias=Player>'s\nbook"));
  // The viewport's own tool-tip request leaves our window as it is.
  restOver(tree->viewport(), inZone);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), QStringLiteral("Read <alias=Player>'s\nbook"));
  EXPECT_FALSE(QToolTip::isVisible());
  // A click hides it.
  QMouseEvent press(QEvent::MouseButtonPress, inZone, tree->viewport()->mapToGlobal(inZone), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &press);
  EXPECT_FALSE(hint->isVisible());
  // A menu item's hint, when its menu shows hints.
  QMenu menu;
  menu.setToolTipsVisible(true);
  QAction *item = menu.addAction(QStringLiteral("Item"));
  item->setToolTip(QStringLiteral("Menu <b>hint</b>"));
  menu.popup(QPoint(10, 10));
  restOver(&menu, menu.actionGeometry(item).center());
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), QStringLiteral("Menu <b>hint</b>"));
  EXPECT_FALSE(QToolTip::isVisible());
  menu.hide();
  hideLexmHint();
  window.FormClose();
}

TEST_F(HintWindow, ScreenshotOfABookText) {
  QString book = QStringLiteral(
      "<p align=\"center\"><font face='$HandwrittenFont' color=\"128\">The Lay of the Northern "
      "Fen</font></p>\n"
      "<img src='img://Textures/Interface/Books/Illuminated_Letters/T_Letter.dds' width=58 height=61>"
      "he wanderer <alias=Player> came down from the hills with a <b>lantern</b> and an <i>old map</i>, "
      "and the fen folk took <u>no notice</u> at all.\n\n"
      "<img src='img://Textures/Interface/Books/Scroll.png'>\n"
      "[pagebreak]\n");
  for (int i = 0; i < 40; ++i)
    book += QStringLiteral("Verse %1: the reeds bent low and the water kept its counsel, as water does.\n")
                .arg(i + 1);
  TLexmHint *hint = lexmHint();
  hint->showHintAt(QPoint(40, 40), book);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(hint));
  EXPECT_LE(hint->width(), 500 + 2 * hint->GlobalTipParam.SideBorder);
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  const QPixmap shot = hint->grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(dir + QStringLiteral("/hint_book.png")));
  hideLexmHint();
}
