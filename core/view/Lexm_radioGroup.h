#pragma once
// A radio group as the dialogs use it: a titled box of radio buttons numbered from 0, one of
// them checked, or none when the stored index names no item.
#include <span>

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QWidget;

// A box named objectName with the title key and one radio button per key (the key is its
// text and object name), added to group with ids 0, 1, ...; the buttons go into items.
QGroupBox *newRadioGroup(const char *objectName, const char *title, std::span<const char *const> keys,
                         QButtonGroup *group, std::span<QRadioButton *> items, QWidget *parent);

// Checks the button with the id; an id no button has leaves none checked.
void checkRadioItem(QButtonGroup *group, int id);
