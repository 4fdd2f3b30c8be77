/*
 * Builds a modal dialog with a four-item OverWrite radio group above Cancel and Ok.
 * askCompareOverwrite drives it: it presets the check from compareOverwriteIndex and runs the
 * dialog. Only on Ok does it store the checked index back and turn it into a string filter with
 * stringFilterFor.
 */
#include "gamedata/view/Lexm_EspCompareOpts.h"

#include "core/Lexm_globals.h"
#include "core/view/Lexm_radioGroup.h"
#include "core/view/Lexm_translateForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr const char *itemKeys[4] = {"overwrite_All", "overwrite_NoTrans", "overwrite_NoValid",
                                     "overwrite_Selection"};

} // namespace

TForm6::TForm6(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Form6"));
  // Only the title hint is kept, so the title bar shows no close, minimize or maximize buttons,
  // and the dialog ends through Cancel, Ok or Esc.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  setWindowTitle(QStringLiteral("Esp Compare:"));

  group = new QButtonGroup(this);
  RadioGroup1 = newRadioGroup("RadioGroup1", "OverWrite", itemKeys, group, items, this);
  // Item 1 stays checked unless a caller presets another, as askCompareOverwrite does.
  setItemIndex(1);

  Button1 = new QPushButton(QStringLiteral("Cancel"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStringLiteral("Ok"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setDefault(true);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(RadioGroup1);
  layout->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
  // Runs last so the translation reaches every widget created above.
  FormCreate();
}

void TForm6::FormCreate() {
  translateForm(this);
}

int TForm6::itemIndex() const {
  return group->checkedId();
}

void TForm6::setItemIndex(int index) {
  // An index no item has: none checked, as a radio group shows it.
  checkRadioItem(group, index);
}

bool askCompareOverwrite(QWidget *owner, tStringFilter &filter) {
  TForm6 form(owner);
  form.setItemIndex(compareOverwriteIndex);
  if (form.exec() != QDialog::Accepted)
    return false;
  compareOverwriteIndex = form.itemIndex();
  filter = stringFilterFor(compareOverwriteIndex);
  return true;
}
