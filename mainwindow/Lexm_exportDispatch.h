#pragma once
// What the two export commands need besides the window: how a path chosen in the save
// dialog splits into folder and name, and which add-on name a chosen string-table file
// stands for.
#include <QString>

// The chosen path up to and including its last separator ("/" or "\"), and the rest.
QString chosenFolder(const QString &path);
QString chosenName(const QString &path);
// The add-on name of a name chosen for exporting string tables: a table extension typed or
// picked with the name goes, and so does a language suffix, destination or source ("MyMod_
// french.STRINGS" and "MyMod_english.STRINGS" stand for "MyMod": the export adds the
// destination again). Letter case is ignored in both.
QString exportAddonName(const QString &name, const QString &destLanguage, const QString &sourceLanguage);
// The add-on name of a name chosen for exporting an MCM file: ".txt" goes when it is there,
// and so does a language suffix as for string tables, with or without ".txt"
// ("Campfire_french.txt" and "Campfire_french" stand for "Campfire").
QString mcmExportAddonName(const QString &name, const QString &destLanguage, const QString &sourceLanguage);
// The name the save dialog proposes for string tables: the add-on name whole, but without a
// plugin's extension (a localized plugin's name). A dot inside an add-on name is part of it
// ("Lanterns of Hale v8.1").
QString exportProposedName(const QString &addon);
