// The script listing page: the object model as text, its folding by clicks on the fold signs,
// the gutter jumps and the search box with its two buttons.
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"

#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "papyrus/Lexm_pexListing.h"
#include "papyrus/view/Lexm_pexListingView.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <new>
#include <utility>

namespace {

// Mouse moves and presses on the listing's text area, before the view handles them.
class tListingMouse : public QObject {
public:
  explicit tListingMouse(TForm1 *form, QsciScintilla *view) : QObject(view), form(form), view(view) {}

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::MouseMove) {
      const auto *me = static_cast<QMouseEvent *>(event);
      int line = 0, column = 0;
      const bool over = pexPositionAt(view, me->position().toPoint(), line, column) &&
                        form->SynEdit1MouseCursor(column, line);
      view->viewport()->setCursor(over ? Qt::ArrowCursor : Qt::IBeamCursor);
    } else if (event->type() == QEvent::MouseButtonPress) {
      const auto *me = static_cast<QMouseEvent *>(event);
      int line = 0, column = 0;
      // The press itself says where the mouse is, also when no move came before it.
      if (pexPositionAt(view, me->position().toPoint(), line, column))
        form->SynEdit1MouseCursor(column, line);
      else
        form->pexLogCursorLine = 0;
      if (form->pexLogCursorLine != 0) {
        form->SynEdit1MouseDown();
        return true;
      }
    }
    return false;
  }

private:
  TForm1 *form;
  QsciScintilla *view;
};

} // namespace

void TForm1::setupScriptListing() {
  pexSetupListingView(SynEdit1);
  SynEdit1->viewport()->setMouseTracking(true);
  SynEdit1->viewport()->installEventFilter(new tListingMouse(this, SynEdit1));
  connect(SynEdit1, &QsciScintilla::marginClicked, this,
          [this](int, int line, Qt::KeyboardModifiers) { SynEdit1GutterClick(line + 1); });
  auto *toBookmark = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), SynEdit1);
  toBookmark->setContext(Qt::WidgetWithChildrenShortcut);
  connect(toBookmark, &QShortcut::activated, this, [this] { pexGoToBookmark(SynEdit1); });

  // The box: a search button on the left, a clear button on the right.
  const QList<QAction *> boxActions = ButtonedEdit3->actions();
  QAction *searchButton = boxActions.isEmpty() ? ButtonedEdit3->addAction(QIcon(), QLineEdit::LeadingPosition)
                                               : boxActions.first();
  searchButton->setEnabled(true);
  connect(searchButton, &QAction::triggered, this, [this] { ButtonedEdit3LeftButtonClick(); });
  QAction *clearButton = ButtonedEdit3->addAction(
      ButtonedEdit3->style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
  clearButton->setObjectName(QStringLiteral("ButtonedEdit3Clear"));
  searchButton->setObjectName(QStringLiteral("ButtonedEdit3Search"));
  connect(clearButton, &QAction::triggered, this, [this] { ButtonedEdit3RightButtonClick(); });
  connect(ButtonedEdit3, &QLineEdit::textChanged, this, [this] { ButtonedEdit3Change(); });
  lists->searchScriptListing = [this](const QString &) { pexSearch(pexSearchStringFromTop); };
}

void TForm1::pexBuildListing(int topLine) {
  if (!pexScript)
    return;
  pexClearListing();
  try {
    // The lines go straight into the view as they are made.
    tPexListingFeed feed(SynEdit1);
    pexGenerateListing(*pexScript, [&feed](const QString &line) { feed.add(line); });
    feed.finish(topLine);
  } catch (const std::bad_alloc &) {
    // The listing only shows the script: without it the script stays loaded and can be saved.
    pexClearListing();
    addLog(getResFmt(QStringLiteral("Fbk_PexListingFailed"), {currentFilePath}), true, mbOk);
  }
}

void TForm1::pexClearListing() {
  if (pexScript)
    pexScript->pexFeedback.clearLineList();
  pexLogCursorLine = 0;
  if (SynEdit1)
    SynEdit1->clear();
}

bool TForm1::SynEdit1MouseCursor(int column, int line) {
  const bool over = pexScript && pexFoldSignAt(pexScript->pexFeedback, line, column);
  pexLogCursorLine = over ? line : 0;
  return over;
}

void TForm1::SynEdit1MouseDown() {
  if (!pexScript || pexLogCursorLine == 0)
    return;
  if (pexToggleFold(pexScript->pexFeedback, pexLogCursorLine))
    pexBuildListing(pexTopLine(SynEdit1));
}

void TForm1::SynEdit1GutterClick(int line) {
  pexGutterJump(SynEdit1, line);
}

void TForm1::TabSheet10Show() {
  pexLogCursorLine = 0;
}

void TForm1::pexSearch(int options) {
  TimerSearchPex->stop();
  const QString text = ButtonedEdit3->text();
  // A followed string is searched with its quotes, so a blank one can be found too.
  if (options == pexSearchStringFromTop ? text.isEmpty() : text.trimmed().isEmpty())
    return;
  if (!pexFindInListing(SynEdit1, text, options))
    host().showDialog(getRes(QStringLiteral("NoResult")), mbNotice, 500);
}

void TForm1::ButtonedEdit3Change() {
  TimerSearchPex->stop();
  TimerSearchPex->start();
}

void TForm1::ButtonedEdit3LeftButtonClick() {
  pexSearch(pexSearchFromTop);
}

void TForm1::ButtonedEdit3RightButtonClick() {
  ButtonedEdit3->clear();
}

void TForm1::ToolButton37Click() {
  pexSearch(pexSearchWordNext);
}

void TForm1::ToolButton38Click() {
  pexSearch(pexSearchWordPrevious);
}

void TForm1::TimerSearchPexTimer() {
  pexSearch(pexSearchFromTop);
}
