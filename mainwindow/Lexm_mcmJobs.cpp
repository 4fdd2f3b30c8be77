// MCM translation files in the window: the load job that opens one for translation (mode 6)
// from a loose file or from an add-on's archive, the menu command that picks it, the export
// job that writes it under the destination language, and the compare with another MCM file.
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
#include "core/view/Lexm_fileDialogs.h"
#include "editor/Lexm_editorLink.h"
#include "gamedata/Lexm_mcmFile.h"
#include "gamedata/view/Lexm_EspCompareOpts.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

QString lowerExtension(const QFileInfo &info) {
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot >= 0 ? ansiLowerCase(name.mid(dot)) : QString();
}

// The open dialog of the two MCM commands (no start folder); empty when cancelled or when the
// chosen file is missing ("FileNotFound" logged).
QString pickMcmFile(const char *titleKey) {
  const QString title = trimTrailingChar(getRes(QLatin1String(titleKey)), u'.');
  const QString fileName = openDialog(title, QString(), QString(), getRes(QStringLiteral("FilterMCM")));
  if (fileName.isEmpty())
    return QString();
  if (!QFileInfo(resolvePathNoCase(fileName)).isFile()) {
    addLog(getRes(QStringLiteral("FileNotFound")), true, mbOk);
    return QString();
  }
  return fileName;
}

} // namespace

// ---- the load job --------------------------------------------------------------------

void TForm1::loadMcm(const QString &fileName, bool rememberFolder) {
  if (!isIdle || !askSaveIfModified())
    return;
  bool loaded = false;
  {
    tJobGuard job(this, getResFmt(QStringLiteral("FbK_LoadingAddonMCM"), {fileName}));
    const QFileInfo info(fileName);
    const QString ext = lowerExtension(info);
    const QString folder = info.absolutePath() + u'/';
    if (ext == QLatin1String(".bsa")) {
      currentAddon = stripExtension(info.fileName());
      currentFolder = folder;
      if (rememberFolder)
        espFolder = currentFolder;
      currentFolder += QStringLiteral("interface/translations/");
      currentFilePath = fileName;
      clearLoadedData();
      loaded = loadMcmFromBsa(ansiLowerCase(currentAddon), ansiLowerCase(sourceLang), fileName,
                              stringLists[0], mcmKeys);
    } else if (ext == QLatin1String(".txt")) {
      const rStringLang parts = splitLangSuffix(stripExtension(info.fileName()));
      currentLang = parts.s1;
      currentAddon = parts.name;
      currentFolder = folder;
      currentFilePath = fileName;
      clearLoadedData();
      loaded =
          loadMcmFromFile(currentFolder, ansiLowerCase(currentAddon), currentLang, stringLists[0], mcmKeys);
    }
    settleLoad(loaded, fileName, modeMCMTranslate, QString());
  }
  finishLoad(loaded);
}

void TForm1::loadMCMmenu1Click() {
  if (!askSaveIfModified())
    return;
  const QString fileName = pickMcmFile("Load_MCMmenu");
  if (!fileName.isEmpty())
    loadMcm(fileName, false);
}

// ---- the export job ------------------------------------------------------------------

void TForm1::saveMcm(const QString &folder, const QString &addonName) {
  const QString name = addonName + u'_' + destLang;
  if (QFileInfo::exists(resolvePathNoCase(folder + name + QStringLiteral(".txt"))) &&
      host().showDialog(getResFmt(QStringLiteral("Fbk_FinalizeConfirm"), {name, QString()}), mbYes | mbNo,
                        0) != mrYes)
    return;
  QString folderWhy;
  if (!makeFolder(resolvePathNoCase(folder), &folderWhy)) {
    addLog(saveErrorText(mcmExportName(folder, addonName, destLang), folderWhy), true, mbOk);
    return;
  }
  tJobGuard job(this, getRes(QStringLiteral("Fbk_SaveMCM")));
  if (!job.active())
    return;
  QString written;
  QString why;
  if (writeMcm(mcmExportName(folder, addonName, destLang), &written, &why))
    addLog(getResFmt(QStringLiteral("Fbk_Saved"), {written}), true, mbNotice);
  else
    addLog(saveErrorText(written, why), true, mbOk);
}

// ---- the compare ---------------------------------------------------------------------

void TForm1::McmCompare1Click() {
  if (currentMode != modeMCMTranslate)
    return;
  const QString fileName = pickMcmFile("LoadMcMCompare");
  if (!fileName.isEmpty())
    mcmCompare(fileName);
}

void TForm1::mcmCompare(const QString &fileName) {
  if (!isIdle || currentMode != modeMCMTranslate)
    return;
  tJobGuard job(this, getResFmt(QStringLiteral("FbK_LoadingAddonMCMCompare"), {fileName}));
  // The compared entries live only for this job; the keys are reached through their ids.
  tSkyStrList compared;
  mcmCompareKeys.clear();
  const QFileInfo info(fileName);
  const QString ext = lowerExtension(info);
  bool read = false;
  if (ext == QLatin1String(".bsa")) {
    read = loadMcmFromBsa(ansiLowerCase(stripExtension(info.fileName())), ansiLowerCase(destLang), fileName,
                          compared, mcmCompareKeys, false);
  } else if (ext == QLatin1String(".txt")) {
    const rStringLang parts = splitLangSuffix(stripExtension(info.fileName()));
    read = loadMcmFromFile(info.absolutePath() + u'/', parts.name, parts.s1, compared, mcmCompareKeys, false);
  }
  if (read) {
    if (editorLink)
      editorLink->closeEditor();
    // The time the options stay open is the translator's, not the job's.
    const quint32 shownAt = getTickCount();
    tStringFilter filter = filterAll;
    const bool chosen = askCompareOverwrite(this, filter);
    jobStartTick += getTickCount() - shownAt;
    if (chosen) {
      applyMcmCompare(filter, compared, mcmCompareKeys, stringLists[0], mcmKeys);
      applyFilter(ansiLowerCase(ButtonedEdit1->text()));
    }
  }
  mcmCompareKeys.clear();
}
