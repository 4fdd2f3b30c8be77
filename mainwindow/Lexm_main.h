#pragma once
// The main window. Its creation performs the whole start-up; its close writes the settings.
// The methods are split over several sources by concern: start-up and life (Lexm_main.cpp,
// Lexm_startup.cpp), the job frame and clearing (Lexm_jobFrame.cpp), modes (Lexm_modes.cpp),
// the layout built from the command table (Lexm_layout.cpp) and the command handlers
// (Lexm_handlers.cpp), the string-table jobs (Lexm_stringTableJobs.cpp), the plugin jobs
// and the plugin tree (Lexm_pluginJobs.cpp), the export dispatch (Lexm_exportDispatch.cpp),
// the recent files (Lexm_recentFiles.cpp) and the script jobs (Lexm_scriptJobs.cpp).
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_typedef.h"
#include "dictionary/Lexm_userDict.h"
#include "dictionary/Lexm_vocabCatalog.h"
#include "editor/Lexm_editorHost.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QLockFile;
class QMenu;
class QProgressBar;
class QSplitter;
class QStandardItemModel;
class QStatusBar;
class QTabWidget;
class QTextBrowser;
class QTimer;
class QToolBar;
class QTreeView;
class QsciScintilla;
class tBusyFilter;
class tEditorLink;
class tMainHost;
class tEspTreeModel;
class tStringListsController;
class tVocabTreeModel;
struct tCommandDef;
struct tPexScript;

class TForm1 : public QMainWindow, public tEditorMainLink {
  Q_OBJECT

public:
  // programFolder: where prefs.ini, res/ and the data files live (empty: the executable's
  // folder). commandLineFile: the file to open at the first activation (absolute or empty).
  explicit TForm1(const QString &programFolder = QString(), const QString &commandLineFile = QString(),
                  QWidget *parent = nullptr);
  ~TForm1() override;

  // True when another instance holds the program folder: the start-up said so and stopped
  // before reading or writing anything else, and the program is to quit.
  bool folderInUse() const { return folderRefused; }

  // The editor window, once it exists (the start-up runs without it).
  void setEditor(tEditorLink *editor) { editorLink = editor; }
  tEditorLink *editor() const { return editorLink; }

  // ---- what the editor window asks (tEditorMainLink) -----------------------------------
  QTreeView *stringList(int table) const override;
  int activeListTable() const override;
  // TForm1.ReplaceAllStrings: the other strings of sourceSk's table with the same source
  // are offered its translation in TForm5, every row selected.
  void ReplaceAllStrings(tSkyStr *sourceSk, sStrParams v1, sStrParams v2, bool autoAccept) override;
  void editorClosed() override;

  // ---- life of the program -----------------------------------------------------------
  void FormActivate();
  bool FormCloseQuery();
  void FormClose();
  // Files dropped on the window: only the first one is opened.
  void WMDropFiles(const QStringList &files);
  void openFileByExt(const QString &fileName);
  void showReadme();
  void loadPrefs();
  // False when prefs.ini could not be written (the failure is logged with the dialog).
  bool savePrefs();

  // ---- job frame, status bar, keys, clearing -----------------------------------------
  void beginJob(const QString &message, bool logIt, bool lockAll);
  void endJob(bool logTime);
  // The progress bar full on a scale of 100, as work that moved it leaves it when done.
  void resetProgressBar();
  void setStatusMessage(const QString &text);
  void updateStatusLanguages();
  static void enableMenuItems(QMenu *menu, bool itemsEnabled, bool menuEnabled);
  void repaintTrees();
  void clearTreeLists(tSkyStrLists &lists, bool freeObjects, bool clearTrees);
  void clearLoadedData();
  void clearDictionaries();
  void closeAll();
  void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void FormResize();

  // ---- modes -------------------------------------------------------------------------
  void setModeUI(bool updateEditor);

  // ---- routines of the string lists, dictionaries and loaders (see Lexm_handlers.cpp) --
  virtual void loadPex(const QString &fileName, bool ask);
  virtual void loadMcm(const QString &fileName, bool ask);
  virtual void loadEsp(const QString &fileName, bool ask);
  // rememberFolder: the file's folder becomes the open dialog's next start folder.
  virtual void loadStringsFile(const QString &fileName, bool rememberFolder);
  bool askSaveIfModified();
  // The end of a load inside its job: when loaded, the file joins the recent files, mode is
  // set, the add-on's user dictionary userDictName applied (empty: addonBaseName(true) of the
  // new mode) and the lists filled; otherwise the loaded file is cleared and mode 0 set.
  void settleLoad(bool loaded, const QString &fileName, tMainMode mode, const QString &userDictName);
  // After the load's job: when loaded, the dictionaries (if not loaded) and exact
  // translation; then every category filter pressed.
  void finishLoad(bool loaded);
  void editString(bool commitPending, tSkyStr *sk, const QString &override);
  tSkyStr *getFocusedString() const;
  void setFilterButtons(bool down);
  void applyFilter(const QString &text);
  virtual void validateSelection(sStrParams statusIn, sStrParams statusOut);
  virtual void cancelSelection();
  void buildPresetMenu();

  // ---- command handlers (bound through the command table) ----------------------------
  void LoadEsp1Click();
  void Button1Click();
  // The open dialog of a load command: the chosen file, or empty when none was chosen or the
  // chosen one does not exist ("FileNotFound" shown).
  QString openExistingFile(const QString &title, const QString &startFolder, const QString &filterKey);
  void loadMCMmenu1Click();
  void LoadScriptPex1Click();
  void SaveVKBStringsClick();
  void Save1Click();
  void Save2Click();
  void MenuCloseALL1Click();
  void Close1Click();
  void TranslateExactMenu1Click();
  void HeuristicMenu1Click();
  void HeuristicMenu2Click();
  // Runs TForm4 on searchData and, after Ok with a usable search text, replaceInSelection.
  void SearchandReplace1Click();
  // Search and replace over the active table's strings, then the lists repainted.
  void replaceInSelection(const rSearchData &data);
  void ResetallTranslations1Click();
  virtual void SetStringsLanguage1Click();
  void addPreset1Click();
  void clearPreset1Click();
  void OpenVKBcustomClick();
  void SaveVKBcustomClick();
  void ForceUtf8onload1Click();
  void EspCompare1Click();
  void McmCompare1Click();
  void LoadCurrentXML1Click();
  void xmlSave1Click();
  void EditString2Click();
  void ValidTranslation1Click();
  void ValidTranslationPartialClick();
  void CancelTranslation1Click();
  void SelectionFixAliasMatch1Click();
  void AddFieldCustom1Click();
  void translate2Click();
  void translate1Click();
  void ExpandAll1Click();
  void CollapseAll1Click();
  void menuDelete1Click();
  void ToolButton1Click();
  void ToolButton23Click();
  void ToolButton24Click();
  void ToolButton16Click();
  void ToolButton17Click();
  void ToolButton18Click();
  void ToolButton19Click();
  void ToolButton28Click();
  // Opens a folder in the desktop's file manager (ToolButton28); empty: the desktop's own.
  std::function<bool(const QString &folder)> openFolder;
  // Moves a file into the desktop's trash (menuDelete1); empty: the desktop's own trash.
  std::function<bool(const QString &path)> trashMover;
  void ToolButton30Click();
  void ToolButton31Click();
  void ToolButton35Click();
  // The merge (ToolButton30): the save question, the loaded file closed, the merge dialog
  // over the selected user dictionaries, then the dictionaries unloaded and listed again.
  void mergeVkbJob();
  // The vocabulary tree's selected rows, in selection order.
  QList<int> selectedVocabRows() const;
  void ToolButton37Click();
  void ToolButton38Click();
  void ButtonedEdit1Change();
  void ButtonedEdit1RightButtonClick();
  void TimerSearchTimer();
  void TimerLDTimer();
  void pagecontrol2Change(int index);

  // ---- heuristic translation and the candidate list (Lexm_candidateList.cpp) -----------
  // The pass over the active table, or over all three, each table a job of its own.
  void heuristicLaunch(bool all);
  // Lists the candidates of focusedNode.LDfstring in LDtree.
  void fillLDTree();
  // The entry of LDtree's focused row, or null.
  tSkyStr *focusedCandidate() const;
  void TimerSearchPexTimer();

  // ---- string tables of an add-on (Lexm_stringTableJobs.cpp) --------------------------
  // The three tables of addon in language from folder (with tryBsa, a table missing there
  // may come from the add-on's archive) into stringLists with mergeMode. False when one is
  // missing ("Fbk_MissingStr", nothing read) or a read failed.
  bool readStringTables(const QString &folder, const QString &addon, const QString &language, int mergeMode,
                        bool tryBsa);
  // The readers with the window's UTF-8 switches and status bar.
  int readStringTableFile(const QString &fileName, tSkyStrList &list, int mergeMode, quint32 idOffset,
                          int listIndex, int ld);
  int readStringTableBsa(const QByteArray &buffer, const QString &name, tSkyStrList &list, int mergeMode,
                         quint32 idOffset, int listIndex, int ld);
  // The export job: folder + addonName + "_" + destLang + each table's extension. True when
  // all three were written.
  bool saveStringTables(const QString &folder, const QString &addonName);

  // ---- plugins (Lexm_pluginJobs.cpp) --------------------------------------------------
  // The two load jobs: a plain plugin's texts from its fields (mode 4), a localized one's
  // string IDs filled from the add-on's string tables (mode 5).
  void loadEspPlain(const QString &fileName, bool rememberFolder);
  void loadEspLocalized(const QString &fileName, bool rememberFolder);
  // Writes the plugin tree to a file, the cause of a failure in why; empty: writeEspFile.
  // Tests put a failing writer here.
  std::function<bool(const QString &fileName, QString *why)> espWriter;
  // The plugin tree page: its model, and the double click that opens a record's string.
  tEspTreeModel *espTreeModel = nullptr;
  void espTreeDblClick();

  // ---- compiled scripts (Lexm_scriptJobs.cpp, Lexm_scriptListing.cpp) -------------------
  // The loaded script (empty when none is); null only before the start-up and after the close.
  const tPexScript *scriptData() const;
  // The STRINGS entries of the loaded script, then the lists.
  void buildPexStrings();
  // True when ToolButton40 is down and s begins with "$".
  bool isLockedPexString(const QString &s) const;
  // The loaded entries' texts into the script written to fileName; False when that failed.
  bool writePex(const QString &fileName, QString *why = nullptr);
  void pexBuildListing(int topLine);
  void pexClearListing();
  // The listing page's handlers (Lexm_scriptListing.cpp). Lines and columns from 1.
  void setupScriptListing();
  void pexSearch(int options);
  bool SynEdit1MouseCursor(int column, int line); // true when over a fold sign
  void SynEdit1MouseDown();
  void SynEdit1GutterClick(int line);
  void TabSheet10Show();
  void ButtonedEdit3Change();
  void ButtonedEdit3LeftButtonClick();
  void ButtonedEdit3RightButtonClick();

  // ---- savers of the other file kinds --------------------------------------------------
  virtual void savePex(const QString &folder, const QString &fileName, bool noBackup);
  virtual void saveMcm(const QString &folder, const QString &addonName);
  virtual void saveEsp(const QString &folder, const QString &fileName, bool noBackup);
  // The export of a plugin or script to target (shown in the question as fileName): the
  // question over an existing file, its backup unless noBackup, then the job showing jobText
  // that runs write. A failed or raising write takes the backup back (the write is
  // atomic: the original is whole at its path) and shows the failure; after a write, written
  // runs inside the job, after the backup's log line.
  void exportWithBackup(const QString &target, const QString &fileName, bool noBackup, const QString &jobText,
                        const std::function<bool(QString *why)> &write, const std::function<void()> &written);

  // ---- the two compares (Lexm_espCompareJobs.cpp, Lexm_mcmJobs.cpp) ----------------------
  // The loaded plugin's strings take the texts of the plain plugin fileName (modes 4 and 5).
  void espCompare(const QString &fileName);
  // The loaded MCM file's strings take the texts of the MCM file fileName (mode 6); a ".bsa"
  // gives its translation file in the destination language.
  void mcmCompare(const QString &fileName);

  // ---- steps of the dictionaries that a load runs --------------------------------------
  virtual void applyVkb(const QString &folder, const QString &addonName);
  virtual void loadDictionaries();
  virtual void exactTranslateAll();

  // ---- vocabulary tree and the dictionary jobs (Lexm_vocabulary.cpp) -------------------
  // The dictionaries of the current pair, their checks, load order and disabled list.
  tVocabCatalog &vocab() { return vocabCatalog; }
  tVocabTreeModel *vocabModel() const { return vocabTreeModel; }
  // What the dictionary jobs need from the window: job frame, status bar, views.
  tUserDictHooks &dictJobHooks();
  void refreshVocabTree();
  // The cache rebuild job for the current pair, reading with the UTF-8 switch.
  void rebuildCaches();
  void VocabTreeFocusChanged();
  // The merge and apply tools (and their pop-up items) follow the selection.
  void VocabTreeMouseUp();
  void ButtonedEdit2Change();
  void ButtonedEdit2RightButtonClick();

  // ---- recent files (Lexm_recentFiles.cpp) ---------------------------------------------
  void addRecent(const QString &fileName);
  void removeRecent(const QString &fileName);
  void buildRecentMenu();
  // The click of a recent-file item; its index in recentAddon is the action's data.
  void menuOnClick(QAction *sender);

  // Runs the command of the table row; nothing while a job runs.
  void runCommand(const tCommandDef &def, QAction *sender);

  // ---- access by object name (tests, translation) ------------------------------------
  QAction *action(const QString &name) const;
  QMenu *menu(const QString &name) const;
  QToolBar *toolBar(const QString &name) const;
  QTimer *timer(const QString &name) const;
  QTreeView *skyTree(int table) const { return skyTrees[size_t(table)]; }
  QString logText() const;
  int lowerPanelHeight() const;
  void setLowerPanelHeight(int height);
  QString commandLineFile() const { return cmdLineFile; }
  // The two UTF-8 switches of the Options menu, which the readers and writers follow.
  bool forceUtf8Load() const;
  bool forceUtf8Export() const;

  // ---- main-window state kept in the settings ----------------------------------------
  rwindowpos windowpos;
  QStringList recentAddon;       // most recent first
  QStringList presetlang;        // sorted, no duplicates
  tSkyStrList sharedIdList; // entries of localized-plugin strings that share an ID
  int pexLogCursorLine = 0;
  bool firstActivation = true;
  // Placed from the settings before its frame was known: fitted again, frame and all, once
  // shown.
  bool fitOnShow = false;

  // ---- the window's parts (object names as in the layout) ----------------------------
  QWidget *Panel2 = nullptr;
  QLineEdit *ButtonedEdit1 = nullptr;
  QToolBar *ToolBar1 = nullptr;
  QSplitter *Splitter1 = nullptr;
  QTabWidget *PageControl1 = nullptr;
  QTreeView *SkyTree = nullptr;
  QTreeView *dlSkyTree = nullptr;
  QTreeView *ilSkyTree = nullptr;
  QWidget *Panel4 = nullptr;
  QTabWidget *pagecontrol2 = nullptr;
  QTextBrowser *HtmlViewer1 = nullptr;
  QTreeView *LDtree = nullptr;
  QToolBar *ToolBar3 = nullptr;
  QLineEdit *ButtonedEdit2 = nullptr;
  QTreeView *VocabTree = nullptr;
  QTreeView *espTree = nullptr;
  QToolBar *ToolBar2 = nullptr;
  QLineEdit *ButtonedEdit3 = nullptr;
  QsciScintilla *SynEdit1 = nullptr;
  QsciScintilla *SynEditRecord = nullptr;
  QsciScintilla *memo1 = nullptr;
  QStatusBar *StatusBar1 = nullptr;
  QProgressBar *progressBar = nullptr;
  QLabel *statusPanel1 = nullptr;
  QLabel *statusPanel2 = nullptr;
  QTimer *TimerSearch = nullptr;
  QTimer *TimerLD = nullptr;
  QTimer *TimerSearchPex = nullptr;
  std::array<QTreeView *, 3> skyTrees{};
  // The three string lists' models, filter and focus (created with the layout).
  tStringListsController *lists = nullptr;

signals:
  // A command of the table ran (after the busy test); tests listen to it.
  void commandRun(const QString &name);

protected:
  bool event(QEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dropEvent(QDropEvent *e) override;

private:
  friend class tBusyFilter;
  friend class tFormDictHooks;

  void FormCreate(const QString &programFolder);
  // Takes the program folder's lock; false when another running instance holds it.
  bool lockProgramFolder();
  void buildLayout();
  void buildCommands();
  void buildStatusBar();
  void loadRecordDefinitions();
  void loadDataFiles();
  void applyWindowGeometry();
  void resetStringTree(int table);
  void applyLowerPanelHeight();
  // Steps of other subsystems the start-up, the clearing and the close run (Lexm_handlers.cpp).
  void installHintWindow();
  void loadDefinitions(QStringList &lines);
  void freeRecordDefinitions();
  void buildFieldSizeIndex();
  void initScriptGlobals();
  void freeScriptGlobals();
  void installPapyrusHighlighter();
  void clearCandidateTree();
  void clearVocabTree();
  void setupVocabTree();
  void setupEspTree();
  void clearEsp();
  void resetScriptData();

  // Moved by every clearing of the candidate list: a walk that let events run and finds it
  // moved lists nothing, the entries it was reading may be gone.
  quint64 candidateGeneration = 0;
  QString cmdLineFile;
  tEditorLink *editorLink = nullptr;
  std::unique_ptr<tMainHost> mainHost;
  std::unique_ptr<tBusyFilter> busyFilter;
  // Destroyed before the tree's model, which never touches it on the way out.
  tVocabCatalog vocabCatalog;
  std::unique_ptr<tUserDictHooks> dictHooks;
  std::unique_ptr<tPexScript> pexScript;
  tVocabTreeModel *vocabTreeModel = nullptr;
  QHash<QString, QAction *> actions;
  QHash<QString, QMenu *> menus;
  QHash<QString, QToolBar *> toolBars;
  QActionGroup *searchTargetGroup = nullptr;
  QAction *commandSender = nullptr; // the action whose command runs, for handlers that need it
  int wantedLowerPanelHeight = 300;
  bool lowerPanelApplied = false; // the splitter holds the height once the window is shown
  bool jobCursor = false;
  bool closing = false;
  bool closed = false;
  // Held from the start-up to the close: two instances on one folder would overwrite each
  // other's user dictionaries and settings.
  std::unique_ptr<QLockFile> folderLock;
  bool folderRefused = false;
};

// The main window while one exists (dialogs are owned by it).
TForm1 *mainForm();
