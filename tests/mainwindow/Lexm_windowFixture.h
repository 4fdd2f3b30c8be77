#pragma once
// A main window started in a temporary program folder of its own, with the loaders and the
// options dialog recording their calls instead of acting, and an editor that records what
// the main window asks of it.
#include "editor/Lexm_editorLink.h"
#include "mainwindow/Lexm_main.h"

#include "support/Lexm_testEntries.h"
#include "support/Lexm_testFiles.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

class QDialog;
class TForm2;
class QImage;
class QModelIndex;
class QTreeView;
class QWidget;

// The beginning of a text of the language file, up to its first placeholder: enough to know
// which question is asked.
QString textOf(const char *key);

// A settings file as the program writes it: UTF-8 with its byte-order mark.
QByteArray prefsBytes(const QByteArray &lines);

// Files dropped on the widget as a desktop delivers them: the drag's entry, then the drop.
void dropFiles(QWidget *target, const QStringList &files);

// The row of index, painted in img (the tree's viewport), is filled with its row colour from
// the list's left edge on: no strip of the base colour stands before the first column.
void expectRowReachesLeftEdge(const QTreeView *tree, const QImage &img, const QModelIndex &index);

// ID -> text of a written string table, read with our own reader.
QMap<quint32, QString> readTableBack(const QString &path, int t);

// Closes the main window as the program's close does, with nothing left to ask (the work is
// saved or given up), and drops it with its editor, the editor first: the window points at it.
void closeMainWithEditor(std::unique_ptr<TForm1> &form, std::unique_ptr<TForm2> &editor);

// The window with the loaders of the other file kinds recording their calls.
class tLoaderRecordingForm : public TForm1 {
public:
  using TForm1::TForm1;
  // "kind:file" per loader call, and whatever the subclasses record.
  QStringList calls;

  void loadPex(const QString &f, bool) override { calls << QStringLiteral("pex:") + f; }
  void loadMcm(const QString &f, bool) override { calls << QStringLiteral("mcm:") + f; }
  void loadEsp(const QString &f, bool) override { calls << QStringLiteral("esp:") + f; }
};

// The real script load, with the dictionary steps doing nothing.
class tQuietScriptForm : public tLoaderRecordingForm {
public:
  using tLoaderRecordingForm::tLoaderRecordingForm;
  void loadPex(const QString &f, bool remember) override { TForm1::loadPex(f, remember); }
  void applyVkb(const QString &, const QString &) override {}
  void loadDictionaries() override {}
  void exactTranslateAll() override {}
};

class tRecordingForm : public tLoaderRecordingForm {
public:
  using tLoaderRecordingForm::tLoaderRecordingForm;
  // Also "strings:file" per string-table load, "options" per options dialog.

  void loadStringsFile(const QString &f, bool ask) override {
    calls << QStringLiteral("strings:") + f + (ask ? QStringLiteral("") : QStringLiteral(" (no ask)"));
  }
  void SetStringsLanguage1Click() override { calls << QStringLiteral("options"); }
  void validateSelection(sStrParams in, sStrParams out) override {
    calls << QStringLiteral("validate:%1:%2").arg(in.bits()).arg(out.bits());
  }
  void cancelSelection() override { calls << QStringLiteral("cancel"); }
};

class tRecordingEditor : public tEditorLink {
public:
  void closeEditor() override { ++closed; }
  void setSourceReadOnly(bool readOnly) override { sourceReadOnly = readOnly; }
  void setAutoTrim(bool down, bool enabled) override {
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

// The roads through the program: a program folder with the repository's res/ and code pages,
// an add-on folder Data/Strings among the mods, and a watchdog that closes any modal dialog
// the test does not answer and reports it at the end, since it would hang the test.
class tRoadTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Drops the windows before the program-wide state is reset.
  virtual void closeWindows() {}
  // A dialog the test answers itself: true when it is handled (or not to be touched).
  virtual bool answerDialog(QDialog *) { return false; }
  void startWatchdog(int intervalMs);
  // prefs.ini for the English-to-French pair, with more lines after it.
  void writePrefs(const QByteArray &more);
  // The usual start of a road: prefs.ini in expert mode (no export warning), and the watchdog.
  void startExpertRoad(int watchdogIntervalMs);
  QString addonFile(const char *name) const { return addonFolder + u'/' + QLatin1String(name); }
  // The add-on's tables as the export names them for French.
  QString exported(const char *ext) const {
    return addonFolder + QStringLiteral("/MyMod_french") + QLatin1String(ext);
  }

  QTemporaryDir mods;
  QString addonFolder;
  tProgramFolder program;
  QTimer watchdog;
  QStringList unexpectedDialogs;
};
