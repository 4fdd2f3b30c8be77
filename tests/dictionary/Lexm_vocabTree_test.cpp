// The vocabulary tree as the user sees it: texts, images, check boxes (locked entries
// refuse), the filter's bold and pale entries, struck-through empty files, and reordering by
// dragging, through the model and through a real view.
#include "dictionary/view/Lexm_vocabTree.h"

#include "Lexm_dictTestSupport.h"
#include "core/view/Lexm_treeProcs.h"

#include <QApplication>
#include <QDropEvent>
#include <QFont>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace dicttest;

namespace {

// A drop as the window system delivers it: the enter event picks the target widget, the
// drop goes to that one.
void dropAt(QWidget *viewport, const QPoint &pos, const QMimeData *mime) {
  QDragEnterEvent enter(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  QDropEvent drop(QPointF(pos), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &drop);
}

class VocabTreeTest : public DictTest {
protected:
  void SetUp() override {
    DictTest::SetUp();
    // Listed by load order: the two caches, the user dictionary, the empty one.
    catalog.loadOrder = {"skyrim", "dawnguard", "vkb_mymod", "vkb_empty"};
    ASSERT_TRUE(
        writeFile(cachePath("skyrim"), dictBytes(tDictKind::cache, {{0, 0, "Iron Sword", "Épée de fer"},
                                                                    {0, 0, "Shield", "Bouclier"},
                                                                    {1, 0, "A book.", "Un livre."}})));
    ASSERT_TRUE(writeFile(cachePath("dawnguard"), dictBytes(tDictKind::cache, {{0, 0, "Bow", "Arc"}})));
    ASSERT_TRUE(writeFile(userPath("mymod"), dictBytes(tDictKind::user, {{0, 1, "Ring", "Anneau"}})));
    ASSERT_TRUE(writeFile(userPath("empty"), dictMagicBytes(tDictKind::user)));
    model = std::make_unique<tVocabTreeModel>(catalog);
    refreshVocabTree(catalog);
  }
  void TearDown() override {
    // A view's model may have taken the catalog over and is gone with its view by now.
    catalog.setListener(nullptr);
    model.reset();
    catalog.clear();
    DictTest::TearDown();
  }

  QString text(int row) const { return model->index(row, vocabColName).data().toString(); }
  QStringList texts() const {
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
      out << text(row);
    return out;
  }
  bool checked(int row) const {
    return model->index(row, vocabColName).data(Qt::CheckStateRole).toInt() == Qt::Checked;
  }
  QFont font(int row) const { return model->index(row, vocabColName).data(Qt::FontRole).value<QFont>(); }
  QColor color(int row) const {
    return model->index(row, vocabColName).data(Qt::ForegroundRole).value<QColor>();
  }
  static QImage image(const QVariant &v) { return v.value<QPixmap>().toImage(); }

  tVocabCatalog catalog;
  std::unique_ptr<tVocabTreeModel> model;
};

TEST_F(VocabTreeTest, TextsImagesAndColumns) {
  ASSERT_EQ(model->rowCount(), 4);
  EXPECT_EQ(model->columnCount(), 4);
  // An unloaded user dictionary keeps the blank after its tag; a cache has only the blank.
  EXPECT_EQ(texts(), QStringList({"skyrim ", "dawnguard ", "mymod - [User] ", "empty - [User] "}));
  for (int c : {0, 2, 3})
    EXPECT_TRUE(model->index(0, c).data().toString().isEmpty()) << c;
  EXPECT_EQ(model->headerData(vocabColName, Qt::Horizontal).toString(), "Dictionaries");
  EXPECT_TRUE(model->headerData(vocabColMark, Qt::Horizontal).toString().isEmpty());
  for (int row = 0; row < 4; ++row) {
    EXPECT_FALSE(model->index(row, vocabColMark).data(Qt::DecorationRole).isValid()) << row;
    EXPECT_FALSE(model->index(row, vocabColName).data(Qt::DecorationRole).isValid()) << row;
    EXPECT_FALSE(model->index(row, vocabColMark).data(Qt::CheckStateRole).isValid()) << row;
  }

  loadDictionaries(catalog, noDictJobHooks());
  EXPECT_EQ(texts(),
            QStringList({"skyrim - [3]", "dawnguard - [1]", "mymod - [User] - [1]", "empty - [User] "}));
  // The loaded mark in the first column, nothing on the empty file that never loads.
  const QImage loaded = image(model->index(0, vocabColMark).data(Qt::DecorationRole));
  EXPECT_FALSE(loaded.isNull());
  EXPECT_EQ(loaded, vocabImage(vocabImgLoaded).toImage());
  EXPECT_FALSE(model->index(3, vocabColMark).data(Qt::DecorationRole).isValid());

  // The lock shows in the name column as the string lists' image 19.
  catalog.setFlag(2, sFdrParam::fdrLocked, true);
  const QImage lock = image(model->index(2, vocabColName).data(Qt::DecorationRole));
  EXPECT_FALSE(lock.isNull());
  EXPECT_EQ(lock, vtImage(vtImgPexNoTrans).toImage());
  EXPECT_NE(lock, loaded);
  EXPECT_TRUE(vocabImage(5).isNull());
}

TEST_F(VocabTreeTest, CheckBoxesRecordTheDisabledListAndLockedEntriesRefuse) {
  for (int row = 0; row < 4; ++row)
    EXPECT_TRUE(checked(row)) << row;
  EXPECT_TRUE(model->flags(model->index(0, vocabColName)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model->flags(model->index(0, vocabColMark)) & Qt::ItemIsUserCheckable);

  EXPECT_TRUE(model->setData(model->index(2, vocabColName), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_TRUE(model->setData(model->index(0, vocabColName), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(checked(2));
  EXPECT_EQ(catalog.cacheDisabledList, QStringList({"skyrim", "vkb_mymod"}));
  // Only the check box column takes a check.
  EXPECT_FALSE(model->setData(model->index(1, vocabColMark), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_TRUE(checked(1));

  catalog.setFlag(1, sFdrParam::fdrLocked, true);
  EXPECT_FALSE(model->setData(model->index(1, vocabColName), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_TRUE(checked(1));
  EXPECT_EQ(catalog.cacheDisabledList, QStringList({"skyrim", "vkb_mymod"}));

  EXPECT_TRUE(model->setData(model->index(0, vocabColName), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(catalog.cacheDisabledList, QStringList({"vkb_mymod"}));
}

TEST_F(VocabTreeTest, TheSpaceKeyInTheViewTogglesAndALockStopsIt) {
  QTreeView view;
  attachVocabTree(&view, catalog);
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  auto *m = qobject_cast<tVocabTreeModel *>(view.model());
  ASSERT_NE(m, nullptr);

  view.setCurrentIndex(m->index(1, vocabColName));
  QTest::keyClick(&view, Qt::Key_Space);
  EXPECT_FALSE(catalog.isChecked(1));
  EXPECT_EQ(catalog.cacheDisabledList, QStringList({"dawnguard"}));

  catalog.setFlag(1, sFdrParam::fdrLocked, true);
  QTest::keyClick(&view, Qt::Key_Space);
  EXPECT_FALSE(catalog.isChecked(1));
  EXPECT_EQ(catalog.cacheDisabledList, QStringList({"dawnguard"}));

  // The columns of the tree: a narrow mark column, the name, two hidden ones.
  EXPECT_EQ(view.columnWidth(vocabColMark), 23);
  EXPECT_FALSE(view.isColumnHidden(vocabColName));
  EXPECT_TRUE(view.isColumnHidden(2));
  EXPECT_TRUE(view.isColumnHidden(3));
  EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(view.defaultDropAction(), Qt::MoveAction);
}

TEST_F(VocabTreeTest, FilterDrawsMatchesBoldAndTheOthersPale) {
  const QColor navy(0x00, 0x00, 0x80);
  const QColor black(0x00, 0x00, 0x00);
  const QColor paleUser(0xAA, 0xAA, 0xE0); // $E0AAAA with red in the low byte
  const QColor paleCache(0xC0, 0xC0, 0xC0);

  // No filter: every entry in its normal colour, none bold; the empty file struck through.
  EXPECT_EQ(color(0), black);
  EXPECT_EQ(color(2), navy);
  for (int row = 0; row < 4; ++row) {
    EXPECT_FALSE(font(row).bold()) << row;
    EXPECT_EQ(font(row).strikeOut(), row == 3) << row;
  }

  // The filter text is lower-cased before the names (stored lower-cased) are searched.
  model->setFilterText("MY");
  EXPECT_EQ(model->filterText(), "MY");
  struct tCase {
    int row;
    bool bold;
    QColor color;
  };
  for (const tCase &c : {tCase{0, false, paleCache}, tCase{1, false, paleCache}, tCase{2, true, navy},
                         tCase{3, false, paleUser}}) {
    EXPECT_EQ(font(c.row).bold(), c.bold) << c.row;
    EXPECT_EQ(color(c.row), c.color) << c.row;
  }
  EXPECT_TRUE(font(3).strikeOut());

  model->setFilterText("r");
  EXPECT_TRUE(font(0).bold());  // skyrim
  EXPECT_TRUE(font(1).bold());  // dawnguard
  EXPECT_FALSE(font(2).bold()); // mymod
  EXPECT_EQ(color(0), black);

  model->setFilterText(QString());
  for (int row = 0; row < 4; ++row)
    EXPECT_FALSE(font(row).bold()) << row;
  EXPECT_EQ(color(3), navy);
}

TEST_F(VocabTreeTest, ADraggedEntryGoesBeforeTheDropTargetAndBecomesTheLoadOrder) {
  // The focused row moves, whatever the selection holds.
  int focused = 3;
  model->setFocusedRowSource([&focused] { return focused; });
  std::unique_ptr<QMimeData> mime(model->mimeData({model->index(0, 1), model->index(1, 1)}));
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasFormat(QLatin1String(vocabRowMimeType)));

  // Dropped on "dawnguard": before it.
  EXPECT_TRUE(model->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, model->index(1, 0)));
  EXPECT_EQ(texts(), QStringList({"skyrim ", "empty - [User] ", "dawnguard ", "mymod - [User] "}));
  EXPECT_EQ(catalog.loadOrder, QStringList({"skyrim", "vkb_empty", "dawnguard", "vkb_mymod"}));

  // Between rows: before the row after the gap; after the last row: at the end.
  focused = 0;
  mime.reset(model->mimeData({}));
  EXPECT_TRUE(model->dropMimeData(mime.get(), Qt::MoveAction, 4, 0, QModelIndex()));
  EXPECT_EQ(catalog.loadOrder, QStringList({"vkb_empty", "dawnguard", "vkb_mymod", "skyrim"}));
  focused = 3;
  mime.reset(model->mimeData({}));
  EXPECT_TRUE(model->dropMimeData(mime.get(), Qt::MoveAction, 1, 0, QModelIndex()));
  EXPECT_EQ(catalog.loadOrder, QStringList({"vkb_empty", "skyrim", "dawnguard", "vkb_mymod"}));

  // Nowhere, another model's row, a copy, or text from outside: nothing moves.
  const QStringList before = catalog.loadOrder;
  EXPECT_FALSE(model->canDropMimeData(mime.get(), Qt::MoveAction, -1, -1, QModelIndex()));
  EXPECT_FALSE(model->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, QModelIndex()));
  EXPECT_FALSE(model->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, model->index(0, 0)));
  tVocabCatalog other;
  {
    tVocabTreeModel foreign(other);
    other.appendEntry(std::make_unique<tSkyFolder>("x", sFdrParams{}), true);
    std::unique_ptr<QMimeData> foreignMime(foreign.mimeData({foreign.index(0, 0)}));
    ASSERT_NE(foreignMime, nullptr);
    EXPECT_FALSE(model->dropMimeData(foreignMime.get(), Qt::MoveAction, -1, -1, model->index(0, 0)));
  }
  other.setListener(nullptr);
  QMimeData plain;
  plain.setText("skyrim");
  EXPECT_FALSE(model->dropMimeData(&plain, Qt::MoveAction, -1, -1, model->index(0, 0)));
  QMimeData damaged;
  damaged.setData(QLatin1String(vocabRowMimeType), QByteArray("\x01", 1));
  EXPECT_FALSE(model->dropMimeData(&damaged, Qt::MoveAction, -1, -1, model->index(0, 0)));
  EXPECT_EQ(catalog.loadOrder, before);

  // A listing that follows takes the new order.
  refreshVocabTree(catalog);
  EXPECT_EQ(texts(), QStringList({"empty - [User] ", "skyrim ", "dawnguard ", "mymod - [User] "}));
}

TEST_F(VocabTreeTest, ADropOnTheViewMovesTheFocusedRowAndKeepsItFocused) {
  QTreeView view;
  tVocabTreeModel *m = attachVocabTree(&view, catalog);
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  view.setCurrentIndex(m->index(2, vocabColName)); // mymod
  std::unique_ptr<QMimeData> mime(m->mimeData(view.selectionModel()->selectedIndexes()));
  ASSERT_NE(mime, nullptr);
  const QPoint onSkyrim = view.visualRect(m->index(0, vocabColName)).center();
  dropAt(view.viewport(), onSkyrim, mime.get());
  EXPECT_EQ(catalog.loadOrder, QStringList({"vkb_mymod", "skyrim", "dawnguard", "vkb_empty"}));
  EXPECT_EQ(view.currentIndex().row(), 0);
  EXPECT_EQ(m->folder(view.currentIndex())->s, "mymod");
  EXPECT_EQ(m->rowCount(), 4); // a move, nothing removed

  // Below every row is nowhere.
  const QPoint below(10, view.viewport()->height() - 2);
  ASSERT_FALSE(view.indexAt(below).isValid());
  dropAt(view.viewport(), below, mime.get());
  EXPECT_EQ(catalog.loadOrder, QStringList({"vkb_mymod", "skyrim", "dawnguard", "vkb_empty"}));
}

TEST_F(VocabTreeTest, RebuildsAndRowChangesReachTheView) {
  QTreeView view;
  tVocabTreeModel *m = attachVocabTree(&view, catalog);
  EXPECT_EQ(m->indexOf(catalog.folder(2)), m->index(2, vocabColName));
  EXPECT_FALSE(m->indexOf(nullptr).isValid());

  // Loading changes counts in place; a rebuild empties and refills the rows.
  loadDictionaries(catalog, noDictJobHooks());
  EXPECT_EQ(m->index(0, vocabColName).data().toString(), "skyrim - [3]");
  catalog.clear();
  EXPECT_EQ(m->rowCount(), 0);
  EXPECT_EQ(m->folder(m->index(0, 0)), nullptr);
  refreshVocabTree(catalog);
  EXPECT_EQ(m->rowCount(), 4);
  EXPECT_EQ(view.model()->rowCount(), 4);
  // Entries of the loaded dictionaries lost their node with the rebuild.
  for (const tSkyStrList &list : vocabLists)
    for (const auto &sk : list)
      EXPECT_EQ(sk->pNode, nullptr);
}

} // namespace
