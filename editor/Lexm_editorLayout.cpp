// The editor window's parts: the pages above, the source, the translation with its tool
// bar, the word-suggestion strip and the buttons below, and the memos' pop-up menu. Every
// caption, hint and column title is a key that translateForm turns into its text.
#include "editor/Lexm_editor.h"

#include "core/view/Lexm_stringTreeModel.h"
#include "core/view/Lexm_treeProcs.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QWidget *page(QTabWidget *tabs, const char *name, const char *key) {
  auto *w = new QWidget(tabs);
  w->setObjectName(QLatin1String(name));
  tabs->addTab(w, QLatin1String(key));
  return w;
}

// A list whose rows are read with their ID: moving to a cell, by a click or a key, scrolls
// its row into view but never sideways, so the ID column stays where the translator sees it.
class tRowScrollTree : public QTreeView {
public:
  using QTreeView::QTreeView;
  void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override {
    const int x = horizontalScrollBar()->value();
    QTreeView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(x);
  }
};

QTreeView *tree(QTreeView *t, const char *name) {
  t->setObjectName(QLatin1String(name));
  t->setRootIsDecorated(false);
  t->setUniformRowHeights(false);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setAllColumnsShowFocus(true);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSortingEnabled(false);
  // vtInitTree: the lists' font.
  QFont f = t->font();
  f.setFamily(QStringLiteral("Tahoma"));
  t->setFont(f);
  return t;
}

QTreeView *tree(QWidget *parent, const char *name) {
  return tree(new QTreeView(parent), name);
}

// The record and dialogue views give the texts more room than the shared lists do: a
// record has few fields, read side by side.
void recordColumns(QTreeView *t) {
  t->setColumnWidth(vtColSource, 300);
  t->setColumnWidth(vtColTrans, 484);
}

QToolButton *toolButton(QToolBar *bar, const char *name, const char *hintKey, const QString &glyph,
                        bool checkable = false) {
  auto *b = new QToolButton(bar);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(QLatin1String(hintKey));
  b->setText(glyph);
  b->setCheckable(checkable);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setFocusPolicy(Qt::NoFocus);
  bar->addWidget(b);
  return b;
}

QVBoxLayout *fill(QWidget *w) {
  auto *l = new QVBoxLayout(w);
  l->setContentsMargins(2, 2, 2, 2);
  l->setSpacing(2);
  return l;
}

} // namespace

void TForm2::buildLayout() {
  m_delegate = new tSkyStrDelegate(this);
  const tVtListOptions recordOptions{true, false, true, true, true};
  const tVtListOptions searchOptions{false, false, true, true};

  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);

  // ---- the pages ----
  PageControl1 = new QTabWidget(Splitter1);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  TabSheet4 = page(PageControl1, "TabSheet4", "espRecord");
  TabSheet1 = page(PageControl1, "TabSheet1", "Search");
  TabSheet2 = page(PageControl1, "TabSheet2", "Diff_Viewer");
  TabSheet3 = page(PageControl1, "TabSheet3", "Alias_Check");
  TabSheet5 = page(PageControl1, "TabSheet5", "EspCompRes");
  TabSheet6 = page(PageControl1, "TabSheet6", "Dialogs");

  Edit2 = new QLineEdit(TabSheet4);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setReadOnly(true);
  Edit2->setFont(QFont(QStringLiteral("Courier New")));
  esprecordTree = tree(TabSheet4, "esprecordTree");
  entryList(esprecordTree, recordOptions, m_delegate);
  recordColumns(esprecordTree);
  esprecordTree->setColumnHidden(vtColEdid, true);
  QVBoxLayout *record = fill(TabSheet4);
  record->addWidget(Edit2);
  record->addWidget(esprecordTree, 1);

  Edit1 = new QLineEdit(TabSheet1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setClearButtonEnabled(true);
  auto *searchBar = new QToolBar(TabSheet1);
  searchBar->setObjectName(QStringLiteral("ToolBar2"));
  ToolButton3 = toolButton(searchBar, "ToolButton3", "Hint_SearchSource", QStringLiteral("S"), true);
  ToolButton8 = toolButton(searchBar, "ToolButton8", "Hint_SearchDest", QStringLiteral("T"), true);
  searchBar->addSeparator();
  ToolButton9 = toolButton(searchBar, "ToolButton9", "hint_SearchCurrent", QStringLiteral("1"), true);
  // Exactly one of the pair is down.
  auto *searchIn = new QButtonGroup(searchBar);
  searchIn->setExclusive(true);
  searchIn->addButton(ToolButton3);
  searchIn->addButton(ToolButton8);
  ToolButton3->setChecked(true);
  ToolButton9->setChecked(true);
  auto *searchTop = new QHBoxLayout;
  searchTop->addWidget(Edit1, 1);
  searchTop->addWidget(searchBar);

  Splitter2 = new QSplitter(Qt::Horizontal, TabSheet1);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  Splitter2->setChildrenCollapsible(false);
  searchTree = tree(new tRowScrollTree(Splitter2), "searchTree");
  entryList(searchTree, searchOptions, m_delegate);
  // The ID, the source and the translation only.
  searchTree->setColumnHidden(vtColScore, true);
  searchTree->setColumnHidden(vtColEdid, true);
  // A click on a column title sorts the results by it.
  searchTree->header()->setSectionsClickable(true);
  Memo3 = new QsciScintilla(Splitter2);
  Memo3->setObjectName(QStringLiteral("Memo3"));
  setupMemo(Memo3, true);
  Splitter2->addWidget(searchTree);
  Splitter2->addWidget(Memo3);
  Splitter2->setStretchFactor(1, 1);
  Splitter2->setSizes({520, 380});
  QVBoxLayout *searchPage = fill(TabSheet1);
  searchPage->addLayout(searchTop);
  searchPage->addWidget(Splitter2, 1);

  SynEditDiff = new QsciScintilla(TabSheet2);
  SynEditDiff->setObjectName(QStringLiteral("SynEditDiff"));
  setupMemo(SynEditDiff, true);
  fill(TabSheet2)->addWidget(SynEditDiff);

  SynEditDiff->setMarginWidth(0, 0);
  AliasTree = tree(TabSheet3, "AliasTree");
  fill(TabSheet3)->addWidget(AliasTree);

  espCompareTree = tree(TabSheet5, "espCompareTree");
  fill(TabSheet5)->addWidget(espCompareTree);

  Edit3 = new QLineEdit(TabSheet6);
  Edit3->setObjectName(QStringLiteral("Edit3"));
  Edit3->setReadOnly(true);
  DialogTree = tree(TabSheet6, "DialogTree");
  entryList(DialogTree, recordOptions, m_delegate);
  recordColumns(DialogTree);
  // A topic's strings are told apart by their records' editor IDs.
  DialogTree->header()->moveSection(DialogTree->header()->visualIndex(vtColEdid), 0);
  DialogTree->setColumnWidth(vtColEdid, 150);
  QVBoxLayout *dialogs = fill(TabSheet6);
  dialogs->addWidget(Edit3);
  dialogs->addWidget(DialogTree, 1);

  // ---- the lower panel ----
  Panel1 = new QWidget(Splitter1);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setMinimumHeight(100);
  Splitter1->addWidget(PageControl1);
  Splitter1->addWidget(Panel1);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);

  Splitter3 = new QSplitter(Qt::Horizontal, Panel1);
  Splitter3->setObjectName(QStringLiteral("Splitter3"));
  Splitter3->setChildrenCollapsible(false);
  Panel7 = new QWidget(Splitter3);
  Panel7->setObjectName(QStringLiteral("Panel7"));
  Memo1 = new QsciScintilla(Panel7);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  setupMemo(Memo1, true);
  fill(Panel7)->addWidget(Memo1);

  auto *panel8 = new QWidget(Splitter3);
  panel8->setObjectName(QStringLiteral("Panel8"));
  auto *edit = new QHBoxLayout(panel8);
  edit->setContentsMargins(2, 2, 2, 2);
  edit->setSpacing(2);
  ToolBar1 = new QToolBar(panel8);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setOrientation(Qt::Vertical);
  ToolButton1 = toolButton(ToolBar1, "ToolButton1", "Hint_EditSearch", QStringLiteral("?"));
  ToolButton2 = toolButton(ToolBar1, "ToolButton2", "Hint_EditSNext", QStringLiteral(">"));
  ToolButton4 = toolButton(ToolBar1, "ToolButton4", "Hint_EditSPrevious", QStringLiteral("<"));
  ToolButton2->setEnabled(false);
  ToolButton4->setEnabled(false);
  ToolBar1->addSeparator();
  ToolButton5 = toolButton(ToolBar1, "ToolButton5", "Hint_Uppercase", QStringLiteral("AB"));
  ToolButton6 = toolButton(ToolBar1, "ToolButton6", "Hint_LowerCase", QStringLiteral("ab"));
  ToolButton7 = toolButton(ToolBar1, "ToolButton7", "Hint_TitleCase", QStringLiteral("Ab"));
  ToolBar1->addSeparator();
  ToolButton10 = toolButton(ToolBar1, "ToolButton10", "hint_autotrim", QStringLiteral("_|"), true);
  ToolButton10->setChecked(true);
  Memo2 = new QsciScintilla(panel8);
  Memo2->setObjectName(QStringLiteral("Memo2"));
  setupMemo(Memo2, false);
  edit->addWidget(ToolBar1);
  edit->addWidget(Memo2, 1);
  Splitter3->addWidget(Panel7);
  Splitter3->addWidget(panel8);
  Splitter3->setStretchFactor(0, 1);
  Splitter3->setStretchFactor(1, 1);

  ListBox1 = new QListWidget(Panel1);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setFlow(QListView::LeftToRight);
  ListBox1->setWrapping(false);
  ListBox1->setFixedHeight(24);
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox1->setFocusPolicy(Qt::NoFocus);

  ConfirmChange = new QCheckBox(Panel1);
  ConfirmChange->setObjectName(QStringLiteral("ConfirmChange"));
  ConfirmChange->setChecked(true);
  Label2 = new QLabel(QStringLiteral("Lbl_confirm_Chg"), Panel1);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setBuddy(ConfirmChange);
  Label1 = new QLabel(QStringLiteral("count 0/0"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  Button1 = new QPushButton(QStringLiteral("Ok_(Ctrl-Enter)"), Panel1);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStringLiteral("Cancel"), Panel1);
  Button2->setObjectName(QStringLiteral("Button2"));

  auto *bottom = new QHBoxLayout;
  bottom->addWidget(ConfirmChange);
  bottom->addWidget(Label2);
  bottom->addSpacing(24);
  bottom->addWidget(Label1);
  bottom->addStretch(1);
  bottom->addWidget(Button1);
  bottom->addWidget(Button2);
  QVBoxLayout *lower = fill(Panel1);
  lower->addWidget(Splitter3, 1);
  lower->addWidget(ListBox1);
  lower->addLayout(bottom);

  auto *main = new QVBoxLayout(this);
  main->setContentsMargins(4, 4, 4, 4);
  main->addWidget(Splitter1);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(250);
  Timer1->setSingleShot(true);

  buildPopupMenu();
  connectPages();

  connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
  connect(ToolButton5, &QToolButton::clicked, this, &TForm2::ToolButton5Click);
  connect(ToolButton6, &QToolButton::clicked, this, &TForm2::ToolButton6Click);
  connect(ToolButton7, &QToolButton::clicked, this, &TForm2::ToolButton7Click);
  for (QsciScintilla *m : {Memo1, Memo2, Memo3})
    connect(m, &QsciScintilla::marginClicked, this,
            [this, m](int, int line, Qt::KeyboardModifiers) { memoMarginClicked(m, line); });
}

void TForm2::buildPopupMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  auto item = [this](const char *name, const char *key) {
    auto *a = new QAction(QLatin1String(key), PopupMenu1);
    a->setObjectName(QLatin1String(name));
    PopupMenu1->addAction(a);
    return a;
  };
  Validate2 = item("Validate2", "Menu_Validate2");
  RestoreStr = item("RestoreStr", "Menu_RestoreStr");
  PopupMenu1->addSeparator();
  SpChar = item("SpChar", "Menu_SpChar");
  SpChar->setCheckable(true);
  ChangeFont = item("ChangeFont", "Menu_ChangeFont");
  connect(Validate2, &QAction::triggered, this, &TForm2::Validate2Click);
  connect(RestoreStr, &QAction::triggered, this, &TForm2::RestoreStrClick);
  // The item is checkable and has toggled itself when the handler runs.
  connect(SpChar, &QAction::triggered, this, &TForm2::SpCharClick);
  connect(ChangeFont, &QAction::triggered, this, &TForm2::ChangeFontClick);

  for (QsciScintilla *m : {Memo1, Memo2}) {
    m->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m, &QWidget::customContextMenuRequested, this,
            [this, m](const QPoint &pos) { showPopupMenu(m, pos); });
  }
}

void TForm2::showPopupMenu(QsciScintilla *memo, const QPoint &pos) {
  PopupMenu1->popup(memo->mapToGlobal(pos));
}

void TForm2::setupMemo(QsciScintilla *memo, bool readOnly) {
  memo->setUtf8(true);
  memo->setEolMode(QsciScintilla::EolWindows);
  memo->setWrapMode(QsciScintilla::WrapWord);
  // Wrapping would keep a layout for every line of the document; the screen's are enough.
  memo->SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE, QsciScintillaBase::SC_CACHE_PAGE);
  // An unwrapped long line can be scrolled to its end.
  memo->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);
  // A line is measured whole again at every key typed into it, piece by piece, and the widths
  // of the pieces seen before are what keeps that short: a long text's words and tags outnumber
  // the thousand Scintilla keeps by default (a few megabytes at most when all are filled).
  memo->SendScintilla(QsciScintillaBase::SCI_SETPOSITIONCACHE, 65536UL);
  // A narrow gutter for the line-break marks in place of line numbers; a click in it lines
  // the other memo up with this line.
  // In this order: turning the line numbers off makes the margin a symbol margin.
  memo->setMarginLineNumbers(0, false);
  memo->setMarginType(0, QsciScintilla::TextMargin);
  memo->setMarginWidth(0, QStringLiteral("[!]"));
  memo->setMarginSensitivity(0, true);
  for (int m = 1; m < memo->margins(); ++m)
    memo->setMarginWidth(m, 0);
  memo->setReadOnly(readOnly);
  memo->setCaretLineVisible(false);
  memo->setAutoIndent(false);
  memo->setBraceMatching(QsciScintilla::NoBraceMatch);

  // Ctrl+T would swap two lines of a text that is read line for line against its source.
  QsciCommandSet *commands = memo->standardCommands();
  const int ctrlT = int(Qt::CTRL) | int(Qt::Key_T);
  for (QsciCommand *c : commands->commands()) {
    if (c->key() == ctrlT)
      c->setKey(0);
    if (c->alternateKey() == ctrlT)
      c->setAlternateKey(0);
  }
}
