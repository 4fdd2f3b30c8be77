// Three checks redrawn while the translator types: the alias check (the game tags of the
// source and of the translation side by side), the length display under the memos, and the
// diff view (how the string's source differs from the dictionary source whose translation
// is offered).
#include "editor/Lexm_editor.h"

#include "core/Lexm_charDiff.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_text.h"
#include "core/Lexm_textAnalysis.h"
#include "core/view/Lexm_treeProcs.h"
#include "editor/Lexm_highlighter.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Cell colours of the alias check ($BBGGRR): equal, differing here, source tag missing from
// the translation, translation tag not in the source.
constexpr quint32 aliasColors[4] = {0xFFFFFF, 0xF0DDDD, 0xDDDDFF, 0xAAAAFF};
constexpr quint32 gutterAlertColor = 0xAAAAFF;
constexpr quint32 lengthOverColor = 0x0000FF;

// The diff view's styles by change kind: text colour, background, bold and underlined.
struct rDiffStyle {
  quint32 fore;
  quint32 back;
  bool marked;
};
constexpr rDiffStyle diffStyles[4] = {
    {0x000000, 0xC0C0C0, false}, // ckNone
    {0x0000FF, 0xDDDDFF, true},  // ckAdd
    {0xC0C0C0, 0xDDDDFF, true},  // ckDelete
    {0xFF0000, 0xDDDDFF, true},  // ckModify
};

// A real text holds a few dozen tags. Past this many pairs the rows would cost far more than
// anyone reads; the page's image still says whether all the tags agree.
constexpr qsizetype aliasRowsShown = 1000;

// Whether memo shows a text too long to be scanned at every key.
bool isPlainMemo(const QsciScintilla *memo) {
  const auto *lexer = qobject_cast<const tEditorLexer *>(memo->lexer());
  return lexer && lexer->isPlain();
}

QSet<QString> lowerSet(const QStringList &tags) {
  QSet<QString> set;
  set.reserve(tags.size());
  for (const QString &x : tags)
    set.insert(ansiLowerCase(x));
  return set;
}

// The tags of the source and of the translation are read across, pair by pair: lines
// between the cells keep each pair on its row.
class tGridDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
  }
};

QStandardItemModel *aliasModel(QTreeView *tree) {
  auto *m = qobject_cast<QStandardItemModel *>(tree->model());
  if (!m) {
    tree->setItemDelegate(new tGridDelegate(tree));
    m = new QStandardItemModel(0, 2, tree);
    m->setHorizontalHeaderLabels(
        {getRes(QStringLiteral("Alias_Source")), getRes(QStringLiteral("Alias_Dest"))});
    tree->setModel(m);
    tree->setColumnWidth(0, 220);
    tree->setColumnWidth(1, 220);
  }
  return m;
}

} // namespace

// ---- the alias check -------------------------------------------------------------------

void TForm2::CheckAlias() {
  QStandardItemModel *m = aliasModel(AliasTree);
  m->removeRows(0, m->rowCount());
  QStringList source;
  QStringList trans;
  rParse r1;
  rParse r2;
  // A long text may hold a tag every few characters: the page's image compares them all, but
  // no list of them is made, at every key, to fill rows no one reads.
  const bool listed = !isPlainMemo(Memo1) && !isPlainMemo(Memo2);
  parseTags(Memo1->text(), listed ? &source : nullptr, r1);
  parseTags(Memo2->text(), listed ? &trans : nullptr, r2);
  PageControl1->setTabIcon(pageAlias, pageIcon(r1.sTagHash != r2.sTagHash));

  // Each side's tags lowered once: a tag is looked up, not compared with every tag of the
  // other side.
  const QSet<QString> sourceSet = lowerSet(source);
  const QSet<QString> transSet = lowerSet(trans);
  const qsizetype n = std::min(std::max(source.size(), trans.size()), aliasRowsShown);
  for (qsizetype i = 0; i < n; ++i) {
    const QString s1 = i < source.size() ? source[i] : QString();
    const QString s2 = i < trans.size() ? trans[i] : QString();
    int c1 = 0;
    int c2 = 0;
    if (s1 != s2)
      c1 = c2 = 1;
    if (!s1.isEmpty() && !transSet.contains(ansiLowerCase(s1)))
      c1 = 2;
    if (!s2.isEmpty() && !sourceSet.contains(ansiLowerCase(s2)))
      c2 = 3;
    auto *a = new QStandardItem(s1);
    auto *b = new QStandardItem(s2);
    a->setBackground(vtColorBgr(aliasColors[c1]));
    b->setBackground(vtColorBgr(aliasColors[c2]));
    a->setData(c1, Qt::UserRole);
    b->setData(c2, Qt::UserRole);
    a->setEditable(false);
    b->setEditable(false);
    m->appendRow({a, b});
  }
}

void TForm2::aliasMouseUp(const QPoint &pos, Qt::MouseButton button) {
  if (button != Qt::RightButton)
    return;
  const QModelIndex index = AliasTree->indexAt(pos);
  if (!index.isValid())
    return;
  const QString tag = AliasTree->model()->index(index.row(), 0).data().toString();
  // A row without a source tag has nothing to offer; inserting nothing would only delete the
  // translator's selection.
  if (tag.isEmpty())
    return;
  getWordMatchCelltext(tag, 0);
  Memo2->setFocus();
}

// ---- the length display ----------------------------------------------------------------

namespace {
// The length as the game file stores it: every line break as CR LF.
// A CR LF is stored as it stands; a lone CR or LF takes one more character. Counted in one
// pass with nothing built, since it runs at every key.
int storedLength(QStringView text) {
  qsizetype n = text.size();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if ((c == u'\n' && (i == 0 || text[i - 1] != u'\r')) ||
        (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
      ++n;
  }
  return int(n);
}
} // namespace

void TForm2::updateLengthLabel() {
  // Interface files and scripts hold no field sizes, so nothing is measured there; but the
  // figures and alerts of a string seen before would read as this string's.
  const bool measured = currentMode != modeMCMTranslate && currentMode != modeScriptPex;
  // A translation shown cut is measured as the string holds it.
  const int length = !measured ? 0
                     : m_transCut && m_shownString ? storedLength(m_shownString->gTrans)
                                                   : storedLength(Memo2->text());
  const bool over = measured && CurrentMaxStringLength >= 1 && length > CurrentMaxStringLength;
  QPalette pal = Label1->palette();
  pal.setColor(QPalette::WindowText,
               over ? vtColorBgr(lengthOverColor) : palette().color(QPalette::WindowText));
  Label1->setPalette(pal);
  const bool crBad = measured && !CurrentCRState && Memo2->lines() > 1;
  // Setting a style's colour, even to the one it has, makes Scintilla forget every line's
  // layout and the widths it keeps of the pieces measured before: at every key, the whole line
  // typed into would be measured again from nothing.
  const QColor gutter = over || crBad ? vtColorBgr(gutterAlertColor) : palette().color(QPalette::Base);
  const long gutterBgr = long(gutter.red()) | long(gutter.green()) << 8 | long(gutter.blue()) << 16;
  if (Memo2->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, ulong(QsciScintillaBase::STYLE_LINENUMBER)) !=
      gutterBgr)
    Memo2->setMarginsBackgroundColor(gutter);
  if (!measured) {
    Label1->clear();
    return;
  }
  Label1->setText(QStringLiteral("%1/%2 %3")
                      .arg(length)
                      .arg(CurrentMaxStringLength)
                      .arg(crBad ? QStringLiteral("[!]") : QString()));
}

void TForm2::refreshGutterMarks(QsciScintilla *memo) {
  memo->clearMarginText();
  // A text shown plain is too long for a mark on each of its lines at every key; the length
  // display still says that it holds line breaks.
  if (CurrentCRState || isPlainMemo(memo))
    return;
  for (int line = 1; line < memo->lines(); ++line)
    memo->setMarginText(line, QStringLiteral("[!]"), QsciScintillaBase::STYLE_LINENUMBER);
}

void TForm2::memo2Changed() {
  CheckAlias();
  updateLengthLabel();
  refreshGutterMarks(Memo2);
}

// ---- the diff view ---------------------------------------------------------------------

void TForm2::addDiffRun(QByteArray &text, std::vector<std::pair<int, int>> &runs, const QString &c,
                        int kind) {
  if (c.isEmpty())
    return;
  const QByteArray bytes = c.toUtf8();
  text += bytes;
  runs.emplace_back(int(bytes.size()), kind);
}

void TForm2::getDiff(const QString &OriginalSourceString) {
  SynEditDiff->clear();
  tSkyStr *sk = focusedNode.fstring;
  if (!sk)
    return;
  QString s = OriginalSourceString;
  if (s.isEmpty()) {
    if (!focusedNode.bestLDString.isEmpty()) {
      s = focusedNode.bestLDString;
      focusedNode.bestLDString.clear(); // it serves once
    } else {
      s = pairSource(sk);
    }
  }

  // The styles after the font: a font change resets every style.
  for (int k = 0; k < 4; ++k) {
    const auto style = static_cast<unsigned long>(k);
    SynEditDiff->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, style, long(diffStyles[k].fore));
    SynEditDiff->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, style, long(diffStyles[k].back));
    SynEditDiff->SendScintilla(QsciScintillaBase::SCI_STYLESETBOLD, style, long(diffStyles[k].marked));
    SynEditDiff->SendScintilla(QsciScintillaBase::SCI_STYLESETUNDERLINE, style, long(diffStyles[k].marked));
  }
  SynEditDiff->setPaper(vtColorBgr(diffStyles[0].back));

  QByteArray text;
  std::vector<std::pair<int, int>> runs;
  const int none = int(TChangeKind::ckNone);
  const QString memo = s.isEmpty() ? QString() : Memo1->text();
  if (!s.isEmpty())
    backupOriginalSourceString = s;
  if (s.isEmpty()) {
    addDiffRun(text, runs, getRes(QStringLiteral("Fbk_DiffViewer")), none);
  } else if (m_sourceCut || memo.size() > memoWrapRoom || s.size() > memoWrapRoom) {
    // A long text would fill the view with itself once more, a record per character; a cut
    // one would compare as what it is not.
    addDiffRun(text, runs, getRes(QStringLiteral("Fbk_DiffTooLong")), none);
  } else {
    const bool inverted = InvertSourceDest1->isChecked();
    const rCharDiff d = inverted ? charDiff(s, memo) : charDiff(memo, s);
    addDiffRun(text, runs,
               getResFmt(QStringLiteral("Fbk_Diff1"), {globalTexts().txtDiffStr[inverted ? 1 : 0]}), none);
    addDiffRun(text, runs, getResFmt(QStringLiteral("Fbk_Diff2"), {d.matches}), none);
    addDiffRun(text, runs, getResFmt(QStringLiteral("Fbk_Diff3"), {d.modifies}), int(TChangeKind::ckModify));
    addDiffRun(text, runs, getResFmt(QStringLiteral("Fbk_Diff4"), {d.adds}), int(TChangeKind::ckAdd));
    addDiffRun(text, runs, getResFmt(QStringLiteral("Fbk_Diff5"), {d.deletes}), int(TChangeKind::ckDelete));
    QString run;
    TChangeKind runKind = TChangeKind::ckNone;
    for (const rCharChange &c : d.changes) {
      if (c.kind != runKind) {
        addDiffRun(text, runs, run, int(runKind));
        run.clear();
        runKind = c.kind;
      }
      run.append(c.kind == TChangeKind::ckDelete ? c.c1 : c.c2);
    }
    addDiffRun(text, runs, run, int(runKind));
  }

  // The text once, then its runs styled by their UTF-8 lengths.
  SynEditDiff->SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 0UL);
  SynEditDiff->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.constData());
  SynEditDiff->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0UL, 0L);
  for (const auto &[length, kind] : runs)
    SynEditDiff->SendScintilla(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(length),
                               long(kind));
  SynEditDiff->SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 1UL);
  SynEditDiff->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
}

void TForm2::InvertDiffClick() {
  // The action has toggled itself.
  getDiff(backupOriginalSourceString);
}
