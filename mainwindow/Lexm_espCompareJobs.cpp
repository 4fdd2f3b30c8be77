// The plugin compare in the window: the menu command that picks the translated plugin, the
// overwrite options, and the job that reads it flat into espCompareList and hands its texts
// to the loaded plugin's strings.
#include "mainwindow/Lexm_jobFrame.h"
#include "mainwindow/Lexm_main.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "core/view/Lexm_fileDialogs.h"
#include "editor/Lexm_editorLink.h"
#include "gamedata/Lexm_espCompare.h"
#include "gamedata/Lexm_espRead.h"
#include "gamedata/view/Lexm_EspCompareOpts.h"

#include <QFileInfo>
#include <QLineEdit>

void TForm1::EspCompare1Click() {
  if (!isModeEsp())
    return;
  const QString title = trimTrailingChar(getRes(QStringLiteral("LoadEspCompare")), u'.');
  const QString fileName =
      openDialog(title, espCompareFolder, QString(), getRes(QStringLiteral("FilterEsp")));
  if (fileName.isEmpty())
    return;
  if (!QFileInfo(resolvePathNoCase(fileName)).isFile()) {
    addLog(getRes(QStringLiteral("FileNotFound")), true, mbOk);
    return;
  }
  espCompare(fileName);
}

void TForm1::espCompare(const QString &fileName) {
  if (!isIdle || !isModeEsp())
    return;
  const QString path = resolvePathNoCase(fileName);
  // Only a plugin that holds its own texts can give them; a localized one holds string IDs.
  const int localized = getLocalizedFlag(path);
  if (localized == -2) // could not be opened: the reason is said
    return;
  if (localized != 0) {
    addLog(getRes(QStringLiteral("Fbk_MustDeloc")), true, mbOk);
    return;
  }
  espCompareFolder = QFileInfo(path).absolutePath() + u'/';
  if (editorLink)
    editorLink->closeEditor();
  tStringFilter filter = filterAll;
  if (!askCompareOverwrite(this, filter))
    return;

  espCompareList.clear();
  bool read = false;
  {
    tJobGuard job(this, getRes(QStringLiteral("Fbk_EspCompare")));
    if (!job.active())
      return;
    read = readEspCompare(path);
    if (read && !espCompareList.empty()) {
      sortEspCompareList();
      applyEspCompare(filter, forceUtf8Load());
      applyFilter(ansiLowerCase(ButtonedEdit1->text()));
    }
  }
  if (!read)
    addLog(getRes(QStringLiteral("Fbk_Failesp")), true, mbOk);
}
