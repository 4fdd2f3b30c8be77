// The start-up of the main window, in the order the program depends on: folders, data
// files, settings, geometry, language, then the mode and the dictionary tree.
#include "mainwindow/Lexm_langSwitch.h"
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "core/view/Lexm_sharedVTProc.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "core/view/Lexm_fileDialogs.h"
#include "core/view/Lexm_translateForm.h"
#include "dictionary/Lexm_userDict.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QTabWidget>

namespace {

QString withSlash(const QString &folder)
{
  return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString lockFileOf(const QString &folder)
{
  return folder + QStringLiteral("lexmora.lock");
}

// Names the lock file and the process and computer it names as holding it: a lock left by a
// crash on another computer (a shared or removable folder) is never taken over, and the user
// needs to know which file to remove once no such program runs there.
QString folderInUseText(const QString &folder)
{
  const QString lockFile = lockFileOf(folder);
  qint64 pid = 0;
  QString host, app;
  const bool known = QLockFile(lockFile).getLockInfo(&pid, &host, &app);
  const QString unknown = QStringLiteral("?");
  return getResFmt(QStringLiteral("Fbk_FolderInUse"),
                   {QDir::toNativeSeparators(folder), QDir::toNativeSeparators(lockFile),
                    known ? QString::number(pid) : unknown, known && !host.isEmpty() ? host : unknown});
}

} // namespace

void TForm1::FormCreate(const QString &programFolder)
{
  // 1. The program folder; the window accepts drops (set with the layout).
  const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
  appFolder = withSlash(QDir::cleanPath(QDir(folder).absolutePath()));
  if (!lockProgramFolder()) {
    // Said in the language the settings choose; nothing in the folder is created or written,
    // not even by a close.
    folderRefused = true;
    closed = true;
    loadPrefs();
    loadUiLanguage();
    addLog(folderInUseText(appFolder), true, mbOk);
    return;
  }
  // 2, 3. The progress bar, the log view and the string lists are parts of the layout.
  // 4, 5.
  searchData = rSearchData{};
  searchData.mode1 = 1;
  searchData.mode2 = 1;
  sharedIdList.clear();
  mcmKeys.clear();
  mcmCompareKeys.clear();
  pexLogCursorLine = 0;
  // 6, 7.
  installHintWindow();
  // 8.
  loadRecordDefinitions();
  // 9.
  for (QTreeView *tree : skyTrees)
    vtInitTree(tree);
  vtInitTree(LDtree);
  // 10. The game's folders, when the game is there.
  const QString dataPath = skyrimDataPath();
  if (QDir::isAbsolutePath(dataPath) && QDir(dataPath).exists()) {
    espFolder = withSlash(dataPath);
    stringsFolder = withSlash(resolvePathNoCase(espFolder + QStringLiteral("strings")));
    stringAddonFolder = stringsFolder;
    papyrusPexFolder = withSlash(resolvePathNoCase(espFolder + QStringLiteral("scripts")));
  } else {
    espFolder.clear();
  }
  xmlFolder = appFolder;
  espBackupFolder = espFolder;
  espCompareFolder = espFolder;
  // 11.
  cacheFolder = appFolder + QStringLiteral("Cache/");
  QStringList missingFolders;
  if (!QDir().mkpath(cacheFolder))
    missingFolders << cacheFolder;
  // 12.
  installPapyrusHighlighter();
  // 13.
  userDictFolder = appFolder + QStringLiteral("UserDictionary/");
  userDictBackupFolder = appFolder + QStringLiteral("UserDictionary/Backup/");
  if (!QDir().mkpath(userDictBackupFolder))
    missingFolders << userDictBackupFolder;
  appliedDictNames.clear();
  // 14.
  loadDataFiles();
  // 15.
  recentAddon.clear();
  vocabCatalog.cacheDisabledList.clear();
  presetlang.clear();
  vocabCatalog.loadOrder.clear();
  synFont = defaultSynFont;
  defaultWindowPos(windowpos);
  defaultWindowPos(editorWindowPos);
  // 16.
  PageControl1->setCurrentIndex(0);
  pagecontrol2->setCurrentIndex(0);
  // 17, 18.
  loadPrefs();
  applyWindowGeometry();
  // What saves killed in an earlier run (a crash, a power cut) left in the program's own
  // folders goes; a save another instance is running holds its temporary file and keeps it.
  for (const QString &own : {appFolder, cacheFolder, userDictFolder, userDictBackups()})
    removeLeftoverTempFiles(own);
  // 19. The language, with English for the keys it lacks, then the window's own texts.
  loadUiLanguage();
  translateForm(this);
  // Nothing is loaded yet: the table tabs read as after any clear of the loaded file, with
  // their empty counts, not as the bare table names the translated keys give.
  lists->clearStringTrees();
  // Said once here, in the window's language, rather than first by a failing save.
  if (!missingFolders.isEmpty())
    addLog(getResFmt(QStringLiteral("Fbk_FolderError"), {resLines(missingFolders)}), true, mbOk);
  // 20.
  headerTplLines.clear();
  const QString headerTpl = resolvePathNoCase(langFolder + QStringLiteral("header.tpl"));
  if (fileCanOpen(headerTpl))
    readTextFileLines(headerTpl, headerTplLines);
  // 21.
  installMainReadmeLinks(this);
  showReadme();
  resetFocusedNode();
  updateStatusLanguages();
  buildRecentMenu();
  buildPresetMenu();
  setModeUI(false);
  refreshVocabTree();
}

bool TForm1::lockProgramFolder()
{
  auto lock = std::make_unique<QLockFile>(lockFileOf(appFolder));
  // The lock is held as long as the program runs: only the death of its holder makes it stale,
  // never its age.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) {
    folderLock = std::move(lock);
    return true;
  }
  // A folder the program may not write to takes no lock; its saves say what fails.
  return lock->error() != QLockFile::LockFailedError;
}

void TForm1::loadRecordDefinitions()
{
  const QString fileName = appFolder + QStringLiteral("_recorddefs.txt");
  QStringList lines;
  if (fileCanOpen(fileName) && readTextFileLines(fileName, lines))
    SynEditRecord->setText(lines.join(u'\n'));
  lines = SynEditRecord->text().split(u'\n');
  loadDefinitions(lines);
  SynEditRecord->setText(lines.join(u'\n'));
}

void TForm1::loadDataFiles()
{
  vocabularyList = loadTextList(appFolder + QStringLiteral("vocabulary.txt"), false, false);
  initScriptGlobals();
  pexNoTransProcList = loadTextList(appFolder + QStringLiteral("pexNoTransProc.txt"), true, false);
  codepageList = loadTextList(appFolder + QStringLiteral("codepage.txt"), false, false);
  for (QString &line : codepageList)
    line = ansiLowerCase(line);
  fieldSizeRefLines = loadTextList(appFolder + QStringLiteral("fieldSizeRef.txt"), false, false);
  buildFieldSizeIndex();
}

void TForm1::showReadme() { loadHtmlPage(QStringLiteral("../common/vkbreadme.htm"), HtmlViewer1); }
