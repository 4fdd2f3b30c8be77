#pragma once
// A main window started in a temporary program folder of its own, with the loaders and the
// options dialog recording their calls instead of acting, and an editor that records what
// the main window asks of it.
#include "mainwindow/Lexm_editorLink.h"
#include "mainwindow/Lexm_main.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class tRecordingForm : public TForm1 {
public:
  using TForm1::TForm1;
  // "kind:file" per loader call, "options" per options dialog.
  QStringList calls;

  void loadPex(const QString &f, bool) override { calls << QStringLiteral("pex:") + f; }
  void loadMcm(const QString &f, bool) override { calls << QStringLiteral("mcm:") + f; }
  void loadEsp(const QString &f, bool) override { calls << QStringLiteral("esp:") + f; }
  void loadStringsFile(const QString &f, bool ask) override
  {
    calls << QStringLiteral("strings:") + f + (ask ? QStringLiteral("") : QStringLiteral(" (no ask)"));
  }
  void SetStringsLanguage1Click() override { calls << QStringLiteral("options"); }
  void validateSelection(sStrParams in, sStrParams out) override
  {
    calls << QStringLiteral("validate:%1:%2").arg(in.bits()).arg(out.bits());
  }
  void cancelSelection() override { calls << QStringLiteral("cancel"); }
};

class tRecordingEditor : public tEditorLink {
public:
  void closeEditor() override { ++closed; }
  void setSourceReadOnly(bool readOnly) override { sourceReadOnly = readOnly; }
  void setAutoTrim(bool down, bool enabled) override
  {
    autoTrimDown = down;
    autoTrimEnabled = enabled;
  }
  void setPluginPages(bool pluginPages) override { pluginPagesShown = pluginPages; }
  void commitPendingEdit() override { ++commits; }
  void editNewString(const QString &) override { ++opened; }

  int closed = 0;
  int commits = 0;
  int opened = 0;
  bool sourceReadOnly = true;
  bool autoTrimDown = true;
  bool autoTrimEnabled = true;
  bool pluginPagesShown = false;
};

// A program folder: res/english/Res.ini (the given lines, or the repository's file) and
// whatever data files a test writes.
class tProgramFolder {
public:
  tProgramFolder();
  QString path() const { return dir.path(); }
  QString file(const QString &name) const { return dir.filePath(name); }
  void write(const QString &name, const QByteArray &bytes) const;
  QByteArray read(const QString &name) const;
  // Writes res/<lang>/Res.ini.
  void writeRes(const QString &lang, const QStringList &lines) const;
  // Copies the repository's res/ folder.
  void copyRepositoryRes() const;

private:
  QTemporaryDir dir;
};

// Resets the program-wide state before and after each test, so windows do not leak into
// one another.
class tWindowTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the window on the folder (the window is not shown).
  tRecordingForm &start(const QString &commandLineFile = QString());

  tProgramFolder folder;
  tRecordingEditor editor;
  std::unique_ptr<tRecordingForm> form;
};
