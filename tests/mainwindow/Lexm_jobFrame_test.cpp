// The job frame: what a job locks and what its end enables in each mode, the timing line,
// the input guard while a job pumps, the keys, the resize rule and close-all.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "mainwindow/Lexm_jobFrame.h"
#include "mainwindow/Lexm_modes.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_fakeHost.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <functional>
#include <new>

namespace {

// The six menus a job must lock. The first test checks each menu and every item inside it, and the
// second checks that the end of a job enables them again in every mode.
const char *const jobMenus[] = {"File1", "TranslationMenu1", "Tools1", "CustomDictionary1", "Vocabulary1", "XML1"};

// Looks up the action by its object name through the window and reports whether it is enabled at
// this moment.
bool on(TForm1 &f, const char *name) { return f.action(QLatin1String(name))->isEnabled(); }

// True only when every action in the named menu has the expected enabled state, so a menu with no
// actions passes.
bool itemsEnabled(TForm1 &f, const char *menu, bool expected)
{
  // Stops at the first item whose state differs, so a false result says only that some item
  // disagreed, not which one.
  for (QAction *a : f.menu(QLatin1String(menu))->actions())
    if (a->isEnabled() != expected)
      return false;
  return true;
}

} // namespace

using JobFrame = tWindowTest;

// A job started with both flags set locks the six menus and all their items, both toolbars, the
// filter edit and both page controls. It resets the progress bar, shows the wait cursor and logs
// its title. Ending it returns to idle, removes the override cursor and fills the bar.
TEST_F(JobFrame, ABusyWindowLocksItsCommands)
{
  start();
  form->beginJob(QStringLiteral("Working"), true, true);
  EXPECT_FALSE(isIdle);
  // The menu's own action and every item inside it must both be off; the streamed name tells which
  // menu failed.
  for (const char *m : jobMenus) {
    EXPECT_FALSE(on(*form, m)) << m;
    EXPECT_TRUE(itemsEnabled(*form, m, false)) << m;
  }
  EXPECT_FALSE(form->ToolBar1->isEnabled());
  EXPECT_FALSE(form->ToolBar3->isEnabled());
  EXPECT_FALSE(form->ButtonedEdit1->isEnabled());
  EXPECT_FALSE(form->PageControl1->isEnabled());
  EXPECT_FALSE(form->pagecontrol2->isEnabled());
  EXPECT_EQ(form->progressBar->value(), 0);
  // The job pushes a wait cursor as the application's override; endJob must pop it again, as the
  // null check below shows.
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // The title is written to the log, with its line end, as soon as the job begins.
  EXPECT_TRUE(form->logText().endsWith(QStringLiteral("Working\n")));
  form->endJob(true);
  EXPECT_TRUE(isIdle);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // endJob(true) leaves the bar at 100, where beginJob had set it to 0.
  EXPECT_EQ(form->progressBar->value(), 100);
}

// The enabled state after a job, mode by mode, with different and with equal languages.
TEST_F(JobFrame, TheEndOfAJobEnablesWhatTheModeAllows)
{
  start();
  // Both language cases run in the same window without a restart, so each pass also checks that
  // endJob recomputes every state instead of keeping what the previous pass set.
  for (bool equalLanguages : {false, true}) {
    // "English" is the case the test heading calls equal languages and "french" the case with
    // different ones; the capital letter is kept as written.
    destLang = equalLanguages ? QStringLiteral("English") : QStringLiteral("french");
    // Modes 0 to 7 as plain integers cast to tMainMode. In the Modes test below they are named
    // None, vkbEditCustom, vkbViewEdit, Strings, Esp, Strings+ EspLayout, MCMTranslate and
    // ScriptPex, in that order.
    for (int mode = 0; mode < 8; ++mode) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << (equalLanguages ? " equal" : ""));
      currentMode = tMainMode(mode);
      form->beginJob(QStringLiteral("x"), true, true);
      form->endJob(true);
      // Modes 3 and up work on a loaded file, and the file commands follow this flag: mode 2 gives
      // false, mode 5 gives true.
      const bool file = mode >= 3;
      const bool dict = mode == 1 || mode == 2;
      EXPECT_TRUE(on(*form, "File1"));
      EXPECT_TRUE(on(*form, "LoadEsp1"));
      EXPECT_TRUE(on(*form, "MenuCloseALL1"));
      EXPECT_TRUE(on(*form, "TranslationMenu1"));
      EXPECT_EQ(on(*form, "TranslateExactMenu1"), file);
      EXPECT_EQ(on(*form, "HeuristicMenu2"), file);
      EXPECT_EQ(on(*form, "ResetallTranslations1"), file);
      EXPECT_TRUE(on(*form, "SearchandReplace1"));
      EXPECT_TRUE(on(*form, "Tools1"));
      // The plugin compare is offered in modes 4 and 5 only, the MCM compare in mode 6 only.
      EXPECT_EQ(on(*form, "EspCompare1"), mode == 4 || mode == 5);
      EXPECT_EQ(on(*form, "McmCompare1"), mode == 6);
      EXPECT_TRUE(on(*form, "CustomDictionary1"));
      EXPECT_TRUE(on(*form, "OpenVKBcustom"));
      // Saving the custom dictionary, its toolbar button and adding a custom field all follow mode
      // 1 alone.
      EXPECT_EQ(on(*form, "SaveVKBcustom"), mode == 1);
      EXPECT_EQ(on(*form, "ToolButton22"), mode == 1);
      EXPECT_TRUE(on(*form, "Vocabulary1"));
      EXPECT_TRUE(on(*form, "Utf81"));
      EXPECT_TRUE(on(*form, "XML1"));
      EXPECT_EQ(on(*form, "LoadCurrentXML1"), file);
      EXPECT_EQ(on(*form, "xmlSave1"), file);
      EXPECT_EQ(on(*form, "ToolButton13"), file);
      EXPECT_EQ(on(*form, "ToolButton25"), file);
      EXPECT_TRUE(on(*form, "ToolButton11"));
      EXPECT_EQ(on(*form, "Save1"), file);
      EXPECT_EQ(on(*form, "Save2"), file);
      // Picks the export label set: mode 7 uses entry 3, mode 6 entry 2, mode 4 entry 1, and every
      // other mode entry 0. Mode 5, for example, fails all three tests and shares entry 0 with
      // mode 3.
      const int kind = mode == 7 ? 3 : mode == 6 ? 2 : mode == 4 ? 1 : 0;
      // The expected labels are read from the loaded resource text by key, so a different language
      // file changes both sides alike.
      EXPECT_EQ(form->action(QStringLiteral("Save1"))->text(), getRes(exportMenuKeys[size_t(kind)]));
      EXPECT_EQ(form->action(QStringLiteral("Save2"))->text(), getRes(exportAsMenuKeys[size_t(kind)]));
      // Saving vocabulary strings needs two different languages and either a file mode or mode 2.
      // For example, mode 2 with "English" gives false, and mode 3 with "french" gives true.
      EXPECT_EQ(on(*form, "SaveVKBStrings"), !equalLanguages && (file || mode == 2));
      EXPECT_FALSE(on(*form, "ToolButton30")); // nothing selected in the dictionary tree
      EXPECT_FALSE(on(*form, "ToolButton35"));
      // Editing and applying a dictionary entry also need a selection, so they stay off after any
      // job.
      EXPECT_FALSE(on(*form, "menueditvkb1"));
      EXPECT_FALSE(on(*form, "menuApplyvkb1"));
      EXPECT_EQ(on(*form, "AddFieldCustom1"), mode == 1);
      // The fake editor records whether the source text was made read-only; only mode 1 leaves it
      // writable.
      EXPECT_EQ(editor.sourceReadOnly, mode != 1);
      // The containers beginJob locked come back in every mode, unlike the mode-dependent actions
      // above.
      EXPECT_TRUE(form->ToolBar1->isEnabled());
      EXPECT_TRUE(form->ToolBar3->isEnabled());
      EXPECT_TRUE(form->ButtonedEdit1->isEnabled());
      EXPECT_TRUE(form->PageControl1->isEnabled());
      EXPECT_TRUE(form->pagecontrol2->isEnabled());
      (void)dict;
    }
  }
}

// jobTimeLine takes milliseconds and prints the title, a space and the seconds with two decimals:
// 1234 gives "1.23s" and 0 gives "0.00s". The separator is 41 dashes.
TEST_F(JobFrame, TheTimingLineFormatsTheSecondsAlone)
{
  EXPECT_EQ(jobTimeLine(QStringLiteral("Total"), 1234), QStringLiteral("Total 1.23s"));
  EXPECT_EQ(jobTimeLine(QStringLiteral("Total"), 0), QStringLiteral("Total 0.00s"));
  EXPECT_EQ(jobSeparatorLine(), QString(41, u'-'));
}

// The translated total label is written as text and not used as a format, so a percent sign, %s or
// %d in it reaches the log unchanged and endJob still returns to idle.
TEST_F(JobFrame, APercentInTheTranslatedTotalCannotKeepTheProgramBusy)
{
  // Writes an English resource whose total label holds format markers before start() loads the
  // resources.
  folder.writeRes(QStringLiteral("english"), {QStringLiteral("FbK_Total=100% %s %d done in")});
  start();
  form->beginJob(QStringLiteral("job"), true, true);
  form->endJob(true);
  EXPECT_TRUE(isIdle);
  const QStringList lines = form->logText().split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 2);
  // The next-to-last line is the timing line: the label as written, then a space, the seconds and
  // the trailing s.
  EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("100% %s %d done in ")));
  EXPECT_TRUE(lines[lines.size() - 2].endsWith(u's'));
  // The separator is the last line a job writes.
  EXPECT_EQ(lines.last(), QString(41, u'-'));
}

// A guard made while a job runs is inactive and leaves that job alone when it is destroyed; the
// outer guard ends its own job when it leaves scope.
TEST_F(JobFrame, TheGuardEndsTheJobOnEveryWayOutAndNeverNests)
{
  start();
  {
    // Made while idle, so this guard begins the job and reports itself active.
    tJobGuard outer(form.get(), QStringLiteral("outer"));
    EXPECT_TRUE(outer.active());
    {
      // Made inside a running job, so it begins nothing and its destructor ends nothing.
      tJobGuard inner(form.get(), QStringLiteral("inner"));
      EXPECT_FALSE(inner.active());
    }
    EXPECT_FALSE(isIdle); // the inner guard did not end the outer job
  }
  // Leaving the outer scope ran the outer guard's destructor, which ended the job and popped the
  // wait cursor.
  EXPECT_TRUE(isIdle);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

// Its command on the selected rows runs a job that runs out of memory.
class tExhaustedForm : public tRecordingForm {
public:
  using tRecordingForm::tRecordingForm;
  // The override that the F4 key and the CancelTranslation1 item reach in the test below. It opens
  // a job and throws while the guard is still in scope, so the guard's destructor runs during
  // unwinding.
  void cancelSelection() override
  {
    tJobGuard job(this, QStringLiteral("Cancelling"));
    // The bad_alloc leaves the command unhandled here; the window must catch it, because the test
    // goes on using the window.
    throw std::bad_alloc();
  }
};

} // namespace

// Memory that runs out inside a job, reached by a key and by a popup item: the job ends, a
// message names what was stopped, and the program goes on.
TEST_F(JobFrame, MemoryRunningOutEndsTheJobNotTheProgram)
{
  // The window holds on to the program folder until it is destroyed, so it is destroyed first and
  // the resource file is rewritten afterwards.
  form.reset(); // a window holds its program folder until it is gone
  // The memory message takes the stopped work in its %s; the menu label carries an ampersand and a
  // key hint, and the expected text shows the ampersand dropped and the hint kept.
  folder.writeRes(QStringLiteral("english"), {QStringLiteral("Fbk_JobNoMemory=Out of memory: %s stopped."),
                                               QStringLiteral("Menu_Cancel=&Undo translation (F4)")});
  // This window is built by hand instead of by start(), so the fixture's editor is connected to it
  // again.
  form = std::make_unique<tExhaustedForm>(folder.path());
  form->setEditor(&editor);
  // Records dialogs and log lines so they can be checked instead of being shown.
  tFakeHost fake;
  QAction *item = form->action(QStringLiteral("CancelTranslation1"));
  // "Undo translation (F4)" is the Menu_Cancel label without its ampersand, placed into the %s of
  // Fbk_JobNoMemory.
  const QString named = QStringLiteral("Out of memory: Undo translation (F4) stopped.");
  const struct {
    const char *what;
    std::function<void()> run;
    QString named;
  } roads[] = {
      // The key stands for the popup item: both name the item as the menu shows it.
      {"key", [&] { QTest::keyClick(form.get(), Qt::Key_F4); }, named},
      {"popup item", [&] { item->trigger(); }, named},
  };
  // Each road starts from an empty dialog list, so finding exactly one message shows one report
  // per failure.
  for (const auto &road : roads) {
    fake.dialogs.clear();
    road.run();
    EXPECT_TRUE(isIdle) << road.what;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << road.what;
    EXPECT_TRUE(form->ToolBar1->isEnabled()) << road.what;
    EXPECT_TRUE(form->PageControl1->isEnabled()) << road.what;
    // ASSERT stops the loop before the empty list is indexed.
    ASSERT_EQ(fake.dialogs.size(), 1) << road.what;
    EXPECT_EQ(fake.dialogs[0].text, road.named) << road.what;
    // mbOk means a plain message with an Ok button, not a question.
    EXPECT_EQ(fake.dialogs[0].flags, mbOk) << road.what;
  }
  // Each job began and ended as any job does, with its timing line.
  EXPECT_EQ(fake.logLines.count(QStringLiteral("Cancelling")), 2);
  // One separator per road shows that each job ended on its normal path, even though an exception
  // left it.
  EXPECT_EQ(fake.logLines.count(jobSeparatorLine()), 2);
  // After both failures the window still dispatches keys: F1 reaches its handler and records the
  // only call, since the cancel override records nothing.
  QTest::keyClick(form.get(), Qt::Key_F1);
  EXPECT_EQ(form->calls.size(), 1);
}

// Work that no command wraps, started by a timer: memory running out there is caught by the
// application object under every handler. The job it stopped is ended and named, work without
// a job is named as the work under way, and the program goes on.
TEST_F(JobFrame, MemoryRunningOutUnderATimerEndsItsWorkNotTheProgram)
{
  start();
  tFakeHost fake;
  // The first case throws inside a job opened by a guard; the second throws with no job at all.
  const struct {
    const char *what;
    std::function<void()> work;
    QString message;
  } cases[] = {
      {"a job",
       [&] {
         tJobGuard job(form.get(), QStringLiteral("Filling the candidates"));
         throw std::bad_alloc();
       },
       getResFmt(QStringLiteral("Fbk_JobNoMemory"), {QStringLiteral("Filling the candidates")})},
      {"no job", [] { throw std::bad_alloc(); }, getRes(QStringLiteral("Fbk_NoMemory"))},
  };
  for (const auto &c : cases) {
    fake.dialogs.clear();
    // Zero delay queues the work for a later pass of the event loop, so no window command is
    // around it when it runs.
    QTimer::singleShot(0, form.get(), c.work);
    // Pumps events for up to 2000 ms until exactly one dialog has appeared.
    QTRY_COMPARE_WITH_TIMEOUT(fake.dialogs.size(), 1, 2000);
    EXPECT_EQ(fake.dialogs[0].text, c.message) << c.what;
    EXPECT_EQ(fake.dialogs[0].flags, mbOk) << c.what;
    // For the job case this shows the guard's destructor ended the job during unwinding; for the
    // other case it shows no job was left open.
    EXPECT_TRUE(isIdle) << c.what;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
    EXPECT_TRUE(form->ToolBar1->isEnabled()) << c.what;
  }
  // The next timer's work runs as usual.
  bool ran = false;
  // A later timer still runs, so the event loop survived both exceptions.
  QTimer::singleShot(0, form.get(), [&ran] { ran = true; });
  QTRY_VERIFY_WITH_TIMEOUT(ran, 2000);
  // Still only the one dialog from the last case, so the healthy timer produced no message.
  EXPECT_EQ(fake.dialogs.size(), 1);
}

// A timer's handler that runs out of memory while a job lets events run stopped only itself:
// the job goes on locked and busy, and ends once, through its own frame.
TEST_F(JobFrame, MemoryRunningOutUnderATimerInsideAJobLeavesTheJobRunning)
{
  start();
  tFakeHost fake;
  {
    // The guard opens a real job that stays open while the loop below pumps events inside its
    // scope.
    tJobGuard job(form.get(), QStringLiteral("Loading the dictionaries"));
    ASSERT_TRUE(job.active());
    // Queued on the form, so it runs during the pumping below, inside the job but outside the
    // guard's own call frames.
    QTimer::singleShot(0, form.get(), [] { throw std::bad_alloc(); });
    QElapsedTimer waited;
    waited.start();
    // Pumps as a job that lets events run would, for at most two seconds, until the failure's
    // message shows.
    while (fake.dialogs.isEmpty() && waited.elapsed() < 2000)
      QCoreApplication::processEvents(); // the job's pumping
    ASSERT_EQ(fake.dialogs.size(), 1);
    // The generic memory message, not the job message: the timer's failure is not attributed to
    // the job around it.
    EXPECT_EQ(fake.dialogs[0].text, getRes(QStringLiteral("Fbk_NoMemory")));
    // More passes give any queued end of the job the chance to run, so the checks below show that
    // nothing ended it.
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
    EXPECT_FALSE(isIdle);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form->ToolBar1->isEnabled());
    EXPECT_FALSE(form->PageControl1->isEnabled());
    // No separator yet, so the job's closing lines have not been written.
    EXPECT_EQ(fake.logLines.count(jobSeparatorLine()), 0);
  }
  // The job ends only when the guard's scope closes, and it writes exactly one separator.
  EXPECT_TRUE(isIdle);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(form->ToolBar1->isEnabled());
  EXPECT_EQ(fake.logLines.count(jobSeparatorLine()), 1);
}

// Input posted or sent while a job pumps events reaches no handler, with one exception: Escape
// sets the cancel request without running a command.
TEST_F(JobFrame, InputDuringAJobRunsNothingAndEscapeRequestsTheCancel)
{
  // The preference file marks the first launch as done, so the first-launch path stays off.
  folder.write(QStringLiteral("prefs.ini"), "isFirstLaunch=0\r\n");
  start();
  form->show();
  // With unsaved changes set, a close that got through would ask about saving, and the fake host
  // fails any question.
  isModified = true;
  tFakeHost fake; // any question would fail the test
  // Counts context menu requests on the string tree; none may get through.
  QSignalSpy popups(form->SkyTree, &QWidget::customContextMenuRequested);
  QStringList ran;
  // Collects the name of every command the window reports as run; the list must stay empty.
  QObject::connect(form.get(), &TForm1::commandRun, [&ran](const QString &n) { ran << n; });

  form->beginJob(QStringLiteral("long work"), true, true);
  // A command a job would normally lock, left enabled to show the guard does not rely on it.
  form->action(QStringLiteral("HeuristicMenu2"))->setEnabled(true);
  // One file URL for the drag and drop events; a drop that was handled would load the file and
  // change the mode.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/m/other.esp"))});
  // Five rounds of the same input, with Escape added in round 3. Each round ends with one
  // processEvents call that delivers what was posted.
  for (int step = 0; step < 5; ++step) {
    // What the user does while the job lets events run.
    QCoreApplication::postEvent(form.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(form.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
    QCoreApplication::postEvent(form.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier));
    QCoreApplication::postEvent(
        form.get(), new QDragEnterEvent(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        form.get(), new QDropEvent(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(form->SkyTree->viewport(),
                                new QContextMenuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5)));
    // A queued close goes through the event queue like user input, and the window must stay
    // visible.
    QMetaObject::invokeMethod(form.get(), "close", Qt::QueuedConnection);
    // The QTest calls send their events at once rather than queuing them, so they reach the
    // widgets directly while the job is running.
    QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
    QTest::mouseDClick(form->SkyTree->viewport(), Qt::LeftButton);
    QTest::keyClick(form->ButtonedEdit1, Qt::Key_X);
    // Clicks the third tab; the page control must stay on tab 0.
    QTest::mouseClick(form->PageControl1->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      form->PageControl1->tabBar()->tabRect(2).center());
    if (step == 3)
      QCoreApplication::postEvent(form.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::processEvents();
  }
  // Escape was the only input acted on, and it set the cancel flag.
  EXPECT_TRUE(cancelRequested);
  EXPECT_TRUE(form->calls.isEmpty());
  EXPECT_EQ(editor.opened, 0);
  EXPECT_TRUE(ran.isEmpty());
  EXPECT_EQ(popups.count(), 0);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(fake.dialogs.isEmpty());
  EXPECT_TRUE(isModified);
  // The filter edit took no typed character.
  EXPECT_TRUE(form->ButtonedEdit1->text().isEmpty());
  EXPECT_EQ(form->PageControl1->currentIndex(), 0);
  // The dropped file loaded nothing, so the mode is still none.
  EXPECT_EQ(currentMode, modeNone);
  // beginJob was called directly, so the job is ended by hand.
  form->endJob(true);

  // The same input once idle reaches its handlers.
  QTest::keyClick(form.get(), Qt::Key_F4);
  // Once idle, F4 reaches the cancel handler, so the silence above came from the job and not from
  // broken key handling.
  EXPECT_EQ(form->calls, QStringList({QStringLiteral("cancel")}));
}

// Escape while idle sets the cancel request, and the next beginJob clears it, so a new job does
// not start already cancelled.
TEST_F(JobFrame, TheNextJobClearsAnEarlierCancelRequest)
{
  start();
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_TRUE(cancelRequested);
  // Even with an empty title and a false first flag, beginJob clears the request.
  form->beginJob(QString(), false, true);
  EXPECT_FALSE(cancelRequested);
  form->endJob(false);
}

TEST_F(JobFrame, FunctionKeysActOnlyWithoutShiftCtrlOrAlt)
{
  start();
  struct tCase {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char *call; // "" for nothing
  };
  const QString validate = QStringLiteral("validate:%1:%2");
  // The flag sets reduced to their bit values, which are the arguments the validate call is
  // recorded with.
  const quint8 validated = sStrParams{sStrParam::validated}.bits();
  const quint8 partial = sStrParams{sStrParam::incompleteTrans}.bits();
  // F1 records the validated bits first and the partial bits second; F2 records them the other way
  // round.
  const QString f1 = validate.arg(validated).arg(partial);
  const QString f2 = validate.arg(partial).arg(validated);
  // The keypad modifier alone still counts as no modifier, and Shift, Ctrl or Alt suppress the
  // key. F3 has no action.
  const tCase cases[] = {
      {Qt::Key_F1, Qt::NoModifier, "f1"},      {Qt::Key_F1, Qt::KeypadModifier, "f1"},
      {Qt::Key_F1, Qt::ShiftModifier, ""},     {Qt::Key_F2, Qt::NoModifier, "f2"},
      {Qt::Key_F2, Qt::ControlModifier, ""},   {Qt::Key_F4, Qt::NoModifier, "cancel"},
      {Qt::Key_F4, Qt::AltModifier, ""},       {Qt::Key_F3, Qt::NoModifier, ""},
  };
  for (const tCase &c : cases) {
    form->calls.clear();
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
    // sendEvent delivers the key straight to the window, without needing focus or a shown window.
    QCoreApplication::sendEvent(form.get(), &press);
    // Maps a case's short name to the full recorded call and leaves "cancel" and "" as they are.
    const QString expected = QLatin1String(c.call) == QLatin1String("f1")   ? f1
                             : QLatin1String(c.call) == QLatin1String("f2") ? f2
                                                                            : QLatin1String(c.call);
    // An empty expected string means no call at all, not one empty call.
    EXPECT_EQ(form->calls, expected.isEmpty() ? QStringList{} : QStringList{expected})
        << c.key << " " << int(c.mods);
  }
}

TEST_F(JobFrame, EnterWithAnyModifierOpensTheEditor)
{
  start();
  // Without a focused row there is no string to open.
  QTest::keyClick(form.get(), Qt::Key_Return);
  EXPECT_EQ(editor.opened, 0);
  // Adds one string to the first list and refills the trees, so row 0 exists in the first model.
  stringLists[0].push_back(tSkyStr::init(QStringLiteral("Iron sword"), QString(), 0, 0x100, 99, {}, {}, nullptr, false));
  form->lists->fillStringTrees(stringLists, form->sharedIdList);
  // Focuses column 1 of row 0; the editor opens the focused node's string.
  form->SkyTree->setCurrentIndex(form->lists->model(0)->index(0, 1));
  QTest::keyClick(form.get(), Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(form.get(), Qt::Key_Enter, Qt::KeypadModifier);
  // Ctrl+Return and keypad Enter each opened the editor once.
  EXPECT_EQ(editor.opened, 2);
  // The focused node points at the same string object that was just added.
  EXPECT_EQ(focusedNode.fstring, stringLists[0][0].get());
}


// A key typed into the focused filter edit both edits the text and triggers the window's function
// key, and the window handles it once.
TEST_F(JobFrame, KeysReachTheFocusedControlToo)
{
  start();
  form->show();
  // The window must be active before focused keys reach the edit.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->ButtonedEdit1->setFocus();
  QTest::keyClick(form->ButtonedEdit1, Qt::Key_A);
  QTest::keyClick(form->ButtonedEdit1, Qt::Key_F4);
  // F4 left the text alone, so only the typed a is in it.
  EXPECT_EQ(form->ButtonedEdit1->text(), QStringLiteral("a"));
  EXPECT_EQ(form->calls, QStringList({QStringLiteral("cancel")})); // seen once, not per parent
}

TEST_F(JobFrame, TheTablesKeepAtLeastAHundredPixels)
{
  start();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Asks for a lower panel too tall for a 480-pixel window, so the resize must shrink it.
  form->setLowerPanelHeight(400);
  form->resize(700, 480);
  QCoreApplication::processEvents();
  const int client = form->centralWidget()->height();
  // The panel leaves at least 32 plus 100 pixels of the central area. With a 450-pixel area, for
  // example, the panel may be at most 318 pixels.
  EXPECT_LE(form->lowerPanelHeight(), client - (32 + 100));
  EXPECT_GE(form->PageControl1->height(), 100);
}

using Modes = tWindowTest;

TEST_F(Modes, CaptionColumnsTabsAndButtonsPerMode)
{
  start();
  // Caption names by mode index; index 0 is listed but the loop starts at 1.
  const char *names[] = {"None", "vkbEditCustom", "vkbViewEdit", "Strings", "Esp", "Strings+ EspLayout",
                         "MCMTranslate", "ScriptPex"};
  for (int mode = 1; mode < 8; ++mode) {
    SCOPED_TRACE(names[mode]);
    currentMode = tMainMode(mode);
    // Selects tab 2 first so that the switch back to tab 0 can be seen.
    form->PageControl1->setCurrentIndex(2);
    form->setModeUI(true);
    // The caption gives the program name, version and the mode name in brackets.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lexmora - v1.3.3 - [mode: %1]").arg(QLatin1String(names[mode])));
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    // Modes 4 and 5 use the plugin layout.
    const bool plugin = mode == 4 || mode == 5;
    for (int t = 0; t < 3; ++t) {
      QTreeView *tree = form->skyTree(t);
      QHeaderView *h = tree->header();
      // The id column is hidden in modes 1 and 2 only.
      EXPECT_EQ(h->isSectionHidden(colId), mode <= 2);
      EXPECT_FALSE(h->isSectionHidden(colLD));
      EXPECT_EQ(h->isSectionHidden(colEdid), !plugin);
      // The tree's expander sits in the EDID column for plugins and in the original column
      // otherwise.
      EXPECT_EQ(tree->treePosition(), plugin ? colEdid : colOriginal);
      // EDID is moved to the first visual place in every mode, even while it is hidden.
      EXPECT_EQ(h->visualIndex(colEdid), 0);
      if (plugin)
        EXPECT_EQ(h->sectionSize(colEdid), 150);
      // Id width by mode: 60 for mode 3, 80 for modes 4 and 5, 200 for modes 6 and 7. Modes 1 and
      // 2 hide the column, and -1 skips the check.
      const int idWidth = mode == 3 ? 60 : plugin ? 80 : mode >= 6 ? 200 : -1;
      if (idWidth > 0)
        EXPECT_EQ(h->sectionSize(colId), idWidth);
    }
    EXPECT_EQ(form->action(QStringLiteral("ToolButton26"))->isVisible(), plugin);
    // Tabs 1 and 2 are shown below mode 6 only. Hiding them keeps their indexes, as the object
    // name at index 1 shows.
    EXPECT_EQ(form->PageControl1->isTabVisible(1), mode < 6);
    EXPECT_EQ(form->PageControl1->isTabVisible(2), mode < 6);
    EXPECT_EQ(form->PageControl1->widget(1)->objectName(), QStringLiteral("TabSheet3")); // index kept
    // Auto-trim is on and enabled in the editor in every mode except 7.
    EXPECT_EQ(editor.autoTrimDown, mode != 7);
    EXPECT_EQ(editor.autoTrimEnabled, mode != 7);
    EXPECT_EQ(editor.pluginPagesShown, plugin);
  }
}

// Mode 2 hides the id column without losing the 60-pixel width that mode 3 set, so going back to
// none shows it at 60 again.
TEST_F(Modes, ModesOneAndTwoKeepTheIdWidth)
{
  start();
  currentMode = modeStrings;
  form->setModeUI(true);
  currentMode = modeVkbViewEdit;
  form->setModeUI(true);
  EXPECT_TRUE(form->SkyTree->header()->isSectionHidden(colId));
  currentMode = modeNone;
  form->setModeUI(true);
  EXPECT_EQ(form->SkyTree->header()->sectionSize(colId), 60);
}

TEST_F(Modes, CloseAllLooksLikeAFreshStart)
{
  start();
  currentMode = modeEsp;
  form->setModeUI(true);
  stringLists[0].push_back(tSkyStr::init(QStringLiteral("a"), QString(), 0, 1, 0, {}, {}, nullptr, false));
  vocabLists[1].push_back(tSkyStr::init(QStringLiteral("a"), QString(), 0, 1, 0, {}, {}, nullptr, false));
  vocabLoaded = true;
  // A filter text and an unchecked ToolButton4 stand for user state that close-all must reset.
  form->ButtonedEdit1->setText(QStringLiteral("filter"));
  form->action(QStringLiteral("ToolButton4"))->setChecked(false);
  // Calls the handler directly instead of going through the menu.
  form->MenuCloseALL1Click();

  EXPECT_EQ(currentMode, modeNone);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Lexmora - v1.3.3 - [mode: None]"));
  EXPECT_TRUE(stringLists[0].empty());
  EXPECT_TRUE(vocabLists[1].empty());
  EXPECT_FALSE(vocabLoaded);
  // Each tab shows its table name with zero counts.
  EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("STRINGS [0/0]"));
  EXPECT_EQ(form->PageControl1->tabText(1), QStringLiteral("DLSTRINGS [0/0]"));
  EXPECT_EQ(form->PageControl1->tabText(2), QStringLiteral("ILSTRINGS [0/0]"));
  EXPECT_TRUE(form->SkyTree->header()->isSectionHidden(colEdid));
  EXPECT_FALSE(form->action(QStringLiteral("ToolButton26"))->isVisible());
  EXPECT_TRUE(form->PageControl1->isTabVisible(1));
  EXPECT_TRUE(form->ButtonedEdit1->text().isEmpty());
  EXPECT_TRUE(form->action(QStringLiteral("ToolButton4"))->isChecked());
  // The fake editor counts closes; at least one shows the editor was closed.
  EXPECT_GE(editor.closed, 1);
  EXPECT_TRUE(isIdle);
  // The separator in the log shows that close-all ran as a job.
  EXPECT_TRUE(form->logText().contains(QString(41, u'-')));
}
