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
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolBar>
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

// The real pointer to a global position (under a window system); whatever the window system
// sends in the wake of the move is processed before the caller looks.
void movePointer(const QPoint &to) {
  QCursor::setPos(to);
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 1000 && QCursor::pos() != to)
    QTest::qWait(20);
  QTest::qWait(400);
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

// A recent file of the settings file whose path runs to half a megabyte: its menu item, its
// hint and the status line each show a readable beginning.
TEST_F(HintWindow, AHugeRecentPathShowsItsBeginningEverywhere) {
  const QString path =
      QStringLiteral("/mods/") + QString(500'000, u'd') + QStringLiteral("/a_english.strings");
  folder.write(QStringLiteral("prefs.ini"),
               prefsBytes("isFirstLaunch=0\r\nRecent0=" + path.toUtf8() + "\r\n"));
  tRecordingForm &window = start();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QMenu *recent = window.menu(QStringLiteral("Recentfiles1"));
  ASSERT_EQ(recent->actions().size(), 1);
  QAction *item = recent->actions().first();
  EXPECT_LE(item->text().size(), 200);
  recent->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(recent));
  restOver(recent, recent->actionGeometry(item).center());
  TLexmHint *hint = lexmHint();
  EXPECT_TRUE(hint->isVisible());
  EXPECT_TRUE(hint->text().startsWith(QStringLiteral("/mods/ddd")));
  EXPECT_LE(hint->text().size(), 4000);
  recent->hide();
  hideLexmHint();
  window.setStatusMessage(QStringLiteral("Loading ") + path);
  EXPECT_LE(window.statusPanel2->text().size(), 200);
  EXPECT_TRUE(window.statusPanel2->text().startsWith(QStringLiteral("Loading /mods/ddd")));
  window.FormClose();
  // The settings keep the path whole.
  EXPECT_TRUE(folder.read(QStringLiteral("prefs.ini")).contains(path.toUtf8()));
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
    movePointer(to);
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

// Once the hint lies over the pointer it stands in for the list: leaving it for anywhere but
// the list hides it, and moving over it onto another row or column shows that cell's hint.
TEST_F(HintUnderX, AHintOverThePointerGoesWithThePointer) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs a real X server: the mainwindow_x11 test entry";
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  tRecordingForm &window = start();
  // The window reaches the bottom of the screen with a list tall enough for several rows.
  window.setGeometry(screen.left(), screen.top() + 100, qMin(1000, screen.width()), screen.height() - 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QString book = bookText();
  for (int i = 0; i < 30; ++i)
    appendTestEntry(0, QStringLiteral("Book %1. ").arg(i + 1) + book,
                    QStringLiteral("Livre %1. ").arg(i + 1));
  window.lists->fillStringTrees(stringLists, window.sharedIdList);
  QTreeView *tree = window.skyTree(0);
  tree->header()->resizeSection(1, 160);
  QApplication::processEvents();
  QWidget *viewport = tree->viewport();
  const tStringTreeModel *model = qobject_cast<const tStringTreeModel *>(tree->model());
  ASSERT_NE(model, nullptr);
  TLexmHint *hint = lexmHint();

  // The bottom row's source cell, then on along it inside the hint zone: the hint, moved up
  // to stay on the screen, lies under the pointer.
  const QModelIndex bottom = tree->indexAt(QPoint(5, viewport->height() - 8));
  ASSERT_TRUE(bottom.isValid());
  const QString bottomHint = QStringLiteral("Book %1. ").arg(model->entry(bottom)->id);
  const int zone = tree->header()->sectionViewportPosition(1);
  const int bottomY = tree->visualRect(bottom).intersected(viewport->rect()).center().y();
  const auto hoverBottomRow = [&] {
    movePointer(viewport->mapToGlobal(QPoint(zone + 5, bottomY)));
    movePointer(viewport->mapToGlobal(QPoint(zone + 30, bottomY)));
    ASSERT_TRUE(hint->isVisible());
    ASSERT_TRUE(hint->geometry().contains(QCursor::pos()));
  };

  // Leaving the hint for the menu bar, an empty stretch of the tool bar or past the window.
  QMenuBar *menus = window.findChild<QMenuBar *>();
  ASSERT_NE(menus, nullptr);
  QToolBar *tools = window.ToolBar1;
  ASSERT_NE(tools, nullptr);
  QPoint toolBarGap(tools->width() - 3, tools->height() / 2);
  while (toolBarGap.x() > 0 && tools->childAt(toolBarGap))
    toolBarGap.rx() -= 4;
  const struct {
    const char *where;
    QPoint at;
  } away[] = {
      {"the menu bar", menus->mapToGlobal(QPoint(menus->width() - 20, menus->height() / 2))},
      {"the tool bar", tools->mapToGlobal(toolBarGap)},
      {"past the window", QPoint(screen.left() + 20, screen.top() + 20)},
  };
  for (const auto &a : away) {
    hoverBottomRow();
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(hint->text().startsWith(bottomHint)) << a.where;
    movePointer(a.at);
    EXPECT_FALSE(hint->isVisible()) << a.where;
    EXPECT_FALSE(hint->text().startsWith(QStringLiteral("Book "))) << a.where;
    if (qstrcmp(a.where, "the tool bar") == 0) {
      const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
      EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/hint_gone_after_pointer_left_it.png")));
    }
  }

  // Moving over the hint onto another row's source, then onto a translation.
  hoverBottomRow();
  if (HasFatalFailure())
    return;
  const QRect over = hint->geometry();
  const int x = qMax(zone + 5, viewport->mapFromGlobal(over.topLeft()).x() + 3);
  ASSERT_LT(x, zone + vtHintZoneWidth) << "the hint covers the source column's hint zone";
  QModelIndex other;
  QPoint otherAt;
  for (int y = bottomY; y > 0 && !other.isValid(); y -= 4) {
    const QModelIndex at = tree->indexAt(QPoint(x, y));
    if (at.isValid() && at.row() != bottom.row() && over.contains(viewport->mapToGlobal(QPoint(x, y))) &&
        tree->visualRect(at).height() > 8) {
      other = at;
      otherAt = QPoint(x, tree->visualRect(at).intersected(viewport->rect()).center().y());
    }
  }
  ASSERT_TRUE(other.isValid()) << "another row lies under the hint";
  ASSERT_TRUE(over.contains(viewport->mapToGlobal(otherAt)));
  movePointer(viewport->mapToGlobal(otherAt));
  EXPECT_TRUE(hint->isVisible());
  EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Book %1. ").arg(model->entry(other)->id)))
      << hint->text().left(20).toStdString();
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/hint_follows_the_row_under_it.png")));

  // On along the row over the hint: past the source's hint zone the hint goes, as over the
  // list, and the translation's zone shows the translation.
  const QPoint pastZone(zone + vtHintZoneWidth + 10, otherAt.y());
  ASSERT_TRUE(hint->geometry().contains(viewport->mapToGlobal(pastZone)));
  ASSERT_LT(pastZone.x(), tree->header()->sectionViewportPosition(2));
  movePointer(viewport->mapToGlobal(pastZone));
  EXPECT_FALSE(hint->isVisible());
  movePointer(viewport->mapToGlobal(QPoint(tree->header()->sectionViewportPosition(2) + 5, otherAt.y())));
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text().toStdString(),
            QStringLiteral("Livre %1.").arg(model->entry(other)->id).toStdString());
  hideLexmHint();
  window.FormClose();
}
