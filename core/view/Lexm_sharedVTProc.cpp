/*
 * Gives a string list's tree a fixed font family and its first column's width.
 */
#include "core/view/Lexm_sharedVTProc.h"

#include <QFont>
#include <QHeaderView>
#include <QTreeView>

void vtInitTree(QTreeView *tree)
{
  QFont f = tree->font();
  f.setFamily(QStringLiteral("Tahoma"));
  tree->setFont(f);
  if (tree->header()->count() > 0)
    tree->header()->resizeSection(0, 85);
}
