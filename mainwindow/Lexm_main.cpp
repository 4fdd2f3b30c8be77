#include "mainwindow/Lexm_main.h"

#include "editor/Lexm_editorLink.h"
#include "mainwindow/Lexm_application.h"
#include "mainwindow/Lexm_jobFrame.h"
#include "mainwindow/Lexm_prefs.h"

#include "core/Lexm_backup.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_text.h"
#include "core/view/Lexm_windowPlace.h"
#include "dictionary/Lexm_exactIndex.h"
#include "dictionary/Lexm_heuristic.h"
#include "papyrus/Lexm_scriptPex.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QUrl>

TForm1::TForm1(const QString &programFolder, const QString &commandLineFile, QWidget *parent)
    : QMainWindow(parent), cmdLineFile(commandLineFile)
{
  setObjectName(QStringLiteral("Form1"));
  buildLayout();
  mainHost = std::make_unique<tMainHost>(this);
  installHost(mainHost.get());
  busyFilter = std::make_unique<tBusyFilter>(this);
  qApp->installEventFilter(busyFilter.get());
  tApplication::setNoMemoryReport([this](const QString &stoppedJob, bool jobRanBefore) {
    reportNoMemory(this, stoppedJob, !jobRanBefore);
  });
  FormCreate(programFolder);
}

TForm1::~TForm1()
{
  qApp->removeEventFilter(busyFilter.get());
  tApplication::setNoMemoryReport({});
  removeHost(mainHost.get());
  // The rows point at entries that outlive no window.
  for (int t = 0; t < 3; ++t)
    resetStringTree(t);
}

TForm1 *mainForm()
{
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *f = qobject_cast<TForm1 *>(w))
      return f;
  return nullptr;
}

// ---- window events -------------------------------------------------------------------

bool TForm1::event(QEvent *e)
{
  if (e->type() == QEvent::WindowActivate && firstActivation)
    QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
  return QMainWindow::event(e);
}

void TForm1::closeEvent(QCloseEvent *e)
{
  if (closed) {
    e->accept();
    return;
  }
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

void TForm1::resizeEvent(QResizeEvent *e)
{
  QMainWindow::resizeEvent(e);
  FormResize();
}

void TForm1::showEvent(QShowEvent *e)
{
  QMainWindow::showEvent(e);
  if (fitOnShow) {
    fitOnShow = false;
    fitShownWindow(this);
  }
  applyLowerPanelHeight();
}

void TForm1::dragEnterEvent(QDragEnterEvent *e)
{
  if (isIdle && e->mimeData()->hasUrls())
    e->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *e)
{
  QStringList files;
  for (const QUrl &url : e->mimeData()->urls())
    if (url.isLocalFile())
      files << url.toLocalFile();
  e->acceptProposedAction();
  WMDropFiles(files);
}

// ---- life of the program -------------------------------------------------------------

void TForm1::FormActivate()
{
  if (!firstActivation)
    return;
  if (!isIdle) {
    // Not in the middle of a job: the options dialog and the file wait for its end.
    QTimer::singleShot(50, this, [this] { FormActivate(); });
    return;
  }
  firstActivation = false;
  if (isFirstLaunch)
    SetStringsLanguage1Click();
  // Nothing can be unsaved yet, so no question before the command-line file.
  if (!cmdLineFile.isEmpty())
    openFileByExt(cmdLineFile);
}

bool TForm1::FormCloseQuery()
{
  // Refused before the unsaved-work question: a Yes would start a save job inside the
  // running job, whose end would mark the program idle in the middle of it.
  if (!isIdle)
    return false;
  // Text typed in the editor is work too: it is settled as opening another string would
  // settle it, so that the unsaved-work question counts it.
  if (editorLink && focusedNode.fstring)
    editorLink->commitPendingEdit();
  if (!askSaveIfModified())
    return false;
  return isIdle;
}

void TForm1::FormClose()
{
  if (closed)
    return;
  closed = true;
  // The editor keeps its geometry in the settings when it closes: it goes first.
  if (editorLink)
    editorLink->closeEditor();
  savePrefs();
  // Everything this instance writes is written: another may start on the folder.
  folderLock.reset();
  resetFocusedNode();
  // Views and pair lists first: they point at the entries freed below.
  clearCandidateTree();
  clearPairLists(0, 2);
  dropHeuristicIndex();
  dropExactIndexes();
  oneWordVocab.clear();
  clearTreeLists(stringLists, true, true);
  clearTreeLists(tempLists, true, true);
  for (tSkyStrList &l : userDictAlternatives)
    l.clear();
  clearTreeLists(vocabLists, true, false);
  clearVocabTree();
  sharedIdList.clear();
  clearEsp();
  vocabularyList.clear();
  codepageList.clear();
  resList().clear();
  freeRecordDefinitions();
  pexNoTransProcList.clear();
  freeScriptGlobals();
  headerTplLines.clear();
  fieldSizeRefLines.clear();
  mcmKeys.clear();
  mcmCompareKeys.clear();
  appliedDictNames.clear();
}

void TForm1::WMDropFiles(const QStringList &files)
{
  // A drop while a job pumps would clear what the job is walking.
  if (!isIdle || files.isEmpty())
    return;
  const QString fileName = files.first();
  runReportingNoMemory(this, QFileInfo(fileName).fileName(), [this, &fileName] {
    if (askSaveIfModified())
      openFileByExt(fileName);
  });
}

void TForm1::openFileByExt(const QString &fileName)
{
  const QString base = QFileInfo(fileName).fileName();
  const qsizetype dot = base.lastIndexOf(u'.');
  const QString ext = dot >= 0 ? ansiLowerCase(base.mid(dot)) : QString();
  if (ext == QLatin1String(".pex")) {
    loadPex(fileName, false);
  } else if (ext == QLatin1String(".bsa") || ext == QLatin1String(".txt")) {
    loadMcm(fileName, false);
  } else if (ext == QLatin1String(".esp") || ext == QLatin1String(".esm")) {
    loadEsp(fileName, false);
  } else if (std::find(stringTableExts.begin(), stringTableExts.end(), ext) != stringTableExts.end()) {
    stringAddonFolder = QFileInfo(fileName).absolutePath() + u'/';
    loadStringsFile(fileName, true);
  }
}

// ---- settings file -------------------------------------------------------------------

void TForm1::loadPrefs()
{
  tPrefsValues v;
  settingsToPrefs(v);
  v.showNullDefault = action(QStringLiteral("ToolButton27"))->isChecked();
  v.mainPos = windowpos;
  v.recentAddon = recentAddon;
  v.presetlang = presetlang;
  v.cacheDisabledList = vocabCatalog.cacheDisabledList;
  v.loadOrder = vocabCatalog.loadOrder;

  const QString fileName = appFolder + QStringLiteral("prefs.ini");
  if (!fileCanOpen(fileName))
    return;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly) || f.size() > prefsMaxFileSize)
    return;
  readPrefs(f.readAll(), v);

  prefsToSettings(v);
  action(QStringLiteral("ToolButton27"))->setChecked(v.showNullDefault);
  windowpos = v.mainPos;
  recentAddon = v.recentAddon;
  presetlang = v.presetlang;
  vocabCatalog.cacheDisabledList = v.cacheDisabledList;
  vocabCatalog.loadOrder = v.loadOrder;
}

bool TForm1::savePrefs()
{
  tPrefsValues v;
  settingsToPrefs(v);
  v.showNullDefault = action(QStringLiteral("ToolButton27"))->isChecked();
  // The restored rectangle in client coordinates, the same kind the start-up sets: mixing
  // frame and client geometry would move the window a little at every start.
  QRect r = normalGeometry();
  if (r.isEmpty())
    r = geometry();
  v.mainPos.width = r.width();
  v.mainPos.height = r.height();
  v.mainPos.top = r.top();
  v.mainPos.left = r.left();
  v.mainPos.Control1 = lowerPanelHeight();
  v.recentAddon = recentAddon;
  v.presetlang = presetlang;
  v.cacheDisabledList = vocabCatalog.cacheDisabledList;
  v.loadOrder = vocabCatalog.loadOrder;

  const QString fileName = appFolder + QStringLiteral("prefs.ini");
  QString why;
  if (saveBytesAtomic(fileName, writePrefs(v), &why))
    return true;
  const QString cause = causeOf(why);
  addLog(cause.isEmpty() ? getResFmt(QStringLiteral("Fbk_PrefsWriteError"), {fileName})
                         : getResFmt(QStringLiteral("Fbk_PrefsWriteErrorWhy"), {fileName, cause}),
         true, mbOk);
  return false;
}

void TForm1::applyWindowGeometry()
{
  const tWindowPlace place = storedWindowPlace(this, windowpos, 100);
  setGeometry(place.geometry);
  fitOnShow = true;
  windowpos.Control1 = place.panelHeight;
  setLowerPanelHeight(windowpos.Control1);
}

QString TForm1::logText() const { return memo1->text(); }
