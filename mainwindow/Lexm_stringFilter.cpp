/*
 * The filter rules for the three string tables, and the controller that ties the three tree models
 * to their views, tab captions, filter box, category actions and timers. A row is shown when its
 * entry matches any checked category and, given filter text, when one chosen field contains it
 * ignoring case. For a blank source, only showNull decides the first part. applyFilter runs
 * filterOne over the three tables, starting with the current tab. filterOne saves the focus,
 * selection and open rows as nodes, lets the model hide rows, restores what is still shown and
 * rewrites the tab caption. The focus handler clears the candidate rows, restarts the lookup timer
 * and, in script mode, copies the source text into the script search box.
 */
#include "mainwindow/Lexm_stringFilter.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_host.h"
#include "core/Lexm_text.h"
#include "core/view/Lexm_hintWindow.h"
#include "editor/Lexm_editorLink.h"
#include "gamedata/Lexm_recordDefs.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

// ---- the filter rules ------------------------------------------------------------------

bool matchesCategory(const tSkyStr &e, tFilterCategory c) {
  using P = sStrInternalParam;
  // Each category is one test on the entry's flags. fcNoTrans needs no public flags at all and no
  // candidates. fcPartial leaves out entries that also carry Warning. Any other value matches
  // nothing.
  switch (c) {
  case fcTranslated:
    return e.has(sStrParam::translated);
  case fcNoTrans:
    return e.sparams.empty() && e.LDFound == 0;
  case fcValidated:
    return e.has(sStrParam::validated);
  case fcPartial:
    return e.has(sStrParam::incompleteTrans) && !e.has(P::Warning);
  case fcCandidates:
    return e.LDFound >= 1;
  case fcAlias:
    return e.has(P::aliasError) || e.has(P::stringSizeError) || e.has(P::stringCRError);
  case fcDuplicates:
    return e.has(P::nTrans) || e.has(P::nTransUser);
  case fcWarning:
    return e.has(P::Warning) || e.has(P::bigWarning);
  default:
    return false;
  }
}

// The checked categories are OR-ed together. With none checked, no entry matches, and only the
// blank-source rule can still show a row.
bool matchesCategories(const tSkyStr &e, const tFilterButtons &b) {
  for (int c = 0; c < fcCount; ++c)
    if (b.categories[size_t(c)] && matchesCategory(e, tFilterCategory(c)))
      return true;
  return false;
}

// One UTF-16 unit at a time: ASCII letters are lowered by adding 32, so 'Q' (0x51) gives 'q'
// (0x71). Anything from 0x80 up goes through lowerUnitAt.
static inline char16_t lowerUnit(QStringView s, qsizetype i) {
  const char16_t u = s[i].unicode();
  if (u < 0x80)
    return (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : u;
  return lowerUnitAt(s, i);
}

// lowerText must already be lower case; only s is lowered, unit by unit, with no copy made. Empty
// text always matches. For example, s "Iron Sword" with text "sword" gives n=5, m=10 and last=5.
// At i=5, 'S' lowers to 's', then "word" follows, so k reaches 5 and the call returns true.
bool containsLowered(QStringView s, QStringView lowerText) {
  const qsizetype n = lowerText.size();
  if (n == 0)
    return true;
  const qsizetype m = s.size();
  if (n > m)
    return false;
  const char16_t *ts = lowerText.utf16();
  const char16_t first = ts[0];
  // Stopping at m-n keeps i+k inside s for every k below n.
  for (qsizetype i = 0, last = m - n; i <= last; ++i) {
    if (lowerUnit(s, i) != first)
      continue;
    qsizetype k = 1;
    while (k < n && lowerUnit(s, i + k) == ts[k])
      ++k;
    if (k == n)
      return true;
  }
  return false;
}

// text is expected already lowered, as callers pass it through ansiLowerCase. Only the first
// checked search field is searched, in the order source, translation, EDID. With none checked, the
// text is ignored.
bool isRowShown(const tSkyStr &e, const QString &text, const tFilterButtons &b) {
  bool shown = matchesCategories(e, b);
  // A blank source has no status worth filtering by; only the blank-source button decides.
  if (vtIsBlank(e.gS))
    shown = b.showNull;
  if (shown && !text.isEmpty()) {
    if (b.searchSource)
      shown = containsLowered(e.gS, text);
    else if (b.searchTrans)
      shown = containsLowered(e.gTrans, text);
    else if (b.searchEdid)
      shown = containsLowered(e.getEdidName(), text);
  }
  return shown;
}

// count follows the order setVisibility visits the entries, and altColor is set while count is
// odd. Shown rows 1, 2 and 3 get on, off and on. A hidden row after row 2 keeps row 2's off. The
// return value is setVisibility's own; count only drives the colouring.
qsizetype filterTable(tStringTreeModel &model, const QString &text, const tFilterButtons &b) {
  qsizetype count = 0;
  return model.setVisibility([&](tSkyStr &e) {
    const bool shown = isRowShown(e, text, b);
    if (shown)
      ++count;
    e.sInternalparams.set(sStrInternalParam::altColor, (count & 1) != 0);
    return shown;
  });
}

// For example, table 1 with 12 of 40 rows shown gives its stringTableNames entry followed by "
// [12/40]". table must be a valid index into stringTableNames.
QString tabCaption(int table, qsizetype shown, qsizetype total) {
  return QStringLiteral("%1 [%2/%3]").arg(stringTableNames[size_t(table)]).arg(shown).arg(total);
}

// ---- the controller --------------------------------------------------------------------

tStringListsController::tStringListsController(const tStringListParts &parts, QObject *parent)
    : QObject(parent), m_parts(parts), m_delegate(new tSkyStrDelegate(this)) {
  m_delegate->setFieldWarnSource({[] { return !espCompareList.empty(); }, isWarnField});
  // All three models are always made, so m_models never holds null. A missing tree only skips the
  // view's setup.
  for (int t = 0; t < 3; ++t) {
    auto *model = new tStringTreeModel(tVtListOptions{true, true, true, true}, this);
    m_models[size_t(t)] = model;
    QTreeView *tree = parts.trees[size_t(t)];
    if (!tree)
      continue;
    // The lists sort themselves on a header click; the view's own sorting would sort twice.
    tree->setSortingEnabled(false);
    tree->setModel(model);
    tree->setItemDelegate(m_delegate);
    tree->setUniformRowHeights(false);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAllColumnsShowFocus(true);
    tree->setRootIsDecorated(false);
    QHeaderView *header = tree->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 shows no sort arrow until the model reports an order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // The header reports clicks of the left button only.
    connect(header, &QHeaderView::sectionClicked, this,
            [this, t](int section) { SkyTreeHeaderClick(t, Qt::LeftButton, section); });
    // The selection model belongs to the model set just above, so this connection must follow
    // setModel.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, t](const QModelIndex &current) { SkyTreeFocusChanged(t, current); });
    vtInstallHints(tree);
  }
}

// The trees given at construction are kept, since the models and the handlers are bound to them.
// Pages already known are kept too; every other part comes from the new set.
void tStringListsController::attachControls(const tStringListParts &parts) {
  tStringListParts kept = parts;
  kept.trees = m_parts.trees;
  if (m_parts.pages)
    kept.pages = m_parts.pages;
  m_parts = kept;
}

// m_shown takes the model's count after the fill. The tab caption is left alone here:
// refillStringTree rewrites it, fillStringTrees does not.
void tStringListsController::fillOne(int table, const tSkyStrList &list, const tSkyStrList &sharedIdList) {
  tStringTreeModel *model = m_models[size_t(table)];
  model->fill(list, &sharedIdList);
  m_shown[size_t(table)] = model->shownCount();
  if (QTreeView *tree = m_parts.trees[size_t(table)])
    tree->setRootIsDecorated(model->hasChildRows());
}

void tStringListsController::fillStringTrees(const tSkyStrLists &lists, const tSkyStrList &sharedIdList) {
  for (int t = 0; t < 3; ++t)
    fillOne(t, lists[size_t(t)], sharedIdList);
}

void tStringListsController::refillStringTree(int table, const tSkyStrList &list,
                                              const tSkyStrList &sharedIdList) {
  fillOne(table, list, sharedIdList);
  updateTabCaption(table);
}

void tStringListsController::updateTabCaption(int table) {
  // The index check covers a tab widget with fewer than three pages.
  if (m_parts.pages && table < m_parts.pages->count())
    m_parts.pages->setTabText(
        table, tabCaption(table, m_shown[size_t(table)], m_models[size_t(table)]->entryCount()));
}

// Every caption reads as the table name with [0/0].
void tStringListsController::clearStringTrees() {
  hideLexmHint();
  for (int t = 0; t < 3; ++t) {
    m_models[size_t(t)]->clear();
    m_shown[size_t(t)] = 0;
    if (m_parts.pages && t < m_parts.pages->count())
      m_parts.pages->setTabText(t, tabCaption(t, 0, 0));
  }
}

// Each flag comes from its action when there is one, and otherwise keeps tFilterButtons' default.
tFilterButtons tStringListsController::filterButtons() const {
  tFilterButtons b;
  const auto down = [](const QAction *a, bool fallback) { return a ? a->isChecked() : fallback; };
  b.searchEdid = down(m_parts.targetEdid, b.searchEdid);
  b.searchSource = down(m_parts.targetSource, b.searchSource);
  b.searchTrans = down(m_parts.targetTrans, b.searchTrans);
  for (int c = 0; c < fcCount; ++c)
    b.categories[size_t(c)] = down(m_parts.categories[size_t(c)], b.categories[size_t(c)]);
  b.showNull = down(m_parts.showNull, b.showNull);
  return b;
}

QString tStringListsController::boxText() const {
  return m_parts.filterBox ? m_parts.filterBox->text() : QString();
}

// Unlike the box and timer handlers, which only lower the text, this path also trims blanks and
// control characters before filtering.
void tStringListsController::setFilterButtons(bool down) {
  for (QAction *a : m_parts.categories)
    if (a)
      a->setChecked(down);
  applyFilter(ansiLowerCase(trimBlanksAndControls(boxText())));
}

// Only the latest pending text is kept. If "ab" and then "abc" arrive during a pass, the loop runs
// exactly one more whole pass, with "abc".
void tStringListsController::applyFilter(const QString &text) {
  // Events run between the tables; a filter started by one of them would leave the later
  // tables filtered with the older text. It runs after this pass instead.
  if (m_filtering) {
    m_pendingText = text;
    m_filterPending = true;
    return;
  }
  m_filtering = true;
  QString current = text;
  for (;;) {
    if (m_parts.timerSearch)
      m_parts.timerSearch->stop();
    const tFilterButtons b = filterButtons();
    // The visible tab is filtered first, and the order wraps. With first=2 the order is 2, 0, 1. A
    // current index outside 0 to 2 starts at 0.
    int first = m_parts.pages ? m_parts.pages->currentIndex() : 0;
    if (first < 0 || first > 2)
      first = 0;
    for (int k = 0; k < 3; ++k) {
      filterOne((first + k) % 3, current, b);
      // Handling events between tables keeps the window answering, and it is where applyFilter can
      // be re-entered.
      host().processEvents();
    }
    if (!m_filterPending)
      break;
    m_filterPending = false;
    current = m_pendingText;
  }
  m_filtering = false;
}

// Nodes are saved instead of indexes because the visibility change resets the model and every old
// index goes stale.
void tStringListsController::filterOne(int table, const QString &text, const tFilterButtons &b) {
  tStringTreeModel *model = m_models[size_t(table)];
  QTreeView *tree = m_parts.trees[size_t(table)];
  QItemSelectionModel *sel = tree ? tree->selectionModel() : nullptr;

  // The reset forgets the focus, the selection and the open rows; they come back for the
  // rows still shown.
  tTreeNode current = nullptr;
  int currentColumn = 0;
  std::vector<tTreeNode> selected;
  std::vector<tTreeNode> expanded;
  if (sel) {
    current = model->nodeOf(sel->currentIndex());
    currentColumn = qMax(0, sel->currentIndex().column());
    // Each selected row is recorded by its column-0 node under its own parent, so a row spanning
    // several columns counts once per range.
    for (const QItemSelectionRange &r : sel->selection())
      for (int row = r.top(); row <= r.bottom(); ++row)
        selected.push_back(model->nodeOf(model->index(row, 0, r.parent())));
    // Only top-level rows are checked for being open.
    if (model->hasChildRows())
      for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex i = model->index(row, 0);
        if (model->rowCount(i) > 0 && tree->isExpanded(i))
          expanded.push_back(model->nodeOf(i));
      }
  }

  m_shown[size_t(table)] = filterTable(*model, text, b);

  if (sel) {
    // m_restoring makes SkyTreeFocusChanged ignore the current index set back below.
    m_restoring = true;
    for (tTreeNode node : expanded) {
      const QModelIndex i = model->indexOfNode(node);
      if (i.isValid())
        tree->setExpanded(i, true);
    }
    if (!selected.empty()) {
      std::vector<int> topRows;
      QItemSelection restore;
      const int lastColumn = model->columnCount() - 1;
      for (tTreeNode node : selected) {
        const QModelIndex i = model->indexOfNode(node);
        if (!i.isValid())
          continue;
        // Child rows are selected one by one. Top-level rows are merged into runs, so rows 3, 4, 5
        // and 9 become two ranges, 3–5 and 9.
        if (i.parent().isValid())
          restore.select(i, i.siblingAtColumn(lastColumn));
        else
          topRows.push_back(i.row());
      }
      // Sorting and dropping duplicates lets the loop below find runs of adjacent rows.
      std::sort(topRows.begin(), topRows.end());
      topRows.erase(std::unique(topRows.begin(), topRows.end()), topRows.end());
      for (size_t k = 0; k < topRows.size();) {
        size_t j = k;
        while (j + 1 < topRows.size() && topRows[j + 1] == topRows[j] + 1)
          ++j;
        restore.select(model->index(topRows[k], 0), model->index(topRows[j], lastColumn));
        k = j + 1;
      }
      if (!restore.isEmpty())
        sel->select(restore, QItemSelectionModel::Select);
    }
    if (current) {
      // The focus returns to the same column, and NoUpdate leaves the restored selection
      // untouched.
      const QModelIndex i = model->indexOfNode(current, currentColumn);
      if (i.isValid())
        sel->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
    m_restoring = false;
  }

  updateTabCaption(table);
}

// Returns null when the current tab is outside 0 to 2 or has no tree. Otherwise it returns the
// entry of the record row at that tree's current index.
tSkyStr *tStringListsController::getFocusedString() const {
  const int t = m_parts.pages ? m_parts.pages->currentIndex() : 0;
  if (t < 0 || t > 2 || !m_parts.trees[size_t(t)])
    return nullptr;
  const tStringTreeModel *model = m_models[size_t(t)];
  return model->entry(model->recordNode(m_parts.trees[size_t(t)]->currentIndex()));
}

// The string counts as selected only when its node is still a row in its own table's model and
// that row is selected.
bool tStringListsController::isStringSelected(const tSkyStr *sk) const {
  if (!sk || sk->listIndex > 2)
    return false;
  const QTreeView *tree = m_parts.trees[sk->listIndex];
  const QModelIndex i = m_models[sk->listIndex]->indexOfNode(sk->pNode);
  return tree && i.isValid() && tree->selectionModel()->isSelected(i);
}

// The pending edit is committed only when a string was focused before, so it lands on the old
// string before focusedNode.fstring changes.
void tStringListsController::editString(bool commitPending, tSkyStr *sk, const QString &override,
                                        tEditorLink *editor) {
  if (commitPending && focusedNode.fstring && editor)
    editor->commitPendingEdit();
  focusedNode.fstring = sk ? sk : getFocusedString();
  // Nothing focused: there is no string to open, and the editor is left as it is.
  if (focusedNode.fstring && editor)
    editor->editNewString(override);
}

// ---- handlers --------------------------------------------------------------------------

void tStringListsController::ButtonedEdit1Change() {
  // Every keystroke restarts the timer, so the filter runs once the typing pauses.
  if (!m_parts.timerSearch)
    return;
  m_parts.timerSearch->stop();
  m_parts.timerSearch->start();
}

// Clearing the box filters at once instead of waiting for the timer that the text change started.
void tStringListsController::ButtonedEdit1RightButtonClick() {
  if (m_parts.filterBox)
    m_parts.filterBox->clear();
  applyFilter(ansiLowerCase(boxText()));
}

void tStringListsController::TimerSearchTimer() {
  applyFilter(ansiLowerCase(boxText()));
}

void tStringListsController::ToolButton1Click() {
  applyFilter(ansiLowerCase(boxText()));
}

void tStringListsController::SkyTreeFocusChanged(int table, const QModelIndex &current) {
  // Focus changes made while filterOne restores the view are not user moves, and they are ignored.
  if (m_restoring)
    return;
  if (m_parts.timerLD)
    m_parts.timerLD->stop();
  const tStringTreeModel *model = m_models[size_t(table)];
  tSkyStr *e = model->entry(model->recordNode(current));
  // Rows listed for another string must not be taken for this one, even in the 250 ms
  // before the list is rebuilt, nor when it is not rebuilt at all.
  if (e != focusedNode.LDfstring && m_parts.clearCandidates)
    m_parts.clearCandidates();
  focusedNode.LDfstring = e;
  if (!e)
    return;
  // The lookup timer starts only when the auto-translation page is shown and lookups are enabled.
  const int lowerPage = m_parts.lowerPages ? m_parts.lowerPages->currentIndex() : -1;
  if (lowerPage == lowerPageAutoTranslation && ldLookupEnabled && m_parts.timerLD)
    m_parts.timerLD->start();
  if (currentMode == modeScriptPex && m_parts.scriptSearchBox) {
    m_parts.scriptSearchBox->setText(e->gS);
    // The text change has just started the deferred search; the listing is either searched
    // now or not at all, never twice (a second search would move on to the next match).
    if (m_parts.timerSearchPex)
      m_parts.timerSearchPex->stop();
    if (lowerPage == lowerPageScript && searchScriptListing)
      searchScriptListing(e->gS);
  }
}

void tStringListsController::SkyTreeHeaderClick(int table, Qt::MouseButton button, int section) {
  tStringTreeModel *model = m_models[size_t(table)];
  QTreeView *tree = m_parts.trees[size_t(table)];
  // Sorting happens only when idle; otherwise the click changes nothing, and the line below puts
  // back the arrow the header flipped.
  if (isIdle)
    model->headerClick(button, section, vtIdAsText());
  // The header flips its own indicator on a click; it shows the model's order instead.
  if (tree)
    tree->header()->setSortIndicator(model->sortColumn(), model->sortOrder());
}
