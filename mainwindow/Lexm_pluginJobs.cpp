// Plugins in the main window: the load command and its two jobs (a plain plugin's texts in
// mode 4, a localized plugin's string IDs with the add-on's string tables in mode 5), the
// export of a plain plugin over a backup, and the plugin tree page.
#include "mainwindow/Lexm_jobFrame.h"
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"

#include "core/Lexm_backup.h"
#include "core/Lexm_fileNames.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "core/Lexm_undecoded.h"
#include "core/view/Lexm_fileDialogs.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "gamedata/Lexm_espRead.h"
#include "gamedata/Lexm_espStrings.h"
#include "gamedata/Lexm_espWrite.h"
#include "gamedata/Lexm_stringTable.h"
#include "gamedata/view/Lexm_espTreeModel.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTreeView>

namespace {

// The names every plugin load starts from; the localized load then moves to the strings
// folder and drops the extension.
void takePluginNames(const QString &fileName, bool rememberFolder) {
  const QFileInfo info(fileName);
  currentFilePath = fileName;
  currentFolder = info.absolutePath() + u'/';
  if (rememberFolder)
    espFolder = currentFolder;
  currentAddon = info.fileName();
  currentLang = sourceLang;
}

rCodepage pageOfLanguage(const QString &language, bool forceUtf8) {
  return getCodepage(u'_' + language, codepageList, forceUtf8);
}

} // namespace

// ---- loading -------------------------------------------------------------------------

void TForm1::loadEsp(const QString &fileName, bool rememberFolder) {
  if (!isIdle || !askSaveIfModified())
    return;
  switch (getLocalizedFlag(resolvePathNoCase(fileName))) {
  case 0:
    loadEspPlain(fileName, rememberFolder);
    break;
  case 1:
    loadEspLocalized(fileName, rememberFolder);
    break;
  case -2: // could not be opened: the reason is said
    break;
  default:
    addLog(getResFmt(QStringLiteral("Fbk_TES4Error"), {fileName}), true, mbOk);
    break;
  }
}

void TForm1::loadEspPlain(const QString &fileName, bool rememberFolder) {
  takePluginNames(fileName, rememberFolder);
  clearLoadedData();

  bool loaded = false;
  {
    tJobGuard job(this, getResFmt(QStringLiteral("Fbk_Loadesp"), {fileName}));
    loaded = readEspPlain(resolvePathNoCase(fileName));
    if (loaded) {
      markGrupStrings(false);
      espTreeModel->rebuild();
      rEspCounts counts;
      buildEspStrings(pluginTree, stringLists, pageOfLanguage(sourceLang, forceUtf8Load()), counts);
      addLog(getResFmt(QStringLiteral("Fbk_LoadEspResult"), {counts.records, counts.fields}));
    }
    // A failed load leaves mode 0: an export would write an empty plugin over the file.
    settleLoad(loaded, fileName, modeEsp, ansiLowerCase(stripLoadedExtension(currentAddon)));
  }
  if (!loaded)
    addLog(getRes(QStringLiteral("Fbk_Failesp")), true, mbOk);
  finishLoad(loaded);
}

void TForm1::loadEspLocalized(const QString &fileName, bool rememberFolder) {
  addLog(getRes(QStringLiteral("Fbk_TESLocalized2")), true, mbNotice);
  takePluginNames(fileName, rememberFolder);
  clearLoadedData();

  bool loaded = false;
  {
    tJobGuard job(this, getResFmt(QStringLiteral("Fbk_Loadesp"), {fileName}));
    loaded = readEspLocalized(resolvePathNoCase(fileName));
    if (loaded) {
      rEspCounts counts;
      buildEspStringIds(pluginTree, stringLists, counts);
      markGrupStrings(true);
      espTreeModel->rebuild();
      addLog(getResFmt(QStringLiteral("Fbk_LoadEspResult"), {counts.fields, counts.fields}));
      addLog(jobSeparatorLine());
      sortListsById(stringLists);
      currentFolder += QStringLiteral("strings/");
      currentAddon = stripExtension(currentAddon);
      updateStatusLanguages();
      // The loose tables in the strings folder, else the add-on's archive beside the plugin.
      loaded = readStringTables(currentFolder, ansiLowerCase(currentAddon), sourceLang, mergeMatchById, true);
    }
    if (loaded) {
      const rEspOrphanCounts found = checkOrphans(stringLists, sharedIdList);
      if (found.espOrphans > 0)
        addLog(getResFmt(QStringLiteral("Fbk_LoadEspOrphean"), {found.espOrphans}), true, mbOk);
      if (found.sharedIdCount > 0)
        addLog(getResFmt(QStringLiteral("Fbk_LoadEspShareID"), {found.sharedCount, found.sharedIdCount}));
    }
    settleLoad(loaded, fileName, modeStringsEspLayout, ansiLowerCase(currentAddon));
  }
  if (!loaded)
    addLog(getRes(QStringLiteral("Fbk_FailespString")), true, mbOk);
  finishLoad(loaded);
}

void TForm1::LoadEsp1Click() {
  if (!askSaveIfModified())
    return;
  const QString title = trimTrailingChar(getRes(QStringLiteral("Load_Esp")), u'.');
  const QString fileName = openExistingFile(title, espFolder, QStringLiteral("FilterEsp"));
  if (!fileName.isEmpty())
    loadEsp(fileName, true);
}

// ---- exporting -----------------------------------------------------------------------

void TForm1::saveEsp(const QString &folder, const QString &fileName, bool noBackup) {
  const QString target = resolvePathNoCase(QDir(folder).filePath(fileName));
  rCodepage page;
  tUndecodedTally undecoded;
  quint64 unmapped = 0;
  const auto write = [&](QString *why) {
    page = pageOfLanguage(destLang, forceUtf8Export());
    unmapped = updateEspFields(stringLists, page, &undecoded);
    return espWriter ? espWriter(target, why) : writeEspFile(target, why);
  };
  const auto written = [&] {
    const QString saved = getResFmt(QStringLiteral("Fbk_Saved"), {target});
    QStringList notes;
    if (unmapped > 0)
      notes << getResFmt(QStringLiteral("Fbk_CharsReplaced"), {target, qint64(unmapped), page.s});
    if (undecoded.count() > 0)
      notes << undecoded.note(target, page);
    if (notes.isEmpty()) {
      addLog(saved, true, mbNotice);
      return;
    }
    // Written all the same (the translator fixes the texts), but never silently.
    addLog(saved);
    for (const QString &note : notes)
      addLog(note);
    host().showDialog(resLines(QStringList{saved} + notes), mbNotice, 5000);
  };
  exportWithBackup(target, fileName, noBackup, getRes(QStringLiteral("Fbk_Saveesp")), write, written);
}

// ---- the plugin tree -----------------------------------------------------------------

void TForm1::setupEspTree() {
  espTreeModel = new tEspTreeModel(pluginTree, espTree);
  espTree->setModel(espTreeModel);
  espTree->setHeaderHidden(true);
  // One line a node: the view need not measure each of a large plugin's rows.
  espTree->setUniformRowHeights(true);
  connect(espTree, &QTreeView::doubleClicked, this, [this] {
    if (isIdle)
      espTreeDblClick();
  });
}

void TForm1::clearEsp() {
  // The view lets go of every node before the nodes are freed.
  if (espTreeModel)
    espTreeModel->release();
  focusedNode.editedEspNode = nullptr;
  ::clearEsp();
}

void TForm1::espTreeDblClick() {
  tEspNode *node = espTreeModel->node(espTree->currentIndex());
  const trecord *record = node ? node->record() : nullptr;
  if (!record)
    return;
  focusedNode.editedEspNode = node;
  // A field whose entry was dropped as an orphan has none: the first field that has one is
  // opened, or nothing, never the row some list happens to have focused.
  if (tSkyStr *sk = firstFieldEntry(*record))
    editString(true, sk, QString());
}

void TForm1::AddFieldCustom1Click() {
  if (currentMode != modeVkbEditCustom)
    return;
  const int table = std::clamp(PageControl1->currentIndex(), 0, 2);
  auto sk = tSkyStr::init(QString(), QString(), table, 0, 0, sStrParams{sStrParam::incompleteTrans}, {},
                          nullptr, true);
  tSkyStr *added = sk.get();
  stringLists[size_t(table)].push_back(std::move(sk));
  // The table's rows anew (a fill shows every row), the new one focused and selected.
  lists->refillStringTree(table, stringLists[size_t(table)], sharedIdList);
  tStringTreeModel *model = lists->model(table);
  QTreeView *tree = skyTrees[size_t(table)];
  const QModelIndex row = model->indexOfNode(added->pNode);
  tree->setCurrentIndex(row);
  tree->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tree->scrollTo(row);
  editString(true, nullptr, QString());
}
