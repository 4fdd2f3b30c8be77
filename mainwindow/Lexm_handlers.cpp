// The command handlers of the main window, and the routines of the string lists, the
// dictionaries, the loaders and the other subsystems that the start-up and the commands
// call. Where a routine's own subsystem has not been built into the window yet, it does
// the least that keeps the program honest: nothing is claimed loaded, saved or asked.
#include "mainwindow/Lexm_commands.h"
#include "editor/Lexm_editorLink.h"
#include "mainwindow/Lexm_jobFrame.h"
#include "mainwindow/Lexm_langSwitch.h"
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "core/view/Lexm_hintWindow.h"
#include "gamedata/Lexm_recordDefs.h"
#include "papyrus/view/Lexm_papyrusLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

void TForm1::runCommand(const tCommandDef &def, QAction *sender)
{
  if (!isIdle) {
    // The item toggled itself before it got here; a refused command leaves no trace.
    if (sender && sender->isCheckable() && def.kind != tCmdKind::radio)
      sender->setChecked(!sender->isChecked());
    return;
  }
  if (!def.handler)
    return;
  emit commandRun(QLatin1String(def.name));
  commandSender = sender;
  runReportingNoMemory(this, commandCaption(sender, QLatin1String(def.name)),
                       [this, &def] { (this->*def.handler)(); });
  commandSender = nullptr;
}

// ---- unsaved work --------------------------------------------------------------------

// askSaveIfModified and the commands of the user dictionaries are in Lexm_userDictCmds.cpp.

// ---- string lists --------------------------------------------------------------------

void TForm1::editString(bool commitPending, tSkyStr *sk, const QString &override)
{
  lists->editString(commitPending, sk, override, editorLink);
}

tSkyStr *TForm1::getFocusedString() const { return lists->getFocusedString(); }

void TForm1::setFilterButtons(bool down) { lists->setFilterButtons(down); }

void TForm1::applyFilter(const QString &text) { lists->applyFilter(text); }

void TForm1::ToolButton1Click() { lists->ToolButton1Click(); }

void TForm1::ToolButton23Click() { lists->ToolButton23Click(); }

void TForm1::ToolButton24Click() { lists->ToolButton24Click(); }

void TForm1::ButtonedEdit1Change() { lists->ButtonedEdit1Change(); }

void TForm1::ButtonedEdit1RightButtonClick() { lists->ButtonedEdit1RightButtonClick(); }

void TForm1::TimerSearchTimer() { lists->TimerSearchTimer(); }

void TForm1::EditString2Click() { editString(true, nullptr, QString()); }

// The commands on the selected rows are in Lexm_validationCmds.cpp.

// ---- close-all and close -------------------------------------------------------------

void TForm1::MenuCloseALL1Click()
{
  if (!askSaveIfModified())
    return;
  closeAll();
  refreshVocabTree();
}

void TForm1::Close1Click() { close(); }

void TForm1::ForceUtf8onload1Click()
{
  // The item is checkable and has inverted its own check; the readers and writers read it.
}

bool TForm1::forceUtf8Load() const { return action(QStringLiteral("ForceUtf8onload1"))->isChecked(); }

bool TForm1::forceUtf8Export() const { return action(QStringLiteral("ForceUtf8onsave1"))->isChecked(); }

void TForm1::CollapseAll1Click() { espTree->collapseAll(); }

void TForm1::ExpandAll1Click() { espTree->expandAll(); }

// ---- loaders, savers and the commands of the later subsystems ------------------------

// The plugin loads, its export and the plugin tree are in Lexm_pluginJobs.cpp.

// The script jobs are in Lexm_scriptJobs.cpp, the MCM jobs in Lexm_mcmJobs.cpp, the plugin
// compare in Lexm_espCompareJobs.cpp.

// The user-dictionary step of a load is in Lexm_userDictCmds.cpp; loading the dictionaries
// and exact translation are in Lexm_vocabulary.cpp.

void TForm1::SetStringsLanguage1Click() { runOptionsCommand(this); }
void TForm1::addPreset1Click() { addCurrentPreset(this); }
void TForm1::clearPreset1Click() { clearPresets(this); }
// Merging, deleting and applying the selected dictionaries are in Lexm_dictMergeCmds.cpp.

// The heuristic commands and the candidate list are in Lexm_candidateList.cpp; search and
// replace is in Lexm_searchReplaceCmd.cpp.

// ---- dictionary tree, presets ----------------------------------------------------------

void TForm1::buildPresetMenu() { rebuildPresetMenu(this); }

// ---- steps of the other subsystems ---------------------------------------------------

void TForm1::installHintWindow() { installLexmHints(); }
void TForm1::loadDefinitions(QStringList &lines) { ::loadDefinitions(lines); }
void TForm1::freeRecordDefinitions()
{
  freeDefinitions();
  freeFieldSizeIndex();
}
void TForm1::buildFieldSizeIndex() { ::buildFieldSizeIndex(); }
void TForm1::installPapyrusHighlighter() {
  if (!SynEdit1->lexer())
    SynEdit1->setLexer(new tPapyrusLexer(SynEdit1));
}
