#pragma once
// The vocabulary tree: a QTreeView over the dictionary catalog. The catalog decides (check
// refusals, load order, moves); this model only shows it and turns the view's gestures into
// catalog calls. One row per dictionary file, four columns: the loaded mark, the name with
// its check box, and two hidden ones.
#include "dictionary/Lexm_vocabCatalog.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <functional>

class QTreeView;

enum : int { vocabColMark = 0, vocabColName = 1, vocabColumnCount = 4 };

// Image numbers of the tree: the loaded mark and the lock (the string lists' 19).
constexpr int vocabImgLoaded = 0;
constexpr int vocabImgLocked = 19;

// The mime type of a row dragged inside the tree.
inline constexpr char vocabRowMimeType[] = "application/x-lexmora-vocab-row";

// The text colour of an entry: user dictionaries navy, caches black, each with a pale twin
// for entries the filter does not match.
QColor vocabTextColor(const tSkyFolder &f, bool pale);
// The picture of a tree image (16 x 16); null for numbers the tree does not use.
QPixmap vocabImage(int index);

class tVocabTreeModel : public QAbstractItemModel, public tVocabCatalogListener {
  Q_OBJECT

public:
  // The catalog must outlive the model's use; the model never touches it while being
  // destroyed, and the catalog drops its listener when it goes first.
  explicit tVocabTreeModel(tVocabCatalog &catalog, QObject *parent = nullptr);

  tVocabCatalog &catalog() const { return m_catalog; }
  tSkyFolder *folder(const QModelIndex &index) const;
  QModelIndex indexOf(const tSkyFolder *f, int column = vocabColName) const;

  // The filter box's text; it changes only how entries are drawn.
  void setFilterText(const QString &text);
  const QString &filterText() const { return m_filter; }

  // Where the row of a drag comes from: the view's focused row (a drag moves that one,
  // whatever else is selected).
  void setFocusedRowSource(std::function<int()> source) { m_focusedRow = std::move(source); }

  // A drop: the row from goes before the drop target. target is the row dropped on, or the
  // row in front of which the drop fell between rows (count for the end); -1 is nowhere.
  bool dropBefore(int from, int target);

  // ---- QAbstractItemModel ------------------------------------------------------------
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                     int role = Qt::EditRole) override;
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData *mimeData(const QModelIndexList &indexes) const override;
  bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                       const QModelIndex &parent) const override;
  bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                    const QModelIndex &parent) override;

  // ---- tVocabCatalogListener ---------------------------------------------------------
  void catalogAboutToReset() override { beginResetModel(); }
  void catalogReset() override { endResetModel(); }
  void entryAboutToBeAppended(int row) override { beginInsertRows(QModelIndex(), row, row); }
  void entryAppended(int) override { endInsertRows(); }
  void entryAboutToMove(int from, int beforeRow) override;
  void entryMoved(int, int) override { endMoveRows(); }
  void entryChanged(int row) override;

private:
  // The row a drop of data moves, or -1 when the data is not a row of this model.
  int draggedRow(const QMimeData *data) const;
  // The target row of a drop position as dropBefore takes it.
  static int dropTarget(int row, const QModelIndex &parent);

  tVocabCatalog &m_catalog;
  QString m_filter;
  QStringList m_titles;
  std::function<int()> m_focusedRow;
};

// Puts a model over catalog on tree: the column widths (the mark column 23 pixels, the two
// last hidden), check boxes, multi-selection, and dragging by move inside the tree only.
// The model belongs to the tree.
tVocabTreeModel *attachVocabTree(QTreeView *tree, tVocabCatalog &catalog);
