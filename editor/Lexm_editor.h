#pragma once
// The string editor window: one string at a time (focusedNode.fstring), its source, the
// translation being edited, and the pages that explain it. It is modeless and lives as long
// as the program: closing only hides it. The methods are split over several sources by
// concern: life, showing and committing (Lexm_editor.cpp), the layout (Lexm_editorLayout.cpp),
// keys and text commands (Lexm_editorKeys.cpp), moving between strings
// (Lexm_editorNavigate.cpp) and where the window first appears (Lexm_editorPlacement.cpp).
#include "core/Lexm_typedef.h"
#include "editor/Lexm_editorLink.h"
#include "editor/Lexm_editorRules.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QIcon;
class QCheckBox;
class QFont;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class QModelIndex;
class QPoint;
class TFormsText;
class QsciScintilla;
class tEditorMainLink;
class tSkyStrDelegate;
class trecord;
class tField;
struct tEspNode;

// How much of a text the memos lay out as the translator expects. A memo keeps the layouts of
// the lines on screen only, but a wrapped line is measured whole, and Scintilla lays out a
// line whole even unwrapped, some ten bytes and most of a microsecond a character, again at
// every key typed into it. A real book text (tens of thousands of characters) stays well
// within memoWrapRoom and is wrapped, highlighted and checked as always; a longer one is shown
// unwrapped and plain. Past memoShowRoom, which no real text comes near, a memo shows the
// text's start only, read-only, and the string keeps its stored text. A key typed at the end of
// a line that long costs some fifty milliseconds in words, a tenth of a second in a wide
// vocabulary and half a second when no piece of it is like another; at 2,000,000 two to four
// times that.
inline constexpr qsizetype memoWrapRoom = 200 * 1000;
inline constexpr qsizetype memoShowRoom = 1000 * 1000;
// A text is shown plain, however short, when it holds more tags, bracketed passages and
// quotes than this: each one is a piece of the line Scintilla measures anew at every key and
// a row of the Tags page, where a real text holds a few dozen.
inline constexpr qsizetype memoMarkRoom = 4000;

// Pages of PageControl1 by index; hidden pages keep theirs.
enum : int {
  pageEspRecord = 0,
  pageSearch = 1,
  pageDiff = 2,
  pageAlias = 3,
  pageEspCompare = 4,
  pageDialogs = 5,
};

class TForm2 : public QWidget, public tEditorLink {
  Q_OBJECT

public:
  // mainLink: the main window's side (not owned; may be null, then nothing is offered to
  // other strings and no list is walked).
  explicit TForm2(tEditorMainLink *mainLink = nullptr, QWidget *parent = nullptr);
  ~TForm2() override;

  void setMainLink(tEditorMainLink *link) { m_mainLink = link; }

  // ---- entry points ----------------------------------------------------------------------
  // Shows focusedNode.fstring; a non-empty newstring is shown as its translation instead.
  void editNewString(const QString &newstring) override;
  // Commits the memos to focusedNode.fstring; true when the entry was changed.
  bool valideStringChange(bool forceValid, bool confirm, bool autotrim, sStrParams statusIn,
                          sStrParams statusOut);
  // Makes the next (forward) or previous string current and shows it.
  void gotoNextString(bool forward);
  // The rows of sk in the record and dialogue views become focused and selected.
  void selectEditedRows(tSkyStr *sk);

  // ---- what the main window asks (tEditorLink) -------------------------------------------
  void closeEditor() override;
  void setSourceReadOnly(bool readOnly) override;
  void setAutoTrim(bool down, bool enabled) override;
  void setPluginPages(bool pluginPages) override;
  // Before another string is opened: a changed translation is stored and validated, asking
  // first when ConfirmChange is checked.
  void commitPendingEdit() override;
  // Before an export or a dictionary save: the same commit, always asking, then the window
  // closes.
  void commitAndClose() override;
  // The job frame repaints the record view.
  void repaintRecordTree() override;
  // The dictionary entries are about to be freed: the search rows and their text go.
  void dictionariesUnloading() override;

  // ---- keys, buttons and menu ------------------------------------------------------------
  // The key preview: acts on the key; true when the key goes no further (the suggestion
  // keys), every other key reaches the focused control as well.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void Button1Click();     // "Ok_(Ctrl-Enter)": commit as validated, close
  void Button2Click();     // "Cancel": close
  void Validate2Click();   // "Menu_Validate2"
  void RestoreStrClick();  // "Menu_RestoreStr"
  void SpCharClick();      // "Menu_SpChar"
  void ChangeFontClick();  // "Menu_ChangeFont"
  void ToolButton5Click(); // upper case
  void ToolButton6Click(); // lower case
  void ToolButton7Click(); // title case
  void sendCaseCommand(QsciScintilla *memo, tCaseCommand cmd);
  // synFont on the three memos and the diff view.
  void applyEditorFont();

  // ---- dictionary search and word suggestions (Lexm_suggestPage.cpp) ----------------------
  void search();
  // Appends the entries of vocabLists[listindex] whose lower-cased source (or translation)
  // holds s to the search rows.
  void searchEx(int listindex, const QString &s);
  void executeSearchAction(QsciScintilla *aMemo);
  void GetStringWords(const QString &s);
  void ListBoxKeyClick(int id);
  void getWordMatchCelltext(const QString &itext, int startText);
  void UseTransClick(); // "Menu_UseTrans"

  // ---- alias check, length display and diff view (Lexm_diffPage.cpp) --------------------
  void CheckAlias();
  void updateLengthLabel();
  void getDiff(const QString &OriginalSourceString);
  void InvertDiffClick(); // "Menu_InvertDiff"

  // ---- record view, dialogue view and compare results (Lexm_recordPage.cpp) --------------
  void getEspData();
  void getDialogData(trecord *r, tField *fselect);
  void espcompareResultList();
  bool getEspRecSharedID(QTreeView *tree, const tSkyStr *sk) const;
  void assignDialogNode(trecord *r, tField *fselect);
  const tEspNode *getDialGrup() const;
  const tEspNode *getSubRec(const tEspNode *dialNode, quint32 id, const char *hSig) const;
  const tEspNode *getDialSubGrup(const tEspNode *dialNode, quint32 id) const;
  void getfieldMatch(const tField *f1, const trecord *r);
  // A double click on a record or dialogue row, or Enter in the record view.
  void chooseEntryRow(QTreeView *tree);

  // ---- find (Lexm_findDialog.cpp) -------------------------------------------------------
  void ToolButton1Click(); // find
  void ToolButton2Click(); // find next
  void ToolButton4Click(); // find previous
  enum class tFindFrom { entireScope, caret, backwards };
  void findInMemo(tFindFrom from);

  // ---- geometry --------------------------------------------------------------------------
  int panel1Height() const;
  void setPanel1Height(int height);

  // The picture a page's tab shows: whether the page has something to look at for the
  // current string.
  static QIcon pageIcon(bool hasContent);

  // The font dialog (fixed-pitch fonts only): true with the chosen name when confirmed.
  // Tests put their own chooser here.
  std::function<bool(QString &fontName)> chooseFont;

  // ---- state -----------------------------------------------------------------------------
  trecord *currentEspRecord = nullptr;
  qint32 CurrentMaxStringLength = 0;
  bool CurrentCRState = false;
  QString ssearchHistory;
  QString ssearchText;
  QsciScintilla *ssearchMemo = nullptr;
  QString backupOriginalSourceString;

  // ---- the window's parts (object names as the layout gives them) -------------------------
  QSplitter *Splitter1 = nullptr; // pages above, Panel1 below
  QTabWidget *PageControl1 = nullptr;
  QWidget *TabSheet4 = nullptr; // "espRecord"
  QWidget *TabSheet1 = nullptr; // "Search"
  QWidget *TabSheet2 = nullptr; // "Diff_Viewer"
  QWidget *TabSheet3 = nullptr; // "Alias_Check"
  QWidget *TabSheet5 = nullptr; // "EspCompRes"
  QWidget *TabSheet6 = nullptr; // "Dialogs"
  QTreeView *esprecordTree = nullptr;
  QSplitter *Splitter2 = nullptr; // searchTree beside Memo3
  QTreeView *searchTree = nullptr;
  QsciScintilla *Memo3 = nullptr;
  QsciScintilla *SynEditDiff = nullptr;
  QTreeView *AliasTree = nullptr;
  QTreeView *espCompareTree = nullptr;
  QLineEdit *Edit3 = nullptr;
  QLineEdit *Edit2 = nullptr; // the record's header line
  QTreeView *DialogTree = nullptr;
  QWidget *Panel1 = nullptr;
  QSplitter *Splitter3 = nullptr; // Panel7 beside the translation
  QWidget *Panel7 = nullptr;
  QsciScintilla *Memo1 = nullptr;
  QsciScintilla *Memo2 = nullptr;
  QToolBar *ToolBar1 = nullptr;
  QToolButton *ToolButton1 = nullptr;
  QToolButton *ToolButton2 = nullptr;
  QToolButton *ToolButton4 = nullptr;
  QToolButton *ToolButton5 = nullptr;
  QToolButton *ToolButton6 = nullptr;
  QToolButton *ToolButton7 = nullptr;
  QToolButton *ToolButton10 = nullptr;
  QListWidget *ListBox1 = nullptr;
  QCheckBox *ConfirmChange = nullptr;
  QLabel *Label2 = nullptr;
  QLabel *Label1 = nullptr;
  QPushButton *Button1 = nullptr;
  QPushButton *Button2 = nullptr;
  QMenu *PopupMenu1 = nullptr;
  QAction *Validate2 = nullptr;
  QAction *RestoreStr = nullptr;
  QAction *SpChar = nullptr;
  QAction *ChangeFont = nullptr;
  QTimer *Timer1 = nullptr;
  QLineEdit *Edit1 = nullptr;         // search text
  QToolButton *ToolButton3 = nullptr; // search the sources
  QToolButton *ToolButton8 = nullptr; // search the translations
  QToolButton *ToolButton9 = nullptr; // the current string's table only
  QMenu *PopupMenu2 = nullptr;        // searchTree's
  QAction *UseTrans = nullptr;
  QMenu *PopupMenu3 = nullptr; // the diff view's
  QAction *InvertSourceDest1 = nullptr;
  // The strip's column count as GetStringWords set it (0: one list column).
  int stripColumns = 0;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void closeEvent(QCloseEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void hideEvent(QHideEvent *e) override;

  // The walk through the plugin tree in modes 4 and 5, when the record view has no next
  // row: true when it made another string current.
  virtual bool gotoNextPluginString(bool forward);

private:
  void FormCreate();
  void FormClose();
  void FormResize();
  void buildLayout();
  void buildPopupMenu();
  void setupMemo(QsciScintilla *memo, bool readOnly);
  void clearPages();
  void refreshStringPages();
  void repaintLists();
  void applyPanel1Height();
  bool gotoNextListString(bool forward);
  // The first showing without a stored place: the window goes beside sk's row in its list
  // (Lexm_editorPlacement.cpp).
  void placeBesideFocusedRow(const tSkyStr *sk);
  bool gotoNextRecordRow(bool forward);
  void memoMarginClicked(QsciScintilla *from, int line);
  void connectPages();
  void memoMouseUp(QsciScintilla *memo);
  void searchRowFocused(const QModelIndex &index);
  void aliasMouseUp(const QPoint &pos, Qt::MouseButton button);
  void refreshGutterMarks(QsciScintilla *memo);
  void memo2Changed();
  void addDiffRun(QByteArray &text, std::vector<std::pair<int, int>> &runs, const QString &c, int kind);
  void showPopupMenu(QsciScintilla *memo, const QPoint &pos);
  // Puts text into memo as memoWrapRoom and memoShowRoom ask; a load is no edit, so it leaves
  // no undo step and no copy of the text in the undo history. True when the text was cut.
  bool setMemoText(QsciScintilla *memo, const QString &text);
  // Memo1 or Memo2 with what the string holds; a cut text is named in the log.
  void showEntryText(QsciScintilla *memo, const QString &text);
  // The memo's text, or the stored one when the memo shows it cut.
  QString memoTextOrStored(QsciScintilla *memo, const QString &stored) const;

  tEditorMainLink *m_mainLink = nullptr;
  tSkyStrRefs m_searchRows;
  tSkyStrRefs m_recordRows;
  tSkyStrRefs m_dialogRows;
  // The entry the memos were filled from; a commit writes only to it.
  const tSkyStr *m_shownString = nullptr;
  // Whether the translator may edit Memo1 and Memo2, apart from a cut text.
  bool m_sourceReadOnly = true;
  bool m_transReadOnly = false;
  // Memo1 and Memo2 show their text cut at memoShowRoom.
  bool m_sourceCut = false;
  bool m_transCut = false;
  tSkyStrDelegate *m_delegate = nullptr;
  int m_wantedPanel1Height = 300;
  bool m_panel1Applied = false;
  // Placed from the settings before its frame was known: fitted again, frame and all, once
  // shown.
  bool m_fitOnShow = false;
  // Whether the window has been shown in this run: only its first showing is placed.
  bool m_shownOnce = false;
  // The key press the window last acted on and the widget it landed on, until its release.
  const QEvent *m_keyInFlight = nullptr;
  QPointer<QWidget> m_keyLanding;
};

// The suggestion strip's items: the font of item row (the looked-up word, row 0, in bold)
// and the text an item of that font shows in a column itemWidth wide, 2 px kept free on each
// side: whole when it fits, else cut at the right with an ellipsis.
inline constexpr int stripItemMargin = 2;
QFont stripItemFont(const QFont &stripFont, int row);
QString stripShownText(const QFont &itemFont, const QString &text, int itemWidth);

// Centres line of memo in its view (word-wrapped lines counted as shown).
void centerMemoLine(QsciScintilla *memo, int line);
