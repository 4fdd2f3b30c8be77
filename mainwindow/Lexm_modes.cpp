#include "mainwindow/Lexm_modes.h"

#include "editor/Lexm_editorLink.h"
#include "mainwindow/Lexm_main.h"

#include <QAction>
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeView>

namespace {

const tModeLayout layouts[8] = {
    // id    ld    edid   main          idWidth edidBtn tabs  autoTrim
    {true, true, false, colOriginal, 0, false, true, true},   // 0 None
    {false, true, false, colOriginal, 0, false, true, true},  // 1 vkbEditCustom
    {false, true, false, colOriginal, 0, false, true, true},  // 2 vkbViewEdit
    {true, true, false, colOriginal, 60, false, true, true},  // 3 Strings
    {true, true, true, colEdid, 80, true, true, true},        // 4 Esp
    {true, true, true, colEdid, 80, true, true, true},        // 5 Strings+ EspLayout
    {true, true, false, colOriginal, 200, false, false, true}, // 6 MCMTranslate
    {true, true, false, colOriginal, 200, false, false, false}, // 7 ScriptPex
};

} // namespace

const tModeLayout &modeLayout(tMainMode mode) { return layouts[mode < 8 ? mode : 0]; }

void TForm1::setModeUI(bool updateEditor)
{
  setWindowTitle(mainCaption());
  // The status bar names the loaded file: a change of mode may have closed it (the merge
  // does, without a job whose end would say so).
  if (statusPanel1)
    updateStatusLanguages();
  PageControl1->setCurrentIndex(0);
  const tModeLayout &row = modeLayout(currentMode);
  for (QTreeView *tree : skyTrees) {
    QHeaderView *h = tree->header();
    h->setSectionHidden(colId, !row.idShown);
    h->setSectionHidden(colLD, !row.ldShown);
    h->setSectionHidden(colEdid, !row.edidShown);
    tree->setTreePosition(row.mainColumn);
    if (row.idWidth > 0)
      h->resizeSection(colId, row.idWidth);
    h->resizeSection(colEdid, edidColumnWidth);
  }
  action(QStringLiteral("ToolButton26"))->setVisible(row.edidButton);
  // Hidden tabs keep their index, so a tab index stays a table index.
  PageControl1->setTabVisible(1, row.tableTabs);
  PageControl1->setTabVisible(2, row.tableTabs);
  if (editorLink) {
    editorLink->setAutoTrim(row.autoTrim, row.autoTrim);
    if (updateEditor)
      editorLink->setPluginPages(isModeEsp());
  }
}
