/*
 * Presents a tVocabCatalog of dictionary folders as a flat, one-level item model and sets up the
 * tree view that shows it. The model keeps no rows of its own: counts, texts, check states and
 * moves all go to the catalog. The model registers with the catalog as its listener, and the
 * catalog's entryAboutToMove and entryChanged calls become the model's move and change signals.
 * Drag and drop only reorders rows within this same tree. A filter text changes only how rows are
 * drawn, never which rows show.
 */
#include "dictionary/view/Lexm_vocabTree.h"

#include "core/view/Lexm_columnTitles.h"
#include "core/view/Lexm_treeProcs.h"

#include <QDataStream>
#include <QFont>
#include <QHeaderView>
#include <QIODevice>
#include <QMimeData>
#include <QPainter>
#include <QPixmapCache>
#include <QTreeView>

// ---- colours and images ----------------------------------------------------------------

QColor vocabTextColor(const tSkyFolder &f, bool pale) {
  // A user folder takes one pair of colours and any other folder another; pale gives the faded one
  // for rows that miss the filter.
  if (f.fparams.contains(sFdrParam::fdrUser))
    return vtColorBgr(pale ? 0xE0AAAA : 0x800000);
  return vtColorBgr(pale ? 0xC0C0C0 : 0x000000);
}

// Only two indexes give an image: locked reuses the shared vtImage one, and loaded is drawn here
// and kept in QPixmapCache under its key. Any other index gives a null pixmap.
QPixmap vocabImage(int index) {
  if (index == vocabImgLocked)
    return vtImage(vtImgPexNoTrans);
  if (index != vocabImgLoaded)
    return QPixmap();
  const QString key = QStringLiteral("lexm-vocab-image-%1").arg(index);
  QPixmap pm;
  // The cache may have evicted the image, in which case it is simply drawn again.
  if (QPixmapCache::find(key, &pm))
    return pm;
  pm = QPixmap(16, 16);
  pm.fill(Qt::transparent);
  {
    // A green disc with a tick: the dictionary's entries are in memory.
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 1));
    p.setBrush(QColor(0x4E, 0x9A, 0x06));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
  }
  QPixmapCache::insert(key, pm);
  return pm;
}

// ---- the model -------------------------------------------------------------------------

tVocabTreeModel::tVocabTreeModel(tVocabCatalog &catalog, QObject *parent)
    : QAbstractItemModel(parent), m_catalog(catalog),
      m_titles({QString(), QStringLiteral("Dictionaries"), QString(), QString()}) {
  // From here on the catalog reports its row moves and changes to this model.
  m_catalog.setListener(this);
}

tSkyFolder *tVocabTreeModel::folder(const QModelIndex &index) const {
  // Refuses an index from another model, and a row at or past the catalog's count, which a stale
  // index could still hold.
  if (!index.isValid() || index.model() != this || index.row() >= m_catalog.count())
    return nullptr;
  return m_catalog.folder(index.row());
}

QModelIndex tVocabTreeModel::indexOf(const tSkyFolder *f, int column) const {
  const int row = m_catalog.rowOf(f);
  return row < 0 ? QModelIndex() : index(row, column);
}

void tVocabTreeModel::setFilterText(const QString &text) {
  if (text == m_filter)
    return;
  m_filter = text;
  // Every row and column, but only font and colour, since a new filter alters each row's bold and
  // pale look. With no rows, index(0, 0) would be invalid, so nothing is signalled.
  if (m_catalog.count() > 0)
    emit dataChanged(index(0, 0), index(m_catalog.count() - 1, vocabColumnCount - 1),
                     {Qt::FontRole, Qt::ForegroundRole});
}

bool tVocabTreeModel::dropBefore(int from, int target) {
  const int n = m_catalog.count();
  // target may equal n, meaning after the last row; moving row 0 with target n in a catalog of 3
  // places it last.
  if (from < 0 || from >= n || target < 0 || target > n)
    return false;
  m_catalog.moveBefore(from, target);
  return true;
}

QModelIndex tVocabTreeModel::index(int row, int column, const QModelIndex &parent) const {
  // Flat: a valid parent never has children, so every index lies under the root.
  if (parent.isValid() || row < 0 || row >= m_catalog.count() || column < 0 || column >= vocabColumnCount)
    return QModelIndex();
  return createIndex(row, column);
}

QModelIndex tVocabTreeModel::parent(const QModelIndex &) const {
  return QModelIndex();
}

int tVocabTreeModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : m_catalog.count();
}

int tVocabTreeModel::columnCount(const QModelIndex &) const {
  return vocabColumnCount;
}

QVariant tVocabTreeModel::data(const QModelIndex &index, int role) const {
  const tSkyFolder *f = folder(index);
  if (!f)
    return QVariant();
  const int row = index.row();
  const int column = index.column();
  switch (role) {
  case Qt::DisplayRole:
    // Only the name column has text; the mark column shows nothing but the loaded image.
    return column == vocabColName ? QVariant(m_catalog.displayText(row)) : QVariant();
  case Qt::CheckStateRole:
    if (column != vocabColName)
      return QVariant();
    return int(m_catalog.isChecked(row) ? Qt::Checked : Qt::Unchecked);
  case Qt::DecorationRole:
    if (column == vocabColMark && f->fparams.contains(sFdrParam::fdrLoaded))
      return vocabImage(vocabImgLoaded);
    if (column == vocabColName && f->fparams.contains(sFdrParam::fdrLocked))
      return vocabImage(vocabImgLocked);
    return QVariant();
  case Qt::FontRole: {
    // Only the style is set, so the tree's own family and size show through.
    QFont font;
    // With an empty filter no row is bold and, below, none is pale.
    font.setBold(!m_filter.isEmpty() && vocabFilterMatches(*f, m_filter));
    font.setStrikeOut(f->fparams.contains(sFdrParam::fdrEmpty));
    return font;
  }
  case Qt::ForegroundRole:
    return vocabTextColor(*f, !m_filter.isEmpty() && !vocabFilterMatches(*f, m_filter));
  default:
    return QVariant();
  }
}

bool tVocabTreeModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  // Only the name column's check box, and only for a row the catalog has.
  if (role != Qt::CheckStateRole || index.column() != vocabColName || !folder(index))
    return false;
  // A locked entry refuses: the catalog answers false and nothing changes.
  return m_catalog.setChecked(index.row(), Qt::CheckState(value.toInt()) == Qt::Checked);
}

Qt::ItemFlags tVocabTreeModel::flags(const QModelIndex &index) const {
  // Drops between rows land on the root.
  if (!index.isValid())
    return Qt::ItemIsDropEnabled;
  // Every row takes drops; dropping onto a row puts the dragged one before it.
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
                    Qt::ItemNeverHasChildren;
  if (index.column() == vocabColName)
    f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant tVocabTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Titles come from m_titles; only the second column has one until setHeaderData gives the others
  // theirs.
  if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size() || role != Qt::DisplayRole)
    return QVariant();
  return m_titles[section];
}

bool tVocabTreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                    int role) {
  return setColumnTitle(*this, m_titles, section, orientation, value, role);
}

QStringList tVocabTreeModel::mimeTypes() const {
  return {QLatin1String(vocabRowMimeType)};
}

QMimeData *tVocabTreeModel::mimeData(const QModelIndexList &indexes) const {
  // The view's current row wins over the selection, so under extended selection only one row is
  // ever dragged.
  int row = m_focusedRow ? m_focusedRow() : -1;
  if (row < 0 && !indexes.isEmpty())
    row = indexes.first().row();
  if (row < 0 || row >= m_catalog.count())
    return nullptr;
  // The model's address marks the drag as this tree's own; nothing else may drop here.
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // Written as a 64-bit address followed by a 32-bit row; draggedRow reads them back in the same
  // order.
  out << quint64(reinterpret_cast<quintptr>(this)) << qint32(row);
  auto *mime = new QMimeData;
  mime->setData(QLatin1String(vocabRowMimeType), bytes);
  return mime;
}

int tVocabTreeModel::draggedRow(const QMimeData *data) const {
  if (!data || !data->hasFormat(QLatin1String(vocabRowMimeType)))
    return -1;
  QDataStream in(data->data(QLatin1String(vocabRowMimeType)));
  quint64 owner = 0;
  qint32 row = -1;
  in >> owner >> row;
  // Data that is short, or that comes from another model, reads as no drag.
  if (in.status() != QDataStream::Ok || owner != quint64(reinterpret_cast<quintptr>(this)))
    return -1;
  // The row is checked against the catalog's count as it is at the drop.
  return row >= 0 && row < m_catalog.count() ? row : -1;
}

int tVocabTreeModel::dropTarget(int row, const QModelIndex &parent) {
  // A drop onto a row gives that row as parent, and the dragged one goes before it. A drop between
  // rows gives the gap's row. A drop below every row gives row -1 with no parent, which
  // canDropMimeData refuses.
  if (parent.isValid())
    return parent.row();
  return row;
}

bool tVocabTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                      const QModelIndex &parent) const {
  return action == Qt::MoveAction && draggedRow(data) >= 0 && dropTarget(row, parent) >= 0;
}

bool tVocabTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                   const QModelIndex &parent) {
  if (!canDropMimeData(data, action, row, column, parent))
    return false;
  // Dragging row 0 into the gap above row 3 ends in moveBefore(0, 3).
  return dropBefore(draggedRow(data), dropTarget(row, parent));
}

void tVocabTreeModel::entryAboutToMove(int from, int beforeRow) {
  // Qt's destination is the row the moved one lands before, the same meaning beforeRow has.
  beginMoveRows(QModelIndex(), from, from, QModelIndex(), beforeRow);
}

void tVocabTreeModel::entryChanged(int row) {
  // The whole row and every role, since any of its texts, states or looks may have changed.
  emit dataChanged(index(row, 0), index(row, vocabColumnCount - 1));
}

// ---- the view --------------------------------------------------------------------------

tVocabTreeModel *attachVocabTree(QTreeView *tree, tVocabCatalog &catalog) {
  // Parented to the tree, so the model is destroyed with it.
  auto *model = new tVocabTreeModel(catalog, tree);
  tree->setModel(model);
  tree->setRootIsDecorated(false);
  tree->setItemsExpandable(false);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setAllColumnsShowFocus(true);
  tree->header()->setStretchLastSection(false);
  tree->header()->setMinimumSectionSize(16);
  // The mark column stays 23 pixels wide and the name column takes the rest; the columns after the
  // name are hidden.
  tree->header()->setSectionResizeMode(vocabColMark, QHeaderView::Fixed);
  tree->header()->resizeSection(vocabColMark, 23);
  tree->header()->setSectionResizeMode(vocabColName, QHeaderView::Stretch);
  for (int c = vocabColName + 1; c < vocabColumnCount; ++c)
    tree->setColumnHidden(c, true);
  // Moves only, inside the tree: the mime data names the model, so drags from elsewhere
  // are refused, and the model removes nothing after a move.
  tree->setDragEnabled(true);
  tree->setAcceptDrops(true);
  tree->setDropIndicatorShown(true);
  tree->setDragDropMode(QAbstractItemView::DragDrop);
  tree->setDefaultDropAction(Qt::MoveAction);
  // The indicator also shows between rows; either way the dragged row lands before its target.
  tree->setDragDropOverwriteMode(false);
  // The lambda keeps a raw tree pointer; the model is the tree's child, so it never outlives it.
  model->setFocusedRowSource([tree] { return tree->currentIndex().row(); });
  return model;
}
