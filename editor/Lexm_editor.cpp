// The editor window's life, showing a string and committing it.
#include "editor/Lexm_editor.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "core/view/Lexm_translateForm.h"
#include "core/view/Lexm_windowPlace.h"
#include "editor/Lexm_editorHost.h"
#include "editor/Lexm_editorPlacement.h"
#include "editor/Lexm_highlighter.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

TForm2::TForm2(tEditorMainLink *mainLink, QWidget *parent)
    : QWidget(parent, Qt::Window), m_mainLink(mainLink) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("SearchandEdit"));
  // Closing the main window ends the program even while this one is shown.
  setAttribute(Qt::WA_QuitOnClose, false);
  setMinimumSize(600, 480);
  buildLayout();
  chooseFont = [this](QString &name) {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, QFont(name), this, QString(), QFontDialog::MonospacedFonts);
    if (ok)
      name = f.family();
    return ok;
  };
  FormCreate();
  // The key preview: QScintilla takes its keys before the window could see them.
  qApp->installEventFilter(this);
}

TForm2::~TForm2() {
  qApp->removeEventFilter(this);
}

void TForm2::FormCreate() {
  CurrentMaxStringLength = 0;
  CurrentCRState = false;
  currentEspRecord = nullptr;

  const tWindowPlace place = storedWindowPlace(this, editorWindowPos, 100);
  setGeometry(place.geometry);
  m_fitOnShow = true;
  editorWindowPos.Control1 = place.panelHeight;
  setPanel1Height(editorWindowPos.Control1);

  applyEditorFont();
  translateForm(this);
  ssearchHistory.clear();
  ssearchText.clear();
  backupOriginalSourceString.clear();
  ssearchMemo = Memo2;
  for (int p : {pageAlias, pageEspCompare, pageDialogs})
    PageControl1->setTabIcon(p, pageIcon(false));
  // The pages of the mode the window is created in; every later load lays them out again.
  setPluginPages(isModeEsp());
}

QIcon TForm2::pageIcon(bool hasContent) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  if (hasContent) {
    p.setPen(QColor(0xB0, 0x60, 0x00));
    p.setBrush(QColor(0xFF, 0xA0, 0x20));
  } else {
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.setBrush(Qt::NoBrush);
  }
  p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
  return QIcon(pm);
}

// ---- showing a string ------------------------------------------------------------------

void TForm2::editNewString(const QString &newstring) {
  tSkyStr *sk = focusedNode.fstring;
  if (!sk)
    return;
  m_transReadOnly = sk->has(sStrInternalParam::pexNoTrans);
  // Before the texts: the checks that run as the translation changes measure this string.
  m_shownString = sk;
  showEntryText(Memo1, sk->gS);
  showEntryText(Memo2, newstring.isEmpty() ? sk->gTrans : newstring);
  // The strip offered translations of a word of the string shown before: Ctrl+1..5 would put
  // them into this one. It fills again when a word of this string is chosen.
  ListBox1->clear();
  backupOriginalSourceString.clear();
  refreshStringPages();

  if (isVisible() && !isActiveWindow())
    raise(); // a hidden window comes up in front by itself
  // At the start values the window would cover the main window's lists, this row included.
  if (!m_shownOnce && isDefaultEditorPos(editorWindowPos))
    placeBesideFocusedRow(sk);
  m_shownOnce = true;
  show();
  activateWindow();

  if (currentMode == modeVkbEditCustom) {
    Memo1->setFocus();
    return;
  }
  Memo2->setFocus();
  // The first line selected, so that typing replaces it.
  if (Memo2->lines() >= 1) {
    const long end = Memo2->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 0UL);
    Memo2->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, end);
  }
}

bool TForm2::setMemoText(QsciScintilla *memo, const QString &text) {
  using S = QsciScintillaBase;
  const bool cut = text.size() > memoShowRoom;
  const bool wrapped = text.size() <= memoWrapRoom;
  memo->setWrapMode(wrapped ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
  // Wrapping asks the view for a layout of every line of the document; the lines on screen
  // are all it draws.
  memo->SendScintilla(S::SCI_SETLAYOUTCACHE, S::SC_CACHE_PAGE);
  if (auto *lexer = qobject_cast<tEditorLexer *>(memo->lexer()))
    lexer->setPlain(!wrapped || highlightMarks(text) > memoMarkRoom);
  memo->SendScintilla(S::SCI_SETUNDOCOLLECTION, 0UL);
  if (cut) {
    qsizetype n = memoShowRoom;
    if (text.at(n - 1).isHighSurrogate())
      --n;
    memo->setText(text.left(n));
  } else {
    memo->setText(text);
  }
  memo->SendScintilla(S::SCI_SETUNDOCOLLECTION, 1UL);
  memo->SendScintilla(S::SCI_EMPTYUNDOBUFFER);
  return cut;
}

void TForm2::showEntryText(QsciScintilla *memo, const QString &text) {
  // Known before the text goes in, for the checks its change runs.
  const bool cut = text.size() > memoShowRoom;
  (memo == Memo1 ? m_sourceCut : m_transCut) = cut;
  setMemoText(memo, text);
  memo->setReadOnly(cut || (memo == Memo1 ? m_sourceReadOnly : m_transReadOnly));
  if (cut)
    addLog(getResFmt(QStringLiteral("Fbk_EditorTextCut"), {text.size(), memoShowRoom}));
}

QString TForm2::memoTextOrStored(QsciScintilla *memo, const QString &stored) const {
  const bool cut = memo == Memo1 ? m_sourceCut : m_transCut;
  return cut ? stored : memo->text();
}

void TForm2::refreshStringPages() {
  getEspData();
  getDiff(QString());
  CheckAlias();
  updateLengthLabel();
  refreshGutterMarks(Memo1);
  refreshGutterMarks(Memo2);
  espcompareResultList();
}

// ---- committing ------------------------------------------------------------------------

bool TForm2::valideStringChange(bool forceValid, bool confirm, bool autotrim, sStrParams statusIn,
                                sStrParams statusOut) {
  tSkyStr *sk = focusedNode.fstring;
  // The memos hold another string's texts (or none) when the focused string was changed
  // without showing it here: committing them would overwrite it with foreign text.
  if (!sk || sk != m_shownString)
    return false;

  const bool sourceEditable = currentMode == modeVkbEditCustom;
  // A memo that shows its text cut gives the stored text back whole.
  QString source = memoTextOrStored(Memo1, sk->gS);
  QString trans = memoTextOrStored(Memo2, sk->gTrans);
  // Only a text the translator changed is trimmed: an untouched one ending in a blank is
  // what the game file holds, and trimming it would turn moving on into a change.
  if (autotrim && ToolButton10->isChecked()) {
    auto trimChanged = [](QsciScintilla *m, QString &text, const QString &stored) {
      if (m->isReadOnly() || !memoDiffers(text, stored))
        return;
      const QString trimmed = editorTrim(text);
      if (trimmed != text) {
        m->setText(trimmed);
        text = trimmed;
      }
    };
    trimChanged(Memo1, source, sk->gS);
    trimChanged(Memo2, trans, sk->gTrans);
  }

  if (commitHasNoEffect(*sk, source, trans, sourceEditable, forceValid, statusIn))
    return false;
  if (confirm && host().showDialog(getRes(QStringLiteral("Ask_ConfirmStr")), mbYes | mbNo, 0) == mrNo)
    return false;

  // An untouched text keeps its stored form (a forced commit only gives it its status); an
  // edited one keeps the stored kind of line break, whatever the memo gave back.
  const bool sourceEdited = sourceEditable && memoDiffers(source, sk->gS);
  const bool transEdited = memoDiffers(trans, sk->gTrans);
  const QString newSource = sourceEdited ? lineBreaksLike(source, sk->gS, sk->gTrans) : sk->gS;
  const QString newTrans = transEdited ? lineBreaksLike(trans, sk->gTrans, sk->gS) : sk->gTrans;
  if (sourceEdited)
    sk->setSource(newSource);
  if (sourceEdited || transEdited) {
    // The checks of the translation run against the new source too.
    sk->setTrans(newTrans);
    // The translator's own text is no dictionary result any more: the next exact pass must
    // leave it alone, and the user-dictionary save must keep it.
    sk->sInternalparams -= {sStrInternalParam::nTrans, sStrInternalParam::nTransUser};
  }
  sk->resetStatus(statusIn, statusOut);
  repaintLists();
  isModified = true;
  if (m_mainLink) {
    m_mainLink->ReplaceAllStrings(sk, statusIn, statusOut, false);
    // The strings that took the translation show their new colours too.
    repaintLists();
  }
  return true;
}

void TForm2::repaintLists() {
  if (m_mainLink)
    for (int t = 0; t < 3; ++t)
      if (QTreeView *v = m_mainLink->stringList(t))
        v->viewport()->update();
  repaintRecordTree();
}

void TForm2::repaintRecordTree() {
  esprecordTree->viewport()->update();
}

// ---- what the main window asks ---------------------------------------------------------

void TForm2::commitPendingEdit() {
  valideStringChange(false, ConfirmChange->isChecked(), true, sStrParams{sStrParam::validated},
                     sStrParams{sStrParam::incompleteTrans});
}

void TForm2::commitAndClose() {
  valideStringChange(false, true, true, sStrParams{sStrParam::validated},
                     sStrParams{sStrParam::incompleteTrans});
  closeEditor();
}

void TForm2::closeEditor() {
  if (isVisible())
    close();
  else
    FormClose();
}

void TForm2::setSourceReadOnly(bool readOnly) {
  m_sourceReadOnly = readOnly;
  Memo1->setReadOnly(readOnly || m_sourceCut);
}

void TForm2::setAutoTrim(bool down, bool enabled) {
  ToolButton10->setChecked(down);
  ToolButton10->setEnabled(enabled);
}

void TForm2::setPluginPages(bool pluginPages) {
  for (int p : {pageEspRecord, pageEspCompare, pageDialogs})
    PageControl1->setTabVisible(p, pluginPages);
  DialogTree->setColumnWidth(vtColEdid, 150);
  PageControl1->setCurrentIndex(pluginPages ? pageEspRecord : pageSearch);
}

// ---- buttons and menu ------------------------------------------------------------------

void TForm2::Button1Click() {
  valideStringChange(true, false, true, sStrParams{sStrParam::validated},
                     sStrParams{sStrParam::incompleteTrans});
  close();
}

void TForm2::Button2Click() {
  close();
}

void TForm2::Validate2Click() {
  valideStringChange(true, false, true, sStrParams{sStrParam::validated},
                     sStrParams{sStrParam::incompleteTrans});
}

void TForm2::RestoreStrClick() {
  if (!focusedNode.fstring || focusedNode.fstring != m_shownString)
    return;
  showEntryText(Memo2, focusedNode.fstring->gTrans);
  // The diff goes back to what the stored translation is compared with, not the entry whose
  // text was just discarded.
  getDiff(QString());
}

void TForm2::SpCharClick() {
  const bool on = SpChar->isChecked();
  for (QsciScintilla *m : {Memo1, Memo2, Memo3}) {
    m->setWhitespaceVisibility(on ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    m->setEolVisibility(on);
  }
}

void TForm2::ChangeFontClick() {
  QString name = synFont;
  if (!chooseFont || !chooseFont(name) || name.isEmpty())
    return;
  synFont = name;
  applyEditorFont();
}

void TForm2::applyEditorFont() {
  QFont f(synFont);
  f.setStyleHint(QFont::TypeWriter);
  f.setPointSize(10);
  for (QsciScintilla *m : {Memo1, Memo2, Memo3, SynEditDiff}) {
    m->setFont(f);
    m->setMarginsFont(f);
    // A memo with a lexer draws with the lexer's fonts: every style takes the font.
    if (auto *lexer = qobject_cast<tEditorLexer *>(m->lexer()))
      lexer->setBaseFont(f);
  }
  // The gutters hold the line-break mark; the diff view has none.
  for (QsciScintilla *m : {Memo1, Memo2, Memo3})
    m->setMarginWidth(0, QFontMetrics(f).horizontalAdvance(QStringLiteral("[!]")) + 6);
}

// ---- closing and geometry --------------------------------------------------------------

void TForm2::closeEvent(QCloseEvent *e) {
  FormClose();
  e->accept();
}

namespace {
void clearTree(QTreeView *t) {
  QAbstractItemModel *m = t->model();
  if (auto *entries = qobject_cast<tStringTreeModel *>(m))
    entries->clear();
  else if (m)
    m->removeRows(0, m->rowCount());
}
} // namespace

void TForm2::clearPages() {
  m_searchRows.clear();
  m_recordRows.clear();
  m_dialogRows.clear();
  for (QTreeView *t : {espCompareTree, esprecordTree, searchTree, AliasTree, DialogTree})
    clearTree(t);
}

void TForm2::FormClose() {
  clearPages();
  CurrentMaxStringLength = 0;
  CurrentCRState = false;
  focusedNode.fstring = nullptr;
  m_shownString = nullptr;
  currentEspRecord = nullptr;
  for (int p : {pageAlias, pageEspCompare, pageDialogs})
    PageControl1->setTabIcon(p, pageIcon(false));
  Edit3->clear();
  ListBox1->clear();
  backupOriginalSourceString.clear();

  if (!isVisible())
    return;
  QRect r = normalGeometry();
  if (r.isEmpty())
    r = geometry();
  editorWindowPos.width = r.width();
  editorWindowPos.height = r.height();
  editorWindowPos.top = r.top();
  editorWindowPos.left = r.left();
  editorWindowPos.Control1 = panel1Height();
}

int TForm2::panel1Height() const {
  if (m_panel1Applied && Splitter1->sizes().size() == 2)
    return Splitter1->sizes()[1];
  return m_wantedPanel1Height;
}

void TForm2::setPanel1Height(int height) {
  m_wantedPanel1Height = qMax(0, height);
  applyPanel1Height();
}

void TForm2::applyPanel1Height() {
  if (!isVisible())
    return;
  const int total = Splitter1->height() - Splitter1->handleWidth();
  Splitter1->setSizes({qMax(0, total - m_wantedPanel1Height), m_wantedPanel1Height});
  m_panel1Applied = true;
}

void TForm2::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (m_fitOnShow) {
    m_fitOnShow = false;
    fitShownWindow(this);
    // The frame may have taken some height: the panel keeps the room FormCreate left above it.
    editorWindowPos.Control1 = qBound(0, editorWindowPos.Control1, qMax(0, height() - 100));
    m_wantedPanel1Height = qMin(m_wantedPanel1Height, editorWindowPos.Control1);
  }
  if (!m_panel1Applied)
    applyPanel1Height();
}

void TForm2::hideEvent(QHideEvent *e) {
  QWidget::hideEvent(e);
  // Closed or hidden by the program, not minimised by the user: the window is hidden on the
  // platform by now, so the main window's activation is not undone by this one going away.
  if (!e->spontaneous() && m_mainLink)
    m_mainLink->editorClosed();
}

void TForm2::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  FormResize();
}

void TForm2::FormResize() {
  const int cw = width();
  const int ch = height();
  if (cw < searchTree->width() + 100) {
    const QList<int> s = Splitter2->sizes();
    if (s.size() == 2)
      Splitter2->setSizes({cw - 100, s[0] + s[1] - (cw - 100)});
  }
  if (cw < Panel7->width() + 100) {
    const QList<int> s = Splitter3->sizes();
    if (s.size() == 2)
      Splitter3->setSizes({cw - 100, s[0] + s[1] - (cw - 100)});
  }
  if (panel1Height() > ch - 100) // never added to: a stored panel height may be as large as an int holds
    setPanel1Height(ch - 100);
}
