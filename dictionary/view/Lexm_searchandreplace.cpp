/*
 * Builds the search-and-replace dialog and carries its settings in and out: setSearchData fills
 * the radio groups, the two texts and the case box from an rSearchData, and searchData reads them
 * back. Each time the program shows the dialog, FormShow fills the search box's list with the
 * words of skSource's source, so skSource is set before showing. Each edit of the search text
 * rebuilds the replacement's offers from the word statistics. Both refills keep whatever is typed
 * in the box.
 */
#include "dictionary/view/Lexm_searchandreplace.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_wordStats.h"
#include "core/view/Lexm_radioGroup.h"
#include "core/view/Lexm_translateForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The resource keys newRadioGroup is given for the four scope buttons and the two method buttons,
// in the order the buttons appear.
constexpr const char *scopeKeys[4] = {"StringsAll", "StringNoVal", "StringNoLD", "StringSel"};
constexpr const char *methodKeys[2] = {"searchinSource", "searchindest"};

// An editable combo for either of the dialog's two texts, named name so translateForm and the
// object tree can find it.
QComboBox *textBox(const char *name, QWidget *parent) {
  auto *c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setEditable(true);
  // The lists only offer texts; what is typed is never added to them.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMinimumWidth(360);
  return c;
}

// Refills combo's list without touching the text being typed in it (an editable combo
// would otherwise take the first item as its text).
void setItemsKeepingText(QComboBox *combo, const QStringList &items) {
  // Read before clear, because clearing an editable combo also empties its edit text.
  const QString text = combo->currentText();
  // For ComboBox1 this keeps editTextChanged, and so ComboBox1Change, from running while its list
  // is rebuilt.
  const QSignalBlocker block(combo);
  combo->clear();
  combo->addItems(items);
  // No item is current, so the typed text put back below is not replaced by an item's.
  combo->setCurrentIndex(-1);
  combo->setEditText(text);
}

} // namespace

TForm4::TForm4(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Form4"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  setWindowTitle(QStringLiteral("Searchandreplace"));

  Label1 = new QLabel(QStringLiteral("Search"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  ComboBox1 = textBox("ComboBox1", this);
  Label1->setBuddy(ComboBox1);
  Label2 = new QLabel(QStringLiteral("Replace"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  ComboBox2 = textBox("ComboBox2", this);
  Label2->setBuddy(ComboBox2);

  scopeGroup = new QButtonGroup(this);
  RadioGroup1 = newRadioGroup("RadioGroup1", "searchRepIn", scopeKeys, scopeGroup, scopeItems, this);
  methodGroup = new QButtonGroup(this);
  RadioGroup2 = newRadioGroup("RadioGroup2", "search_Method", methodKeys, methodGroup, methodItems, this);
  CheckBox1 = new QCheckBox(QStringLiteral("Case_sensitive"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button2->setObjectName(QStringLiteral("Button2"));

  auto *texts = new QGridLayout;
  texts->addWidget(Label1, 0, 0);
  texts->addWidget(ComboBox1, 0, 1);
  texts->addWidget(Label2, 1, 0);
  texts->addWidget(ComboBox2, 1, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(CheckBox1);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(texts);
  layout->addWidget(RadioGroup1);
  layout->addWidget(RadioGroup2);
  layout->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // Only the search box is watched; the replacement box's own edits change no list.
  connect(ComboBox1, &QComboBox::editTextChanged, this, &TForm4::ComboBox1Change);

  FormCreate();
  // Set once the texts are translated; the dialog then keeps its layout's size and cannot be
  // resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm4::FormCreate() {
  translateForm(this);
}

void TForm4::setSearchData(const rSearchData &data) {
  checkRadioItem(scopeGroup, data.mode1);
  checkRadioItem(methodGroup, data.mode2);
  ComboBox1->setEditText(data.s1);
  ComboBox2->setEditText(data.s2);
  CheckBox1->setChecked(data.caseSensitive);
}

rSearchData TForm4::searchData() const {
  rSearchData d;
  d.s2 = ComboBox2->currentText();
  d.mode1 = scopeGroup->checkedId();
  d.mode2 = methodGroup->checkedId();
  d.caseSensitive = CheckBox1->isChecked();
  // Placed after caseSensitive is read, because whether the search text is lower-cased depends on
  // it.
  d.s1 = lowerIf(ComboBox1->currentText(), !d.caseSensitive);
  return d;
}

void TForm4::ComboBox1Change() {
  // The replacement's present offers are handed to suggestWords, which changes them in place.
  QStringList items;
  for (int i = 0; i < ComboBox2->count(); ++i)
    items << ComboBox2->itemText(i);
  // A search text too short to look up leaves the offers as they were.
  suggestWords(items, ComboBox1->currentText(), 5);
  setItemsKeepingText(ComboBox2, items);
}

void TForm4::FormShow() {
  // With no focused string, the search box keeps the list it already had.
  if (!skSource)
    return;
  QStringList words;
  listWords(words, skSource->gS, 12);
  // listWords gives them in the order a sorted list keeps.
  setItemsKeepingText(ComboBox1, words);
}

void TForm4::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // Only shows the program asks for (show or exec) refill the list, not ones the window system
  // sends, such as restoring a minimized window.
  if (!e->spontaneous())
    FormShow();
}
