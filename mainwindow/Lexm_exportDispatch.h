#pragma once
// What the two export commands need besides the window: how a path chosen in the save
// dialog splits into folder and name, and which add-on name a chosen string-table file
// stands for.
#include <QString>

// The chosen path up to and including its last separator ("/" or "\"), and the rest.
QString chosenFolder(const QString &path);
QString chosenName(const QString &path);
// The add-on name of a name chosen for exporting string tables: a table extension typed or
// picked with the name goes, and so does the destination-language suffix the export adds
// again ("MyMod_french.STRINGS" stands for "MyMod"). Letter case is ignored in both.
QString exportAddonName(const QString &name, const QString &destLanguage);
