#pragma once
// The model behind every list of string entries. Rows are TNodeData values in one vector
// (never an object per row), and a row's handle is its address there; child rows (fields
// sharing a string ID) sit in a second vector. Per-row extras (child ranges, shown flags)
// live in side vectors that exist only once something needs them, so a fill writes eight
// bytes per row.
// Visibility is kept here as an index vector over the rows in their current order, so a
// filter pass is one walk and one reset, and sorting permutes that order, not the rows.
#include "core/view/Lexm_treeProcs.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <vector>

class tStringTreeModel : public QAbstractItemModel {
  Q_OBJECT

public:
  explicit tStringTreeModel(const tVtListOptions &options = tVtListOptions(), QObject *parent = nullptr);

  const tVtListOptions &options() const { return m_options; }
  void setOptions(const tVtListOptions &options);
  // A list whose IDs sort as numbers in every mode; the others sort them as the mode says
  // (vtIdAsText) when they are filled again.
  void setIdsAsNumbers(bool on) { m_idsAsNumbers = on; }

  // ---- filling -----------------------------------------------------------------------
  // The rows of a loaded table in list order, each entry's pNode bound to its row; an entry
  // flagged toLocalizedSharedID gets the entries of sharedIdList (sorted by ID) with its ID
  // as child rows. A sort column chosen earlier sorts the new rows at once.
  void fill(const tSkyStrList &entries, const tSkyStrList *sharedIdList);
  // Rows of entries that belong to another list (candidates, search results): their pNode
  // is left alone.
  void setEntries(const tSkyStrRefs &entries);
  // Drops every row without touching the entries, which may already be freed.
  void clear();

  // ---- rows --------------------------------------------------------------------------
  qsizetype entryCount() const { return qsizetype(m_rows.size()); }
  qsizetype shownCount() const;
  qsizetype childRowCount() const { return qsizetype(m_children.size()); }
  bool hasChildRows() const { return !m_children.empty(); }
  // The entry of the row; for a child row its own entry.
  tSkyStr *entry(const QModelIndex &index) const;
  bool isChild(const QModelIndex &index) const { return index.isValid() && index.internalId() != 0; }
  // The row itself, or its parent for a child row (vtRecordNode).
  QModelIndex recordNode(const QModelIndex &index) const;
  // The row's handle: the address of its TNodeData, which is what pNode and hintNode hold.
  tTreeNode nodeOf(const QModelIndex &index) const;
  // The shown row of a handle of this model; invalid for a hidden row or a foreign handle.
  QModelIndex indexOfNode(tTreeNode node, int column = 0) const;
  // Whether the handle points at a row of this model, shown or not.
  bool ownsNode(tTreeNode node) const;
  // The entries of the top-level rows in their current order, shown or not.
  tSkyStr *entryInOrder(qsizetype k) const { return m_rows[size_t(storageInOrder(k))].s; }
  bool isShownInOrder(qsizetype k) const { return isShownRow(storageInOrder(k)); }

  // ---- visibility --------------------------------------------------------------------
  // Walks the top-level rows in their current order; shownOf(entry) says whether each one
  // is shown. One reset for the whole pass. Returns the number of shown rows.
  template <typename F> qsizetype setVisibility(F &&shownOf);

  // ---- sorting -----------------------------------------------------------------------
  int sortColumn() const { return m_sortColumn; }
  Qt::SortOrder sortOrder() const { return m_sortOrder; }
  // A header click: only the left button sorts; the sort column's second click toggles.
  // Returns whether it sorted.
  bool headerClick(Qt::MouseButton button, int column, bool idAsText);
  void sortBy(int column, Qt::SortOrder order, bool idAsText);
  void sort(int column, Qt::SortOrder order) override;
  // altColor of every top-level row by the count of shown rows before and at it.
  void restripe();

  // ---- QAbstractItemModel ------------------------------------------------------------
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                     int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  // The row height of a row: by the source's length for top-level rows. Computed from the
  // length when asked, which costs no more than a stored height and keeps the fill lean.
  int rowHeight(const QModelIndex &index) const;

private:
  struct tChildRow {
    TNodeData nd; // first, so that the child row's handle is its address
    qint32 parent = 0;
  };
  struct tChildRange {
    qint32 first = 0;
    qint32 count = 0;
  };

  // Storage index of the k-th top-level row in the current order, and of the r-th shown row.
  qint32 storageInOrder(qsizetype k) const { return m_order.empty() ? qint32(k) : m_order[size_t(k)]; }
  qint32 storageAt(int row) const { return m_pristine ? row : m_visible[size_t(row)]; }
  qint32 shownPos(qint32 storage) const { return m_pristine ? storage : m_visPos[size_t(storage)]; }
  const TNodeData *nodeData(const QModelIndex &index) const;
  bool isShownRow(qint32 storage) const { return m_shown.empty() || m_shown[size_t(storage)] != 0; }
  tChildRange childRange(qint32 storage) const {
    return m_childRanges.empty() ? tChildRange() : m_childRanges[size_t(storage)];
  }
  void resetRows(bool bindNodes);
  void addSharedIdRows(qint32 parent, tSkyStr *e, const tSkyStrList &sharedIdList);
  void bindChildNodes();
  void rebuildVisible();
  void sortTopRows(int column, Qt::SortOrder order, bool idAsText);
  void sortChildRows(int column, Qt::SortOrder order, bool idAsText);
  void applySort(bool idAsText);
  bool sortsIdAsText() const { return !m_idsAsNumbers && vtIdAsText(); }

  tVtListOptions m_options;
  std::vector<TNodeData> m_rows;
  std::vector<tChildRow> m_children;
  std::vector<tChildRange> m_childRanges; // by storage index; empty when no row has children
  std::vector<quint8> m_shown;            // by storage index; empty when every row is shown
  std::vector<qint32> m_order;            // storage indexes in sort order; empty: list order
  std::vector<qint32> m_visible;          // storage indexes of the shown rows, in order
  std::vector<qint32> m_visPos;           // storage index -> shown row, -1 when hidden
  bool m_pristine = true;                 // list order, every row shown: the three vectors unused
  bool m_bindNodes = false;
  bool m_idsAsNumbers = false;
  int m_sortColumn = -1;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
  QStringList m_titles;
};

template <typename F> qsizetype tStringTreeModel::setVisibility(F &&shownOf) {
  beginResetModel();
  const qsizetype n = qsizetype(m_rows.size());
  m_visible.clear();
  m_visible.reserve(size_t(n));
  m_visPos.assign(size_t(n), -1);
  m_shown.resize(size_t(n));
  for (qsizetype k = 0; k < n; ++k) {
    const qint32 s = storageInOrder(k);
    const bool shown = shownOf(*m_rows[size_t(s)].s);
    m_shown[size_t(s)] = shown;
    if (shown) {
      m_visPos[size_t(s)] = qint32(m_visible.size());
      m_visible.push_back(s);
    }
  }
  m_pristine = false;
  endResetModel();
  return qsizetype(m_visible.size());
}
