/*
 * Places the editor window beside the list row of the string it shows. placeBesideFocusedRow finds
 * the string's row in its list, scrolls it into view and turns it into a global rectangle, then
 * lets editorRectBesideRow pick a place on the screen's available area. Sizes are grown by the
 * frame margins before that choice and shrunk again before setGeometry, so the whole framed window
 * takes the chosen place. isDefaultEditorPos compares a stored place with the one defaultWindowPos
 * fills in.
 */
#include "editor/Lexm_editorPlacement.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_typedef.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "editor/Lexm_editor.h"
#include "editor/Lexm_editorHost.h"

#include <QScreen>
#include <QTreeView>

#include <algorithm>

bool isDefaultEditorPos(const rwindowpos &pos) {
  rwindowpos d;
  defaultWindowPos(d);
  return pos.width == d.width && pos.height == d.height && pos.top == d.top && pos.left == d.left;
}

QRect editorRectBesideRow(const QRect &avail, const QRect &row, QSize wanted, QSize minimum) {
  const QSize size = wanted.expandedTo(minimum).boundedTo(avail.size());
  // The upper bound is raised to avail.left() so std::clamp never gets a high below its low; with
  // avail 0..1919 and width 600, the left edge stays within 0..1320.
  const int left =
      std::clamp(row.left(), avail.left(), std::max(avail.left(), avail.right() + 1 - size.width()));
  const int below = avail.bottom() - row.bottom();
  const int above = row.top() - avail.top();
  if (below >= size.height())
    return QRect(left, row.bottom() + 1, size.width(), size.height());
  if (above >= size.height())
    return QRect(left, row.top() - size.height(), size.width(), size.height());
  // Neither side holds the wanted height, so the larger side is filled. For example, with a wanted
  // height of 800, a 200 minimum, a row at 300..319 and a screen 0..1039, below is 720 and above
  // 300, giving top 320 and height 720.
  const int room = std::max(below, above);
  if (room >= minimum.height()) {
    const int top = below >= above ? row.bottom() + 1 : row.top() - room;
    return QRect(left, top, size.width(), room);
  }
  // Side by side: the beginning of the row, where its texts start, stays in sight.
  const int kept = row.left() + std::min(row.width(), 300);
  // The width left at the right of the row's kept start; a full-width row at left 0 keeps 300
  // pixels, leaving 1620 on a 1920-pixel screen.
  const int right = avail.right() + 1 - kept;
  if (right >= minimum.width()) {
    const int width = std::min(size.width(), right);
    return QRect(avail.right() + 1 - width, avail.top(), width, size.height());
  }
  // The last resort: just below the row, pulled up so the minimum height stays on screen, yet
  // never above the area's top.
  const int top = std::min(row.bottom() + 1, avail.bottom() + 1 - minimum.height());
  return QRect(left, std::max(avail.top(), top), size.width(), minimum.height());
}

void TForm2::placeBesideFocusedRow(const tSkyStr *sk) {
  if (!m_mainLink || !sk || sk->listIndex > 2)
    return;
  QTreeView *view = m_mainLink->stringList(sk->listIndex);
  const auto *model = view ? qobject_cast<tStringTreeModel *>(view->model()) : nullptr;
  if (!model || !view->isVisible())
    return;
  const QModelIndex index = model->indexOfNode(sk->pNode);
  if (!index.isValid())
    return;
  view->scrollTo(index);
  const QRect cell = view->visualRect(index);
  QWidget *viewport = view->viewport();
  // The row spans the viewport's whole width at the cell's height, not only the cell.
  const QRect row(viewport->mapToGlobal(QPoint(0, cell.top())), QSize(viewport->width(), cell.height()));
  const QScreen *s = view->screen();
  if (!s || row.isEmpty())
    return;
  // The frame is placed, not only the client area: a title bar over the row would hide it.
  // Before the window system has framed the window its frame is unknown, so a title bar's
  // height is assumed at least.
  const QRect inner = geometry();
  const QRect outer = frameGeometry();
  const QMargins frame(std::max(inner.left() - outer.left(), 4), std::max(inner.top() - outer.top(), 32),
                       std::max(outer.right() - inner.right(), 4), std::max(outer.bottom() - inner.bottom(), 4));
  const QRect placed = editorRectBesideRow(s->availableGeometry(), row, size().grownBy(frame),
                                           minimumSize().grownBy(frame));
  setGeometry(placed.marginsRemoved(frame));
}
