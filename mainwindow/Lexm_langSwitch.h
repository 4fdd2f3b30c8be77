#pragma once
// The main window's side of switching the language pair: the options dialog, the presets
// and the read-me links reach the window through these, so their own units stay free of it.
#include "mainwindow/Lexm_langPref.h"

class TForm1;

class tMainLangSwitchHooks : public tLangSwitchHooks {
public:
  explicit tMainLangSwitchHooks(TForm1 *form) : form(form) {}
  bool askSaveIfModified() override;
  void closeAll() override;
  void rebuildCaches() override;
  void refreshVocabTree() override;
  void updateStatusLanguages() override;

private:
  TForm1 *form;
};

// The "Set_Options" command and the first activation's dialog.
void runOptionsCommand(TForm1 *form);
// The generated items of "langpresetsmenu1" from the window's presetlang.
void rebuildPresetMenu(TForm1 *form);
// "addPreset" and "clearPreset".
void addCurrentPreset(TForm1 *form);
void clearPresets(TForm1 *form);
// The click on the preset item with this Tag.
void runPreset(TForm1 *form, int tag);
// Link clicks of the read-me view, installed once by the start-up.
void installMainReadmeLinks(TForm1 *form);
