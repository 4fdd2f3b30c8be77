/*
 * Builds titled boxes of radio buttons whose ids are their positions, and checks a button by id,
 * or clears every button when no button has that id.
 */
#include "core/view/Lexm_radioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

QGroupBox *newRadioGroup(const char *objectName, const char *title, std::span<const char *const> keys,
                         QButtonGroup *group, std::span<QRadioButton *> items, QWidget *parent) {
  auto *box = new QGroupBox(QLatin1String(title), parent);
  box->setObjectName(QLatin1String(objectName));
  auto *column = new QVBoxLayout(box);
  // The loop stops at the shorter span, so surplus keys or item slots are left untouched.
  for (size_t i = 0; i < keys.size() && i < items.size(); ++i) {
    items[i] = new QRadioButton(QLatin1String(keys[i]), box);
    items[i]->setObjectName(QLatin1String(keys[i]));
    group->addButton(items[i], int(i));
    column->addWidget(items[i]);
  }
  return box;
}

void checkRadioItem(QButtonGroup *group, int id) {
  if (QAbstractButton *b = group->button(id)) {
    b->setChecked(true);
    return;
  }
  // An exclusive group will not uncheck its last checked button.
  group->setExclusive(false);
  for (QAbstractButton *b : group->buttons())
    b->setChecked(false);
  group->setExclusive(true);
}
