// The "Search" page (the loaded dictionaries' entries whose source or translation holds a
// text) and the word-suggestion strip under the translation, with the one routine that puts
// a found text into the translation.
#include "editor/Lexm_editor.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_text.h"
#include "core/Lexm_wordStats.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "editor/Lexm_editorHost.h"
#include "editor/Lexm_highlighter.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// The strip's items side by side, each filling its column: the whole rectangle in the
// current brush, the text at its top narrowed by 2 px on each side, the looked-up word in
// bold. A text longer than its column ends in an ellipsis, so that a cut suggestion is never
// read as a shorter word.
class tStripDelegate : public QStyledItemDelegate {
public:
  explicit tStripDelegate(QListView *strip) : QStyledItemDelegate(strip), m_strip(strip) {}

  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    p->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const QFont f = stripItemFont(option.font, index.row());
    p->setFont(f);
    p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(option.rect.adjusted(stripItemMargin, 0, -stripItemMargin, 0),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                stripShownText(f, index.data().toString(), option.rect.width()));
  }

  // The column the strip was divided into; the text's own width only before it was.
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const QSize grid = m_strip->gridSize();
    if (grid.isValid())
      return grid;
    const QFontMetrics fm(stripItemFont(option.font, index.row()));
    return {fm.horizontalAdvance(index.data().toString()) + 2 * stripItemMargin, fm.height()};
  }

private:
  QListView *m_strip;
};

// A lower-cased text holds needle (already lower-cased), without a lower-cased copy.
bool holdsLowered(QStringView text, QStringView needle) {
  const qsizetype n = needle.size();
  if (n == 0)
    return true;
  const char16_t first = needle[0].unicode();
  for (qsizetype i = 0; i + n <= text.size(); ++i) {
    if (lowerUnitAt(text, i) != first)
      continue;
    qsizetype j = 1;
    while (j < n && lowerUnitAt(text, i + j) == needle[j].unicode())
      ++j;
    if (j == n)
      return true;
  }
  return false;
}

tStringTreeModel *entriesOf(QTreeView *t) {
  return qobject_cast<tStringTreeModel *>(t->model());
}

} // namespace

void TForm2::connectPages() {
  // One highlighter per memo: each keeps its own memo's range state per line.
  for (QsciScintilla *m : {Memo1, Memo2, Memo3})
    m->setLexer(new tEditorLexer(m));
  // Not of uniform size: the view would give every item the looked-up word's width.
  ListBox1->setItemDelegate(new tStripDelegate(ListBox1));

  connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &text) {
    Timer1->stop();
    // The clear button searches at once; typing waits for a pause.
    if (text.isEmpty())
      search();
    else
      Timer1->start();
  });
  connect(Timer1, &QTimer::timeout, this, [this] {
    if (isIdle)
      search();
  });
  for (QToolButton *b : {ToolButton3, ToolButton8, ToolButton9})
    connect(b, &QToolButton::clicked, this, &TForm2::search);
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == pageSearch)
      search();
  });

  connect(searchTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) { searchRowFocused(current); });
  // The IDs of dictionary entries are numbers in every mode: a new search keeps the order
  // the header click chose.
  entriesOf(searchTree)->setIdsAsNumbers(true);
  connect(searchTree->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (auto *m = entriesOf(searchTree))
      m->headerClick(Qt::LeftButton, column, false);
  });
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  UseTrans = new QAction(QStringLiteral("Menu_UseTrans"), PopupMenu2);
  UseTrans->setObjectName(QStringLiteral("UseTrans"));
  PopupMenu2->addAction(UseTrans);
  connect(UseTrans, &QAction::triggered, this, &TForm2::UseTransClick);
  searchTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(searchTree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &pos) { PopupMenu2->popup(searchTree->viewport()->mapToGlobal(pos)); });

  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
    const int n = ListBox1->row(item);
    if (n > 0)
      getWordMatchCelltext(item->text(), 4);
    Memo2->setFocus();
  });

  connect(Memo2, &QsciScintilla::textChanged, this, &TForm2::memo2Changed);

  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
  InvertSourceDest1 = new QAction(QStringLiteral("Menu_InvertDiff"), PopupMenu3);
  InvertSourceDest1->setObjectName(QStringLiteral("InvertSourceDest1"));
  InvertSourceDest1->setCheckable(true);
  InvertSourceDest1->setChecked(true);
  PopupMenu3->addAction(InvertSourceDest1);
  connect(InvertSourceDest1, &QAction::triggered, this, &TForm2::InvertDiffClick);
  SynEditDiff->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SynEditDiff, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &pos) { PopupMenu3->popup(SynEditDiff->mapToGlobal(pos)); });

  connect(esprecordTree, &QTreeView::doubleClicked, this, [this] { chooseEntryRow(esprecordTree); });
  connect(DialogTree, &QTreeView::doubleClicked, this, [this] { chooseEntryRow(DialogTree); });
  connect(espCompareTree, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
    showEntryText(Memo2, index.data(Qt::UserRole).toString());
    Memo2->setFocus();
    CheckAlias();
    updateLengthLabel();
  });

  connect(ToolButton1, &QToolButton::clicked, this, &TForm2::ToolButton1Click);
  connect(ToolButton2, &QToolButton::clicked, this, &TForm2::ToolButton2Click);
  connect(ToolButton4, &QToolButton::clicked, this, &TForm2::ToolButton4Click);
}

// ---- the search ------------------------------------------------------------------------

void TForm2::search() {
  Timer1->stop();
  if (PageControl1->currentIndex() != pageSearch)
    return;
  tStringTreeModel *model = entriesOf(searchTree);
  m_searchRows.clear();
  model->clear();
  searchTree->viewport()->update();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString s = ansiLowerCase(Edit1->text());
  int table = focusedNode.fstring ? int(focusedNode.fstring->listIndex)
                                  : (m_mainLink ? m_mainLink->activeListTable() : 0);
  if (table < 0 || table > 2)
    table = 0;
  if (s.size() > 2) {
    if (ToolButton9->isChecked()) {
      searchEx(table, s);
    } else {
      for (int t = 0; t < 3; ++t)
        searchEx(t, s);
    }
  }
  QApplication::restoreOverrideCursor();
}

void TForm2::searchEx(int listindex, const QString &s) {
  if (listindex < 0 || listindex > 2)
    return;
  const bool inSource = ToolButton3->isChecked();
  const QString needle = ansiLowerCase(s);
  for (const std::unique_ptr<tSkyStr> &sk : vocabLists[size_t(listindex)])
    if (holdsLowered(inSource ? sk->gS : sk->gTrans, needle))
      m_searchRows.push_back(sk.get());
  // One update of the tree per table; the rows' heights come from their sources.
  entriesOf(searchTree)->setEntries(m_searchRows);
}

void TForm2::searchRowFocused(const QModelIndex &index) {
  const tSkyStr *e = index.isValid() ? entriesOf(searchTree)->entry(index) : nullptr;
  if (!e)
    return;
  if (index.column() == vtColSource)
    setMemoText(Memo3, e->gS);
  else if (index.column() == vtColTrans)
    setMemoText(Memo3, e->gTrans);
}

void TForm2::UseTransClick() {
  const QModelIndex index = searchTree->currentIndex();
  const tSkyStr *e = index.isValid() ? entriesOf(searchTree)->entry(index) : nullptr;
  if (!e)
    return;
  // Copied first: the entry is a dictionary's, and nothing below may reach it again.
  const QString trans = e->gTrans;
  const QString source = e->gS;
  showEntryText(Memo2, trans);
  Memo2->setFocus();
  getDiff(source);
  CheckAlias();
  updateLengthLabel();
}

void TForm2::dictionariesUnloading() {
  m_searchRows.clear();
  entriesOf(searchTree)->clear();
  Memo3->clear();
}

// ---- the mouse over the memos ----------------------------------------------------------

void TForm2::memoMouseUp(QsciScintilla *memo) {
  if (memo == Memo1) {
    const QString selected = Memo1->selectedText().trimmed();
    if (!selected.isEmpty()) {
      Edit1->setText(Memo1->selectedText());
      search();
    }
  }
  executeSearchAction(memo);
}

void TForm2::executeSearchAction(QsciScintilla *aMemo) {
  int line = 0;
  int index = 0;
  aMemo->getCursorPosition(&line, &index);
  const QString w = aMemo->wordAtLineIndex(line, index);
  if (!w.isEmpty())
    GetStringWords(w);
}

// ---- the strip -------------------------------------------------------------------------

QFont stripItemFont(const QFont &stripFont, int row) {
  QFont f = stripFont;
  f.setBold(row == 0);
  return f;
}

QString stripShownText(const QFont &itemFont, const QString &text, int itemWidth) {
  return QFontMetrics(itemFont).elidedText(text, Qt::ElideRight, qMax(0, itemWidth - 2 * stripItemMargin));
}

void TForm2::GetStringWords(const QString &s) {
  QStringList words;
  listWords(words, s, 12);
  ListBox1->clear();
  stripColumns = ListBox1->width() / 125;
  // Columns side by side; without columns each item takes the whole width.
  const int itemWidth =
      stripColumns > 0 ? ListBox1->viewport()->width() / stripColumns : ListBox1->viewport()->width();
  ListBox1->setGridSize(QSize(qMax(1, itemWidth), ListBox1->viewport()->height()));
  if (words.isEmpty())
    return;
  QStringList suggestions;
  suggestWords(suggestions, words[0], 5);
  ListBox1->addItem(words[0] + QLatin1Char(':'));
  for (int i = 0; i < suggestions.size(); ++i) {
    if ((stripColumns > 0 && ListBox1->count() >= stripColumns) || ListBox1->count() >= 6)
      break;
    ListBox1->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(suggestions[i]));
  }
}

void TForm2::ListBoxKeyClick(int id) {
  if (id > 0 && id < ListBox1->count())
    getWordMatchCelltext(ListBox1->item(id)->text(), 4);
  Memo2->setFocus();
}

void TForm2::getWordMatchCelltext(const QString &itext, int startText) {
  if (Memo2->isReadOnly())
    return;
  const QString t = startText > 0 ? itext.mid(startText - 1) : itext;
  const long p = Memo2->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
  // The selection, or an empty one at the caret, becomes t, and t is selected.
  Memo2->replaceSelectedText(t);
  Memo2->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(p),
                       p + long(t.toUtf8().size()));
}
