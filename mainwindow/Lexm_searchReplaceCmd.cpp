// The search-and-replace command: the dialog on the remembered settings, then the change
// over the active table.
#include "mainwindow/Lexm_main.h"

#include "dictionary/Lexm_searchReplace.h"
#include "dictionary/view/Lexm_searchandreplace.h"

void TForm1::SearchandReplace1Click() {
  TForm4 form(this);
  form.skSource = getFocusedString();
  form.setSearchData(searchData);
  if (form.exec() != QDialog::Accepted)
    return;
  searchData = form.searchData();
  if (isSearchTextUsable(searchData.s1))
    replaceInSelection(searchData);
}

void TForm1::replaceInSelection(const rSearchData &data) {
  replaceInTable(activeListTable(), data);
  repaintTrees();
}
