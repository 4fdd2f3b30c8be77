// The main window's dictionary side: the vocabulary tree and its tools, loading the
// dictionaries, exact translation, the cache rebuild, and the hooks through which those
// jobs reach the window (job frame, status bar, candidate list, string lists).
#include "editor/Lexm_editorLink.h"
#include "mainwindow/Lexm_icons.h"
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_text.h"
#include "dictionary/Lexm_cacheBuild.h"
#include "dictionary/Lexm_exactTranslate.h"
#include "dictionary/view/Lexm_vocabTree.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>

#include <vector>

// ---- the hooks of the dictionary jobs ------------------------------------------------

class tFormDictHooks : public tUserDictHooks {
public:
  explicit tFormDictHooks(TForm1 *form) : form(form) {}

  void beginJob(const QString &text) override {
    // Jobs never nest: one asked for while another runs leaves the frame to that one.
    const bool opens = isIdle;
    frames.push_back(opens);
    if (opens)
      form->beginJob(text, true, true);
  }
  void endJob() override {
    if (frames.empty())
      return;
    const bool opened = frames.back();
    frames.pop_back();
    if (opened)
      form->endJob(true);
  }
  void showStatus(const QString &text) override { form->setStatusMessage(text); }
  // Before a dictionary save: the editor's pending edit as validated, always asking.
  void commitAndCloseEditor() override {
    if (tEditorLink *editor = form->editor())
      editor->commitAndClose();
  }
  void modeChanged() override { form->setModeUI(true); }
  void fillStringTrees() override { form->lists->fillStringTrees(stringLists, form->sharedIdList); }
  void showAllCategories() override { form->setFilterButtons(true); }
  bool moveToTrash(const QString &path, QString *why) override {
    return form->trashMover ? form->trashMover(path) : tUserDictHooks::moveToTrash(path, why);
  }
  void clearLoadedData() override { form->clearLoadedData(); }
  void dictionariesUnloading() override {
    form->clearCandidateTree();
    if (tEditorLink *editor = form->editor())
      editor->dictionariesUnloading();
  }
  void tableTranslated(int listIndex) override {
    tStringTreeModel *model = form->lists->model(listIndex);
    model->sortBy(vtColScore, Qt::AscendingOrder, vtIdAsText());
    form->skyTree(listIndex)->header()->setSortIndicator(model->sortColumn(), model->sortOrder());
  }

private:
  TForm1 *form;
  std::vector<bool> frames;
};

tUserDictHooks &TForm1::dictJobHooks() {
  if (!dictHooks)
    dictHooks = std::make_unique<tFormDictHooks>(this);
  return *dictHooks;
}

// ---- the tree --------------------------------------------------------------------------

void TForm1::setupVocabTree() {
  vocabTreeModel = attachVocabTree(VocabTree, vocabCatalog);
  QAction *clear = ButtonedEdit2->addAction(clearIcon(), QLineEdit::TrailingPosition);
  clear->setObjectName(QStringLiteral("ButtonedEdit2RightButton"));
  connect(clear, &QAction::triggered, this, [this] {
    if (isIdle)
      ButtonedEdit2RightButtonClick();
  });
  connect(ButtonedEdit2, &QLineEdit::textChanged, this, [this] { ButtonedEdit2Change(); });
  // The tool states follow the focus and the selection, whether the mouse or the keys
  // moved them.
  connect(VocabTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { VocabTreeFocusChanged(); });
  connect(VocabTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { VocabTreeMouseUp(); });
  connect(vocabTreeModel, &QAbstractItemModel::modelReset, this, [this] {
    VocabTreeFocusChanged();
    VocabTreeMouseUp();
  });
}

void TForm1::refreshVocabTree() {
  ::refreshVocabTree(vocabCatalog);
  updateStatusLanguages();
}

void TForm1::clearVocabTree() {
  vocabCatalog.clear();
}

void TForm1::VocabTreeFocusChanged() {
  // Editing needs a focused user dictionary.
  if (QAction *edit = action(QStringLiteral("ToolButton19")))
    edit->setEnabled(isFocusedUserDict(vocabCatalog, VocabTree->currentIndex().row()));
}

void TForm1::VocabTreeMouseUp() {
  const bool selected = VocabTree->selectionModel() && VocabTree->selectionModel()->hasSelection();
  const bool apply = isModeFile() && selected;
  for (const auto &[name, on] : {std::pair{"ToolButton30", selected}, std::pair{"ToolButton35", apply},
                                 std::pair{"menueditvkb1", selected}, std::pair{"menuApplyvkb1", apply}})
    if (QAction *a = action(QLatin1String(name)))
      a->setEnabled(on);
}

void TForm1::ButtonedEdit2Change() {
  vocabTreeModel->setFilterText(ButtonedEdit2->text());
}

void TForm1::ButtonedEdit2RightButtonClick() {
  ButtonedEdit2->clear();
  vocabTreeModel->setFilterText(QString());
}

void TForm1::ToolButton16Click() {
  vocabCatalog.setAllChecks(true);
}

void TForm1::ToolButton17Click() {
  vocabCatalog.setAllChecks(false);
}

void TForm1::ToolButton31Click() {
  vocabCatalog.sortByGroupAndName();
}

void TForm1::ToolButton18Click() {
  // The loaded file and its unsaved work stay; loadDictionaries keeps isModified.
  loadDictionaries();
  if (isModeFile())
    exactTranslateAll();
}

// ---- dictionaries and exact translation ----------------------------------------------

void TForm1::loadDictionaries() {
  ::loadDictionaries(vocabCatalog, dictJobHooks());
  // The listing lower-cased the language settings.
  updateStatusLanguages();
}

void TForm1::exactTranslateAll() {
  ::exactTranslateAll(dictJobHooks());
  repaintTrees();
}

void TForm1::TranslateExactMenu1Click() {
  exactTranslateAll();
}

void TForm1::rebuildCaches() {
  // The rebuild unloads the loaded file first, which a running job may be walking.
  if (!isIdle)
    return;
  ::rebuildCacheJob(vocabCatalog, dictJobHooks(), forceUtf8Load());
}
