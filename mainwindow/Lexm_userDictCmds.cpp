// The main window's commands on the user dictionaries: the question before unsaved work
// would be lost, saving the add-on's and the custom dictionary, opening a dictionary for
// editing, the user-dictionary folder in the file manager, and the user-dictionary step of
// every file load. The work is done by the dictionary logic; these gather what the window
// knows (its catalog, its hooks, the focused tree row) and hand it over.
#include "mainwindow/Lexm_main.h"

#include "core/Lexm_globals.h"
#include "dictionary/Lexm_userDict.h"
#include "dictionary/Lexm_userDictSave.h"

#include <QDesktopServices>
#include <QDir>
#include <QTreeView>
#include <QUrl>

bool TForm1::askSaveIfModified() {
  return ::askSaveIfModified(vocabCatalog, dictJobHooks());
}

void TForm1::SaveVKBStringsClick() {
  saveAddonUserDict(vocabCatalog, dictJobHooks());
}

void TForm1::SaveVKBcustomClick() {
  saveCustomUserDict(vocabCatalog, dictJobHooks());
}

void TForm1::OpenVKBcustomClick() {
  openCustomDictionary(vocabCatalog, dictJobHooks());
}

void TForm1::ToolButton19Click() {
  openUserDictForEdit(vocabCatalog, VocabTree->currentIndex().row(), dictJobHooks());
}

void TForm1::ToolButton28Click() {
  // The folder is made at start-up, but the user may have removed it since.
  QDir().mkpath(userDictFolder);
  const QString folder = QDir(userDictFolder).absolutePath();
  if (openFolder)
    openFolder(folder);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void TForm1::applyVkb(const QString &folder, const QString &addonName) {
  ::applyVkb(vocabCatalog, folder, addonName, dictJobHooks());
}
