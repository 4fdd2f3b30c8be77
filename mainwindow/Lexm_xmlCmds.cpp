// The two commands of the "XML" menu: the translations of the loaded file written to an XML
// exchange file, and such a file applied to the loaded file like a dictionary. The work is
// in dictionary/Lexm_xmlExport and Lexm_xmlImport; these ask for the file and run the job.
#include "mainwindow/Lexm_main.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_fileDialogs.h"
#include "dictionary/Lexm_xmlExport.h"
#include "dictionary/Lexm_xmlImport.h"
#include "mainwindow/Lexm_exportDispatch.h"

#include <QFileInfo>

namespace {

// The name both dialogs propose: add-on, source and destination language.
QString proposedXmlName() {
  return QStringLiteral("%1_%2_%3.xml").arg(addonBaseName(false), sourceLang, destLang);
}

} // namespace

void TForm1::xmlSave1Click() {
  // The text being edited belongs in the file, as it does in every other export.
  dictJobHooks().commitAndCloseEditor();
  const QString name = saveDialog(getRes(QStringLiteral("SaveCurrentXML")), xmlFolder, proposedXmlName(),
                                  getRes(QStringLiteral("FilterXML")));
  if (name.isEmpty())
    return;
  xmlFolder = chosenFolder(name);
  tDictJobGuard job(dictJobHooks(), getResFmt(QStringLiteral("ExportXMLRes"), {addonBaseName(false)}));
  exportXml(name);
}

void TForm1::LoadCurrentXML1Click() {
  const QString name = openDialog(getRes(QStringLiteral("LoadCurrentXML")), xmlFolder, proposedXmlName(),
                                  getRes(QStringLiteral("FilterXML")));
  if (name.isEmpty())
    return;
  if (!QFileInfo(resolvePathNoCase(name)).isFile()) {
    addLog(getRes(QStringLiteral("FileNotFound")), true, mbOk);
    return;
  }
  xmlFolder = chosenFolder(name);
  tDictJobGuard job(dictJobHooks(), getResFmt(QStringLiteral("ImportXMLRes"), {addonBaseName(false)}));
  importXml(name, dictJobHooks());
}
