// The heuristic commands of the main window and the candidate list LDtree: the candidates
// of the string focused in a string list, from which the translator takes one into the
// editor or accepts it at once.
#include "editor/Lexm_editorLink.h"
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "dictionary/Lexm_heuristic.h"
#include "dictionary/Lexm_validation.h"

#include <QApplication>
#include <QHeaderView>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

namespace {

// The program counts as busy while the candidate list is built: the walk lets events run,
// and every command, timer, drop and close that could free the entries it reads waits on
// isIdle. No job is opened (no message, no time line, the cancel request untouched).
class tBusyWalk {
public:
  tBusyWalk() : wasIdle(isIdle) {
    isIdle = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~tBusyWalk() {
    QApplication::restoreOverrideCursor();
    isIdle = wasIdle;
  }
  tBusyWalk(const tBusyWalk &) = delete;
  tBusyWalk &operator=(const tBusyWalk &) = delete;

private:
  bool wasIdle;
};

tStringTreeModel *candidateModel(const QTreeView *tree) {
  return qobject_cast<tStringTreeModel *>(tree->model());
}

} // namespace

void TForm1::HeuristicMenu1Click() {
  heuristicLaunch(false);
}

void TForm1::HeuristicMenu2Click() {
  heuristicLaunch(true);
}

void TForm1::heuristicLaunch(bool all) {
  ::heuristicLaunch(dictJobHooks(), all, PageControl1->currentIndex());
}

void TForm1::clearCandidateTree() {
  ++candidateGeneration;
  if (tStringTreeModel *m = candidateModel(LDtree))
    m->clear();
}

void TForm1::fillLDTree() {
  TimerLD->stop();
  clearCandidateTree();
  tSkyStr *s = focusedNode.LDfstring;
  if (!s || s->listIndex >= vocabLists.size())
    return;
  tStringTreeModel *model = candidateModel(LDtree);
  const quint64 generation = candidateGeneration;
  const tSkyStrList &dictionary = vocabLists[s->listIndex];
  rLdScore score;
  bool complete;
  {
    tBusyWalk busy;
    host().setProgressMax(int(dictionary.size()));
    complete = scoreString(
        s, dictionary, nullptr,
        [&](int index) {
          stepProgress(index, ldTreeProgressStep);
          return generation == candidateGeneration;
        },
        true, score);
  }
  // The walk is no job, but it moved the bar as one does.
  resetProgressBar();
  if (!complete || generation != candidateGeneration || !model)
    return;
  tSkyStrRefs rows;
  rows.reserve(score.candidates.size());
  for (const rLdCandidate &c : score.candidates) {
    c.entry->LDResult = c.distance == 0 ? 0.6f : float(c.distance);
    rows.push_back(c.entry);
  }
  model->setEntries(rows);
  model->sortBy(vtColScore, Qt::DescendingOrder, vtIdAsText());
  LDtree->header()->setSortIndicator(vtColScore, Qt::DescendingOrder);
}

void TForm1::TimerLDTimer() {
  fillLDTree();
}

void TForm1::pagecontrol2Change(int index) {
  if (index == lowerPageScript)
    TabSheet10Show();
  if (index != lowerPageAutoTranslation || !isIdle)
    return;
  host().processEvents();
  // What ran meanwhile may have started work or closed the window.
  if (isIdle && !closed)
    fillLDTree();
}

tSkyStr *TForm1::focusedCandidate() const {
  const tStringTreeModel *model = candidateModel(LDtree);
  return model ? model->entry(LDtree->currentIndex()) : nullptr;
}

void TForm1::translate2Click() {
  tSkyStr *s = focusedNode.LDfstring;
  tSkyStr *e = focusedCandidate();
  if (!s || !e)
    return;
  focusedNode.bestLDString = e->gS;
  if (focusedNode.fstring && focusedNode.fstring != s) {
    host().showDialog(getRes(QStringLiteral("FbK_LDNodeerror")), mbOk, 0);
    return;
  }
  // The string the candidates were listed for, not whatever the active list has focused.
  editString(false, s, e->gTrans);
}

void TForm1::translate1Click() {
  tSkyStr *s = focusedNode.LDfstring;
  tSkyStr *e = focusedCandidate();
  if (!s || !e)
    return;
  if (focusedNode.fstring && focusedNode.fstring != s) {
    host().showDialog(getRes(QStringLiteral("FbK_LDNodeerror")), mbOk, 0);
    return;
  }
  s->setTrans(e->gTrans);
  s->resetStatus(sStrParams{sStrParam::validated}, sStrParams{sStrParam::incompleteTrans});
  // The accepted text is the translator's own now: nothing may mark it a duplicate to drop.
  s->sInternalparams -= {sStrInternalParam::nTrans, sStrInternalParam::nTransUser};
  ReplaceAllStrings(s, sStrParams{sStrParam::validated}, sStrParams{sStrParam::incompleteTrans}, false);
  repaintTrees();
  markTranslatorChange();
}
