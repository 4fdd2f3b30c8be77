#pragma once
// Translation of a whole window: every caption, menu item, tab, column title and tool hint
// written in the window is a key of the language file.
#include <QString>

class QComboBox;
class QWidget;

// Replaces the key texts of form and of every widget and action inside it by their texts:
// the window title, buttons, labels, check and radio boxes, group boxes, tab texts, action
// (menu item) texts, header titles through the views' models, and tool buttons by their
// tool tip only. The key of each text is remembered on its object, so translating again
// (or after the language changed) starts from the keys, not from the texts.
void translateForm(QWidget *form);

// The text a key gives in a widget: getRes with its CR LF line breaks as plain "\n".
QString widgetText(const QString &key);

// Fills combo with the language folders of resFolder ("common" left out) and selects
// currentLang, compared without regard to ASCII letter case, or else the first language.
void fillLanguageList(const QString &resFolder, const QString &currentLang, QComboBox *combo);
