#pragma once
// Stands in for the string editor window until that window exists: it keeps the states the
// main window sets, shows nothing and edits nothing.
#include "mainwindow/Lexm_editorLink.h"

#include <QWidget>

class tEditorPlaceholder : public QWidget, public tEditorLink {
  Q_OBJECT
public:
  explicit tEditorPlaceholder(QWidget *parent = nullptr);

  void closeEditor() override { hide(); }
  void setSourceReadOnly(bool readOnly) override { sourceReadOnly = readOnly; }
  void setAutoTrim(bool down, bool enabled) override
  {
    autoTrimDown = down;
    autoTrimEnabled = enabled;
  }
  void setPluginPages(bool pluginPages) override { pluginPagesShown = pluginPages; }
  void commitPendingEdit() override {}
  void editNewString(const QString &) override {}

  bool sourceReadOnly = true;
  bool autoTrimDown = true;
  bool autoTrimEnabled = true;
  bool pluginPagesShown = false;
};
