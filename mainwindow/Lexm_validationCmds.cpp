// The translator's commands on the chosen rows of the string lists (validate, partial,
// cancel, the alias fix, the reset of every translation) and what the editor window asks of
// the main window: the lists to walk and repaint, and the offer of a validated translation
// to the other strings with the same source.
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_replaceAllDialog.h"

#include "dictionary/Lexm_validation.h"

#include <QApplication>
#include <QTabWidget>
#include <QTreeView>

// ---- what the editor window asks -----------------------------------------------------

QTreeView *TForm1::stringList(int table) const {
  return table >= 0 && table < 3 ? skyTrees[size_t(table)] : nullptr;
}

int TForm1::activeListTable() const {
  const int t = PageControl1 ? PageControl1->currentIndex() : 0;
  return t >= 0 && t < 3 ? t : 0;
}

void TForm1::ReplaceAllStrings(tSkyStr *sourceSk, sStrParams v1, sStrParams v2, bool autoAccept) {
  ::replaceAllStrings(this, sourceSk, v1, v2, autoAccept);
}

void TForm1::editorClosed() {
  // Without a window manager the keyboard would stay with no window, and the window's
  // shortcuts (Ctrl+S) would do nothing until a click. A dialog in front keeps it.
  if (isVisible() && !isMinimized() && !QApplication::activeModalWidget())
    activateWindow();
}

// ---- commands on the selected rows of the active table --------------------------------

void TForm1::validateSelection(sStrParams statusIn, sStrParams statusOut) {
  ::validateSelection(selectedStrings(PageControl1->currentIndex()), statusIn, statusOut);
  repaintTrees();
}

void TForm1::cancelSelection() {
  ::cancelSelection(selectedStrings(PageControl1->currentIndex()));
  repaintTrees();
}

void TForm1::ValidTranslation1Click() {
  validateSelection(sStrParams{sStrParam::validated}, sStrParams{sStrParam::incompleteTrans});
}

void TForm1::ValidTranslationPartialClick() {
  validateSelection(sStrParams{sStrParam::incompleteTrans}, sStrParams{sStrParam::validated});
}

void TForm1::CancelTranslation1Click() {
  cancelSelection();
}

void TForm1::SelectionFixAliasMatch1Click() {
  fixAliasSelection(selectedStrings(PageControl1->currentIndex()));
  repaintTrees();
}

void TForm1::ResetallTranslations1Click() {
  if (askResetAllTranslations())
    repaintTrees();
}
