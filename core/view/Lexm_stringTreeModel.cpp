/*
 * Keeps a string list's rows as a Qt item model: top-level rows are TNodeData values in one
 * vector, child rows that share an entry's ID sit in a second, and a row's handle is its element's
 * address. fill or setEntries rebuilds the rows inside a model reset; after that, sorting permutes
 * a side vector of storage indexes and visibility builds shown-row vectors from that order, so the
 * rows never move. Indexes carry 0 as internal ID for top-level rows and the parent's storage
 * index plus one for child rows. While m_pristine holds, storage index, order and shown row
 * coincide and the side vectors stay unused.
 */
#include "core/view/Lexm_stringTreeModel.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_text.h"
#include "core/view/Lexm_columnTitles.h"

#include <QSize>
#include <algorithm>
#include <cstddef>
#include <numeric>

namespace {

// A stable bottom-up merge sort of index vectors. Every loop is bounded by the ranges, so a
// comparison that is not a strict weak order (the EDID comparison calls every entry without
// a record equal to all others) still ends in a permutation instead of running off the end.
template <typename Less> void stableMergeSort(std::vector<qint32> &v, Less less) {
  const size_t n = v.size();
  if (n < 2)
    return;
  std::vector<qint32> buf(n);
  // Each pass merges neighbouring runs of width elements into buf, then swaps buf in; n = 5 runs
  // passes of width 1, 2 and 4, the last merging [0,4) with [4,5). On a tie the left element goes
  // first, which keeps the sort stable.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n);
      const size_t hi = std::min(lo + 2 * width, n);
      size_t i = lo;
      size_t j = mid;
      size_t k = lo;
      while (i < mid && j < hi)
        buf[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid)
        buf[k++] = v[i++];
      while (j < hi)
        buf[k++] = v[j++];
    }
    v.swap(buf);
  }
}

// One 16-pixel step per full hundred characters, at most five: 250 characters give
// vtDefaultRowHeight + 32, and 500 or more give + 80.
quint8 heightForLength(qsizetype n) {
  // vtHeightForText with k = 1, without a branch: the length comes from a cache miss, and a
  // mispredicted branch on it would stall the loads of the entries that follow.
  const qsizetype steps = std::min<qsizetype>(n / 100, 5);
  return quint8(vtDefaultRowHeight + 16 * steps);
}

// The titles a new model starts with; setHeaderData may replace them.
const QStringList defaultTitles = {QStringLiteral("ID"), QStringLiteral("Original"),
                                   QStringLiteral("Translated"), QStringLiteral("LD"),
                                   QStringLiteral("EDID")};

} // namespace

tStringTreeModel::tStringTreeModel(const tVtListOptions &options, QObject *parent)
    : QAbstractItemModel(parent), m_options(options), m_titles(defaultTitles) {
  // indexOfNode and ownsNode treat a child row's handle as the address of its tChildRow, which
  // holds only while nd is the first member.
  static_assert(offsetof(tChildRow, nd) == 0, "a child row's handle is its address");
}

void tStringTreeModel::setOptions(const tVtListOptions &options) {
  m_options = options;
  // Options change how cells read, so the whole block of top-level rows and columns is reported
  // changed.
  if (!m_rows.empty())
    emit dataChanged(index(0, 0), index(rowCount() - 1, vtColumnCount - 1));
}

// ---- filling ---------------------------------------------------------------------------

void tStringTreeModel::fill(const tSkyStrList &entries, const tSkyStrList *sharedIdList) {
  beginResetModel();
  // hintNode may point into the vectors about to be cleared, so it is dropped before they are.
  if (ownsNode(hintNode))
    hintNode = nullptr;
  // true: this model binds its entries' pNode, so child rows are bound too, and a later child sort
  // rebinds them.
  resetRows(true);
  // Reserved up front: each entry's pNode points into this vector.
  m_rows.reserve(entries.size());
  // Nothing of the entry is read here but what the handle needs: the flags sit on another
  // cache line and are read only when some entry can have child rows at all.
  if (sharedIdList && !sharedIdList->empty()) {
    // One range per entry by storage index; an entry without matches keeps count 0.
    m_childRanges.assign(entries.size(), tChildRange());
    for (const std::unique_ptr<tSkyStr> &up : entries) {
      tSkyStr *e = up.get();
      e->pNode = &m_rows.emplace_back(e);
      if (e->sInternalparams.contains(sStrInternalParam::toLocalizedSharedID))
        addSharedIdRows(qint32(m_rows.size() - 1), e, *sharedIdList);
    }
    // With no child rows at all the ranges go, so childRange returns the empty default without
    // indexing.
    if (m_children.empty())
      m_childRanges.clear();
  } else {
    for (const std::unique_ptr<tSkyStr> &up : entries)
      up->pNode = &m_rows.emplace_back(up.get());
  }
  // Called only after every child is pushed, so the addresses handed to pNode stay valid.
  bindChildNodes();
  if (m_sortColumn >= 0)
    applySort(sortsIdAsText());
  endResetModel();
}

void tStringTreeModel::setEntries(const tSkyStrRefs &entries) {
  beginResetModel();
  if (ownsNode(hintNode))
    hintNode = nullptr;
  // false: these entries' pNode belongs to their own list, so neither this fill nor a later child
  // sort writes it.
  resetRows(false);
  m_rows.reserve(entries.size());
  for (tSkyStr *e : entries)
    m_rows.emplace_back(e);
  if (m_sortColumn >= 0)
    applySort(sortsIdAsText());
  endResetModel();
}

void tStringTreeModel::clear() {
  beginResetModel();
  if (ownsNode(hintNode))
    hintNode = nullptr;
  // Keeps the binding mode of the previous fill; the entries themselves are never read.
  resetRows(m_bindNodes);
  // Only clear gives the memory back; the other resets keep capacity for the next fill.
  m_rows.shrink_to_fit();
  m_children.shrink_to_fit();
  endResetModel();
}

void tStringTreeModel::resetRows(bool bindNodes) {
  m_rows.clear();
  m_children.clear();
  m_childRanges.clear();
  m_shown.clear();
  m_order.clear();
  m_visible.clear();
  m_visPos.clear();
  // storageAt, shownPos and storageInOrder map each row to itself again until a sort or a
  // visibility pass.
  m_pristine = true;
  m_bindNodes = bindNodes;
}

void tStringTreeModel::addSharedIdRows(qint32 parent, tSkyStr *e, const tSkyStrList &sharedIdList) {
  qsizetype i = 0;
  // Finds where e's ID starts in the ID-sorted sharedIdList; no match leaves the entry without
  // child rows.
  if (!findSorted(sharedIdList, cmpId, static_cast<const tSkyStr *>(e), i, true))
    return;
  tChildRange &range = m_childRanges[size_t(parent)];
  // The matches are consecutive in the sorted list, so they form one run in m_children: with 3
  // children already stored and 2 matches, first is 3 and count 2.
  range.first = qint32(m_children.size());
  for (; i < qsizetype(sharedIdList.size()) && sharedIdList[size_t(i)]->id == e->id; ++i)
    m_children.push_back(tChildRow{TNodeData(sharedIdList[size_t(i)].get()), parent});
  range.count = qint32(m_children.size()) - range.first;
}

void tStringTreeModel::bindChildNodes() {
  // Only once the child vector has stopped growing do its addresses hold.
  if (!m_bindNodes)
    return;
  for (tChildRow &c : m_children)
    c.nd.s->pNode = &c.nd;
}

// ---- rows ------------------------------------------------------------------------------

qsizetype tStringTreeModel::shownCount() const {
  return m_pristine ? qsizetype(m_rows.size()) : qsizetype(m_visible.size());
}

const TNodeData *tStringTreeModel::nodeData(const QModelIndex &index) const {
  if (!index.isValid() || index.model() != this)
    return nullptr;
  const quintptr id = index.internalId();
  // A top-level index maps its shown row to storage; a child index names its parent's storage
  // index plus one, so the third child of storage row 7 has internal ID 8 and sits at
  // m_children[first + 2].
  if (id == 0) {
    if (index.row() >= shownCount())
      return nullptr;
    return &m_rows[size_t(storageAt(index.row()))];
  }
  const size_t p = size_t(id - 1);
  if (p >= m_rows.size())
    return nullptr;
  const tChildRange range = childRange(qint32(p));
  // The bounds checks make an index from before a reset return null instead of another row.
  if (index.row() >= range.count)
    return nullptr;
  return &m_children[size_t(range.first + index.row())].nd;
}

tSkyStr *tStringTreeModel::entry(const QModelIndex &index) const {
  const TNodeData *nd = nodeData(index);
  return nd ? nd->s : nullptr;
}

QModelIndex tStringTreeModel::recordNode(const QModelIndex &index) const {
  return isChild(index) ? parent(index) : index;
}

tTreeNode tStringTreeModel::nodeOf(const QModelIndex &index) const {
  // The handle type is non-const; the model hands out the address of its own storage.
  return const_cast<TNodeData *>(nodeData(index));
}

bool tStringTreeModel::ownsNode(tTreeNode node) const {
  const auto p = reinterpret_cast<quintptr>(node);
  // A handle belongs here when its address falls inside either vector's bytes; an empty vector
  // spans no bytes.
  const auto inside = [p](const void *data, size_t bytes) {
    const auto base = reinterpret_cast<quintptr>(data);
    return bytes != 0 && p >= base && p < base + bytes;
  };
  return node && (inside(m_rows.data(), m_rows.size() * sizeof(TNodeData)) ||
                  inside(m_children.data(), m_children.size() * sizeof(tChildRow)));
}

QModelIndex tStringTreeModel::indexOfNode(tTreeNode node, int column) const {
  if (!node)
    return QModelIndex();
  const auto p = reinterpret_cast<quintptr>(node);
  if (!m_rows.empty()) {
    const auto base = reinterpret_cast<quintptr>(m_rows.data());
    const quintptr bytes = quintptr(m_rows.size()) * sizeof(TNodeData);
    // The remainder test also rejects an address that lies inside a row but not at its start.
    if (p >= base && p < base + bytes && (p - base) % sizeof(TNodeData) == 0) {
      // A hidden row has shown position -1 and gets no index.
      const qint32 pos = shownPos(qint32((p - base) / sizeof(TNodeData)));
      return pos < 0 ? QModelIndex() : createIndex(pos, column, quintptr(0));
    }
  }
  if (!m_children.empty()) {
    const auto base = reinterpret_cast<quintptr>(m_children.data());
    const quintptr bytes = quintptr(m_children.size()) * sizeof(tChildRow);
    if (p >= base && p < base + bytes && (p - base) % sizeof(tChildRow) == 0) {
      const size_t j = size_t((p - base) / sizeof(tChildRow));
      const qint32 parentRow = m_children[j].parent;
      if (shownPos(parentRow) < 0)
        return QModelIndex();
      // The child's row is its offset inside its parent's range; its internal ID is the parent's
      // storage index plus one.
      return createIndex(int(j) - childRange(parentRow).first, column, quintptr(parentRow) + 1);
    }
  }
  return QModelIndex();
}

int tStringTreeModel::rowHeight(const QModelIndex &index) const {
  // Child rows and rows out of range keep the default height.
  if (!index.isValid() || index.internalId() != 0 || index.row() >= shownCount())
    return vtDefaultRowHeight;
  return heightForLength(m_rows[size_t(storageAt(index.row()))].s->gS.size());
}

// ---- visibility and sorting ------------------------------------------------------------

void tStringTreeModel::rebuildVisible() {
  const size_t n = m_rows.size();
  m_visible.clear();
  m_visible.reserve(n);
  // Every row counts as hidden until the walk finds it shown.
  m_visPos.assign(n, -1);
  // Order [2,0,1] with storage row 0 hidden gives m_visible [2,1] and m_visPos [-1,1,0].
  for (size_t k = 0; k < n; ++k) {
    const qint32 s = storageInOrder(qsizetype(k));
    if (isShownRow(s)) {
      m_visPos[size_t(s)] = qint32(m_visible.size());
      m_visible.push_back(s);
    }
  }
  // Set even when every row is shown, since m_order may no longer be list order.
  m_pristine = false;
}

void tStringTreeModel::restripe() {
  qsizetype count = 0;
  // Hidden rows are written too, with the parity of the shown rows so far: shown, hidden, shown
  // gives counts 1, 1, 2 and altColor true, true, false.
  for (qsizetype k = 0; k < entryCount(); ++k) {
    const qint32 s = storageInOrder(k);
    if (isShownRow(s))
      ++count;
    m_rows[size_t(s)].s->sInternalparams.set(sStrInternalParam::altColor, (count & 1) != 0);
  }
}

bool tStringTreeModel::headerClick(Qt::MouseButton button, int column, bool idAsText) {
  // Any other button or column leaves the order as it is.
  if (button != Qt::LeftButton || column < 0 || column >= vtColumnCount)
    return false;
  Qt::SortOrder order = Qt::AscendingOrder;
  // A new column starts ascending; a second click on an ascending sort column sorts it descending.
  if (column == m_sortColumn)
    order = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  sortBy(column, order, idAsText);
  return true;
}

void tStringTreeModel::sort(int column, Qt::SortOrder order) {
  sortBy(column, order, sortsIdAsText());
}

void tStringTreeModel::sortBy(int column, Qt::SortOrder order, bool idAsText) {
  if (column < 0 || column >= vtColumnCount)
    return;
  m_sortColumn = column;
  m_sortOrder = order;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Selections and the current row are persistent indexes: they follow their rows.
  struct tKeep {
    qint32 top;
    const tSkyStr *child;
  };
  // Top rows are remembered by storage index and children by entry, because a sort changes shown
  // positions and the order inside each child range.
  const QModelIndexList from = persistentIndexList();
  std::vector<tKeep> keep;
  keep.reserve(size_t(from.size()));
  for (const QModelIndex &i : from) {
    if (i.internalId() == 0)
      keep.push_back({i.row() < shownCount() ? storageAt(i.row()) : -1, nullptr});
    else
      keep.push_back({qint32(i.internalId() - 1), entry(i)});
  }

  applySort(idAsText);

  QModelIndexList to;
  to.reserve(from.size());
  for (qsizetype k = 0; k < from.size(); ++k) {
    const tKeep &kp = keep[size_t(k)];
    const int column = from[k].column();
    QModelIndex moved;
    // A row that is hidden after the sort, or a child no longer found in its range, maps to an
    // invalid index, which drops it from selections.
    if (kp.top >= 0 && shownPos(kp.top) >= 0) {
      if (!kp.child) {
        moved = createIndex(shownPos(kp.top), column, quintptr(0));
      } else {
        const tChildRange range = childRange(kp.top);
        for (qint32 j = 0; j < range.count; ++j)
          if (m_children[size_t(range.first + j)].nd.s == kp.child) {
            moved = createIndex(j, column, quintptr(kp.top) + 1);
            break;
          }
      }
    }
    to.push_back(moved);
  }
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void tStringTreeModel::applySort(bool idAsText) {
  // Top rows, then children, then the shown vectors from the new order, and last the stripes,
  // which depend on that shown order.
  sortTopRows(m_sortColumn, m_sortOrder, idAsText);
  sortChildRows(m_sortColumn, m_sortOrder, idAsText);
  rebuildVisible();
  if (m_options.useAltColor)
    restripe();
}

void tStringTreeModel::sortTopRows(int column, Qt::SortOrder order, bool idAsText) {
  const size_t n = m_rows.size();
  // After a fill m_order is empty and becomes list order; otherwise the previous sort is the
  // starting order, and the stable sort keeps it among equal keys.
  if (m_order.size() != n) {
    m_order.resize(n);
    std::iota(m_order.begin(), m_order.end(), 0);
  }
  // dir flips each comparison's sign, so one comparator serves both orders.
  const int dir = order == Qt::AscendingOrder ? 1 : -1;
  const auto at = [this](qint32 s) -> const tSkyStr & { return *m_rows[size_t(s)].s; };

  // Keys that cost a text to build are built once per row, not once per comparison.
  switch (column) {
  case vtColId:
    if (idAsText) {
      std::vector<QString> keys(n);
      for (size_t s = 0; s < n; ++s)
        keys[s] = vtIdText(at(qint32(s)));
      stableMergeSort(m_order, [&](qint32 a, qint32 b) {
        return dir * compareText(keys[size_t(a)], keys[size_t(b)]) < 0;
      });
    } else {
      stableMergeSort(m_order, [&](qint32 a, qint32 b) {
        const quint32 ia = at(a).id;
        const quint32 ib = at(b).id;
        return dir * (ia < ib ? -1 : (ia > ib ? 1 : 0)) < 0;
      });
    }
    break;
  case vtColSource:
    stableMergeSort(m_order, [&](qint32 a, qint32 b) { return dir * compareText(at(a).gS, at(b).gS) < 0; });
    break;
  case vtColTrans:
    stableMergeSort(m_order,
                    [&](qint32 a, qint32 b) { return dir * compareText(at(a).gTrans, at(b).gTrans) < 0; });
    break;
  case vtColScore: {
    std::vector<int> keys(n);
    for (size_t s = 0; s < n; ++s)
      keys[s] = vtScoreSortKey(at(qint32(s)));
    stableMergeSort(m_order,
                    [&](qint32 a, qint32 b) { return dir * (keys[size_t(b)] - keys[size_t(a)]) < 0; });
    break;
  }
  case vtColEdid: {
    // cmpEdidName: the names by CompareText, 0 unless both entries have a record.
    std::vector<QString> keys(n);
    std::vector<bool> hasRec(n);
    for (size_t s = 0; s < n; ++s) {
      hasRec[s] = at(qint32(s)).esp.rec != nullptr;
      if (hasRec[s])
        keys[s] = at(qint32(s)).getEdidName();
    }
    stableMergeSort(m_order, [&](qint32 a, qint32 b) {
      // A row without a record compares equal to every row, so it stays wherever the merge leaves
      // it.
      if (!hasRec[size_t(a)] || !hasRec[size_t(b)])
        return false;
      return dir * compareText(keys[size_t(a)], keys[size_t(b)]) < 0;
    });
    break;
  }
  default:
    break;
  }
}

void tStringTreeModel::sortChildRows(int column, Qt::SortOrder order, bool idAsText) {
  if (m_children.empty())
    return;
  const int dir = order == Qt::AscendingOrder ? 1 : -1;
  std::vector<qint32> idx;
  std::vector<tChildRow> moved;
  // Each parent's children are sorted only within their own range; the indexes sorted are absolute
  // positions in m_children.
  for (const tChildRange &p : m_childRanges) {
    if (p.count < 2)
      continue;
    idx.resize(size_t(p.count));
    std::iota(idx.begin(), idx.end(), p.first);
    stableMergeSort(idx, [&](qint32 a, qint32 b) {
      return dir *
                 vtCompareNodes(*m_children[size_t(a)].nd.s, *m_children[size_t(b)].nd.s, column, idAsText) <
             0;
    });
    // Copied out first, since writing in place would overwrite rows still to be read.
    moved.clear();
    for (qint32 j : idx)
      moved.push_back(m_children[size_t(j)]);
    for (qint32 j = 0; j < p.count; ++j) {
      tChildRow &c = m_children[size_t(p.first + j)];
      c = moved[size_t(j)];
      // The child row moved, so a bound entry's pNode follows it to its new slot.
      if (m_bindNodes)
        c.nd.s->pNode = &c.nd;
    }
  }
}

// ---- QAbstractItemModel ----------------------------------------------------------------

QModelIndex tStringTreeModel::index(int row, int column, const QModelIndex &parent) const {
  if (row < 0 || column < 0 || column >= vtColumnCount)
    return QModelIndex();
  if (!parent.isValid())
    return row < shownCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
  // Only a shown top-level row has children; a child row as parent gives no index.
  if (parent.model() != this || parent.internalId() != 0 || parent.row() >= shownCount())
    return QModelIndex();
  const qint32 s = storageAt(parent.row());
  if (row >= childRange(s).count)
    return QModelIndex();
  // Parent's storage index plus one, so 0 stays the top-level mark.
  return createIndex(row, column, quintptr(s) + 1);
}

QModelIndex tStringTreeModel::parent(const QModelIndex &child) const {
  if (!child.isValid() || child.internalId() == 0)
    return QModelIndex();
  const qint32 s = qint32(child.internalId() - 1);
  if (size_t(s) >= m_rows.size())
    return QModelIndex();
  const qint32 pos = shownPos(s);
  // A child of a hidden row has no parent index.
  return pos < 0 ? QModelIndex() : createIndex(pos, 0, quintptr(0));
}

int tStringTreeModel::rowCount(const QModelIndex &parent) const {
  if (!parent.isValid())
    return int(shownCount());
  // Children hang off column 0 only.
  if (parent.column() != 0 || parent.internalId() != 0 || parent.row() >= shownCount())
    return 0;
  return childRange(storageAt(parent.row())).count;
}

int tStringTreeModel::columnCount(const QModelIndex &) const {
  return vtColumnCount;
}

bool tStringTreeModel::hasChildren(const QModelIndex &parent) const {
  return rowCount(parent) > 0;
}

QVariant tStringTreeModel::data(const QModelIndex &index, int role) const {
  const tSkyStr *e = entry(index);
  if (!e)
    return QVariant();
  switch (role) {
  case Qt::DisplayRole:
    return vtRowText(*e, index.column(), m_options, isChild(index));
  case Qt::SizeHintRole:
    // Width -1 leaves the width to the view; only the height comes from the model.
    return QSize(-1, rowHeight(index));
  default:
    return QVariant();
  }
}

QVariant tStringTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
    return QVariant();
  if (role == Qt::DisplayRole)
    return m_titles[section];
  // A first click on any header sorts ascending.
  if (role == Qt::InitialSortOrderRole)
    return int(Qt::AscendingOrder);
  return QVariant();
}

bool tStringTreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                     int role) {
  return setColumnTitle(*this, m_titles, section, orientation, value, role);
}

Qt::ItemFlags tStringTreeModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Child rows are never expanded.
  if (isChild(index))
    f |= Qt::ItemNeverHasChildren;
  return f;
}
