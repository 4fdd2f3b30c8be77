#pragma once
// The model behind the plugin tree page: the nodes of the loaded plugin's tree that are not
// hidden, a record showing its signature, EDID and form ID, a group its type and label.
// The model reads the tree only through a row index it builds on rebuild(), and drops that
// index (release()) before the tree's nodes are freed, so a view that asks while a load or
// a clear runs never reaches a freed node.
#include "gamedata/Lexm_espRecord.h"

#include <QAbstractItemModel>
#include <unordered_map>
#include <vector>

class QColor;
class QFont;

// The text of a plugin-tree node: a record's getStringName, a group's getname.
QString espTreeGetText(const tEspNode &node);
// Raw records and groups without translatable records are drawn in italics in 0xC0C0C0;
// false when the node is drawn as usual.
bool espTreePaintText(const tEspNode &node, QFont &font, QColor &color);

class tEspTreeModel : public QAbstractItemModel {
  Q_OBJECT

public:
  explicit tEspTreeModel(const tEspTree &tree, QObject *parent = nullptr);

  // Indexes the tree's shown nodes anew (after a load or a change of visibility).
  void rebuild();
  // Shows nothing and forgets every node: before the tree is freed.
  void release();

  // The node of an index of this model, or null.
  tEspNode *node(const QModelIndex &index) const;
  // The index of a shown node, or invalid.
  QModelIndex indexOf(const tEspNode *node) const;

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
  const std::vector<tEspNode *> *shownChildren(const tEspNode *parent) const;

  const tEspTree &m_tree;
  // Per node with shown children: those children in order. Per shown node: its row.
  std::unordered_map<const tEspNode *, std::vector<tEspNode *>> m_children;
  std::unordered_map<const tEspNode *, int> m_row;
};
