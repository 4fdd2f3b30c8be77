// The export commands: commit and close the editor, confirm, then run the save job of the
// loaded file's kind over the loaded file or under a chosen name.
#include "mainwindow/Lexm_exportDispatch.h"

#include "editor/Lexm_editorLink.h"
#include "mainwindow/Lexm_main.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "core/view/Lexm_fileDialogs.h"

namespace {

// The larger of the two last indexes, so either separator counts: in "C:/a\b.txt" '/' is at 2 and
// '\' at 4, giving 4. With neither present it is -1, so chosenFolder returns "" and chosenName the
// whole path.
qsizetype lastSeparator(const QString &path) {
  return qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

// The editor's pending edit is committed whatever the answer; then the warning, which expert
// mode skips. Only Yes exports: a warning closed without an answer writes nothing over the
// game's texts.
bool beginExport(TForm1 *form) {
  // The editor may be absent; the confirm below is asked either way.
  if (tEditorLink *editor = form->editor())
    editor->commitAndClose();
  if (expertMode)
    return true;
  const QString text = getResFmt(QStringLiteral("Fbk_FinalizeWarn"), {currentAddon, sourceLang, destLang});
  return host().showDialog(text, mbYes | mbNo, 0) == mrYes;
}

// The name without one "_" + language at its end, destination or source, in any case; a
// name that is only the suffix stays.
QString withoutLanguageSuffix(QString addon, const QString &destLanguage, const QString &sourceLanguage) {
  // Destination first, and at most one suffix goes: "MyMod_french_english" with destination french
  // and source english keeps "_french" and loses "_english".
  for (const QString &language : {destLanguage, sourceLanguage}) {
    const QString suffix = u'_' + language;
    // Strictly longer, so a name that is only "_french" is kept whole.
    if (!language.isEmpty() && addon.size() > suffix.size() &&
        compareText(addon.right(suffix.size()), suffix) == 0) {
      addon.chop(suffix.size());
      break;
    }
  }
  return addon;
}

} // namespace

QString chosenFolder(const QString &path) {
  return path.left(lastSeparator(path) + 1);
}

QString chosenName(const QString &path) {
  return path.mid(lastSeparator(path) + 1);
}

QString exportAddonName(const QString &name, const QString &destLanguage, const QString &sourceLanguage) {
  QString addon = name;
  // The match is made on a lowered copy, but the chop is on the original, so the add-on keeps its
  // own letter case.
  const QString lower = ansiLowerCase(addon);
  bool tableName = false;
  for (const QLatin1StringView ext : stringTableExts)
    if (lower.endsWith(ext) && lower.size() > ext.size()) {
      addon.chop(ext.size());
      tableName = true;
      break;
    }
  // Without a table extension the language suffix also stays: "MyMod_french" is returned
  // unchanged.
  if (!tableName)
    return addon;
  return withoutLanguageSuffix(addon, destLanguage, sourceLanguage);
}

QString mcmExportAddonName(const QString &name, const QString &destLanguage, const QString &sourceLanguage) {
  QString addon = name;
  const QLatin1StringView ext(".txt");
  // Unlike string tables, the language suffix goes whether or not ".txt" was there.
  if (addon.size() > ext.size() && ansiLowerCase(addon).endsWith(ext))
    addon.chop(ext.size());
  return withoutLanguageSuffix(addon, destLanguage, sourceLanguage);
}

QString exportProposedName(const QString &addon) {
  const QString lower = ansiLowerCase(addon);
  // Only these three plugin extensions are taken off; any other dot stays part of the name.
  for (const QLatin1StringView ext :
       {QLatin1StringView(".esp"), QLatin1StringView(".esm"), QLatin1StringView(".esl")})
    if (lower.endsWith(ext) && lower.size() > ext.size())
      return addon.left(addon.size() - ext.size());
  return addon;
}

void TForm1::Save1Click() {
  if (!beginExport(this))
    return;
  // Other modes export nothing, though the editor has already been committed and closed.
  switch (currentMode) {
  case modeScriptPex:
    savePex(currentFolder, currentAddon, false);
    break;
  case modeMCMTranslate:
    saveMcm(currentFolder, currentAddon);
    break;
  case modeEsp:
    saveEsp(currentFolder, currentAddon, false);
    break;
  case modeStrings:
  case modeStringsEspLayout:
    saveStringTables(currentFolder, currentAddon);
    break;
  default:
    break;
  }
}

void TForm1::Save2Click() {
  if (!beginExport(this))
    return;
  // Each dialog starts in the loaded file's folder, with a title key and a filter key per kind.
  auto ask = [](const char *titleKey, const char *filterKey, const QString &startName) {
    return saveDialog(getRes(QLatin1String(titleKey)), currentFolder, startName,
                      getRes(QLatin1String(filterKey)));
  };
  QString path;
  switch (currentMode) {
  case modeScriptPex:
    path = ask("Dia_SavePexAs", "Filterpex", currentAddon);
    if (!path.isEmpty())
      savePex(chosenFolder(path), chosenName(path), true);
    break;
  case modeMCMTranslate:
    path = ask("Dia_SaveMCMAs", "Filtertxt", currentAddon);
    // Only MCM and string-table names are reduced to an add-on name; script and plugin names are
    // passed as chosen.
    if (!path.isEmpty())
      saveMcm(chosenFolder(path), mcmExportAddonName(chosenName(path), destLang, sourceLang));
    break;
  case modeEsp:
    path = ask("Dia_SaveEspAs", "FilterEsp", currentAddon);
    if (!path.isEmpty())
      saveEsp(chosenFolder(path), chosenName(path), true);
    break;
  case modeStrings:
  case modeStringsEspLayout:
    path = ask("Dia_SaveStrAs", "FilterStr", exportProposedName(currentAddon));
    if (!path.isEmpty())
      saveStringTables(chosenFolder(path), exportAddonName(chosenName(path), destLang, sourceLang));
    break;
  default:
    break;
  }
}
