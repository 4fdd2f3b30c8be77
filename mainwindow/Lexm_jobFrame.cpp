#include "mainwindow/Lexm_jobFrame.h"

#include "editor/Lexm_editorLink.h"
#include "mainwindow/Lexm_application.h"
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_heap.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_shownText.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_undecoded.h"
#include "core/view/Lexm_formDialog.h"
#include "dictionary/Lexm_dictFiles.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QWindow>
#include <Qsci/qsciscintilla.h>
#include <exception>
#include <new>

// ---- host ----------------------------------------------------------------------------

tMainHost::tMainHost(TForm1 *f) : form(f) {
  sincePump.start();
}

void tMainHost::appendLog(const QString &line) {
  QsciScintilla *log = form->memo1;
  log->setReadOnly(false);
  log->append(line + u'\n');
  log->setReadOnly(true);
  const int last = log->lines() - 1;
  log->setCursorPosition(last, 0);
  log->ensureLineVisible(last);
}

int tMainHost::showDialog(const QString &text, int flags, int timeoutMs) {
  return ::showDialog(text, form, flags, timeoutMs);
}

void tMainHost::setProgressMax(int max) {
  form->progressBar->setMaximum(max);
}

void tMainHost::setProgressPos(int pos) {
  form->progressBar->setValue(pos);
}

void tMainHost::processEvents() {
  if (sincePump.elapsed() < pumpIntervalMs)
    return;
  pumpNow();
}

void tMainHost::pumpNow() {
  QCoreApplication::processEvents();
  sincePump.restart();
}

bool tMainHost::isCancelRequested() const {
  return cancelRequested;
}

bool tMainHost::isStringSelected(const tSkyStr *s) const {
  return form->lists->isStringSelected(s);
}

// ---- input guard and key preview -----------------------------------------------------

tBusyFilter::tBusyFilter(TForm1 *f) : form(f) {}

namespace {

bool isUserInput(QEvent::Type t) {
  switch (t) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::ShortcutOverride:
  case QEvent::Shortcut:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::Wheel:
  case QEvent::ContextMenu:
  case QEvent::DragEnter:
  case QEvent::DragMove:
  case QEvent::DragLeave:
  case QEvent::Drop:
  case QEvent::TouchBegin:
  case QEvent::TouchUpdate:
  case QEvent::TouchEnd:
  case QEvent::TabletPress:
  case QEvent::TabletMove:
  case QEvent::TabletRelease:
  case QEvent::InputMethod:
  case QEvent::NativeGesture:
  case QEvent::Gesture:
    return true;
  default:
    return false;
  }
}

// The widget an object stands for: itself, the widget of its window, or its nearest widget
// parent (actions, shortcuts).
QWidget *widgetOf(QObject *o) {
  if (auto *w = qobject_cast<QWidget *>(o))
    return w;
  if (auto *win = qobject_cast<QWindow *>(o)) {
    for (QWidget *top : QApplication::topLevelWidgets())
      if (top->windowHandle() == win)
        return top;
    return nullptr;
  }
  for (QObject *p = o ? o->parent() : nullptr; p; p = p->parent())
    if (auto *w = qobject_cast<QWidget *>(p))
      return w;
  return nullptr;
}

} // namespace

bool tBusyFilter::addressedToModal(QObject *o) {
  QWidget *modal = QApplication::activeModalWidget();
  if (!modal)
    return false;
  // Walk across window boundaries too: a combo box's popup belongs to its dialog.
  for (QWidget *w = widgetOf(o); w; w = w->parentWidget())
    if (w == modal)
      return true;
  return false;
}

bool tBusyFilter::eventFilter(QObject *watched, QEvent *event) {
  if (isIdle) {
    if (event->type() == QEvent::KeyPress)
      keyPreview(watched, event);
    return false;
  }
  if (!isUserInput(event->type()) || addressedToModal(watched))
    return false;
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
    cancelRequested = true;
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
      event->type() == QEvent::Drop)
    event->ignore();
  return true;
}

namespace {

QString keyCommandName(const TForm1 *form, QKeyCombination key) {
  // The list's keys are shortcuts of its popup items: a message names the item as the menu
  // shows it, which the user can find, rather than the key.
  const char *item = nullptr;
  switch (key.key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    item = "EditString2";
    break;
  case Qt::Key_F1:
    item = "ValidTranslation1";
    break;
  case Qt::Key_F2:
    item = "ValidTranslationPartial";
    break;
  case Qt::Key_F4:
    item = "CancelTranslation1";
    break;
  default:
    break;
  }
  const QString keyText = QKeySequence(key).toString(QKeySequence::NativeText);
  return item ? commandCaption(form->action(QLatin1String(item)), keyText) : keyText;
}

} // namespace

void tBusyFilter::keyPreview(QObject *watched, QEvent *event) {
  // A key goes to the window's object first and then up the parents of the focus widget;
  // the window sees it once, where it lands first.
  auto *w = qobject_cast<QWidget *>(watched);
  if (!w || w->window() != form)
    return;
  QWidget *focus = QApplication::focusWidget();
  const bool first = focus && focus->window() == form ? w == focus : w == form;
  if (!first)
    return;
  auto *k = static_cast<QKeyEvent *>(event);
  runReportingNoMemory(form, keyCommandName(form, k->keyCombination()),
                       [this, k] { form->FormKeyDown(k->key(), k->modifiers()); });
}

// ---- job guard -----------------------------------------------------------------------

tJobGuard::tJobGuard(TForm1 *f, const QString &message, bool logIt, bool lockAll)
    : form(f), m_active(isIdle), message(message), exceptionsAtStart(std::uncaught_exceptions()) {
  if (m_active)
    form->beginJob(message, logIt, lockAll);
}

tJobGuard::~tJobGuard() {
  if (!m_active)
    return;
  // Left by an exception: the application's net reports it under this job's name.
  if (std::uncaught_exceptions() > exceptionsAtStart)
    tApplication::noteJobStopped(message);
  form->endJob(true);
}

bool runReportingNoMemory(TForm1 *form, const QString &workName, const std::function<void()> &work) {
  const bool wasIdle = isIdle;
  // Each piece of work the user starts hears of a damaged user dictionary, once.
  if (wasIdle)
    forgetDictDamageReports();
  try {
    work();
    return true;
  } catch (const std::bad_alloc &) {
    // An exception must not cross Qt's event delivery, which would end the program.
  }
  tApplication::noteJobStopped(QString()); // named here by the command, not by its job
  reportNoMemory(form, workName, wasIdle);
  return false;
}

void reportNoMemory(TForm1 *form, const QString &workName, bool endOpenJob) {
  try {
    // The guards have ended their jobs on the way out; one begun without a guard would leave
    // the window locked for good. A job the work did not begin is still running below it.
    if (endOpenJob && !isIdle)
      form->endJob(false);
    addLog(workName.isEmpty() ? getRes(QStringLiteral("Fbk_NoMemory"))
                              : getResFmt(QStringLiteral("Fbk_JobNoMemory"), {workName}),
           true, mbOk);
  } catch (const std::bad_alloc &) {
    // Not even the message fits: the program goes on without it rather than ending.
  }
}

QString commandCaption(const QAction *a, const QString &fallback) {
  if (!a)
    return fallback;
  const QString caption = a->iconText(); // the text without its "&"
  return caption.isEmpty() ? a->toolTip() : caption;
}

QString jobTimeLine(const QString &totalText, quint32 elapsedMs) {
  return totalText + QStringLiteral(" ") + QString::number(double(elapsedMs) / 1000.0, 'f', 2) +
         QStringLiteral("s");
}

QString jobSeparatorLine() {
  return QString(41, u'-');
}

void logJobEnd(quint32 startTick) {
  addLog(jobTimeLine(globalTexts().txtTotal, getTickCount() - startTick));
  addLog(jobSeparatorLine());
}

// ---- job frame -----------------------------------------------------------------------

namespace {
constexpr int heapTidyDelayMs = 2000;
const char *const jobMenus[] = {"File1", "TranslationMenu1", "Tools1", "CustomDictionary1", "Vocabulary1",
                                "XML1"};
} // namespace

void TForm1::beginJob(const QString &message, bool logIt, bool lockAll) {
  isIdle = false;
  jobStartTick = getTickCount();
  cancelRequested = false;
  if (!jobCursor) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    jobCursor = true;
  }
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  for (const char *m : jobMenus)
    enableMenuItems(menu(QLatin1String(m)), false, false);
  ToolBar1->setEnabled(false);
  ToolBar3->setEnabled(false);
  ButtonedEdit1->setEnabled(false);
  if (lockAll) {
    PageControl1->setEnabled(false);
    pagecontrol2->setEnabled(false);
  }
  if (!message.isEmpty()) {
    setStatusMessage(message);
    if (logIt)
      addLog(message);
  }
  updateStatusLanguages();
  mainHost->pumpNow();
}

void TForm1::endJob(bool logTime) {
  const bool fileLoaded = isModeFile();
  const bool dictEdited = isModeVkb();
  auto enable = [this](const char *name, bool on) { action(QLatin1String(name))->setEnabled(on); };

  enableMenuItems(menu(QStringLiteral("File1")), true, true);
  enableMenuItems(menu(QStringLiteral("TranslationMenu1")), fileLoaded, true);
  enableMenuItems(menu(QStringLiteral("Tools1")), !dictEdited, true);
  enableMenuItems(menu(QStringLiteral("CustomDictionary1")), true, true);
  enableMenuItems(menu(QStringLiteral("Vocabulary1")), true, true);
  enableMenuItems(menu(QStringLiteral("XML1")), fileLoaded, true);
  enable("SearchandReplace1", true);
  enable("ToolButton13", fileLoaded);
  enable("ToolButton25", fileLoaded);
  PageControl1->setEnabled(true);
  pagecontrol2->setEnabled(true);
  const int kind = modeKind();
  enable("Save1", fileLoaded);
  action(QStringLiteral("Save1"))->setText(globalTexts().exportMenuCaptions[size_t(kind)]);
  enable("Save2", fileLoaded);
  action(QStringLiteral("Save2"))->setText(globalTexts().exportAsMenuCaptions[size_t(kind)]);
  enable("SaveVKBcustom", currentMode == modeVkbEditCustom);
  enable("ToolButton22", currentMode == modeVkbEditCustom);
  const bool vocabSelected = VocabTree->selectionModel() && VocabTree->selectionModel()->hasSelection();
  enable("ToolButton30", vocabSelected);
  enable("ToolButton35", fileLoaded && vocabSelected);
  enable("menueditvkb1", vocabSelected);
  enable("menuApplyvkb1", fileLoaded && vocabSelected);
  enable("SaveVKBStrings", !sameLanguages() && (fileLoaded || currentMode == modeVkbViewEdit));
  if (jobCursor) {
    QApplication::restoreOverrideCursor();
    jobCursor = false;
  }
  ToolBar1->setEnabled(true);
  ToolBar3->setEnabled(true);
  ButtonedEdit1->setEnabled(true);
  enable("EspCompare1", isModeEsp());
  enable("McmCompare1", currentMode == modeMCMTranslate);
  if (editorLink)
    editorLink->setSourceReadOnly(currentMode != modeVkbEditCustom);
  enable("AddFieldCustom1", currentMode == modeVkbEditCustom);
  VocabTreeFocusChanged();

  resetProgressBar();
  if (logTime)
    logJobEnd(jobStartTick);
  setStatusMessage(QString());
  updateStatusLanguages(); // the job may have loaded or unloaded the file
  isIdle = true;
  // What a job freed in bulk goes back to the system once the program has stayed idle a
  // moment; a job started before then (a reload after close-all) reuses it still mapped.
  if (isHeapTidyPending())
    QTimer::singleShot(heapTidyDelayMs, this, [] {
      if (isIdle && isHeapTidyPending())
        tidyFreedHeap();
    });
}

void TForm1::resetProgressBar() {
  progressBar->setMaximum(100);
  progressBar->setValue(progressBar->maximum());
  progressBar->repaint();
}

void TForm1::setStatusMessage(const QString &text) {
  // Messages name files and strings, whatever their length; the panel shows one line.
  statusPanel2->setText(shownLine(text, shownLineChars));
  statusPanel2->repaint();
}

void TForm1::updateStatusLanguages() {
  // What is loaded: after close-all or a failed load the last name tried is no file.
  const QString loaded = currentMode == modeNone ? QString() : currentAddon;
  statusPanel1->setText(
      shownLine(QStringLiteral("[%1]->[%2] %3").arg(sourceLang, destLang, loaded), shownLineChars));
}

void TForm1::enableMenuItems(QMenu *m, bool itemsEnabled, bool menuEnabled) {
  for (QAction *a : m->actions())
    a->setEnabled(itemsEnabled);
  m->menuAction()->setEnabled(menuEnabled);
}

void TForm1::repaintTrees() {
  if (editorLink)
    editorLink->repaintRecordTree();
  const int t = PageControl1->currentIndex();
  if (t >= 0 && t < 3)
    skyTrees[size_t(t)]->viewport()->update();
}

void TForm1::resetStringTree(int table) {
  // Rows point at entries; the rows go before the entries do.
  lists->model(table)->clear();
}

void TForm1::clearTreeLists(tSkyStrLists &lists, bool freeObjects, bool clearTrees) {
  for (int i = 0; i < 3; ++i) {
    if (clearTrees)
      resetStringTree(i);
    if (freeObjects)
      lists[size_t(i)].clear();
    else
      for (auto &p : lists[size_t(i)])
        (void)p.release(); // the entries belong to another list
    lists[size_t(i)].clear();
  }
}

void TForm1::clearLoadedData() {
  clearCandidateTree();
  clearPairLists(0, 2);
  clearTreeLists(stringLists, true, true);
  for (tSkyStrList &l : userDictAlternatives)
    l.clear();
  undecodedTexts.clear();
  for (int t = 0; t < 3; ++t)
    PageControl1->setTabText(t, QStringLiteral("%1 [0/0]").arg(stringTableNames[size_t(t)]));
  clearEsp();
  sharedIdList.clear();
  resetScriptData();
  resetFocusedNode();
  mcmKeys.clear();
  if (editorLink)
    editorLink->closeEditor();
  ButtonedEdit1->clear();
  // The script's search text was a text of the script just unloaded; the search its change
  // would start has no listing to look in.
  ButtonedEdit3->clear();
  TimerSearchPex->stop();
  addonHash = 0;
  appliedDictNames.clear();
  takenTexts.reset();
  isModified = false;
  damagedEditDict.clear();
}

void TForm1::clearDictionaries() {
  // Candidate list, pair lists, one-word list, entries and tree. Unsaved work is a matter of
  // the loaded file, which may stay (a reload of the dictionaries keeps it flagged).
  unloadDictionaries(vocabCatalog, dictJobHooks());
}

void TForm1::closeAll() {
  tJobGuard job(this, getRes(QStringLiteral("Closing")));
  if (!job.active())
    return;
  clearLoadedData();
  clearDictionaries();
  setFilterButtons(true);
  currentMode = modeNone;
  // The window then looks as after a fresh start rather than keeping the last file's layout.
  setModeUI(true);
}

// ---- keys and size -------------------------------------------------------------------

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // The keypad flag is not a modifier the user holds.
  const bool plain = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    editString(true, nullptr, QString());
    break;
  case Qt::Key_Escape:
    cancelRequested = true;
    break;
  case Qt::Key_F1:
    if (plain)
      validateSelection(sStrParams{sStrParam::validated}, sStrParams{sStrParam::incompleteTrans});
    break;
  case Qt::Key_F2:
    if (plain)
      validateSelection(sStrParams{sStrParam::incompleteTrans}, sStrParams{sStrParam::validated});
    break;
  case Qt::Key_F4:
    if (plain)
      cancelSelection();
    break;
  default:
    break;
  }
}

void TForm1::FormResize() {
  // The string tables keep at least 100 pixels.
  const int clientHeight = centralWidget() ? centralWidget()->height() : height();
  const int top = Panel2->height();
  // Subtracted from the window's height rather than added to the panel's: a panel height
  // from the settings file may be as large as an int holds.
  if (lowerPanelHeight() > clientHeight - (top + 100))
    setLowerPanelHeight(clientHeight - (top + 100));
}

int TForm1::lowerPanelHeight() const {
  if (lowerPanelApplied && Splitter1->sizes().size() == 2)
    return Splitter1->sizes()[1];
  return wantedLowerPanelHeight;
}

void TForm1::setLowerPanelHeight(int h) {
  wantedLowerPanelHeight = qMax(0, h);
  applyLowerPanelHeight();
}

void TForm1::applyLowerPanelHeight() {
  if (!Splitter1->isVisible())
    return;
  const int total = Splitter1->height() - Splitter1->handleWidth();
  Splitter1->setSizes({qMax(0, total - wantedLowerPanelHeight), wantedLowerPanelHeight});
  lowerPanelApplied = true;
}
