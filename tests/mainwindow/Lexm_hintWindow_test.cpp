// The hint window in the running program: a resting mouse over a tool button or a list cell
// shows our window with the text, never the platform's tool tip; a picture of a hint over a
// marked-up book text; and, under a real X server, a hint that lands under the pointer stays.
#include "Lexm_windowFixture.h"

#include "core/view/Lexm_hintWindow.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "core/view/Lexm_treeProcs.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_testPaths.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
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

// A book text whose hint reaches the renderer's height limit.
QString bookText() {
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
  return book;
}

QString screenshotDir() {
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  return dir;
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
  const QString book = bookText();
  TLexmHint *hint = lexmHint();
  hint->showHintAt(QPoint(40, 40), book);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(hint));
  EXPECT_LE(hint->width(), 500 + 2 * hint->GlobalTipParam.SideBorder);
  const QPixmap shot = hint->grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/hint_book.png")));
  hideLexmHint();
}

// ---- under a real X server -------------------------------------------------------------

// Only a window system moves a real pointer across windows. This test runs in a ctest entry of
// its own under a virtual X server on the xcb platform; on the offscreen platform it is skipped.
using HintUnderX = tWindowTest;

TEST_F(HintUnderX, AHintKeptOnTheScreenOverThePointerStaysShown) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs a real X server: the mainwindow_x11 test entry";
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  tRecordingForm &window = start();
  // The window fills the lower half of the screen, so its last rows lie near the bottom.
  window.setGeometry(screen.left(), screen.center().y(), qMin(1000, screen.width()), screen.height() / 2);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QString book = bookText();
  for (int i = 0; i < 30; ++i)
    appendTestEntry(0, QStringLiteral("Book %1. ").arg(i + 1) + book, QString());
  window.lists->fillStringTrees(stringLists, window.sharedIdList);
  QTreeView *tree = window.skyTree(0);
  QApplication::processEvents();

  // The row at the bottom of the list, at the start of the source column's hint zone.
  const QModelIndex row = tree->indexAt(QPoint(5, tree->viewport()->height() - 8));
  ASSERT_TRUE(row.isValid());
  const QRect cell = tree->visualRect(row.siblingAtColumn(1)).intersected(tree->viewport()->rect());
  const QPoint at(tree->header()->sectionViewportPosition(1) + 5, cell.center().y());
  const QPoint pointer = tree->viewport()->mapToGlobal(at);
  ASSERT_GT(pointer.y(), screen.center().y());
  TLexmHint *hint = lexmHint();
  // The real pointer onto the row, then on along it inside the zone: the hint, moved up to
  // stay on the screen, now lies under the pointer. Whatever the window system sends in the
  // wake of each move is processed before the hint is looked at.
  for (const QPoint &to : {pointer, pointer + QPoint(30, 0)}) {
    QCursor::setPos(to);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1000 && QCursor::pos() != to)
      QTest::qWait(20);
    QTest::qWait(400);
    EXPECT_TRUE(hint->isVisible());
  }
  EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Book ")));
  EXPECT_TRUE(hint->geometry().contains(QCursor::pos()));
  EXPECT_EQ(hint->geometry().bottom(), screen.bottom());

  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/hint_bottom_of_screen.png")));
  hideLexmHint();
  window.FormClose();
}
