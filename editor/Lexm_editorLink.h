#pragma once
// What the main window asks of the string editor window. The main window holds only this
// interface, so the two windows never include each other; the editor window implements it.
#include <QString>

class tSkyStr;

class tEditorLink {
public:
  virtual ~tEditorLink() = default;

  virtual void closeEditor() = 0;
  // The source text box is editable only while the custom dictionary is edited.
  virtual void setSourceReadOnly(bool readOnly) = 0;
  // The auto-trim button: down and enabled for every kind of file but scripts.
  virtual void setAutoTrim(bool down, bool enabled) = 0;
  // The plugin pages ("espRecord", "EspCompRes", "Dialogs") are shown only for plugins;
  // hidden pages keep their index. pluginPages also chooses the start page.
  virtual void setPluginPages(bool pluginPages) = 0;
  // Before another string is opened: commits the shown string's changed translation as
  // validated, asking first when the editor's own confirmation box says so.
  virtual void commitPendingEdit() = 0;
  // Before an export or a dictionary save: the shown string's changed translation is
  // committed as validated, always asking first, and the editor closes. Editors that have no
  // question of their own commit as before another string.
  virtual void commitAndClose()
  {
    commitPendingEdit();
    closeEditor();
  }
  // Shows focusedNode.fstring; a non-empty override replaces the translation shown.
  virtual void editNewString(const QString &override) = 0;
  // After a command changed many strings at once: the record view shows their new state.
  virtual void repaintRecordTree() {}
  // The loaded dictionaries' entries are about to be freed: nothing shown may point at them.
  virtual void dictionariesUnloading() {}
};
