#pragma once
// The window's tree models keep their column titles themselves, so the language switch can
// rename them through setHeaderData like any header.
#include <QAbstractItemModel>
#include <QStringList>
#include <QVariant>

// Stores the title of a horizontal section and tells the views; false (nothing changed) for
// another orientation, a section out of range or a role other than display or edit.
inline bool setColumnTitle(QAbstractItemModel &model, QStringList &titles, int section,
                           Qt::Orientation orientation, const QVariant &value, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= titles.size() ||
      (role != Qt::DisplayRole && role != Qt::EditRole))
    return false;
  titles[section] = value.toString();
  emit model.headerDataChanged(orientation, section, section);
  return true;
}
