/*
 * Lets the options dialog and the preset menu reach the main window through a hooks object, so
 * they never call the window directly. tMainLangSwitchHooks forwards each hook call to the window
 * it wraps. Each command builds a fresh hooks object on the stack and passes it down. Adding a
 * preset stores the current pair and then rebuilds the menu. Each rebuilt item calls runPreset
 * with its tag.
 */
#include "mainwindow/Lexm_langSwitch.h"

#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_presets.h"
#include "mainwindow/Lexm_readmeLinks.h"

#include "core/Lexm_globals.h"

#include <QMenu>

bool tMainLangSwitchHooks::askSaveIfModified() {
  return form->askSaveIfModified();
}

void tMainLangSwitchHooks::closeAll() {
  form->closeAll();
}

void tMainLangSwitchHooks::rebuildCaches() {
  form->rebuildCaches();
}

void tMainLangSwitchHooks::refreshVocabTree() {
  form->refreshVocabTree();
}

void tMainLangSwitchHooks::updateStatusLanguages() {
  form->updateStatusLanguages();
}

void runOptionsCommand(TForm1 *form) {
  tMainLangSwitchHooks hooks(form);
  runOptionsDialog(form, hooks);
}

void rebuildPresetMenu(TForm1 *form) {
  // Regenerates every item from presetlang. Each item's click goes back through runPreset with the
  // tag the menu builder gave it.
  buildPresetMenu(form->menu(QStringLiteral("langpresetsmenu1")), form->presetlang,
                  [form](int tag) { runPreset(form, tag); });
}

void addCurrentPreset(TForm1 *form) {
  addPreset(form->presetlang, sourceLang, destLang);
  rebuildPresetMenu(form);
}

// Empties the list and removes the menu's generated items without a rebuild, so the menu is left
// with no presets to show.
void clearPresets(TForm1 *form) {
  form->presetlang.clear();
  clearPresetMenuItems(form->menu(QStringLiteral("langpresetsmenu1")));
}

void runPreset(TForm1 *form, int tag) {
  tMainLangSwitchHooks hooks(form);
  PresetOnClick(tag, form->presetlang, hooks);
}

void installMainReadmeLinks(TForm1 *form) {
  installReadmeLinks(form->HtmlViewer1, [form] { form->showReadme(); });
}
