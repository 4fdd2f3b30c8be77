#pragma once
// The listing page's text view: its look, the text set once per rebuild with the top line
// kept, the gutter jump with bookmark 0, and the search. Line numbers here count from 1, as
// the listing's line records do.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QsciScintilla;
class QPoint;

// Search options of pexSearch.
enum : int {
  pexSearchFromTop = 8,      // the first match of the whole listing
  pexSearchWordNext = 2,     // whole words, forward from the caret
  pexSearchWordPrevious = 6, // whole words, backward from the caret
  pexSearchWordFromTop = 10, // whole words, from the top
  // A string of the script as the listing writes it between its quotes, from the top; a text
  // that is never quoted there (a name) falls back to pexSearchWordFromTop.
  pexSearchStringFromTop = 1,
};

// Read-only, word wrap, the fixed font, tab width 6, 5-digit line numbers, bookmarks in a
// click-sensitive gutter, the caret line in the tool-tip background colour; line layouts kept
// for the screen only and no undo history.
void pexSetupListingView(QsciScintilla *view);

// The first visible line as a document line (word wrap makes display lines differ).
int pexTopLine(const QsciScintilla *view);
void pexSetTopLine(QsciScintilla *view, int line);

// Fills the view with a listing line by line, as the generator makes them: each line is
// converted and handed over in batches, so that the listing is never held whole beside the
// view's own text. Made, it clears the view and stops its painting; finish() shows the
// listing with topLine at the top. A listing past what the view wraps in good time is shown
// with its lines unwrapped. Destroyed unfinished (the build failed), it leaves the view
// painting again with what it was given.
class tPexListingFeed {
public:
  explicit tPexListingFeed(QsciScintilla *view);
  ~tPexListingFeed();
  tPexListingFeed(const tPexListingFeed &) = delete;
  tPexListingFeed &operator=(const tPexListingFeed &) = delete;

  void add(const QString &line);
  void finish(int topLine);

private:
  void flush();
  QsciScintilla *view;
  QByteArray batch;
  qsizetype length = 0; // characters so far, a line break each
  qsizetype lineCount = 0;
  qsizetype given = 0; // bytes handed to the view
  bool readOnly;
  bool finished = false;
};

// Shows the lines (joined with LF, none after the last) through a feed and scrolls topLine to
// the top.
void pexShowListing(QsciScintilla *view, const QStringList &lines, int topLine);

// The document line (from 1) and character column (from 1) under a point of the viewport;
// false outside the text.
bool pexPositionAt(const QsciScintilla *view, const QPoint &pos, int &line, int &column);

// The text of a document line (from 1) without its line end.
QString pexLineText(const QsciScintilla *view, int line);

// A gutter click beside line (from 1): when the line jumps inside the listing, bookmark 0
// moves to the caret line and the target is made current and centred. True when it jumped.
bool pexGutterJump(QsciScintilla *view, int line);
// Ctrl+0: back to bookmark 0, when one is set.
void pexGoToBookmark(QsciScintilla *view);

// Searches text (as typed; CR, LF and NUL as the listing shows them) with the options; never
// case-sensitive, never wraps. A string found between its quotes is selected without them.
// False when nothing was found: the selection has then collapsed to its end (forward) or its
// start (backward).
bool pexFindInListing(QsciScintilla *view, const QString &text, int options);
