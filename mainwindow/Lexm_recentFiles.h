#pragma once
// The list of recently loaded files behind the File menu's "Recent_files" submenu: full
// paths, most recent first, one entry per file whatever the letter case it was given in.
#include <QString>
#include <QStringList>

// Drops every entry equal to fileName after lower-casing, then puts fileName first.
void addRecentEntry(QStringList &recent, const QString &fileName);
// Drops every entry equal to fileName after lower-casing.
void removeRecentEntry(QStringList &recent, const QString &fileName);
// The caption of a recent-file item: the file's name without its folder, with "&" doubled
// so that the menu shows it instead of taking it for a shortcut mark.
QString recentItemCaption(const QString &path);
// The captions of the whole list, one per entry: the file's name, and where other entries
// have the same name (ignoring case), as many of the folder's last components as tell them
// all apart, "MyMod.esp (ModA/Data)".
QStringList recentItemCaptions(const QStringList &recent);
