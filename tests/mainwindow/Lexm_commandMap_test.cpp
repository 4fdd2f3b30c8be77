// The window's commands against the command table: every item exists where the table puts
// it, with its caption or hint, shortcut and start state; the shortcuts run their commands.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "mainwindow/Lexm_commands.h"
#include "support/Lexm_fakeHost.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cstring>

namespace {

// The children of a parent as the table lists them: object names, "-" for separators.
QStringList tableChildren(const char *parent)
{
  // Collects in table order every row whose parent names the given item; parents are C strings, so
  // they are compared with strcmp rather than by pointer, and separator rows become "-" so the
  // list lines up with shownChildren.
  QStringList r;
  for (const tCommandDef &c : commandTable())
    if (c.parent && std::strcmp(c.parent, parent) == 0)
      r << (c.kind == tCmdKind::separator ? QStringLiteral("-") : QLatin1String(c.name));
  return r;
}

// Writes the live actions in the same notation as tableChildren, object names with "-" for
// separators, so the widgets and the table compare as two ordered string lists.
QStringList shownChildren(const QList<QAction *> &actions)
{
  QStringList r;
  for (QAction *a : actions)
    r << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  return r;
}

} // namespace

using CommandMap = tWindowTest;

TEST_F(CommandMap, EveryCommandHasItsCaptionShortcutAndStartState)
{
  // Gives every command with a non-empty key a resource line of the form key=text of key; for a
  // key K the window should then show "text of K", which the checks below rebuild from the key
  // alone.
  QStringList res;
  for (const tCommandDef &c : commandTable())
    if (*c.key)
      res << QStringLiteral("%1=text of %1").arg(QLatin1String(c.key));
  // Written before start() so the window starts with these texts.
  folder.writeRes(QStringLiteral("english"), res);
  start();

  for (const tCommandDef &c : commandTable()) {
    // Separators, tool bars and popups are not looked up as actions, and unnamed rows cannot be.
    if (!c.name || c.kind == tCmdKind::separator || c.kind == tCmdKind::toolBar || c.kind == tCmdKind::popup)
      continue;
    SCOPED_TRACE(c.name);
    QAction *a = form->action(QLatin1String(c.name));
    ASSERT_NE(a, nullptr);
    const QString text = QStringLiteral("text of ") + QLatin1String(c.key);
    // The three tool-button kinds carry their text as a tooltip and must have an icon; every other
    // kind carries it as the action's own text.
    const bool isTool = c.kind == tCmdKind::push || c.kind == tCmdKind::check || c.kind == tCmdKind::radio;
    if (isTool) {
      EXPECT_EQ(a->toolTip(), text);
      EXPECT_TRUE(a->text().isEmpty()); // tool buttons show images only
      EXPECT_FALSE(a->icon().isNull());
    } else {
      EXPECT_EQ(a->text(), text);
    }
    // The table's shortcut string is parsed the same way; a row with an empty string expects an
    // action with no shortcut.
    EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(c.shortcut)));
    // An empty recent-files submenu is not offered; a hidden action is never enabled.
    if (c.visible)
      EXPECT_EQ(a->isEnabled(), std::strcmp(c.name, "Recentfiles1") == 0 ? false : c.enabled);
    EXPECT_EQ(a->isVisible(), c.visible);
    // Menu check items are checkable as well as the tool-button checks and radios, and for each
    // checkable action the start state must equal the table's down flag.
    EXPECT_EQ(a->isCheckable(), c.kind == tCmdKind::check || c.kind == tCmdKind::radio || c.kind == tCmdKind::checkItem);
    if (a->isCheckable())
      EXPECT_EQ(a->isChecked(), c.down);
  }
}

TEST_F(CommandMap, MenusAndToolBarsHoldTheirItemsInTableOrder)
{
  start();
  // The menu bar's top items are matched by object name against the table's children of MainMenu1.
  QStringList top;
  for (QAction *a : form->menuBar()->actions())
    top << a->objectName();
  EXPECT_EQ(top, tableChildren("MainMenu1"));
  for (const char *m : {"File1", "TranslationMenu1", "Vocabulary1", "Tools1", "XML1", "langpresetsmenu1",
                        "CustomDictionary1", "Utf81", "PopupMenu1", "PopupMenu2", "PopupMenu3", "PopupMenu4"}) {
    // The assertion stops the iteration before the next check dereferences a missing menu, and the
    // menu name is printed with any failure.
    ASSERT_NE(form->menu(QLatin1String(m)), nullptr) << m;
    EXPECT_EQ(shownChildren(form->menu(QLatin1String(m))->actions()), tableChildren(m)) << m;
  }
  for (const char *t : {"ToolBar1", "ToolBar2", "ToolBar3"}) {
    QToolBar *bar = form->toolBar(QLatin1String(t));
    EXPECT_EQ(shownChildren(bar->actions()), tableChildren(t)) << t;
    // Each button a tool bar builds for an action carries that action's object name, so a button
    // can be found by the same name as its command.
    for (QAction *a : bar->actions())
      if (!a->isSeparator())
        EXPECT_EQ(bar->widgetForAction(a)->objectName(), a->objectName());
  }
  EXPECT_EQ(form->ToolBar1->parentWidget(), form->Panel2);
}

TEST_F(CommandMap, PagesTabsAndTimers)
{
  start();
  QStringList upper;
  QStringList lower;
  for (int i = 0; i < form->PageControl1->count(); ++i)
    upper << form->PageControl1->widget(i)->objectName();
  for (int i = 0; i < form->pagecontrol2->count(); ++i)
    lower << form->pagecontrol2->widget(i)->objectName();
  // The expected tab order is fixed; the lower page control does not follow the sheets' numbers.
  EXPECT_EQ(upper, QStringList({"TabSheet1", "TabSheet3", "TabSheet4"}));
  EXPECT_EQ(lower, QStringList({"TabSheet8", "TabSheet7", "TabSheet9", "TabSheet5", "TabSheet10", "TabSheet6",
                                "TabSheet2"}));
  // Each timer in the timer table must exist with its interval and must not be running right after
  // start.
  for (const tTimerDef &t : timerTable()) {
    QTimer *timer = form->timer(QLatin1String(t.name));
    ASSERT_NE(timer, nullptr) << t.name;
    EXPECT_EQ(timer->interval(), t.intervalMs);
    EXPECT_FALSE(timer->isActive());
  }
  EXPECT_EQ(form->Panel2->height(), 32);
  EXPECT_EQ(form->skyTree(1), form->dlSkyTree);
}

TEST_F(CommandMap, BeforeTheFirstJobOnlyLoadsAndOptionsAreOffered)
{
  start();
  // Before any job, loading, the strings language and Close are enabled, while saving,
  // translating, search and replace, reset and compare are not.
  for (const char *on : {"LoadEsp1", "Load1", "loadMCMmenu1", "LoadScriptPex1", "SetStringsLanguage1", "Close1"})
    EXPECT_TRUE(form->action(QLatin1String(on))->isEnabled()) << on;
  for (const char *off : {"Save1", "Save2", "SaveVKBStrings", "TranslateExactMenu1", "HeuristicMenu1",
                          "HeuristicMenu2", "SearchandReplace1", "ResetallTranslations1", "EspCompare1",
                          "McmCompare1", "ToolButton13", "ToolButton25"})
    EXPECT_FALSE(form->action(QLatin1String(off))->isEnabled()) << off;
}

TEST_F(CommandMap, ShortcutsRunTheirCommandsAndNoOther)
{
  start();
  // Key clicks only reach the shortcuts of an active window, so the test stops unless activation
  // succeeds.
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // An empty job in strings mode leaves the window as after a load, so the commands that the
  // previous test finds disabled can fire.
  currentMode = modeStrings;
  form->beginJob(QString(), false, true);
  form->endJob(false);
  QStringList ran;
  // Each command run is recorded by name, so ran lists exactly the commands the keys fired, in
  // order.
  QObject::connect(form.get(), &TForm1::commandRun, [&ran](const QString &name) { ran << name; });

  QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(ran, QStringList({QStringLiteral("HeuristicMenu2")}));
  ran.clear();
  // Ctrl+Shift+H is bound to nothing: no command may fire, so the modifiers must match exactly.
  QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(ran.isEmpty());
  // Ctrl+H and Ctrl+T are checked with the rest at the end: HeuristicMenu1 and
  // TranslateExactMenu1.
  QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
  QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
  {
    // The reset asks first; No keeps every translation.
    tFakeHost questions;
    questions.expectQuestion(QString(), mrNo);
    QTest::keyClick(form.get(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(questions.allQuestionsAsked());
  }
  {
    // Ctrl+F opens the search-and-replace dialog: cancelled as soon as it shows.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
      if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        d->reject();
    });
    // The dialog's own event loop keeps the key click from returning, so the timer fires inside
    // that loop every 10 ms and rejects whatever modal dialog is active.
    cancel.start(10);
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
  }
  EXPECT_EQ(ran, QStringList({"HeuristicMenu1", "TranslateExactMenu1", "ResetallTranslations1", "SearchandReplace1"}));
}

TEST_F(CommandMap, TheUtf8SwitchesToggleOnTheirOwn)
{
  start();
  QAction *load = form->action(QStringLiteral("ForceUtf8onload1"));
  QAction *save = form->action(QStringLiteral("ForceUtf8onsave1"));
  // Triggering a checkable action toggles it; the two switches are not grouped, so checking one
  // leaves the other as it was.
  load->trigger();
  EXPECT_TRUE(load->isChecked());
  EXPECT_FALSE(save->isChecked());
  load->trigger();
  EXPECT_FALSE(load->isChecked());
  save->trigger();
  EXPECT_TRUE(save->isChecked());
}

TEST_F(CommandMap, SearchTargetsAreOneGroupAndCategoriesAreChecks)
{
  start();
  QAction *edid = form->action(QStringLiteral("ToolButton26"));
  QAction *source = form->action(QStringLiteral("ToolButton1"));
  QAction *dest = form->action(QStringLiteral("ToolButton2"));
  // The three search targets form one exclusive group: checking the destination unchecks the
  // source and the EDID target.
  dest->trigger();
  EXPECT_TRUE(dest->isChecked());
  EXPECT_FALSE(source->isChecked());
  EXPECT_FALSE(edid->isChecked());
  // ToolButton24Click clears every category check but leaves ToolButton27 alone; ToolButton23Click
  // is only shown to check ToolButton12.
  form->ToolButton24Click();
  for (const char *c : {"ToolButton4", "ToolButton5", "ToolButton7", "ToolButton6", "ToolButton8", "ToolButton9",
                        "ToolButton15", "ToolButton12"})
    EXPECT_FALSE(form->action(QLatin1String(c))->isChecked()) << c;
  EXPECT_TRUE(form->action(QStringLiteral("ToolButton27"))->isChecked()); // not a category
  form->ToolButton23Click();
  EXPECT_TRUE(form->action(QStringLiteral("ToolButton12"))->isChecked());
}

// The repository's English file has a text for every caption, hint and tab of the window.
TEST_F(CommandMap, EveryKeyOfTheWindowHasAnEnglishText)
{
  // The repository's real resource files are copied here instead of the generated ones.
  folder.copyRepositoryRes();
  start();
  QStringList keys;
  for (const tCommandDef &c : commandTable())
    if (*c.key)
      keys << QLatin1String(c.key);
  for (const tTabDef &t : tabTable())
    keys << QLatin1String(t.key);
  // Keys the window uses outside the command and tab tables are added by hand.
  keys << QStringLiteral("ID") << QStringLiteral("Original") << QStringLiteral("Translated") << QStringLiteral("LD")
       << QStringLiteral("EDID") << QStringLiteral("Dictionaries") << QStringLiteral("Closing")
       << QStringLiteral("FbK_Total");
  for (const QString &k : keys)
    EXPECT_FALSE(resList().text(k).isEmpty()) << k.toStdString();
}
