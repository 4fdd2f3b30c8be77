#pragma once
// The options dialog: the language pair, the folder of the game's string tables, the
// interface language and the general options, with a live report of which string tables the
// dictionary caches can be built from. runOptionsDialog is the whole run the main window's
// "Set_Options" command and its first activation start.
#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TForm3;

// What switching the language pair needs from the main window. The options dialog and the
// language presets share it.
class tLangSwitchHooks {
public:
  virtual ~tLangSwitchHooks() = default;
  // The unsaved-work question; false when the user cancels.
  virtual bool askSaveIfModified() = 0;
  // The close-all job: file and dictionaries unloaded, back to mode 0.
  virtual void closeAll() = 0;
  // The cache rebuild job for the current pair.
  virtual void rebuildCaches() = 0;
  // The dictionary tree listed again for the current pair.
  virtual void refreshVocabTree() = 0;
  virtual void updateStatusLanguages() = 0;
  // Shows the dialog modally and returns its result. Tests drive the dialog here instead
  // of blocking on it.
  virtual int execDialog(TForm3 &dialog);
};

// True when switching the pair would unload something: a game file (modes 3 to 7) or the
// dictionaries.
bool languageSwitchUnloads();

class TForm3 : public QDialog {
  Q_OBJECT

public:
  explicit TForm3(QWidget *owner = nullptr);

  // ---- handlers ----------------------------------------------------------------------
  void FormShow();
  void ComboBox1Change();
  void ComboBox2Change();
  void Edit1Click();
  void Edit2Click();
  void CheckBoxOptBackupClick();
  void validEspBackupFolder(bool b);
  // The pair chosen differs from the settings' pair, compared lower-cased.
  bool langChanged() const;
  void refreshReport();
  void addReportLine(const QString &text, int kind);
  // The background of report line n (1-based).
  QColor memo1SpecialLineColors(int n) const;

  // The selected language names, lower-cased ("" when none).
  QString selectedSource() const;
  QString selectedDest() const;

  // ---- components (object names as the layout gives them) ----------------------------
  QTabWidget *PageControl1 = nullptr;
  QWidget *TabSheet1 = nullptr;
  QWidget *TabSheet2 = nullptr;
  QComboBox *ComboBox1 = nullptr;
  QComboBox *ComboBox2 = nullptr;
  QComboBox *ComboBox3 = nullptr;
  QLabel *Label4 = nullptr;
  QLabel *Label5 = nullptr;
  QLabel *Label6 = nullptr;
  QLabel *Label8 = nullptr;
  QLineEdit *Edit1 = nullptr;
  QLineEdit *Edit2 = nullptr;
  QLineEdit *Edit3 = nullptr;
  QPlainTextEdit *memo1 = nullptr;
  QCheckBox *CheckBoxOptSound = nullptr;
  QCheckBox *CheckBox2 = nullptr;
  QGroupBox *GroupBox1 = nullptr;
  QCheckBox *CheckBoxOptBackup = nullptr;
  QCheckBox *CheckBoxOptFolder = nullptr;
  QCheckBox *CheckBox3 = nullptr;
  QSpinBox *UpDown1 = nullptr;
  QCheckBox *CheckBox4 = nullptr;
  QCheckBox *CheckBox1 = nullptr;
  QPushButton *Button1 = nullptr;
  QPushButton *Button2 = nullptr;

  QList<QColor> lineArray;
  // Decided when the dialog closes, whichever way.
  bool doReload = false;

public slots:
  void done(int r) override;

protected:
  void showEvent(QShowEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

private:
  void buildLayout();
  void languageChanged(QComboBox *combo, QLabel *label);
  bool centred = false;
};

// The whole run: unsaved-work question, dialog filled from the settings, the choices
// applied on Ok, and on a changed pair (or a rebuild asked for) the unload, the switch, the
// cache rebuild and the dictionary tree. owner owns the dialog while it lives.
void runOptionsDialog(QWidget *owner, tLangSwitchHooks &hooks);
