/*
 * Presents the visible nodes of the plugin tree to Qt views as a one-column tree. rebuild() walks
 * the tree once and records two things: each node's visible children in order (m_children) and
 * each visible node's row among them (m_row). index, parent and rowCount then answer only from
 * those two maps, with the tree's root standing for the invalid index. Each index carries its
 * tEspNode as internal pointer, and data() fills text, font and colour through the two free
 * helpers.
 */
#include "gamedata/view/Lexm_espTreeModel.h"

#include <QColor>
#include <QFont>

QString espTreeGetText(const tEspNode &node) {
  if (const trecord *r = node.record())
    return r->getStringName();
  if (const tGrup *g = node.grup())
    return g->getname();
  return QString();
}

bool espTreePaintText(const tEspNode &node, QFont &font, QColor &color) {
  const trecord *r = node.record();
  const tGrup *g = node.grup();
  // A node is styled when it is a record with rawRec set or a group whose grupString is unset; any
  // other node falls through, and the view keeps its own font and colour.
  if (!(r && r->rawRec) && !(g && !g->grupString))
    return false;
  font.setItalic(true);
  color = QColor(0xC0, 0xC0, 0xC0);
  return true;
}

tEspTreeModel::tEspTreeModel(const tEspTree &tree, QObject *parent)
    : QAbstractItemModel(parent), m_tree(tree) {}

void tEspTreeModel::rebuild() {
  beginResetModel();
  m_children.clear();
  m_row.clear();
  // Iterative, parents before children: every shown node's shown children are listed.
  std::vector<const tEspNode *> pending{&m_tree.root};
  while (!pending.empty()) {
    const tEspNode *n = pending.back();
    pending.pop_back();
    std::vector<tEspNode *> shown;
    for (const auto &c : n->children)
      if (c->visible) {
        m_row.emplace(c.get(), int(shown.size()));
        shown.push_back(c.get());
        if (!c->children.empty())
          pending.push_back(c.get());
      }
    // A node with no shown children gets no entry, so shownChildren returns null and rowCount
    // gives 0 for it.
    if (!shown.empty())
      m_children.emplace(n, std::move(shown));
  }
  endResetModel();
}

void tEspTreeModel::release() {
  beginResetModel();
  m_children.clear();
  m_row.clear();
  endResetModel();
}

const std::vector<tEspNode *> *tEspTreeModel::shownChildren(const tEspNode *parent) const {
  const auto it = m_children.find(parent);
  return it == m_children.end() ? nullptr : &it->second;
}

tEspNode *tEspTreeModel::node(const QModelIndex &index) const {
  return index.isValid() && index.model() == this ? static_cast<tEspNode *>(index.internalPointer())
                                                  : nullptr;
}

QModelIndex tEspTreeModel::indexOf(const tEspNode *n) const {
  const auto it = n ? m_row.find(n) : m_row.end();
  return it == m_row.end() ? QModelIndex() : createIndex(it->second, 0, const_cast<tEspNode *>(n));
}

QModelIndex tEspTreeModel::index(int row, int column, const QModelIndex &parent) const {
  const tEspNode *p = parent.isValid() ? node(parent) : &m_tree.root;
  const std::vector<tEspNode *> *kids = p ? shownChildren(p) : nullptr;
  if (!kids || column != 0 || row < 0 || row >= int(kids->size()))
    return QModelIndex();
  return createIndex(row, 0, (*kids)[size_t(row)]);
}

QModelIndex tEspTreeModel::parent(const QModelIndex &child) const {
  const tEspNode *n = node(child);
  // Top-level nodes hang under the root, which views see as the invalid index.
  if (!n || !n->parent || n->parent == &m_tree.root)
    return QModelIndex();
  return indexOf(n->parent);
}

int tEspTreeModel::rowCount(const QModelIndex &parent) const {
  // Only column 0 has children.
  if (parent.column() > 0)
    return 0;
  const tEspNode *p = parent.isValid() ? node(parent) : &m_tree.root;
  const std::vector<tEspNode *> *kids = p ? shownChildren(p) : nullptr;
  return kids ? int(kids->size()) : 0;
}

int tEspTreeModel::columnCount(const QModelIndex &) const {
  return 1;
}

QVariant tEspTreeModel::data(const QModelIndex &index, int role) const {
  const tEspNode *n = node(index);
  if (!n)
    return QVariant();
  switch (role) {
  case Qt::DisplayRole:
    return espTreeGetText(*n);
  case Qt::FontRole:
  case Qt::ForegroundRole: {
    QFont font;
    QColor color;
    if (!espTreePaintText(*n, font, color))
      return QVariant();
    return role == Qt::FontRole ? QVariant(font) : QVariant(color);
  }
  default:
    return QVariant();
  }
}
