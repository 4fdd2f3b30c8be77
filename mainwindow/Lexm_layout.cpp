// The main window's layout and its commands, built in code from the command table.
#include "mainwindow/Lexm_commands.h"
#include "mainwindow/Lexm_icons.h"
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"

#include "core/Lexm_resText.h"
#include "gamedata/Lexm_recordDefs.h"

#include <Qsci/qsciscintilla.h>
#include <QActionGroup>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

// A read-only UTF-8 viewer with margin 1 at width 0. Lines wrap at word breaks only when wrap is
// set. The monospace style hint lets Qt match another fixed-pitch font when the named family is
// absent.
QsciScintilla *textView(QWidget *parent, const char *name, bool wrap)
{
  auto *v = new QsciScintilla(parent);
  v->setObjectName(QLatin1String(name));
  v->setReadOnly(true);
  v->setUtf8(true);
  v->setMarginWidth(1, 0);
  v->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
  QFont f(QStringLiteral("DejaVu Sans Mono"));
  f.setStyleHint(QFont::Monospace);
  f.setPointSize(9);
  v->setFont(f);
  return v;
}

QTreeView *treeView(QWidget *parent, const char *name)
{
  auto *t = new QTreeView(parent);
  t->setObjectName(QLatin1String(name));
  // Context menus come through customContextMenuRequested, which buildCommands wires to the popups
  // while idle. Rows may differ in height.
  t->setEditTriggers(QAbstractItemView::NoEditTriggers); // F2 belongs to the validation keys
  t->setContextMenuPolicy(Qt::CustomContextMenu);
  t->setUniformRowHeights(false);
  return t;
}

QLineEdit *filterBox(QWidget *parent, const char *name)
{
  auto *e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  // The search icon is a disabled action, so it is only decoration: clicking it triggers nothing.
  QAction *icon = e->addAction(searchIcon(), QLineEdit::LeadingPosition);
  icon->setEnabled(false);
  return e;
}

// Wraps content in a zero-margin box so the page fills the tab. A null content leaves the sheet
// empty, which happens when the sheet name has no entry in the contents hash.
QWidget *tabSheet(QTabWidget *pages, const char *name, QWidget *content)
{
  auto *sheet = new QWidget(pages);
  sheet->setObjectName(QLatin1String(name));
  auto *box = new QVBoxLayout(sheet);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  if (content)
    box->addWidget(content);
  return sheet;
}

} // namespace

void TForm1::buildLayout()
{
  setMinimumSize(600, 480);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  setAcceptDrops(true);

  auto *central = new QWidget(this);
  central->setObjectName(QStringLiteral("centralWidget"));
  auto *outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // Top bar: the filter box on the left, the filter and translation buttons on the right.
  Panel2 = new QWidget(central);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFixedHeight(32);
  auto *top = new QHBoxLayout(Panel2);
  top->setContentsMargins(2, 2, 2, 2);
  ButtonedEdit1 = filterBox(Panel2, "ButtonedEdit1");
  QAction *clear = ButtonedEdit1->addAction(clearIcon(), QLineEdit::TrailingPosition);
  clear->setObjectName(QStringLiteral("ButtonedEdit1RightButton"));
  // The clear button does nothing while a job runs. Typing still reaches ButtonedEdit1Change,
  // which is not gated here.
  connect(clear, &QAction::triggered, this, [this] {
    if (isIdle)
      ButtonedEdit1RightButtonClick();
  });
  connect(ButtonedEdit1, &QLineEdit::textChanged, this, [this] { ButtonedEdit1Change(); });
  ToolBar1 = new QToolBar(Panel2);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  top->addWidget(ButtonedEdit1, 1);
  top->addWidget(ToolBar1, 0, Qt::AlignRight);
  outer->addWidget(Panel2);

  Splitter1 = new QSplitter(Qt::Vertical, central);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(3);
  Splitter1->setOpaqueResize(true);
  // Neither pane can be dragged down to zero height.
  Splitter1->setChildrenCollapsible(false);
  outer->addWidget(Splitter1, 1);

  // The three string tables.
  PageControl1 = new QTabWidget(Splitter1);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);
  PageControl1->setMinimumHeight(100);
  SkyTree = treeView(PageControl1, "SkyTree");
  dlSkyTree = treeView(PageControl1, "dlSkyTree");
  ilSkyTree = treeView(PageControl1, "ilSkyTree");
  skyTrees = {SkyTree, dlSkyTree, ilSkyTree};
  // The lists put their models and the shared delegate on the trees; the filter controls
  // are attached once the commands exist.
  tStringListParts listParts;
  listParts.pages = PageControl1;
  listParts.trees = skyTrees;
  // Created before the header setup below, because the section indexes there refer to the model's
  // columns. moveSection(visualIndex(4)) needs at least five columns to exist.
  lists = new tStringListsController(listParts, this);
  // Applies the same selection, header and double-click setup to all three tables.
  for (int t = 0; t < 3; ++t) {
    QTreeView *tree = skyTrees[size_t(t)];
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAllColumnsShowFocus(true);
    QHeaderView *h = tree->header();
    h->setStretchLastSection(false);
    h->moveSection(h->visualIndex(4), 0); // EDID is displayed leftmost when shown
    // These are logical indexes, not visual positions: the move above does not shift them. Column
    // 2 stretches to take the width the others leave, since the last section no longer stretches.
    h->resizeSection(0, 70);
    h->resizeSection(1, 300);
    h->resizeSection(2, 354);
    h->setSectionResizeMode(2, QHeaderView::Stretch);
    h->resizeSection(3, 50);
    // Draws the branch indicators in logical column 1, not in the moved column that now sits
    // leftmost.
    tree->setTreePosition(1);
    // A double click opens the focused string for editing, settling any pending edit first, and
    // only while idle.
    connect(tree, &QTreeView::doubleClicked, this, [this] {
      if (isIdle)
        editString(true, nullptr, QString());
    });
  }

  // The lower panel: its pages and the status bar.
  Panel4 = new QWidget(Splitter1);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  auto *lower = new QVBoxLayout(Panel4);
  lower->setContentsMargins(0, 0, 0, 0);
  lower->setSpacing(0);
  pagecontrol2 = new QTabWidget(Panel4);
  pagecontrol2->setObjectName(QStringLiteral("pagecontrol2"));
  pagecontrol2->setDocumentMode(true);
  lower->addWidget(pagecontrol2, 1);
  StatusBar1 = new QStatusBar(Panel4);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  lower->addWidget(StatusBar1);

  Splitter1->addWidget(PageControl1);
  Splitter1->addWidget(Panel4);
  // A resize gives the extra height to the string tables. The lower panel keeps its height, which
  // applyLowerPanelHeight sets later.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);

  HtmlViewer1 = new QTextBrowser(pagecontrol2);
  HtmlViewer1->setObjectName(QStringLiteral("HtmlViewer1"));

  LDtree = treeView(pagecontrol2, "LDtree");
  connect(LDtree, &QTreeView::doubleClicked, this, [this] {
    if (isIdle)
      translate2Click();
  });

  auto *vocabPage = new QWidget(pagecontrol2);
  auto *vocabBox = new QVBoxLayout(vocabPage);
  vocabBox->setContentsMargins(0, 0, 0, 0);
  vocabBox->setSpacing(0);
  auto *vocabBar = new QHBoxLayout;
  ToolBar3 = new QToolBar(vocabPage);
  ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
  ButtonedEdit2 = filterBox(vocabPage, "ButtonedEdit2");
  vocabBar->addWidget(ToolBar3);
  vocabBar->addWidget(ButtonedEdit2, 1);
  vocabBox->addLayout(vocabBar);
  VocabTree = treeView(vocabPage, "VocabTree");
  setupVocabTree();
  vocabBox->addWidget(VocabTree, 1);

  espTree = treeView(pagecontrol2, "espTree");
  setupEspTree();

  auto *pexPage = new QWidget(pagecontrol2);
  auto *pexBox = new QVBoxLayout(pexPage);
  pexBox->setContentsMargins(0, 0, 0, 0);
  pexBox->setSpacing(0);
  auto *pexBar = new QHBoxLayout;
  ToolBar2 = new QToolBar(pexPage);
  ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
  ButtonedEdit3 = filterBox(pexPage, "ButtonedEdit3");
  pexBar->addWidget(ToolBar2);
  pexBar->addWidget(ButtonedEdit3, 1);
  pexBox->addLayout(pexBar);
  SynEdit1 = textView(pexPage, "SynEdit1", false);
  pexBox->addWidget(SynEdit1, 1);

  SynEditRecord = textView(pagecontrol2, "SynEditRecord", false);
  QStringList rules;
  // Joins defaultRecordRules with newlines into the record page's starting text.
  for (const char *line : defaultRecordRules)
    rules << QLatin1String(line);
  SynEditRecord->setText(rules.join(u'\n'));

  memo1 = textView(pagecontrol2, "memo1", true);

  QHash<QString, QWidget *> contents = {
      {QStringLiteral("TabSheet8"), HtmlViewer1}, {QStringLiteral("TabSheet7"), LDtree},
      {QStringLiteral("TabSheet9"), vocabPage},   {QStringLiteral("TabSheet5"), espTree},
      {QStringLiteral("TabSheet10"), pexPage},    {QStringLiteral("TabSheet6"), SynEditRecord},
      {QStringLiteral("TabSheet2"), memo1},
  };
  // Takes the first three rows of tabTable as the string-table sheets, matched by index to
  // skyTrees in the order SkyTree, dlSkyTree, ilSkyTree.
  for (int t = 0; t < 3; ++t)
    contents.insert(QLatin1String(tabTable()[size_t(t)].sheet), skyTrees[size_t(t)]);
  // Each row goes to PageControl1 only when it names it, otherwise to pagecontrol2. The tabs are
  // added in table order, so a tab's index follows its row's position within its own control. The
  // tab text is the row's key.
  for (const tTabDef &tab : tabTable()) {
    QTabWidget *pages = QLatin1String(tab.pageControl) == QLatin1String("PageControl1") ? PageControl1 : pagecontrol2;
    QWidget *sheet = tabSheet(pages, tab.sheet, contents.value(QLatin1String(tab.sheet)));
    pages->addTab(sheet, QLatin1String(tab.key));
  }

  setCentralWidget(central);
  buildStatusBar();

  // These timers are kept only as named children of the window. The three below are found again by
  // name through timer().
  for (const tTimerDef &def : timerTable()) {
    auto *t = new QTimer(this);
    t->setObjectName(QLatin1String(def.name));
    t->setInterval(def.intervalMs);
    t->setSingleShot(true);
  }
  TimerSearch = timer(QStringLiteral("TimerSearch"));
  TimerLD = timer(QStringLiteral("TimerLD"));
  TimerSearchPex = timer(QStringLiteral("TimerSearchPex"));
  // Timers that start work wait for the running job instead of cutting into it.
  auto arm = [this](QTimer *t, void (TForm1::*handler)()) {
    // A timeout during a job restarts the timer for a full interval. For example, with a 200 ms
    // interval and a job that ends at 500 ms, the timeout fires busy at 200 and 400 and runs the
    // handler at 600.
    connect(t, &QTimer::timeout, this, [this, t, handler] {
      if (!isIdle) {
        t->start();
        return;
      }
      (this->*handler)();
    });
  };
  arm(TimerSearch, &TForm1::TimerSearchTimer);
  arm(TimerLD, &TForm1::TimerLDTimer);
  arm(TimerSearchPex, &TForm1::TimerSearchPexTimer);

  // Must come last: buildCommands looks up the tool bars, timers, trees, lower pages and list
  // controller created above.
  buildCommands();
}

void TForm1::buildStatusBar()
{
  progressBar = new QProgressBar(StatusBar1);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  progressBar->setTextVisible(false);
  progressBar->setFixedWidth(150 - 1);
  statusPanel1 = new QLabel(StatusBar1);
  statusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  statusPanel1->setFixedWidth(400);
  statusPanel2 = new QLabel(StatusBar1);
  statusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
  statusPanel2->setMinimumWidth(50);
  // Added left to right: the progress bar, then panel 1 at a fixed 400 pixels, then panel 2, which
  // takes the remaining width.
  StatusBar1->addWidget(progressBar);
  StatusBar1->addWidget(statusPanel1);
  StatusBar1->addWidget(statusPanel2, 1);
}

void TForm1::buildCommands()
{
  // Every radio row joins this one exclusive group, so pressing one search-target button releases
  // the others.
  searchTargetGroup = new QActionGroup(this);
  searchTargetGroup->setExclusive(true);
  // Lets separator and tool-button rows find their bar by the parent name in the command table.
  toolBars = {{QStringLiteral("ToolBar1"), ToolBar1},
              {QStringLiteral("ToolBar2"), ToolBar2},
              {QStringLiteral("ToolBar3"), ToolBar3}};
  for (QToolBar *bar : {ToolBar1, ToolBar2, ToolBar3}) {
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(18, 18));
    bar->setMovable(false);
    bar->setFloatable(false);
    // A pressed filter button must read as pressed at a glance, not by a thin frame: it is
    // filled with the highlight, in a rim wide enough to show around its coloured icon.
    bar->setStyleSheet(QStringLiteral("QToolButton { padding: 2px; border: 1px solid transparent; }"
                                      "QToolButton:checked { background-color: palette(highlight);"
                                      " border-color: palette(dark); border-radius: 2px; }"));
  }

  // Rows are handled in table order. Each parent lookup happens when its row is reached, so a
  // parent menu, popup or tool bar must come from an earlier row. Tool-bar rows create nothing,
  // because the bars already exist from the layout.
  for (const tCommandDef &c : commandTable()) {
    const QString name = QLatin1String(c.name ? c.name : "");
    const QString key = QLatin1String(c.key);
    // A null name or parent becomes an empty string.
    const QString parent = QLatin1String(c.parent ? c.parent : "");
    switch (c.kind) {
    case tCmdKind::menu: {
      auto *m = new QMenu(key, this);
      m->setObjectName(name);
      // The submenu's entry carries the same name, so action(name) finds it and its enabled state.
      m->menuAction()->setObjectName(name);
      m->menuAction()->setEnabled(c.enabled);
      if (parent == QLatin1String("MainMenu1"))
        menuBar()->addMenu(m);
      else
        menus.value(parent)->addMenu(m);
      menus.insert(name, m);
      actions.insert(name, m->menuAction());
      break;
    }
    case tCmdKind::popup: {
      auto *m = new QMenu(this);
      m->setObjectName(name);
      menus.insert(name, m);
      break;
    }
    case tCmdKind::toolBar:
      break;
    case tCmdKind::separator: {
      // A parent that names a tool bar gets the separator there; any other parent is looked up as
      // a menu.
      QAction *sep = toolBars.contains(parent) ? toolBars.value(parent)->addSeparator()
                                               : menus.value(parent)->addSeparator();
      if (c.name)
        sep->setObjectName(name);
      break;
    }
    case tCmdKind::item:
    case tCmdKind::checkItem:
    case tCmdKind::push:
    case tCmdKind::check:
    case tCmdKind::radio: {
      const bool isTool = c.kind == tCmdKind::push || c.kind == tCmdKind::check || c.kind == tCmdKind::radio;
      // Menu items carry their caption key, tool buttons only their hint key.
      auto *a = new QAction(isTool ? QString() : key, this);
      a->setObjectName(name);
      a->setIcon(commandIcon(c.name));
      a->setEnabled(c.enabled);
      a->setVisible(c.visible);
      // An empty shortcut string sets no shortcut. The text is parsed in the portable form, such
      // as "Ctrl+F".
      if (*c.shortcut)
        a->setShortcut(QKeySequence(QLatin1String(c.shortcut), QKeySequence::PortableText));
      // Check items, check buttons and radio buttons start pressed when the row's down flag is
      // set.
      if (c.kind == tCmdKind::checkItem || c.kind == tCmdKind::check || c.kind == tCmdKind::radio) {
        a->setCheckable(true);
        a->setChecked(c.down);
      }
      if (c.kind == tCmdKind::radio)
        searchTargetGroup->addAction(a);
      if (isTool) {
        a->setToolTip(key);
        QToolBar *bar = toolBars.value(parent);
        bar->addAction(a);
        // The button gets the action's name too, so a lookup by object name finds either one.
        if (QWidget *button = bar->widgetForAction(a))
          button->setObjectName(name);
      } else {
        a->setIconVisibleInMenu(true);
        menus.value(parent)->addAction(a);
      }
      // The lambda keeps the row's address, not a copy, so the row must stay in place for as long
      // as the action lives.
      const tCommandDef *def = &c;
      connect(a, &QAction::triggered, this, [this, def, a] { runCommand(*def, a); });
      actions.insert(name, a);
      break;
    }
    }
  }

  // The string lists' popup shortcut works while one of the lists has the focus.
  QAction *addField = action(QStringLiteral("AddFieldCustom1"));
  addField->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // The same action is added to all three trees, so its shortcut works in whichever of them holds
  // the focus.
  for (QTreeView *tree : skyTrees)
    tree->addAction(addField);

  // The popup is looked up when this runs, so every named popup must already exist from the table.
  // The click position comes in viewport coordinates and is mapped to the screen. Nothing opens
  // while a job runs.
  auto popupOn = [this](QTreeView *view, const char *popup) {
    QMenu *m = menu(QLatin1String(popup));
    connect(view, &QWidget::customContextMenuRequested, this, [view, m](const QPoint &pos) {
      if (isIdle)
        m->exec(view->viewport()->mapToGlobal(pos));
    });
  };
  for (QTreeView *tree : skyTrees)
    popupOn(tree, "PopupMenu1");
  popupOn(LDtree, "PopupMenu2");
  popupOn(espTree, "PopupMenu3");
  popupOn(VocabTree, "PopupMenu4");

  // A second parts record, separate from listParts: it attaches the filter controls, which exist
  // only now that the table's actions are built.
  tStringListParts controls;
  controls.filterBox = ButtonedEdit1;
  controls.timerSearch = TimerSearch;
  controls.targetEdid = action(QStringLiteral("ToolButton26"));
  controls.targetSource = action(QStringLiteral("ToolButton1"));
  controls.targetTrans = action(QStringLiteral("ToolButton2"));
  // Entry c goes to filter category c, so the order follows the categories, not the button numbers
  // (ToolButton7 comes before ToolButton6).
  const char *const categoryButtons[fcCount] = {"ToolButton4", "ToolButton5", "ToolButton7", "ToolButton6",
                                                "ToolButton8", "ToolButton9", "ToolButton15", "ToolButton12"};
  for (int c = 0; c < fcCount; ++c)
    controls.categories[size_t(c)] = action(QLatin1String(categoryButtons[c]));
  controls.showNull = action(QStringLiteral("ToolButton27"));
  controls.lowerPages = pagecontrol2;
  controls.timerLD = TimerLD;
  controls.scriptSearchBox = ButtonedEdit3;
  controls.timerSearchPex = TimerSearchPex;
  controls.clearCandidates = [this] { clearCandidateTree(); };
  lists->attachControls(controls);
  setupScriptListing();

  // The candidate list: score bands, stripes by row parity, the lowest distance on top.
  entryList(LDtree, tVtListOptions{true, false, true, true}, lists->delegate());
  // Candidates have no child rows: no branch column before the first one.
  LDtree->setRootIsDecorated(false);
  LDtree->setColumnHidden(vtColEdid, true);
  // The indicator shows the score column in descending order.
  LDtree->header()->setSortIndicator(vtColScore, Qt::DescendingOrder);
  connect(pagecontrol2, &QTabWidget::currentChanged, this, [this](int index) { pagecontrol2Change(index); });
}

// Each lookup returns null for a name the table did not register.
QAction *TForm1::action(const QString &name) const { return actions.value(name); }

QMenu *TForm1::menu(const QString &name) const { return menus.value(name); }

QToolBar *TForm1::toolBar(const QString &name) const { return toolBars.value(name); }

// Searches only the window's direct children by object name, which covers the timers named in
// buildLayout.
QTimer *TForm1::timer(const QString &name) const { return findChild<QTimer *>(name, Qt::FindDirectChildrenOnly); }
