#include "core/view/Lexm_treeProcs.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_shownText.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_text.h"
#include "core/view/Lexm_hintWindow.h"
#include "core/view/Lexm_stringTreeModel.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeView>
#include <cmath>

// ---- colours ---------------------------------------------------------------------------

QColor vtColorBgr(quint32 bgr) {
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QColor vtColorRgb(quint32 rgb) {
  return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// ---- texts -----------------------------------------------------------------------------

bool vtIsBlank(QStringView s) {
  for (QChar c : s)
    if (c.unicode() > 0x20)
      return false;
  return true;
}

int vtHeightForText(const QString &text, int k) {
  const qsizetype n = text.size();
  const qsizetype step = 100 * qsizetype(k);
  for (int i = 1; i <= 5; ++i)
    if (n < step * i)
      return vtDefaultRowHeight + 16 * (i - 1);
  return vtDefaultRowHeight + 16 * 5;
}

QString vtHexId(quint32 id) {
  static constexpr char digits[] = "0123456789ABCDEF";
  char16_t buf[8];
  int n = 0;
  do {
    buf[7 - n] = char16_t(digits[id & 0xF]);
    id >>= 4;
    ++n;
  } while (id != 0);
  while (n < 5) {
    buf[7 - n] = u'0';
    ++n;
  }
  return QString(reinterpret_cast<const QChar *>(buf + 8 - n), n);
}

QString vtIdText(const tSkyStr &e) {
  if (e.has(sStrInternalParam::isCache)) {
    const auto *folder = static_cast<const tSkyFolder *>(e.pNode);
    if (!folder)
      return QStringLiteral("-");
    return folder->s;
  }
  if (currentMode == modeMCMTranslate) {
    // An ID beyond the key list (a damaged or foreign entry) shows as a number.
    if (e.id < quint32(mcmKeys.size()))
      return mcmKeys[qsizetype(e.id)];
    return vtHexId(e.id);
  }
  if ((currentMode == modeEsp || currentMode == modeStringsEspLayout) && e.isEspAssigned())
    return sigToString(espRecordSig(*e.esp.rec)) + QLatin1Char(' ') + sigToString(espFieldSig(*e.esp.field));
  return vtHexId(e.id);
}

QString vtRowText(const tSkyStr &e, int column, const tVtListOptions &o, bool child) {
  if (column == vtColId && o.fieldId && isModeEsp() && e.isEspAssigned())
    return sigToString(espFieldSig(*e.esp.field));
  return vtGetText(e, column, o.oneLine, child && o.showShared);
}

QString vtCellText(const QString &s, bool oneLine, bool shared) {
  if (shared)
    return QStringLiteral("[shared String]");
  if (s.isEmpty())
    return QStringLiteral("[NULL]");
  if (vtIsBlank(s)) {
    QString r(QLatin1Char('['));
    for (QChar c : s)
      r += ctrlCharNames[c.unicode()];
    r.chop(1); // every name carries a trailing blank
    r += QLatin1Char(']');
    return r;
  }
  if (!oneLine || !s.contains(QLatin1StringView("\r\n")))
    return s;
  return QString(s).replace(QLatin1StringView("\r\n"), QLatin1StringView(" "));
}

QString vtScoreText(int candidates, float score) {
  if (score > 90.0f)
    return QStringLiteral("-");
  if (score > 0.0f) {
    QString r = QString::number(qint64(std::floor(score)));
    if (candidates >= 2)
      r += QLatin1Char('+');
    return r;
  }
  return QString();
}

QString vtGetText(const tSkyStr &e, int column, bool oneLine, bool sharedRow) {
  switch (column) {
  case vtColId:
    return vtIdText(e);
  case vtColSource:
    return vtCellText(e.gS, oneLine, sharedRow);
  case vtColTrans:
    return vtCellText(e.gTrans, oneLine, sharedRow);
  case vtColScore:
    return vtScoreText(e.LDFound, e.LDResult);
  case vtColEdid:
    return e.has(sStrInternalParam::isOrphean) ? QStringLiteral("ORPHAN") : e.getEdidName();
  default:
    return QString();
  }
}

// ---- sorting ---------------------------------------------------------------------------

static int floorScore(float score) {
  // A score outside any sensible range cannot come from the heuristic; it sorts as 0.
  if (!std::isfinite(score) || std::fabs(score) > 1.0e6f)
    return 0;
  return int(std::floor(score));
}

int vtScoreSortKey(const tSkyStr &e) {
  return floorScore(e.LDResult) * 65535 + (e.has(sStrInternalParam::Warning) ? 4095 : 0) +
         (e.has(sStrInternalParam::nTrans) ? 255 : 0) + (e.has(sStrInternalParam::nTransUser) ? 15 : 0) +
         (e.has(sStrParam::incompleteTrans) ? 1 : 0);
}

int vtCompareNodes(const tSkyStr &a, const tSkyStr &b, int column, bool idAsText) {
  switch (column) {
  case vtColId:
    if (idAsText)
      return compareText(vtIdText(a), vtIdText(b));
    return a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
  case vtColSource:
    return compareText(a.gS, b.gS);
  case vtColTrans:
    return compareText(a.gTrans, b.gTrans);
  case vtColScore:
    return vtScoreSortKey(b) - vtScoreSortKey(a);
  case vtColEdid:
    return cmpEdidName(&a, &b);
  default:
    return 0;
  }
}

bool vtIdAsText() {
  return currentMode == modeEsp || currentMode == modeStringsEspLayout || currentMode == modeMCMTranslate;
}

// ---- painting --------------------------------------------------------------------------

static constexpr quint32 blankTextRgb = 0x6666CC;

QColor vtTextColor(const QString &text, const QColor &windowText) {
  return vtIsBlank(text) ? vtColorRgb(blankTextRgb) : windowText;
}

QColor vtCellTextColor(const tSkyStr &e, int column, bool childRow, const QColor &windowText) {
  if (childRow)
    return vtColorRgb(blankTextRgb);
  if (column == vtColSource)
    return vtTextColor(e.gS, windowText);
  if (column == vtColTrans)
    return vtTextColor(e.gTrans, windowText);
  return windowText;
}

QFont vtCellFont(const tSkyStr &e, int column, const QFont &treeFont, const QFont &fixedFont) {
  QFont f = (column == vtColId || column == vtColEdid) ? fixedFont : treeFont;
  f.setBold(false);
  f.setItalic(false);
  f.setUnderline(false);
  f.setStrikeOut(e.has(sStrInternalParam::isDeleted));
  if ((column == vtColSource || column == vtColTrans) && e.has(sStrInternalParam::isOrphean)) {
    f.setStrikeOut(false);
    f.setItalic(true);
  }
  return f;
}

QFont vtFixedFont() {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::TypeWriter);
  f.setPointSize(8);
  if (!QFontInfo(f).fixedPitch()) {
    f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(8);
  }
  return f;
}

QColor vtCellBackground(const tSkyStr &e, bool childRow, bool stripe, bool scoreBands) {
  if (childRow && scoreBands)
    return vtColorRgb(0xEEEEFF);
  quint32 c = stripe ? 0xEDEDED : 0xFFFFFF;
  if (scoreBands) {
    // Normal / stripe colour by the smallest integer not below the score.
    static constexpr quint32 bands[9][2] = {{0, 0},
                                            {0xBBDDBB, 0xAACCAA},
                                            {0xBBCCBB, 0xAABBAA},
                                            {0xBBBBBB, 0xAAAAAA},
                                            {0xBBBBBB, 0xBBAAAA},
                                            {0xCABBBB, 0xCAAAAA},
                                            {0xDABBBB, 0xDAAAAA},
                                            {0xDDBBBB, 0xDDAAAA},
                                            {0xEABBBB, 0xEAAAAA}};
    const float b = std::ceil(e.LDResult);
    int band = 8;
    if (b >= 0.0f && b <= 7.0f)
      band = int(b);
    if (band != 0)
      c = bands[band][stripe ? 1 : 0];
  }
  if (e.has(sStrParam::validated))
    c = stripe ? 0xBBBBDC : 0xAAAADC;
  if (e.has(sStrParam::incompleteTrans))
    c = stripe ? 0xDCBBDC : 0xDCAADC;
  return vtColorRgb(c);
}

int vtIndicatorColors(const tSkyStr &e, QColor out[3]) {
  int n = 0;
  if (e.has(sStrInternalParam::aliasError))
    out[n++] = vtColorRgb(0xFFFF88);
  if (e.has(sStrInternalParam::stringSizeError))
    out[n++] = vtColorRgb(0xFFD06F);
  if (e.has(sStrInternalParam::stringCRError))
    out[n++] = vtColorRgb(0xFF4444);
  return n;
}

// ---- images ----------------------------------------------------------------------------

int vtFlagImage(const tSkyStr &e, const tFieldWarnSource &warn) {
  if (!e.has(sStrParam::incompleteTrans) || !e.isEspAssigned() || !warn.compareLoaded || !warn.isWarnField ||
      !warn.compareLoaded())
    return vtImgNone;
  return warn.isWarnField(espRecordSig(*e.esp.rec), espFieldSig(*e.esp.field)) ? vtImgFieldWarn : vtImgNone;
}

int vtGetImageIndex(const tSkyStr &e, int column, const tFieldWarnSource &warn) {
  using P = sStrInternalParam;
  int index = vtImgNone;
  switch (column) {
  case vtColSource:
    if (e.has(P::pexWarn))
      index = vtImgWarning;
    else if (e.has(P::pexNoTrans))
      index = vtImgPexNoTrans;
    else if (e.has(P::nTrans))
      index = vtImgDupli;
    if (e.has(P::nTransUser))
      index = vtImgDupliUser;
    break;
  case vtColScore:
    if (e.has(P::bigWarning))
      index = vtImgBigWarning;
    else if (e.has(P::Warning))
      index = vtImgWarning;
    else
      index = vtFlagImage(e, warn);
    break;
  case vtColEdid:
    if (e.has(P::isOrphean))
      index = vtImgOrphan;
    break;
  default:
    break;
  }
  return index;
}

static void drawGlyph(QPainter &p, const QRectF &r, const QString &glyph, const QColor &color) {
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(11);
  p.setFont(f);
  p.setPen(color);
  p.drawText(r, Qt::AlignCenter, glyph);
}

static void drawTriangle(QPainter &p, const QColor &fill, const QColor &mark) {
  QPainterPath path;
  path.moveTo(8, 1.5);
  path.lineTo(15, 14.5);
  path.lineTo(1, 14.5);
  path.closeSubpath();
  p.setPen(QPen(fill.darker(150), 1));
  p.setBrush(fill);
  p.drawPath(path);
  drawGlyph(p, QRectF(0, 4, 16, 11), QStringLiteral("!"), mark);
}

static void drawPages(QPainter &p, const QColor &color) {
  p.setPen(QPen(color.darker(140), 1));
  p.setBrush(color.lighter(160));
  p.drawRect(QRectF(5.5, 1.5, 9, 11));
  p.setBrush(color);
  p.drawRect(QRectF(1.5, 4.5, 9, 11));
  p.setPen(QPen(Qt::white, 1));
  for (int y = 8; y <= 12; y += 2)
    p.drawLine(QPointF(3.5, y + 0.5), QPointF(8.5, y + 0.5));
}

QPixmap vtImage(int index) {
  const QString key = QStringLiteral("lexm-tree-image-%1").arg(index);
  QPixmap pm;
  if (QPixmapCache::find(key, &pm))
    return pm;
  switch (index) {
  case vtImgPexNoTrans:
  case vtImgFieldWarn:
  case vtImgWarning:
  case vtImgOrphan:
  case vtImgDupli:
  case vtImgDupliUser:
  case vtImgBigWarning:
    break;
  default:
    return QPixmap();
  }
  pm = QPixmap(16, 16);
  pm.fill(Qt::transparent);
  {
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case vtImgPexNoTrans: // no entry: not to be translated
      p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
      p.setBrush(QColor(0x9A, 0x9A, 0x9A));
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setPen(QPen(Qt::white, 2.2));
      p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
      break;
    case vtImgFieldWarn: // a field rule of the compared plugin
      p.setPen(QPen(QColor(0xB0, 0x5A, 0x00), 1));
      p.setBrush(QColor(0xF0, 0x8A, 0x00));
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
      drawGlyph(p, QRectF(0, 0, 16, 16), QStringLiteral("F"), Qt::white);
      break;
    case vtImgWarning:
      drawTriangle(p, QColor(0xF5, 0xC4, 0x00), Qt::black);
      break;
    case vtImgBigWarning:
      drawTriangle(p, QColor(0xD9, 0x2B, 0x2B), Qt::white);
      break;
    case vtImgOrphan: // no plugin field uses it
      p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1, Qt::DashLine));
      p.setBrush(QColor(0xE4, 0xE4, 0xE4));
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      drawGlyph(p, QRectF(0, 0, 16, 16), QStringLiteral("?"), QColor(0x40, 0x40, 0x40));
      break;
    case vtImgDupli: // several dictionary translations
      drawPages(p, QColor(0x3A, 0x78, 0xC8));
      break;
    case vtImgDupliUser: // several translations in the user dictionary
      drawPages(p, QColor(0x2E, 0x9E, 0x4F));
      break;
    default:
      break;
    }
  }
  QPixmapCache::insert(key, pm);
  return pm;
}

// ---- hints -----------------------------------------------------------------------------

int vtHintColumnAt(const QHeaderView *header, int x) {
  for (int c = 0; c < header->count(); ++c) {
    if (header->isSectionHidden(c))
      continue;
    const int left = header->sectionViewportPosition(c);
    const int zone = qMin(header->sectionSize(c), vtHintZoneWidth);
    if (left < x && x < left + zone)
      return c;
  }
  return -1;
}

void vtShowHint(QAbstractItemView *tree, const QString &text, const QPoint &globalPos) {
  // The raw text goes to the hint renderer: the game's tags show as markup, unknown ones bold.
  lexmHint()->showHintAt(globalPos, text, tree ? tree->viewport() : nullptr);
}

QString vtHintText(const tSkyStr &e, int column) {
  const QString *raw = column == vtColSource ? &e.gS : column == vtColTrans ? &e.gTrans : nullptr;
  // One unit past the bound is enough to know that the text goes on and to end it with "…".
  if (raw && raw->size() > shownHintChars)
    return shownLine(vtCellText(raw->first(shownHintChars + 1), false, false), shownHintChars);
  return shownLine(trimTrailingChars(vtGetText(e, column, false, false), blankChars), shownHintChars);
}

void vtMouseMoveHint(QTreeView *tree, const QPoint &pos, const QPoint &globalPos) {
  const auto *model = qobject_cast<const tStringTreeModel *>(tree->model());
  if (!model)
    return;
  const int column = vtHintColumnAt(tree->header(), pos.x());
  const QModelIndex index = column >= 0 ? tree->indexAt(pos) : QModelIndex();
  const tSkyStr *e = model->entry(index);
  if (!e) {
    hintNode = nullptr;
    vtShowHint(tree, QString(), globalPos);
    return;
  }
  const tTreeNode node = model->nodeOf(index);
  if (node == hintNode)
    return;
  vtShowHint(tree, vtHintText(*e, column), globalPos);
  hintNode = node;
}

namespace {
class tHintFilter : public QObject {
public:
  explicit tHintFilter(QTreeView *tree) : QObject(tree), m_tree(tree) {}

  bool eventFilter(QObject *, QEvent *event) override {
    switch (event->type()) {
    case QEvent::MouseMove: {
      const auto *me = static_cast<QMouseEvent *>(event);
      vtMouseMoveHint(m_tree, me->position().toPoint(), me->globalPosition().toPoint());
      break;
    }
    case QEvent::Enter:
      // The pointer is back from elsewhere, where the hint hid itself: the row it left
      // shows its hint again.
      if (!lexmHint()->isVisible())
        hintNode = nullptr;
      break;
    case QEvent::Leave:
      // A hint shown over the list (moved up to stay on the screen) takes the pointer from
      // it without the pointer leaving the list: that hint stays, and hides itself once the
      // pointer leaves it for elsewhere.
      if (hintNode && !lexmHint()->holdsPointer()) {
        hintNode = nullptr;
        vtShowHint(m_tree, QString(), QPoint());
      }
      break;
    default:
      break;
    }
    return false;
  }

private:
  QTreeView *m_tree;
};
} // namespace

void vtInstallHints(QTreeView *tree) {
  tree->setMouseTracking(true);
  tree->viewport()->setMouseTracking(true);
  tree->viewport()->installEventFilter(new tHintFilter(tree));
}

// ---- the delegate ----------------------------------------------------------------------

namespace {
const QChar ellipsis(0x2026);

// As many characters as lines of width pixels can show: no glyph is narrower than two pixels.
qsizetype roomFor(int width, int lines) {
  return qsizetype(lines) * (qMax(0, width) / 2 + 1);
}

// The text of the last line shown when more follows: the rest of the text cut with an
// ellipsis, which shows even when that line's own words would fit.
QString cutLine(const QString &rest, const QString &lineText, const QFontMetrics &fm, int width) {
  QString flat = rest;
  flat.replace(QChar::LineSeparator, u' ');
  const QString elided = fm.elidedText(flat, Qt::ElideRight, width);
  if (elided.endsWith(ellipsis))
    return elided;
  const QString own = lineText.trimmed();
  const int room = width - fm.horizontalAdvance(ellipsis);
  return (fm.horizontalAdvance(own) <= room ? own : fm.elidedText(own, Qt::ElideRight, room).chopped(1)) +
         ellipsis;
}
} // namespace

QStringList vtWrappedLines(const QString &text, const QFont &font, int width, int height) {
  QStringList lines;
  if (text.isEmpty() || width <= 0)
    return lines;
  const QFontMetrics fm(font);
  const int maxLines = qMax(1, (height - 1) / qMax(1, fm.lineSpacing()));
  // Only what the lines shown can hold is laid out (no glyph is narrower than two pixels):
  // a book's text runs to tens of thousands of characters and rows are painted often.
  const qsizetype room = roomFor(width, maxLines);
  const bool textGoesOn = text.size() > room;
  QString laidOut = textGoesOn ? text.left(room) : text;
  // Line breaks left in the text break the lines, as they do in the hint and the editor.
  laidOut.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  laidOut.replace(u'\n', QChar::LineSeparator).replace(u'\r', QChar::LineSeparator);
  QTextLayout layout(laidOut, font);
  QTextOption wrap;
  wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(wrap);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    QString lineText = laidOut.mid(line.textStart(), line.textLength());
    if (lineText.endsWith(QChar::LineSeparator))
      lineText.chop(1);
    const int end = line.textStart() + line.textLength();
    const bool more = end < laidOut.size() || textGoesOn;
    const bool lastShown = qsizetype(lines.size()) + 1 == maxLines || end >= laidOut.size();
    if (lastShown && more) {
      lines << cutLine(laidOut.mid(line.textStart()), lineText, fm, width);
      break;
    }
    lines << lineText;
  }
  layout.endLayout();
  return lines;
}

QString vtElisionText(const QString &text, int width) {
  qsizetype room = roomFor(width, 1);
  if (text.size() <= room)
    return text;
  if (text.at(room - 1).isHighSurrogate())
    --room;
  // The ellipsis stands for the rest: it shows even if what is left fits the cell.
  return text.left(room) + ellipsis;
}

tSkyStrDelegate::tSkyStrDelegate(QObject *parent) : QStyledItemDelegate(parent), m_fixedFont(vtFixedFont()) {}

static bool sameRow(const QModelIndex &a, const QModelIndex &b) {
  return a.isValid() && a.row() == b.row() && a.internalId() == b.internalId() && a.model() == b.model();
}

void tSkyStrDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const {
  const auto *model = qobject_cast<const tStringTreeModel *>(index.model());
  tSkyStr *e = model ? model->entry(index) : nullptr;
  if (!e) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const tVtListOptions &o = model->options();
  const bool child = model->isChild(index);
  const int column = index.column();
  const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
  const bool selected = option.state & QStyle::State_Selected;
  const bool focused = view && sameRow(view->currentIndex(), index);

  bool first = false;
  bool last = false;
  switch (option.viewItemPosition) {
  case QStyleOptionViewItem::Beginning:
    first = true;
    break;
  case QStyleOptionViewItem::End:
    last = true;
    break;
  case QStyleOptionViewItem::OnlyOne:
    first = last = true;
    break;
  default:
    break;
  }

  painter->save();
  const QRect cell = option.rect;
  // The style may have painted a selection panel under the row; the lists draw their own.
  painter->fillRect(cell, option.palette.brush(QPalette::Base));
  const QColor highlight = option.palette.color(QPalette::Highlight);

  if (child && o.scoreBands) {
    painter->fillRect(cell, vtCellBackground(*e, true, false, true));
  } else {
    const bool stripe = o.useAltColor ? e->has(sStrInternalParam::altColor) : (index.row() & 1) != 0;
    const QColor bg = vtCellBackground(*e, false, stripe, o.scoreBands);
    // Rectangle edges as exclusive coordinates, the way the band arithmetic counts them.
    int left = cell.left();
    int right = cell.left() + cell.width();
    const int top = cell.top();
    const int height = cell.height();
    // Only the last column keeps a margin, where the indicators stand: a margin in the first
    // column showed as a strip of the list's background before the row's colour.
    if (!focused && !selected && last && !first)
      right -= vtEdgeWidth;
    if (first)
      right += 1;
    else if (last)
      left -= 1;
    else {
      left -= 1;
      right += 1;
    }
    painter->fillRect(QRect(left, top, right - left, height), bg);

    if (last) {
      QColor bands[3];
      const int n = vtIndicatorColors(*e, bands);
      int x = cell.left() + cell.width() - 6 - vtEdgeWidth * n;
      for (int i = 0; i < n; ++i) {
        const QRect band(x, top, right - x, height);
        painter->fillRect(band, bands[i]);
        painter->setPen(highlight);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(band.adjusted(0, 0, -1, -1));
        x += vtEdgeWidth;
      }
    }
    if (focused) {
      painter->setPen(highlight);
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(QRect(left, top, right - left - 1, height - 1));
    }
    if (selected) {
      const int keep = cell.width() - vtEdgeWidth;
      if (first)
        painter->fillRect(QRect(left, top, qMax(0, right - keep - left), height), highlight);
      if (last)
        painter->fillRect(QRect(left + keep, top, qMax(0, right - left - keep), height), highlight);
    }
  }

  // The content never covers the indicator bands.
  QRect content = cell.adjusted(2, 0, -vtEdgeWidth, 0);
  const int image = vtGetImageIndex(*e, column, m_warn);
  if (image != vtImgNone) {
    const QPixmap pm = vtImage(image);
    if (!pm.isNull()) {
      painter->drawPixmap(content.left(),
                          content.top() + (qMin(content.height(), vtDefaultRowHeight) - 16) / 2, pm);
      content.setLeft(content.left() + 18);
    }
  }
  const QString text = vtRowText(*e, column, o, child);
  if (!text.isEmpty() && content.width() > 0) {
    const QFont font = vtCellFont(*e, column, option.font, m_fixedFont);
    painter->setFont(font);
    // A job locks the lists (disabled) while its messages are up; the greyed text of that state
    // vanished into the selected row's colour, leaving an empty bar. The rows keep the text
    // colour of an enabled list: the lock shows in the tool bars and the cursor.
    painter->setPen(
        vtCellTextColor(*e, column, child, option.palette.color(QPalette::Active, QPalette::Text)));
    painter->setClipRect(content, Qt::IntersectClip);
    const QFontMetrics fm(font);
    if (content.height() > vtDefaultRowHeight && column == vtColEdid) {
      // An editor ID is one word: on a tall row it stays on the first line, cut with an
      // ellipsis like any text too long for its cell, never broken in the middle.
      painter->drawText(QRect(content.left(), content.top() + 1, content.width(), fm.lineSpacing()),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                        fm.elidedText(text, Qt::ElideRight, content.width()));
    } else if (content.height() > vtDefaultRowHeight) {
      // A tall row wraps its text: whole lines from the start, top-aligned, so neither the
      // first nor the last line shown is cut in half.
      const QStringList lines = vtWrappedLines(text, font, content.width(), content.height());
      const int lineHeight = fm.lineSpacing();
      for (qsizetype i = 0; i < lines.size(); ++i)
        painter->drawText(
            QRect(content.left(), content.top() + 1 + int(i) * lineHeight, content.width(), lineHeight),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
    } else {
      painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        fm.elidedText(vtElisionText(text, content.width()), Qt::ElideRight, content.width()));
    }
  }
  painter->restore();
}

QSize tSkyStrDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const auto *model = qobject_cast<const tStringTreeModel *>(index.model());
  const tSkyStr *e = model ? model->entry(index) : nullptr;
  if (!e)
    return QStyledItemDelegate::sizeHint(option, index);
  const tVtListOptions &o = model->options();
  const int column = index.column();
  const QString text = vtRowText(*e, column, o, model->isChild(index));
  const QFontMetrics fm(vtCellFont(*e, column, option.font, m_fixedFont));
  int width = fm.horizontalAdvance(text.left(200)) + 2 + vtEdgeWidth + 4;
  if (vtGetImageIndex(*e, column, m_warn) != vtImgNone)
    width += 18;
  return QSize(width, model->rowHeight(index));
}

bool tSkyStrDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                const QStyleOptionViewItem &option, const QModelIndex &index) {
  if (event->type() == QEvent::ToolTip)
    return true;
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void entryList(QTreeView *t, const tVtListOptions &options, tSkyStrDelegate *delegate) {
  t->setModel(new tStringTreeModel(options, t));
  t->setItemDelegate(delegate);
  t->setColumnWidth(vtColId, 85);
  t->setColumnWidth(vtColSource, 260);
  t->setColumnWidth(vtColTrans, 260);
  t->setColumnWidth(vtColScore, 40);
  vtInstallHints(t);
}
