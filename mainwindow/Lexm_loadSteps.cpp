// The steps every file load shares around its own reading: what the job does once the file
// is read or has failed, and what follows the job.
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"

#include "core/Lexm_globals.h"

void TForm1::settleLoad(bool loaded, const QString &fileName, tMainMode mode, const QString &userDictName) {
  if (loaded) {
    addRecent(fileName);
    currentMode = mode;
    setModeUI(true);
    applyVkb(userDictFolder, userDictName.isEmpty() ? addonBaseName(true) : userDictName);
    lists->fillStringTrees(stringLists, sharedIdList);
  } else {
    // Nothing is loaded any more: mode 0 before the job's end sets the commands, so no
    // export is offered over the file that failed.
    clearLoadedData();
    currentMode = modeNone;
    setModeUI(true);
  }
}

void TForm1::finishLoad(bool loaded) {
  if (loaded) {
    if (!vocabLoaded)
      loadDictionaries();
    exactTranslateAll();
  }
  setFilterButtons(true);
}
