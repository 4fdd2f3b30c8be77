#pragma once
// The three string lists of the main window: the category buttons and the text filter,
// the tab captions, filling, the focused string and its hooks, and opening a string in the
// editor. The filter rules are plain functions (tested without a window); the controller
// ties them to the window's widgets, which the main window creates and owns.
#include "core/Lexm_globals.h"
#include "core/Lexm_typedef.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "core/view/Lexm_treeProcs.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QLineEdit;
class QTabWidget;
class QTimer;
class QTreeView;
class tEditorLink;

// ---- the filter rules ------------------------------------------------------------------

// The category buttons in tool-bar order: ToolButton4, 5, 7, 6, 8, 9, 15, 12.
enum tFilterCategory : int {
  fcTranslated,
  fcNoTrans,
  fcValidated,
  fcPartial,
  fcCandidates,
  fcAlias,
  fcDuplicates,
  fcWarning,
  fcCount
};

// The states of the filter buttons, as the filter reads them.
struct tFilterButtons {
  bool searchEdid = false;  // ToolButton26: the text is sought in the EDID name
  bool searchSource = true; // ToolButton1: ... in the source
  bool searchTrans = false; // ToolButton2: ... in the translation
  std::array<bool, fcCount> categories{true, true, true, true, true, true, true, true};
  bool showNull = true; // ToolButton27: rows whose source is blank
};

bool matchesCategory(const tSkyStr &e, tFilterCategory c);
// Any category button that is down matches e.
bool matchesCategories(const tSkyStr &e, const tFilterButtons &b);
// lowerText occurs in s lower-cased unit by unit (as ansiLowerCase does), without building
// the lower-cased copy. An empty lowerText occurs everywhere.
bool containsLowered(QStringView s, QStringView lowerText);
// Whether the filter shows e; text is the lower-cased filter text (empty filters nothing).
bool isRowShown(const tSkyStr &e, const QString &text, const tFilterButtons &b);
// One table: every top-level row's visibility in tree order and its stripe flag (altColor
// follows the count of shown rows so far, hidden rows included). Returns the shown count.
qsizetype filterTable(tStringTreeModel &model, const QString &text, const tFilterButtons &b);
// "%s [%d/%d]" of the table name, the shown rows and the entries of the table.
QString tabCaption(int table, qsizetype shown, qsizetype total);

// ---- the controller --------------------------------------------------------------------

// The widgets of the main window that the string lists use, by their names in the layout.
// Everything but the trees may be missing (tests); what is missing is skipped.
struct tStringListParts {
  QTabWidget *pages = nullptr;                 // PageControl1, tab index = table index
  std::array<QTreeView *, 3> trees{};          // SkyTree, dlSkyTree, ilSkyTree
  QLineEdit *filterBox = nullptr;              // ButtonedEdit1
  QTimer *timerSearch = nullptr;               // TimerSearch
  QAction *targetEdid = nullptr;               // ToolButton26
  QAction *targetSource = nullptr;             // ToolButton1
  QAction *targetTrans = nullptr;              // ToolButton2
  std::array<QAction *, fcCount> categories{}; // ToolButton4, 5, 7, 6, 8, 9, 15, 12
  QAction *showNull = nullptr;                 // ToolButton27
  // What a focus change starts: the candidate list and the script search.
  QTabWidget *lowerPages = nullptr;     // pagecontrol2
  QTimer *timerLD = nullptr;            // TimerLD
  QLineEdit *scriptSearchBox = nullptr; // ButtonedEdit3
  QTimer *timerSearchPex = nullptr;     // TimerSearchPex
  // The candidate list's rows belong to the string listed before: they go when it changes.
  std::function<void()> clearCandidates;
};

// Lower pages whose showing matters to a focus change.
constexpr int lowerPageAutoTranslation = 1;
constexpr int lowerPageScript = 4;

class tStringListsController : public QObject {
  Q_OBJECT

public:
  // Puts a model and the shared delegate on each tree, with header sorting and cell hints.
  explicit tStringListsController(const tStringListParts &parts, QObject *parent = nullptr);

  // The filter controls, the timers and the lower pages, which the window may create after
  // the lists; the trees and pages given at construction stay.
  void attachControls(const tStringListParts &parts);

  tStringTreeModel *model(int table) const { return m_models[size_t(table)]; }
  tSkyStrDelegate *delegate() const { return m_delegate; }
  const tStringListParts &parts() const { return m_parts; }

  // fillStringTrees: the three lists from the three tables, shared-ID entries as child rows.
  void fillStringTrees(const tSkyStrLists &lists, const tSkyStrList &sharedIdList);
  // One table's list filled anew with every row shown (a string added by hand), its tab
  // caption counting them.
  void refillStringTree(int table, const tSkyStrList &list, const tSkyStrList &sharedIdList);
  // The rows go (before the entries they point at are freed) and the captions read [0/0].
  void clearStringTrees();
  // The eight category buttons down or up, then one filter pass with the trimmed box text.
  void setFilterButtons(bool down);
  // text: the lower-cased filter text. The active table first; one reset per table.
  void applyFilter(const QString &text);
  tFilterButtons filterButtons() const;
  qsizetype shownCount(int table) const { return m_shown[size_t(table)]; }

  // The entry of the focused row of the active tab's list (the parent's for a child row).
  tSkyStr *getFocusedString() const;
  // Whether sk's row is selected in the list of its table (the host's question).
  bool isStringSelected(const tSkyStr *sk) const;
  // Commits the editor's pending edit when asked, then opens sk (or the focused string).
  void editString(bool commitPending, tSkyStr *sk, const QString &override, tEditorLink *editor);

  // ---- the window's handlers -----------------------------------------------------------
  void ButtonedEdit1Change();           // restarts TimerSearch
  void ButtonedEdit1RightButtonClick(); // empties the box and filters
  void TimerSearchTimer();              // filters with the untrimmed box text
  void ToolButton1Click();              // a target, category or blank-source button
  void ToolButton23Click() { setFilterButtons(true); }
  void ToolButton24Click() { setFilterButtons(false); }
  void SkyTreeFocusChanged(int table, const QModelIndex &current);
  void SkyTreeHeaderClick(int table, Qt::MouseButton button, int section);

  // The immediate search of the script listing for a focused script string; set by the
  // script listing once it exists.
  std::function<void(const QString &text)> searchScriptListing;

private:
  QString boxText() const;
  void filterOne(int table, const QString &text, const tFilterButtons &b);
  void fillOne(int table, const tSkyStrList &list, const tSkyStrList &sharedIdList);
  void updateTabCaption(int table);

  tStringListParts m_parts;
  std::array<tStringTreeModel *, 3> m_models{};
  std::array<qsizetype, 3> m_shown{};
  tSkyStrDelegate *m_delegate = nullptr;
  bool m_restoring = false; // focus changes while a filter pass puts the focus back
  bool m_filtering = false;
  bool m_filterPending = false;
  QString m_pendingText;
};
