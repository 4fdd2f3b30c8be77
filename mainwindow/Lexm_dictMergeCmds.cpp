// The main window's commands on the dictionaries selected in the vocabulary tree: merging
// user dictionaries (with the merge dialog), deleting the focused one to the trash, and
// applying the selected ones to the loaded file. The work is the dictionary logic's; these
// gather the tree's selection and focus and run the steps of the window around it.
#include "mainwindow/Lexm_main.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_resText.h"
#include "dictionary/Lexm_dictMerge.h"
#include "dictionary/Lexm_validation.h"
#include "dictionary/view/Lexm_mergeDialog.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>

QList<int> TForm1::selectedVocabRows() const {
  QList<int> rows;
  if (const QItemSelectionModel *sel = VocabTree->selectionModel())
    for (const QModelIndex &index : sel->selectedRows())
      rows.append(index.row());
  return rows;
}

void TForm1::ToolButton30Click() {
  mergeVkbJob();
}

void TForm1::mergeVkbJob() {
  if (!askSaveIfModified())
    return;
  // Before the selection is looked at: even a merge of caches only, or a cancelled one, has
  // closed the file, which is what the merge's question promised.
  clearLoadedData();
  currentMode = modeNone;
  setModeUI(true);
  const QStringList names = selectedUserDictNames(vocabCatalog, selectedVocabRows());
  if (names.isEmpty())
    return;
  TForm7 dialog(this);
  dialog.setNames(names);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QString name = mergeNameOf(dialog.Edit1->text());
  // The merge moves its sources away before it reaches the target: a No must come first.
  if (mergeReplacesAnother(name, names) &&
      host().showDialog(getResFmt(QStringLiteral("Ask_MergeReplacesVkb"), {name}), mbYes | mbNo, 0) != mrYes)
    return;
  mergeVkbFiles(name, names, dictJobHooks());
  // The next load lists the merged dictionary and loads the checked ones again.
  clearDictionaries();
  refreshVocabTree();
}

void TForm1::menuDelete1Click() {
  if (deleteUserDict(vocabCatalog, VocabTree->currentIndex().row(), dictJobHooks()))
    ToolButton18Click();
}

void TForm1::ToolButton35Click() {
  const QList<int> rows = selectedVocabRows();
  if (rows.isEmpty() || !isModeFile())
    return;
  if (host().showDialog(getResFmt(QStringLiteral("ask_applyVkb"), {currentAddon}), mbYes | mbNo, 0) != mrYes)
    return;
  resetAllTranslations();
  applySelectedVkb(vocabCatalog, rows, dictJobHooks());
  repaintTrees();
}
