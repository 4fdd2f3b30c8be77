#pragma once
// The procedures every list of string entries shares (the three string lists, the candidate
// list, the replace-all list and the editor's lists), so that an entry looks, sorts and
// explains itself the same way everywhere: cell texts, scores, row heights, the sort
// comparison, colours, fonts, images, the painting delegate and the cell hints.
#include "core/Lexm_typedef.h"
#include "core/Lexm_espOrigin.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;
class QHeaderView;
class QTreeView;

// Columns of every list of string entries, by index; lists with fewer columns never ask for
// the missing ones.
enum : int { vtColId = 0, vtColSource = 1, vtColTrans = 2, vtColScore = 3, vtColEdid = 4, vtColumnCount = 5 };

// Numbers of the tree images; vtImage draws them.
enum : int {
  vtImgNone = -1,
  vtImgPexNoTrans = 19,
  vtImgFieldWarn = 31,
  vtImgWarning = 32,
  vtImgOrphan = 33,
  vtImgDupli = 34,
  vtImgDupliUser = 42,
  vtImgBigWarning = 51,
};

// How one list shows its entries. The main string lists turn all four on; the other lists
// say what they want (score bands without stripes for the candidate list, and so on).
struct tVtListOptions {
  bool scoreBands = true;  // score colour bands and the child-row colour
  bool useAltColor = true; // stripes from the altColor flag rather than the row parity
  bool oneLine = true;     // CR LF shown as one blank
  bool showShared = true;  // child rows shown as "[shared String]"
  bool fieldId = false;    // the ID column of a plugin string shows its field's signature only
};

// Row heights: the default height of a row and of a child row.
constexpr int vtDefaultRowHeight = 18;
// Pixels at the outer ends of a row kept for the selection bars and the indicator bands.
constexpr int vtEdgeWidth = 5;
// A cell starts a hint only within this many pixels of its left edge.
constexpr int vtHintZoneWidth = 50;

// ---- colours ---------------------------------------------------------------------------

// Colours written $BBGGRR (the platform's colour values, red in the low byte).
QColor vtColorBgr(quint32 bgr);
// Colours written #RRGGBB.
QColor vtColorRgb(quint32 rgb);

// ---- texts -----------------------------------------------------------------------------

// Nothing left after removing the characters up to U+0020 from both ends (so also empty).
bool vtIsBlank(QStringView s);
// The row height for a text length: 18, 34, 50, 66, 82 or 98 by steps of 100 * k characters.
int vtHeightForText(const QString &text, int k);
// "%.5X" of an ID: upper-case hexadecimal, at least five digits.
QString vtHexId(quint32 id);
// The ID column: a dictionary entry's dictionary name, the MCM key in mode 6, the record and
// field signatures of a plugin string in modes 4 and 5, else the hexadecimal ID.
// A dictionary entry's pNode is the tSkyFolder of its dictionary in the vocabulary catalog.
QString vtIdText(const tSkyStr &e);
// The source or translation column text of s.
QString vtCellText(const QString &s, bool oneLine, bool shared);
// The score column: "-" above 90, floor(score) with "+" for two or more candidates, empty at 0.
QString vtScoreText(int candidates, float score);
// The text of a cell; sharedRow: the row is a child row and the list shows them as shared.
QString vtGetText(const tSkyStr &e, int column, bool oneLine, bool sharedRow);

// vtGetText as a list with these options shows it.
QString vtRowText(const tSkyStr &e, int column, const tVtListOptions &o, bool child);

// ---- sorting ---------------------------------------------------------------------------

// The column 3 key: node2 - node1 of these keys is the weighted score comparison.
int vtScoreSortKey(const tSkyStr &e);
// Negative when a sorts first. idAsText: the ID column compares its texts (modes 4 to 6).
int vtCompareNodes(const tSkyStr &a, const tSkyStr &b, int column, bool idAsText);
// The lists whose ID column holds texts rather than numbers.
bool vtIdAsText();

// ---- painting --------------------------------------------------------------------------

// #6666CC for a blank text, else the window text colour.
QColor vtTextColor(const QString &text, const QColor &windowText);
// The colour of a cell's text (child rows, blank sources and translations).
QColor vtCellTextColor(const tSkyStr &e, int column, bool childRow, const QColor &windowText);
// The font of a cell: the fixed font in the ID and EDID columns, strike-through for a
// deleted entry, italic (instead) for an orphan's texts.
QFont vtCellFont(const tSkyStr &e, int column, const QFont &treeFont, const QFont &fixedFont);
// "Courier New" 8, or the system's fixed font where it is missing.
QFont vtFixedFont();
// The background of a row's cells: stripe, score band, validated, partial; a child row of a
// list with score bands is #EEEEFF.
QColor vtCellBackground(const tSkyStr &e, bool childRow, bool stripe, bool scoreBands);
// The indicator bands of the last column, in painting order (alias, size, line break).
int vtIndicatorColors(const tSkyStr &e, QColor out[3]);

// ---- images ----------------------------------------------------------------------------

// What the field-warning image needs from the plugin compare and the record rules, asked
// when a row is painted: whether the compared plugin's record list holds a record, and the
// "Warn:" test of a record and field type. Unset parts mean no warning image.
struct tFieldWarnSource {
  std::function<bool()> compareLoaded;
  std::function<bool(const sHeaderSig &rec, const sHeaderSig &field)> isWarnField;
};

// 31 for a partial plugin string of a warning field while a compared plugin is loaded.
int vtFlagImage(const tSkyStr &e, const tFieldWarnSource &warn);
// The image of a cell, vtImgNone when it has none.
int vtGetImageIndex(const tSkyStr &e, int column, const tFieldWarnSource &warn);
// The picture of an image number (16 x 16, drawn once and cached); null for unknown numbers.
QPixmap vtImage(int index);

// ---- hints -----------------------------------------------------------------------------

// The column whose hint zone holds x (viewport coordinates): the first, in index order,
// with L < x < L + min(width, 50); -1 when none.
int vtHintColumnAt(const QHeaderView *header, int x);
// Hides the shown hint; a non-empty text is shown at once at globalPos.
void vtShowHint(QAbstractItemView *tree, const QString &text, const QPoint &globalPos);
// A cell's text as its hint shows it: the full text up to shownHintChars, trailing blanks
// trimmed; of a longer one only that much is read, so a text of millions of characters costs
// what a short one does.
QString vtHintText(const tSkyStr &e, int column);
// A cell's full text as hint, once per row (hintNode). pos in viewport coordinates.
void vtMouseMoveHint(QTreeView *tree, const QPoint &pos, const QPoint &globalPos);
// Mouse tracking and the hint handling of vtMouseMoveHint on a list of string entries.
void vtInstallHints(QTreeView *tree);

// ---- the delegate ----------------------------------------------------------------------

// The lines a tall cell shows of text: wrapped within width (at word boundaries, anywhere
// in a word longer than the line), as many whole lines as fit in height, from the start.
// The last line ends with an ellipsis when the text goes on beyond it.
QStringList vtWrappedLines(const QString &text, const QFont &font, int width, int height);
// What a one-line cell of width pixels hands the font metrics to elide: text itself when it
// is short, else the start that could fill the cell, with an ellipsis for the rest. Eliding
// the whole of a text of megabytes on every paint would hold the window.
QString vtElisionText(const QString &text, int width);

// Paints the cells of every list of string entries. The list's options come from its model
// (tStringTreeModel::options); the painting follows one rule set for all lists.
class tSkyStrDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit tSkyStrDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  // Tool tips are the cell hints of vtMouseMoveHint; the item view's own are swallowed.
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;

  void setFieldWarnSource(tFieldWarnSource warn) { m_warn = std::move(warn); }
  const tFieldWarnSource &fieldWarnSource() const { return m_warn; }

private:
  tFieldWarnSource m_warn;
  QFont m_fixedFont;
};

// ---- lists -----------------------------------------------------------------------------

// Makes t a list of entries that belong to another list (candidates, search results): a
// tStringTreeModel with options, the shared delegate, the usual column widths and the hints.
void entryList(QTreeView *t, const tVtListOptions &options, tSkyStrDelegate *delegate);
