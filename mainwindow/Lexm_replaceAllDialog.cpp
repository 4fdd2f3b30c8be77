/*
 * The modal dialog that lists the strings replaceAllCandidates finds for a source string, and the
 * routine that either gives the change to all of them at once or lets the user choose rows first.
 * replaceAllStrings gathers the candidates and builds the dialog. setCandidates fills the dialog
 * and selects every row. After "Ok", the routine reads back selectedCandidates and passes them to
 * applyReplaceAll. The tree is read-only and unsorted, so rows keep the order the candidates came
 * in.
 */
#include "mainwindow/Lexm_replaceAllDialog.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_shownText.h"
#include "core/view/Lexm_translateForm.h"
#include "dictionary/Lexm_validation.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "core/view/Lexm_treeProcs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TForm5::TForm5(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Form5"));
  // No title-bar buttons: the dialog is answered with its own buttons or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  replaceTree = new QTreeView(this);
  replaceTree->setObjectName(QStringLiteral("replaceTree"));
  replaceModel = new tStringTreeModel(tVtListOptions{true, false, true, true}, this);
  m_delegate = new tSkyStrDelegate(this);
  replaceTree->setModel(replaceModel);
  replaceTree->setItemDelegate(m_delegate);
  replaceTree->setRootIsDecorated(false);
  replaceTree->setUniformRowHeights(false);
  replaceTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  replaceTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  replaceTree->setAllColumnsShowFocus(true);
  // Rows are only chosen here, never edited.
  replaceTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With sorting off, rows stay in the candidates' order, and selectedCandidates returns that
  // order.
  replaceTree->setSortingEnabled(false);
  vtInstallHints(replaceTree);

  Label1 = new QLabel(QStringLiteral("ctrl_select"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Button2 = new QPushButton(QStringLiteral("SelectAll"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button3 = new QPushButton(QStringLiteral("DeselectAll"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  // Enter accepts the dialog.
  Button1->setDefault(true);
  Button4 = new QPushButton(QStringLiteral("No"), this);
  Button4->setObjectName(QStringLiteral("Button4"));

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(Label1, 1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  buttons->addSpacing(16);
  buttons->addWidget(Button1);
  buttons->addWidget(Button4);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(replaceTree, 1);
  layout->addLayout(buttons);

  // "Ok" accepts and "No" rejects, and so does Escape, since the title bar has no close button.
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm5::Button3Click);

  // FormCreate sets widths on replaceTree, so it runs only after the tree and the buttons exist.
  FormCreate();
  setFixedSize(820, 420);
}

void TForm5::FormCreate() {
  translateForm(this);
  // vtInitTree: the ID column's width and the lists' font.
  QFont f = replaceTree->font();
  f.setFamily(QStringLiteral("Tahoma"));
  replaceTree->setFont(f);
  QHeaderView *header = replaceTree->header();
  header->setStretchLastSection(false);
  replaceTree->setColumnWidth(vtColId, 85);
  replaceTree->setColumnWidth(vtColSource, 280);
  replaceTree->setColumnWidth(vtColTrans, 280);
  replaceTree->setColumnWidth(vtColScore, 40);
  replaceTree->setColumnWidth(vtColEdid, 150);
  // The EDID column shows only in the mode isModeEsp reports.
  replaceTree->setColumnHidden(vtColEdid, !isModeEsp());
}

void TForm5::setCandidates(const tSkyStrRefs &candidates) {
  replaceModel->setEntries(candidates);
  // Selecting must follow the fill; selecting before it would select nothing.
  replaceTree->selectAll();
}

tSkyStrRefs TForm5::selectedCandidates() const {
  tSkyStrRefs out;
  const QItemSelectionModel *sel = replaceTree->selectionModel();
  // Only top-level rows are read, since isRowSelected is asked with the root parent. A selected
  // row whose entry is null is skipped.
  for (int row = 0; row < replaceModel->rowCount(); ++row) {
    const QModelIndex i = replaceModel->index(row, 0);
    if (sel->isRowSelected(row, QModelIndex()))
      if (tSkyStr *s = replaceModel->entry(i))
        out.push_back(s);
  }
  return out;
}

void TForm5::Button2Click() {
  replaceTree->selectAll();
}

void TForm5::Button3Click() {
  replaceTree->clearSelection();
}

// The tree takes the focus once shown, so keyboard selection acts on the list at once.
void TForm5::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  replaceTree->setFocus();
}

// Returns 0 for a null source, for no candidates, or when the dialog is rejected. Otherwise it
// returns how many strings were passed on. For example, with 5 candidates and 2 rows deselected,
// it returns 3. With autoAccept, no dialog is shown and all candidates count.
int replaceAllStrings(QWidget *owner, tSkyStr *sourceSk, sStrParams v1, sStrParams v2, bool autoAccept) {
  if (!sourceSk)
    return 0;
  const tSkyStrRefs candidates = replaceAllCandidates(sourceSk, v1);
  if (candidates.empty())
    return 0;
  if (autoAccept) {
    applyReplaceAll(sourceSk, candidates, v1, v2);
    return int(candidates.size());
  }
  // The dialog lives on the stack for this call only; exec blocks until it is answered.
  TForm5 form(owner);
  form.setCandidates(candidates);
  // The translation may run to millions of characters; the title shows its beginning.
  form.setWindowTitle(shownLine(getRes(QStringLiteral("Update_Similar_Strings")) +
                                    shownLine(sourceSk->gTrans, shownLineChars),
                                shownLineChars));
  if (form.exec() != QDialog::Accepted)
    return 0;
  // The selection is read before the dialog goes out of scope, and only those rows take the
  // change.
  const tSkyStrRefs chosen = form.selectedCandidates();
  applyReplaceAll(sourceSk, chosen, v1, v2);
  return int(chosen.size());
}
