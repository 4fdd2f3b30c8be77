// A compiled script as the loaded file (mode 7): the menu command that picks it, the load job
// that reads it and turns its string table into the STRINGS list, and the export job that
// writes it back with the translations in place of the old strings.
#include "mainwindow/Lexm_jobFrame.h"
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"

#include "core/Lexm_backup.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_fileDialogs.h"
#include "papyrus/Lexm_pexEntries.h"
#include "papyrus/Lexm_pexWrite.h"
#include "papyrus/Lexm_scriptPex.h"

#include <QAction>
#include <QFileInfo>

// ---- the script state ----------------------------------------------------------------

void TForm1::initScriptGlobals() {
  pexScript = std::make_unique<tPexScript>();
}

void TForm1::freeScriptGlobals() {
  resetScriptData();
  pexScript.reset();
}

void TForm1::resetScriptData() {
  if (pexScript)
    pexReset(*pexScript);
  pexClearListing();
}

const tPexScript *TForm1::scriptData() const {
  return pexScript.get();
}

// ---- loading -------------------------------------------------------------------------

bool TForm1::isLockedPexString(const QString &s) const {
  return ::isLockedPexString(s, action(QStringLiteral("ToolButton40"))->isChecked());
}

void TForm1::buildPexStrings() {
  buildPexEntries(*pexScript, action(QStringLiteral("ToolButton40"))->isChecked(), stringLists[0]);
  lists->fillStringTrees(stringLists, sharedIdList);
}

void TForm1::loadPex(const QString &fileName, bool rememberFolder) {
  if (!isIdle || !pexScript)
    return;
  if (!expertMode && host().showDialog(getRes(QStringLiteral("Ask_pexDisclaimer")), mbYes | mbNo, 0) != mrYes)
    return;
  // A file that is not there is said so once, and the loaded one stays.
  if (!opensForReading(fileName))
    return;
  const QFileInfo info(fileName);
  currentFilePath = fileName;
  currentFolder = info.absolutePath() + u'/';
  currentAddon = info.fileName();
  currentLang = sourceLang;
  if (rememberFolder)
    papyrusPexFolder = currentFolder;
  clearLoadedData();

  bool loaded = false;
  {
    tJobGuard job(this, getResFmt(QStringLiteral("Fbk_LoadPex"), {currentFilePath}));
    if (!job.active())
      return;
    loaded = pexLoadFile(*pexScript, currentFilePath, pexNoTransProcList);
    if (loaded) {
      addRecent(fileName);
      currentMode = modeScriptPex;
      setModeUI(true);
      buildPexStrings();
      applyVkb(userDictFolder, addonBaseName(true));
    } else {
      // Mode 0 before the job's end sets the commands: the export must not offer to write
      // an empty script over the one that failed.
      clearLoadedData();
      currentMode = modeNone;
      setModeUI(true);
    }
  }
  if (!loaded) {
    addLog(getRes(QStringLiteral("Fbk_FailPex")), true, mbOk);
    return;
  }
  if (pexScript->bodyComplete)
    pexBuildListing(1);
  if (!vocabLoaded)
    loadDictionaries();
  dictJobHooks().tableTranslated(0);
  setFilterButtons(true);
}

void TForm1::LoadScriptPex1Click() {
  if (!askSaveIfModified())
    return;
  const QString fileName =
      openDialog(QString(), papyrusPexFolder, QString(), getRes(QStringLiteral("Filterpex")));
  if (fileName.isEmpty())
    return;
  if (!QFileInfo(fileName).isFile()) {
    addLog(getRes(QStringLiteral("FileNotFound")), true, mbOk);
    return;
  }
  loadPex(fileName, true);
}

// ---- saving --------------------------------------------------------------------------

bool TForm1::writePex(const QString &fileName, QString *why) {
  return pexSaveFile(*pexScript, pexTextsToWrite(stringLists[0]), fileName, why);
}

void TForm1::savePex(const QString &folder, const QString &fileName, bool noBackup) {
  if (!isIdle || !pexScript)
    return;
  // An existing file in another letter case is the one written over, not doubled.
  const QString target = resolvePathNoCase(folder + fileName);
  exportWithBackup(
      target, fileName, noBackup, getRes(QStringLiteral("Fbk_SavePex")),
      [&](QString *why) { return writePex(target, why); },
      [&] { addLog(getResFmt(QStringLiteral("Fbk_Saved"), {target}), true, mbNotice); });
}
