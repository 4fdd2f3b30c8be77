#include "papyrus/view/Lexm_pexListingView.h"

#include "core/view/Lexm_treeProcs.h"
#include "papyrus/Lexm_pexListing.h"
#include "papyrus/Lexm_pexShownText.h"

#include <QByteArray>
#include <QPalette>
#include <QPoint>
#include <QToolTip>
#include <Qsci/qsciscintilla.h>

namespace {
constexpr int bookmarkMarker = 0;
constexpr int lineNumberMargin = 0;
constexpr int bookmarkMargin = 1;
// Past this many characters the listing is shown unwrapped. Wrapping lays out every line of
// the document, measuring each character, where unwrapped lines are laid out only as they
// come into view: a real script's listing (some 2 characters a byte of the file) stays well
// within it, while a script built to fill the listing's room would take tens of seconds.
constexpr qsizetype wrapRoom = 2000 * 1000;

long send(const QsciScintilla *view, unsigned int msg, unsigned long w = 0, long l = 0) {
  return const_cast<QsciScintilla *>(view)->SendScintilla(msg, w, l);
}

// Word wrap or none. Either keeps the layouts of the visible lines only: the view's default
// with wrapping keeps one per line of the document, each of them some ten bytes a character,
// and walks them all at every styling step of the highlighter.
void setWrapped(QsciScintilla *view, bool wrapped) {
  view->setWrapMode(wrapped ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
  send(view, QsciScintillaBase::SCI_SETLAYOUTCACHE, QsciScintillaBase::SC_CACHE_PAGE);
}
} // namespace

void pexSetupListingView(QsciScintilla *view) {
  view->setReadOnly(true);
  view->setUtf8(true);
  setWrapped(view, true);
  // Unwrapped lines are as wide as the widest shown so far.
  send(view, QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
  // The listing is only ever replaced whole: no undo history to copy it into.
  send(view, QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
  view->setFont(vtFixedFont());
  view->setTabWidth(6);
  view->setFolding(QsciScintilla::NoFoldStyle);
  view->setMarginType(lineNumberMargin, QsciScintilla::NumberMargin);
  view->setMarginWidth(lineNumberMargin, QStringLiteral("000000"));
  view->setMarginLineNumbers(lineNumberMargin, true);
  view->setMarginType(bookmarkMargin, QsciScintilla::SymbolMargin);
  view->setMarginWidth(bookmarkMargin, 14);
  view->setMarginMarkerMask(bookmarkMargin, 1 << bookmarkMarker);
  view->setMarginMarkerMask(lineNumberMargin, 0);
  view->setMarginSensitivity(lineNumberMargin, true);
  view->setMarginSensitivity(bookmarkMargin, true);
  view->markerDefine(QsciScintilla::Bookmark, bookmarkMarker);
  view->setCaretLineVisible(true);
  view->setCaretLineBackgroundColor(QToolTip::palette().color(QPalette::ToolTipBase));
}

int pexTopLine(const QsciScintilla *view) {
  return int(send(view, QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, ulong(view->firstVisibleLine()))) + 1;
}

void pexSetTopLine(QsciScintilla *view, int line) {
  const long display = send(view, QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, ulong(qMax(line, 1) - 1));
  view->setFirstVisibleLine(int(display));
}

namespace {
// The converted lines go over in batches of at least this many bytes, and of a quarter of what
// the view holds already: each hand-over costs the view a walk over what it holds, so that
// batches of one size would make a long listing quadratic.
constexpr qsizetype feedBatch = 256 * 1024;
} // namespace

tPexListingFeed::tPexListingFeed(QsciScintilla *view) : view(view), readOnly(view->isReadOnly()) {
  view->setUpdatesEnabled(false);
  // Unwrapped while it fills: wrapping would lay out each batch as it comes.
  setWrapped(view, false);
  view->setReadOnly(false);
  send(view, QsciScintillaBase::SCI_CLEARALL);
  batch.reserve(feedBatch + 4096);
}

tPexListingFeed::~tPexListingFeed() {
  if (finished)
    return;
  view->setReadOnly(readOnly);
  view->setUpdatesEnabled(true);
}

void tPexListingFeed::add(const QString &line) {
  if (lineCount > 0)
    batch += '\n';
  batch += line.toUtf8();
  length += line.size() + 1;
  ++lineCount;
  if (batch.size() >= qMax(feedBatch, given / 4))
    flush();
}

void tPexListingFeed::flush() {
  if (batch.isEmpty())
    return;
  view->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, ulong(batch.size()), batch.constData());
  given += batch.size();
  batch.clear();
}

void tPexListingFeed::finish(int topLine) {
  flush();
  batch = QByteArray();
  view->setReadOnly(readOnly);
  setWrapped(view, length <= wrapRoom);
  pexSetTopLine(view, topLine);
  view->setUpdatesEnabled(true);
  finished = true;
}

void pexShowListing(QsciScintilla *view, const QStringList &lines, int topLine) {
  tPexListingFeed feed(view);
  for (const QString &line : lines)
    feed.add(line);
  feed.finish(topLine);
}

bool pexPositionAt(const QsciScintilla *view, const QPoint &pos, int &line, int &column) {
  const long at = send(view, QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, ulong(pos.x()), pos.y());
  if (at < 0)
    return false;
  int index = 0;
  view->lineIndexFromPosition(int(at), &line, &index);
  line += 1;
  column = index + 1;
  return true;
}

QString pexLineText(const QsciScintilla *view, int line) {
  QString t = view->text(line - 1);
  while (t.endsWith(u'\n') || t.endsWith(u'\r'))
    t.chop(1);
  return t;
}

bool pexGutterJump(QsciScintilla *view, int line) {
  const int target = pexJumpTarget(pexLineText(view, line), line, view->lines());
  if (target == 0)
    return false;
  int caretLine = 0, caretIndex = 0;
  view->getCursorPosition(&caretLine, &caretIndex);
  view->markerDeleteAll(bookmarkMarker);
  view->markerAdd(caretLine, bookmarkMarker);
  view->setCursorPosition(target - 1, 0);
  const long display = send(view, QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, ulong(target - 1));
  const long onScreen = send(view, QsciScintillaBase::SCI_LINESONSCREEN);
  view->setFirstVisibleLine(int(qMax(0L, display - onScreen / 2)));
  return true;
}

void pexGoToBookmark(QsciScintilla *view) {
  const int line = view->markerFindNext(0, 1 << bookmarkMarker);
  if (line >= 0) {
    view->setCursorPosition(line, 0);
    view->ensureLineVisible(line);
  }
}

bool pexFindInListing(QsciScintilla *view, const QString &text, int options) {
  if (options == pexSearchStringFromTop) {
    // A whole-word search cannot match a text that begins or ends with a blank or a sign
    // ("Profile "); the listing writes each string value between double quotes, unescaped,
    // so the quoted text finds every literal; a long one as the listing shows it, shortened.
    const QString quoted = pexLineMarks(u'"' + pexShownText(text) + u'"');
    if (view->findFirst(quoted, false, false, false, false, true, 0, 0, true)) {
      int lf = 0, xf = 0, lt = 0, xt = 0;
      view->getSelection(&lf, &xf, &lt, &xt);
      view->setSelection(lf, xf + 1, lt, xt - 1);
      return true;
    }
    options = pexSearchWordFromTop;
  }
  const QString expr = pexLineMarks(text);
  const bool wholeWords = options != pexSearchFromTop;
  const bool forward = options != pexSearchWordPrevious;
  int lf = 0, xf = 0, lt = 0, xt = 0;
  view->getSelection(&lf, &xf, &lt, &xt);
  if (lf < 0) { // no selection: the caret
    view->getCursorPosition(&lf, &xf);
    lt = lf;
    xt = xf;
  }
  int line = -1, index = -1;
  if (options == pexSearchFromTop || options == pexSearchWordFromTop) {
    line = 0;
    index = 0;
  } else if (!forward) {
    // findFirst starts at the caret, which stands at the end of the last hit.
    line = lf;
    index = xf;
  }
  if (view->findFirst(expr, false, false, wholeWords, false, forward, line, index, true))
    return true;
  if (forward)
    view->setCursorPosition(lt, xt);
  else
    view->setCursorPosition(lf, xf);
  return false;
}
