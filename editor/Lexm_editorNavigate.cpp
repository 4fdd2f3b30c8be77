// Moving to the next or previous string, and marking the rows of the shown string.
#include "editor/Lexm_editor.h"

#include "core/Lexm_globals.h"
#include "editor/Lexm_editorHost.h"
#include "core/view/Lexm_stringTreeModel.h"

#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTreeView>

namespace {

tStringTreeModel *entryModel(const QTreeView *view) {
  return view ? qobject_cast<tStringTreeModel *>(view->model()) : nullptr;
}

// Restores a flag on every way out of a scope.
class tFlagGuard {
public:
  tFlagGuard(bool &flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
  ~tFlagGuard() { m_flag = m_old; }
  tFlagGuard(const tFlagGuard &) = delete;
  tFlagGuard &operator=(const tFlagGuard &) = delete;

private:
  bool &m_flag;
  bool m_old;
};

} // namespace

void TForm2::gotoNextString(bool forward) {
  if (optAutoSelectField && focusedNode.fstring) {
    if (isModeEsp()) {
      if (!gotoNextRecordRow(forward))
        gotoNextPluginString(forward);
    } else {
      gotoNextListString(forward);
    }
  }
  if (PageControl1->currentIndex() == pageEspRecord)
    esprecordTree->setFocus();
}

bool TForm2::gotoNextRecordRow(bool forward) {
  const tStringTreeModel *model = entryModel(esprecordTree);
  if (!model)
    return false;
  const int n = model->rowCount();
  for (int row = 0; row < n; ++row) {
    if (model->entry(model->index(row, 0)) != focusedNode.fstring)
      continue;
    const int next = forward ? row + 1 : row - 1;
    if (next < 0 || next >= n)
      return false;
    tSkyStr *e = model->entry(model->index(next, 0));
    if (!e)
      return false;
    focusedNode.fstring = e;
    editNewString(QString());
    selectEditedRows(e);
    return true;
  }
  return false;
}

bool TForm2::gotoNextListString(bool forward) {
  tSkyStr *current = focusedNode.fstring;
  if (!m_mainLink || current->listIndex > 2)
    return false;
  QTreeView *view = m_mainLink->stringList(current->listIndex);
  tStringTreeModel *model = entryModel(view);
  if (!model)
    return false;
  const qsizetype n = model->entryCount();
  if (n == 0)
    return false;

  // The walk goes round the rows in their current order once, starting after the current
  // string's row; without a row it starts at the first (backward: the last) row itself.
  qsizetype start = -1;
  for (qsizetype k = 0; k < n; ++k)
    if (model->entryInOrder(k) == current) {
      start = k;
      break;
    }
  const qsizetype step = forward ? 1 : n - 1;
  qsizetype k = start >= 0 ? (start + step) % n : (forward ? 0 : n - 1);
  tSkyStr *found = nullptr;
  for (qsizetype visited = 0; visited < (start >= 0 ? n - 1 : n); ++visited, k = (k + step) % n) {
    if (model->isShownInOrder(k)) {
      found = model->entryInOrder(k);
      break;
    }
  }
  if (!found || found == current)
    return false;

  focusedNode.fstring = found;
  editNewString(QString());
  selectEditedRows(found);
  // The row becomes the list's focused row without a candidate lookup and without touching
  // the selection.
  const QModelIndex row = model->indexOfNode(found->pNode);
  if (row.isValid() && view->selectionModel()) {
    tFlagGuard lookup(ldLookupEnabled, false);
    view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    view->scrollTo(row);
  }
  return true;
}

void TForm2::selectEditedRows(tSkyStr *sk) {
  for (QTreeView *view : {esprecordTree, DialogTree}) {
    const tStringTreeModel *model = entryModel(view);
    if (!model || !view->selectionModel())
      continue;
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex i = model->index(row, 0);
      if (model->entry(i) == sk)
        view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    }
  }
}
