/*
 * Builds the options dialog in code, keeps its language labels and string-table report in step
 * with the user's choices, and runs it against the program's settings. runOptionsDialog fills the
 * widgets from the global settings, with the language lists' signals blocked, and shows the dialog
 * through the hooks. Showing the dialog calls FormShow, which computes the codepage labels, the
 * rebuild box and the report once the lists are filled. done fixes doReload before the dialog
 * closes. On Ok the run writes the widgets back to the globals, and only a confirmed reload closes
 * all, switches the pair, rebuilds caches and relists the tree.
 */
#include "mainwindow/Lexm_langPref.h"

#include "core/Lexm_codepage.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "core/view/Lexm_fileDialogs.h"
#include "core/view/Lexm_translateForm.h"
#include "dictionary/Lexm_cacheReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Backgrounds for report lines of kind reportMissing and reportComplete; every other line keeps
// the memo's base colour.
const QColor missingColor(0xFF, 0xDD, 0xDD);
const QColor completeColor(0xDD, 0xFF, 0xDD);

// The parent owns the new widget, so nothing here deletes it; the object name is how the header's
// component list identifies each widget.
template <class T> T *named(QWidget *parent, const char *name) {
  auto *w = new T(parent);
  w->setObjectName(QLatin1String(name));
  return w;
}

// The text is set to the key exactly as given; the constructor calls translateForm only after the
// whole layout exists.
QLabel *keyLabel(QWidget *parent, const char *name, const char *key) {
  auto *l = named<QLabel>(parent, name);
  l->setText(QLatin1String(key));
  return l;
}

QCheckBox *keyCheck(QWidget *parent, const char *name, const char *key) {
  auto *c = named<QCheckBox>(parent, name);
  c->setText(QLatin1String(key));
  return c;
}

// The language names of codepage.txt's lines, in file order.
QStringList codepageLanguages() {
  QStringList names;
  // Each name is the text before the first '=', trimmed and lower-cased, so "English = x" gives
  // "english"; file order makes a name's index the same in both language lists.
  names.reserve(codepageList.size());
  for (const QString &line : codepageList)
    names << ansiLowerCase(line.section(u'=', 0, 0).trimmed());
  return names;
}

} // namespace

// The default just runs the modal loop; an override can drive the dialog instead and return its
// own result.
int tLangSwitchHooks::execDialog(TForm3 &dialog) {
  return dialog.exec();
}

bool languageSwitchUnloads() {
  return isModeFile() || vocabLoaded;
}

// ---- the dialog -----------------------------------------------------------------------

TForm3::TForm3(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Set_Options"));
  // The layout must exist before the tab, interface-language list and translation steps, which all
  // reach into its widgets.
  buildLayout();
  PageControl1->setCurrentIndex(0);
  fillLanguageList(appFolder + QStringLiteral("res/"), uiLang, ComboBox3);
  translateForm(this);
}

void TForm3::buildLayout() {
  auto *box = new QVBoxLayout(this);
  PageControl1 = named<QTabWidget>(this, "PageControl1");
  box->addWidget(PageControl1);

  // ---- languages, folder, report ----
  TabSheet1 = named<QWidget>(PageControl1, "TabSheet1");
  auto *grid = new QGridLayout(TabSheet1);
  ComboBox1 = named<QComboBox>(TabSheet1, "ComboBox1");
  ComboBox2 = named<QComboBox>(TabSheet1, "ComboBox2");
  ComboBox3 = named<QComboBox>(TabSheet1, "ComboBox3");
  Label4 = named<QLabel>(TabSheet1, "Label4");
  Label5 = named<QLabel>(TabSheet1, "Label5");
  Label8 = keyLabel(TabSheet1, "Label8", "Lbl_UIChange");
  Edit1 = named<QLineEdit>(TabSheet1, "Edit1");
  Edit1->setReadOnly(true);
  Edit1->setCursor(Qt::PointingHandCursor);
  Edit1->installEventFilter(this);
  memo1 = named<QPlainTextEdit>(TabSheet1, "memo1");
  memo1->setReadOnly(true);
  memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  memo1->setMinimumSize(600, 260);
  grid->addWidget(keyLabel(TabSheet1, "Label1", "Source_Lang"), 0, 0);
  grid->addWidget(ComboBox1, 0, 1);
  grid->addWidget(Label4, 0, 2);
  grid->addWidget(keyLabel(TabSheet1, "Label2", "Dest_Lang"), 1, 0);
  grid->addWidget(ComboBox2, 1, 1);
  grid->addWidget(Label5, 1, 2);
  grid->addWidget(keyLabel(TabSheet1, "Label3", "Skyrim_Folder"), 2, 0, 1, 4);
  grid->addWidget(Edit1, 3, 0, 1, 4);
  grid->addWidget(keyLabel(TabSheet1, "Label7", "UILang"), 4, 0);
  grid->addWidget(ComboBox3, 4, 1);
  grid->addWidget(Label8, 4, 2, 1, 2);
  grid->addWidget(memo1, 5, 0, 1, 4);
  grid->setColumnStretch(3, 1);
  PageControl1->addTab(TabSheet1, QStringLiteral("Set_Vocab"));

  // ---- general options ----
  TabSheet2 = named<QWidget>(PageControl1, "TabSheet2");
  auto *opts = new QVBoxLayout(TabSheet2);
  CheckBoxOptSound = keyCheck(TabSheet2, "CheckBoxOptSound", "ChkOptSound");
  CheckBox2 = keyCheck(TabSheet2, "CheckBox2", "ChkAutoSwitchField");
  GroupBox1 = named<QGroupBox>(TabSheet2, "GroupBox1");
  GroupBox1->setTitle(QStringLiteral("OptBackup"));
  auto *backup = new QVBoxLayout(GroupBox1);
  CheckBoxOptBackup = keyCheck(GroupBox1, "CheckBoxOptBackup", "CheckBoxOptBackup");
  CheckBoxOptFolder = keyCheck(GroupBox1, "CheckBoxOptFolder", "CheckBoxOptFolder");
  CheckBoxOptFolder->setEnabled(false);
  Edit2 = named<QLineEdit>(GroupBox1, "Edit2");
  Edit2->setReadOnly(true);
  Edit2->setEnabled(false);
  Edit2->setCursor(Qt::PointingHandCursor);
  Edit2->installEventFilter(this);
  backup->addWidget(CheckBoxOptBackup);
  backup->addWidget(CheckBoxOptFolder);
  backup->addWidget(Edit2);
  CheckBox3 = keyCheck(TabSheet2, "CheckBox3", "ChkUseAdvancedDic");
  auto *count = new QHBoxLayout;
  UpDown1 = named<QSpinBox>(TabSheet2, "UpDown1");
  // The backup count runs from 0 to 25.
  UpDown1->setRange(0, 25);
  // The number changes only through the arrows, as an up-down beside a read-only box.
  Edit3 = UpDown1->findChild<QLineEdit *>();
  // Edit3 is the spin box's own line edit, found rather than created, so the spin box owns it.
  Edit3->setObjectName(QStringLiteral("Edit3"));
  Edit3->setReadOnly(true);
  count->addWidget(keyLabel(TabSheet2, "Label9", "vkbCountBackup"));
  count->addWidget(UpDown1);
  count->addStretch(1);
  CheckBox4 = keyCheck(TabSheet2, "CheckBox4", "chkExpertMode");
  opts->addWidget(CheckBoxOptSound);
  opts->addWidget(CheckBox2);
  opts->addWidget(GroupBox1);
  opts->addWidget(CheckBox3);
  opts->addLayout(count);
  opts->addWidget(CheckBox4);
  opts->addStretch(1);
  PageControl1->addTab(TabSheet2, QStringLiteral("Options"));

  // ---- bottom bar ----
  auto *bar = new QHBoxLayout;
  CheckBox1 = named<QCheckBox>(this, "CheckBox1");
  // Checked only as a start value; languageChanged resets it when the dialog shows.
  CheckBox1->setChecked(true);
  Label6 = keyLabel(this, "Label6", "Build_Cache");
  Label6->setBuddy(CheckBox1);
  Button2 = named<QPushButton>(this, "Button2");
  Button2->setText(QStringLiteral("Cancel"));
  Button2->setAutoDefault(false);
  Button1 = named<QPushButton>(this, "Button1");
  Button1->setText(QStringLiteral("Ok"));
  Button1->setDefault(true);
  bar->addWidget(CheckBox1);
  bar->addWidget(Label6);
  bar->addStretch(1);
  bar->addWidget(Button2);
  bar->addWidget(Button1);
  box->addLayout(bar);
  // The dialog takes the layout's size and cannot be resized.
  box->setSizeConstraint(QLayout::SetFixedSize);

  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
  connect(CheckBoxOptBackup, &QCheckBox::toggled, this, [this] { CheckBoxOptBackupClick(); });
  // Both backup boxes share one handler, which works out every dependent enabled state again.
  connect(CheckBoxOptFolder, &QCheckBox::toggled, this, [this] { CheckBoxOptBackupClick(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm3::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // Centring happens only on the first show; later shows keep wherever the dialog was.
  if (!centred) {
    centred = true;
    if (const QScreen *s = screen())
      move(s->availableGeometry().center() - rect().center());
  }
  // A window restored by the system shows again; the choices made meanwhile stay.
  if (!e->spontaneous())
    FormShow();
}

bool TForm3::eventFilter(QObject *watched, QEvent *e) {
  // Both folder fields are read-only: a left-button release or Space opens the folder browser and
  // consumes the event, while every other event passes on.
  if (watched == Edit1 || watched == Edit2) {
    bool open = false;
    if (e->type() == QEvent::MouseButtonRelease)
      open = static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton;
    else if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(e)->key();
      open = key == Qt::Key_Space;
    }
    if (open) {
      if (watched == Edit1)
        Edit1Click();
      else
        Edit2Click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TForm3::FormShow() {
  ComboBox1Change();
  ComboBox2Change();
}

void TForm3::ComboBox1Change() {
  languageChanged(ComboBox1, Label4);
}

void TForm3::ComboBox2Change() {
  languageChanged(ComboBox2, Label5);
}

void TForm3::languageChanged(QComboBox *combo, QLabel *label) {
  // The codepage is looked up under '_' plus the lower-cased language name, and the label shows
  // its s field in brackets.
  const rCodepage page = getCodepage(u'_' + ansiLowerCase(combo->currentText()), codepageList, false);
  label->setText(QStringLiteral("[%1]").arg(page.s));
  // Both lists hold the same names, so equal indexes mean the same language. For example, english
  // to english leaves the rebuild box unchecked and disabled. A differing pair checks it only on
  // first launch or when the pair differs from the settings.
  const bool differ = ComboBox1->currentIndex() != ComboBox2->currentIndex();
  CheckBox1->setChecked(differ && (isFirstLaunch || langChanged()));
  CheckBox1->setEnabled(differ);
  refreshReport();
}

void TForm3::Edit1Click() {
  // The current path is the browser's start point, and its result replaces the text; the report is
  // rebuilt because it depends on this folder.
  Edit1->setText(browseFolder(getRes(QStringLiteral("Dia_chooseStringDir")), Edit1->text()));
  refreshReport();
}

void TForm3::Edit2Click() {
  // Nothing happens while the backup-folder field is off.
  if (Edit2->isEnabled())
    Edit2->setText(browseFolder(getRes(QStringLiteral("Dia_chooseBackupDir")), Edit2->text()));
}

void TForm3::CheckBoxOptBackupClick() {
  validEspBackupFolder(CheckBoxOptBackup->isChecked());
}

void TForm3::validEspBackupFolder(bool b) {
  // Turning backup off also clears the folder choice, so the folder field is enabled only when
  // both boxes are checked.
  CheckBoxOptFolder->setEnabled(b);
  if (!b)
    CheckBoxOptFolder->setChecked(false);
  Edit2->setEnabled(b && CheckBoxOptFolder->isChecked());
}

QString TForm3::selectedSource() const {
  return ansiLowerCase(ComboBox1->currentText());
}

QString TForm3::selectedDest() const {
  return ansiLowerCase(ComboBox2->currentText());
}

bool TForm3::langChanged() const {
  // Both sides are lower-cased, so a difference in case alone is not a change.
  return selectedSource() != ansiLowerCase(sourceLang) || selectedDest() != ansiLowerCase(destLang);
}

void TForm3::refreshReport() {
  memo1->clear();
  // The memo and lineArray are cleared together, keeping entry n-1 of lineArray paired with block
  // n of the memo.
  lineArray.clear();
  const tCacheReport report =
      ::refreshReport(selectedSource(), selectedDest(), Edit1->text(), vocabularyList);
  for (const rReportLine &line : report)
    addReportLine(line.text, line.kind);
  memo1->moveCursor(QTextCursor::Start);
}

void TForm3::addReportLine(const QString &text, int kind) {
  const QColor color = kind == reportMissing    ? missingColor
                       : kind == reportComplete ? completeColor
                                                : memo1->palette().color(QPalette::Base);
  QTextCursor cursor(memo1->document());
  cursor.movePosition(QTextCursor::End);
  // The empty document already has the block the first line goes into.
  if (!lineArray.isEmpty())
    cursor.insertBlock();
  QTextBlockFormat format;
  // Only missing and complete lines get a background; the others get a plain format, so they do
  // not inherit one from the block before.
  if (kind == reportMissing || kind == reportComplete)
    format.setBackground(color);
  cursor.setBlockFormat(format);
  cursor.insertText(text);
  lineArray << color;
}

QColor TForm3::memo1SpecialLineColors(int n) const {
  if (n >= 1 && n <= lineArray.size())
    return lineArray.at(n - 1);
  return memo1->palette().color(QPalette::Base);
}

void TForm3::done(int r) {
  // Set here so it holds for Ok, Cancel and Escape alike, though the run reads it only after Ok.
  doReload = langChanged() || CheckBox1->isChecked();
  QDialog::done(r);
}

// ---- the run ---------------------------------------------------------------------------

void runOptionsDialog(QWidget *owner, tLangSwitchHooks &hooks) {
  // A cancelled save question ends the run before any dialog is built and skips the status update
  // at the end.
  if (!hooks.askSaveIfModified())
    return;

  TForm3 dialog(owner);
  const QStringList names = codepageLanguages();
  const int srcIndex = int(names.indexOf(ansiLowerCase(sourceLang)));
  const int dstIndex = int(names.indexOf(ansiLowerCase(destLang)));
  // A settings language missing from codepage.txt gives -1; the error is shown and no settings are
  // touched.
  if (srcIndex < 0 || dstIndex < 0) {
    host().showDialog(getRes(QStringLiteral("Ask_ErrorLangFile")), mbOk, 0);
    return;
  }
  {
    // The lists announce their changes once the dialog shows, not while they fill.
    const QSignalBlocker b1(dialog.ComboBox1);
    const QSignalBlocker b2(dialog.ComboBox2);
    dialog.ComboBox1->clear();
    dialog.ComboBox2->clear();
    dialog.ComboBox1->addItems(names);
    dialog.ComboBox2->addItems(names);
    dialog.ComboBox1->setCurrentIndex(srcIndex);
    dialog.ComboBox2->setCurrentIndex(dstIndex);
  }
  // From here on, settings are copied into widgets; signals are live again, so the backup box's
  // toggle already runs its handler.
  dialog.UpDown1->setValue(vkbBackupCount);
  dialog.CheckBoxOptSound->setChecked(authSound);
  dialog.Edit1->setText(stringsFolder);
  dialog.Edit2->setText(espBackupFolder);
  dialog.CheckBox2->setChecked(optAutoSelectField);
  dialog.CheckBoxOptBackup->setChecked(espBackupOptSimple);
  dialog.validEspBackupFolder(espBackupOptSimple);
  // The folder box is set after its enable state, and its own toggle reruns the handler so the
  // folder field follows it.
  dialog.CheckBoxOptFolder->setChecked(espBackupOptSimple && espBackupOptFolder);
  dialog.CheckBox3->setChecked(useAddonHash);
  dialog.CheckBox4->setChecked(expertMode);
  // Expert mode cannot be changed on first launch.
  dialog.CheckBox4->setEnabled(!isFirstLaunch);

  if (hooks.execDialog(dialog) == QDialog::Accepted) {
    isFirstLaunch = false;
    vkbBackupCount = dialog.UpDown1->value();
    authSound = dialog.CheckBoxOptSound->isChecked();
    // The string-table open dialog follows the game's folder until a table is opened from
    // a folder of its own.
    if (stringAddonFolder.isEmpty() || stringAddonFolder == stringsFolder)
      stringAddonFolder = dialog.Edit1->text();
    stringsFolder = dialog.Edit1->text();
    espBackupFolder = dialog.Edit2->text();
    espBackupOptSimple = dialog.CheckBoxOptBackup->isChecked();
    espBackupOptFolder = espBackupOptSimple && dialog.CheckBoxOptFolder->isChecked();
    optAutoSelectField = dialog.CheckBox2->isChecked();
    expertMode = dialog.CheckBox4->isChecked();
    useAddonHash = dialog.CheckBox3->isChecked();
    uiLang =
        dialog.ComboBox3->currentIndex() >= 0 ? dialog.ComboBox3->currentText() : QStringLiteral("English");

    bool reload = dialog.doReload;
    // Only a pair switch that would unload something asks first; No keeps the other options
    // applied but leaves the pair as it was.
    if (reload && languageSwitchUnloads())
      reload = host().showDialog(getRes(QStringLiteral("Ask_LangUnload")), mbYes | mbNo, 0) == mrYes;
    if (reload) {
      // Everything is closed before the pair changes, so the cache rebuild and the tree listing
      // both work on the new pair.
      hooks.closeAll();
      sourceLang = dialog.selectedSource();
      destLang = dialog.selectedDest();
      if (dialog.CheckBox1->isChecked())
        hooks.rebuildCaches();
      hooks.refreshVocabTree();
    }
  }
  // Runs after Cancel too, but not after the early returns above.
  hooks.updateStatusLanguages();
}
