/*
 * Renders hint markup by first splitting the text into words and tags, then laying it out one line
 * at a time. For each line, layoutLine walks the items once to find where the line breaks and how
 * wide it is. When drawing, it then restores the line's starting font and replays the same items
 * to paint them with the line's alignment. Fonts, position, indents, alignment flags and the list
 * position are shared fields of ThwHTMLText, so renderHint must build a fresh renderer for each
 * pass. That renderer tokenizes in its constructor and is then laid out once. tQtHintCanvas
 * measures with QFontMetrics and draws only when it was given a painter.
 */
#include "core/view/Lexm_hint.h"

#include "core/Lexm_globals.h"
#include "core/view/Lexm_treeProcs.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>

// Matched as case-insensitive prefixes, so "<p" also accepts any other tag that begins with "<p".
// A tag that starts with none of these is shown as bold literal text.
const char *const hintKnownTags[15] = {"<font", "</font>", "<br>",     "</br>", "<b>",
                                       "</b>",  "<i>",     "</i>",     "<p",    "</p>",
                                       "<div",  "</div>",  "<center>", "<u>",   "</u>"};
// Each of these ends a block, so a "<br>" item is put in front of it and the text after it starts
// on a new line.
const char *const hintClosingTags[4] = {"</p>", "</div>", "</center>", "</right>"};

// ---- the real canvas -------------------------------------------------------------------

tQtHintCanvas::tQtHintCanvas(const QFont &font, const QColor &color, QPainter *painter)
    : m_font{font, color}, m_painter(painter) {
  // Without a painter the canvas only measures.
  if (m_painter) {
    m_painter->setFont(font);
    m_painter->setPen(color);
  }
}

void tQtHintCanvas::setHintFont(const rHintFont &f) {
  m_font = f;
  if (m_painter) {
    m_painter->setFont(f.font);
    m_painter->setPen(f.color);
  }
}

// The height is the font's line height whatever s holds, so an empty text still reports a full
// line.
QSize tQtHintCanvas::textExtent(const QString &s) {
  const QFontMetrics fm(m_font.font);
  return QSize(fm.horizontalAdvance(s), fm.height());
}

// A measuring canvas ignores drawing.
void tQtHintCanvas::drawText(int x, int y, const QString &s) {
  if (m_painter)
    m_painter->drawText(QPoint(x, y), s);
}

// ---- small helpers ---------------------------------------------------------------------

qint64 hintNumber(const QString &value, qint64 def, qint64 lo, qint64 hi) {
  // "$ff" and "0x10" are read as hexadecimal (255 and 16), "12" as decimal, and "abc" or an empty
  // value gives def.
  bool ok = false;
  qint64 v = 0;
  if (value.startsWith(QLatin1Char('$')))
    v = value.mid(1).toLongLong(&ok, 16);
  else if (value.startsWith(QLatin1String("0x")))
    v = value.mid(2).toLongLong(&ok, 16);
  else
    v = value.toLongLong(&ok, 10);
  if (!ok)
    return def;
  // An out-of-range value is clamped, not rejected: "70000" with the default bounds gives 32767.
  return std::clamp(v, lo, hi);
}

bool ThwHTMLText::isUnknownTag(QStringView tag) {
  for (const char *known : hintKnownTags)
    if (tag.startsWith(QLatin1String(known), Qt::CaseInsensitive))
      return false;
  return true;
}

// The first occurrence of key is used. A quoted value ends at either kind of quote or at '>'; an
// unquoted one ends at a space or '>'. Example: key "side=" in "<body side='4' top=2>" gives "4",
// and key "top=" gives "2".
QString ThwHTMLText::tagAttribute(QStringView key, QStringView tag) {
  if (key.size() >= tag.size())
    return QString();
  const qsizetype at = tag.indexOf(key);
  if (at < 0)
    return QString();
  qsizetype p = at + key.size();
  if (p >= tag.size())
    return QString();
  qsizetype end = p;
  if (tag[p] == QLatin1Char('"') || tag[p] == QLatin1Char('\'')) {
    ++p;
    end = p;
    while (end < tag.size() && tag[end] != QLatin1Char('"') && tag[end] != QLatin1Char('\'') &&
           tag[end] != QLatin1Char('>'))
      ++end;
  } else {
    while (end < tag.size() && tag[end] != QLatin1Char(' ') && tag[end] != QLatin1Char('>'))
      ++end;
  }
  return tag.mid(p, end - p).toString();
}

// An index at or past the end appends.
void ThwHTMLText::insertOrAppend(QStringList &list, qsizetype index, const QString &s) {
  if (index >= list.size())
    list.append(s);
  else
    list.insert(index, s);
}

// "img/a/b.png" with '/' gives "b.png"; a string without c comes back whole.
QString ThwHTMLText::afterLastChar(const QString &s, QChar c) {
  const qsizetype p = s.lastIndexOf(c);
  return p < 0 ? s : s.mid(p + 1);
}

// ---- splitting -------------------------------------------------------------------------

ThwHTMLText::ThwHTMLText(const QString &text, tHintMeasurer *canvas) : FCanvas(canvas) {
  // Defaults from the tooltip palette; a "<body color=...>" tag may replace BodyColor during
  // layout.
  FGlobalTipParam.BodyColor = QToolTip::palette().color(QPalette::ToolTipBase);
  FGlobalTipParam.FrameColor = QToolTip::palette().color(QPalette::ToolTipText);
  // layoutLine calls FCanvas without a check, so only a renderer built with a canvas can be laid
  // out.
  if (FCanvas) {
    FBaseFont = FCanvas->hintFont();
    FFont = FBaseFont;
    FLastFont = FBaseFont;
  }
  tokenizeHint(text);
}

// An index walks the text: cutting the front off a string would make long texts quadratic.
void ThwHTMLText::tokenizeHint(const QString &text) {
  const QStringView s(text);
  qsizetype pos = 0;
  while (pos < s.size()) {
    // Text before a '<' becomes words. A '<' with no later '>' turns the rest into plain text: "2
    // < 3" gives "2 ", "< " and "3".
    const qsizetype lt = s.indexOf(QLatin1Char('<'), pos);
    if (lt < 0) {
      splitPlainText(s.mid(pos));
      break;
    }
    if (lt > pos) {
      splitPlainText(s.mid(pos, lt - pos));
      pos = lt;
    }
    const qsizetype gt = s.indexOf(QLatin1Char('>'), pos);
    if (gt < 0) {
      splitPlainText(s.mid(pos));
      break;
    }
    appendTag(s.mid(pos, gt + 1 - pos));
    pos = gt + 1;
  }
  // Breaks at the very start or end would only add empty lines, so they are dropped, including
  // those inserted for closing tags.
  auto isBreak = [](const QString &item) {
    return item.compare(QLatin1String("<br>"), Qt::CaseInsensitive) == 0 ||
           item.compare(QLatin1String("<br/>"), Qt::CaseInsensitive) == 0;
  };
  qsizetype first = 0;
  while (first < FWordTagList.size() && isBreak(FWordTagList[first]))
    ++first;
  FWordTagList.remove(0, first);
  while (!FWordTagList.isEmpty() && isBreak(FWordTagList.last()))
    FWordTagList.removeLast();
}

void ThwHTMLText::appendTag(QStringView tag) {
  for (const char *closing : hintClosingTags)
    if (tag.compare(QLatin1String(closing), Qt::CaseInsensitive) == 0) {
      FWordTagList.append(QStringLiteral("<br>"));
      break;
    }
  // An unknown tag such as "<foo>" becomes "<b>", "<foo>", "</b>"; no rule of processTag matches
  // it, so it is drawn as bold text.
  const bool unknown = isUnknownTag(tag);
  if (unknown)
    FWordTagList.append(QStringLiteral("<b>"));
  FWordTagList.append(tag.toString());
  if (unknown)
    FWordTagList.append(QStringLiteral("</b>"));
}

// Each word keeps its trailing space, so widths include it: "ab cd\n" gives "ab ", "cd", "<br>". A
// second space makes an item of its own (" ").
void ThwHTMLText::splitPlainText(QStringView s) {
  if (s.contains(QLatin1Char('\r'))) {
    // CR is dropped; rare enough to pay for a copy only then.
    QString noCr = s.toString();
    noCr.remove(QLatin1Char('\r'));
    splitPlainText(noCr);
    return;
  }
  qsizetype wordStart = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == QLatin1Char(' ')) {
      FWordTagList.append(s.mid(wordStart, i - wordStart).toString() + QLatin1Char(' '));
      wordStart = i + 1;
    } else if (c == QLatin1Char('\n')) {
      // The word goes in even when empty: a blank line keeps its height.
      FWordTagList.append(s.mid(wordStart, i - wordStart).toString());
      FWordTagList.append(QStringLiteral("<br>"));
      wordStart = i + 1;
    }
  }
  if (wordStart < s.size())
    FWordTagList.append(s.mid(wordStart).toString());
}

// ---- tags ------------------------------------------------------------------------------

void ThwHTMLText::setStyle(void (QFont::*set)(bool), bool on) {
  (FFont.font.*set)(on);
  // The canvas is updated at once so the following items are measured in the new style.
  if (FCanvas)
    FCanvas->setHintFont(FFont);
}

void ThwHTMLText::setFontColor(const QString &value) {
  // The value is read as a number in 0..0xFFFFFF (0 when it is not a number) and turned into a
  // colour by vtColorBgr. The canvas is touched only when the colour changes.
  const QColor c = vtColorBgr(quint32(hintNumber(value, 0, 0, 0xFFFFFF)));
  if (c != FFont.color) {
    FFont.color = c;
    if (FCanvas)
      FCanvas->setHintFont(FFont);
  }
}

// Tests are substring checks on the lower-cased item, so their order decides the result. Between
// "<pt>" and "</pt>" every item, tags included, is plain text. The kind returned tells layoutLine
// to end the line, apply an indent, lay out text, or do nothing.
int ThwHTMLText::processTag(const QString &item) {
  const QString t = item.toLower();
  const auto has = [&t](const char *s) { return t.contains(QLatin1String(s)); };
  // FhwFlags holds both the measuring bit and the alignment (0 left, 1 right, 2 centre); alignment
  // changes only while painting, so measuring keeps its bit.
  const bool painting = !(FhwFlags & hintMeasuring);
  if (t == QLatin1String("[pagebreak]") || t == QLatin1String("<pagebreak>"))
    return tagBreak;
  if (!t.startsWith(QLatin1Char('<')))
    return tagText;
  if (has("<br>") || has("<br/>"))
    return tagBreak;
  if (has("<pt>")) {
    FInPlainTextMode = true;
    return tagApplied;
  }
  if (has("</pt>")) {
    FInPlainTextMode = false;
    return tagApplied;
  }
  if (FInPlainTextMode)
    return tagText;
  if (has("<body")) {
    // FOnRead is true only during the walk of a line, so the replay does not apply these values a
    // second time. smax sets the width from Left: with Left 10, "smax=300" gives Right 310. The
    // clamp keeps later sums from overflowing.
    if (FOnRead) {
      const QString smax = tagAttribute(u"smax=", t);
      if (!smax.isEmpty())
        FRect.Right = int(std::clamp<qint64>(qint64(FRect.Left) + hintNumber(smax, FRect.Right - FRect.Left),
                                             INT_MIN / 4, INT_MAX / 4));
      FGlobalTipParam.SideBorder = int(hintNumber(tagAttribute(u"side=", t), 5));
      FGlobalTipParam.FootBorder = int(hintNumber(tagAttribute(u"foot=", t), 5));
      FGlobalTipParam.TopBorder = int(hintNumber(tagAttribute(u"top=", t), 5));
      const QString color = tagAttribute(u"color=", t);
      // A missing or non-numeric colour gives -1, which selects the tooltip base colour.
      const qint64 bgr = hintNumber(color, -1, 0, 0xFFFFFF);
      FGlobalTipParam.BodyColor =
          bgr < 0 ? QToolTip::palette().color(QPalette::ToolTipBase) : vtColorBgr(quint32(bgr));
    }
    return tagApplied;
  }
  const auto align = [&](quint32 a) {
    if (painting)
      FhwFlags = a;
    return tagApplied;
  };
  if (has("<center>"))
    return align(2);
  if (has("<right>"))
    return align(1);
  if (has("<left>") || has("</center>") || has("</right>"))
    return align(0);
  struct tStyle {
    const char *on, *off;
    void (QFont::*set)(bool);
  } static const styles[] = {{"<b>", "</b>", &QFont::setBold},
                             {"<i>", "</i>", &QFont::setItalic},
                             {"<u>", "</u>", &QFont::setUnderline},
                             {"<s>", "</s>", &QFont::setStrikeOut}};
  for (const tStyle &s : styles) {
    if (has(s.on)) {
      setStyle(s.set, true);
      return tagApplied;
    }
    if (has(s.off)) {
      setStyle(s.set, false);
      return tagApplied;
    }
  }
  if (has("<font")) {
    // Only one state is saved, so with nested fonts "</font>" restores the state before the most
    // recent "<font".
    FLastFont = FFont;
    const QString color = tagAttribute(u"color=", t);
    if (!color.isEmpty())
      setFontColor(color);
    return tagApplied;
  }
  if (has("<p") || has("<div")) {
    if (painting) {
      const QString a = tagAttribute(u"align=", t);
      if (a == QLatin1String("left"))
        FhwFlags = 0;
      else if (a == QLatin1String("right"))
        FhwFlags = 1;
      else if (a == QLatin1String("center"))
        FhwFlags = 2;
    }
    return tagApplied;
  }
  if (has("</p>") || has("</div>"))
    return align(0);
  if (has("<fp"))
    return tagApplied;
  // "src=pics/a_letter.png" becomes "a_letter", shown as "A"; any other name "x" is shown as
  // "[img]x". Returning tagText makes layoutLine put this text in the tag's place.
  if (has("<img")) {
    const QString v = tagAttribute(u"src=", t);
    if (v.isEmpty())
      return tagNoEffect;
    QString name = afterLastChar(v, QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
      name.truncate(dot);
    if (name.contains(QLatin1String("_letter")))
      fSpecialObj = name.left(1).toUpper();
    else
      fSpecialObj = QStringLiteral("[img]") + name;
    return tagText;
  }
  if (has("</font>")) {
    FFont = FLastFont;
    if (FCanvas)
      FCanvas->setHintFont(FFont);
    return tagApplied;
  }
  if (has("<ind")) {
    const qint64 l = hintNumber(tagAttribute(u"left=", t), 0);
    const qint64 r = hintNumber(tagAttribute(u"right=", t), 0);
    FIndentL = int(l);
    FIndentD = int(r);
    // Indents that leave no width are ignored: a 200-wide rect with left=150 and right=60 needs
    // 210, so both go back to 0.
    if (l + r >= qint64(FRect.Right) - FRect.Left) {
      FIndentL = 0;
      FIndentD = 0;
      return tagNoEffect;
    }
    return tagIndent;
  }
  return tagText;
}

// ---- layout ----------------------------------------------------------------------------

int ThwHTMLText::textHeight(int h) const {
  // Line heights are scaled by the leading: 14 at 1.2 gives 17.
  return int(std::lround(h * FLeading));
}

void ThwHTMLText::layoutHint() {
  FThisLineY = FRect.Top;
  FThisLineX = FRect.Left;
  for (;;) {
    bool lastLine = false;
    // Past hintMaxHeight below the top, the remaining items are skipped. FLineEndWordTagIdx jumps
    // to the end, and the last line draws only "</b>" and "[...]".
    if (qint64(FThisLineY) - FRect.Top > hintMaxHeight) {
      lastLine = true;
      FLineEndWordTagIdx = FWordTagList.size() - 1;
      FWordTagList.append(QStringLiteral("</b>"));
      FWordTagList.append(QStringLiteral("[...]"));
    }
    if (!layoutLine() || lastLine)
      break;
    ++FCurLine;
    FLineEndWordX = 0;
    FLineObjectCount = 0;
  }
  // The result is the widest line end and the last baseline.
  FRect.Bottom = FThisLineY;
  FRect.Right = FThisLineX;
  if (FCanvas)
    FCanvas->setHintFont(FBaseFont);
}

// Starts after the previous line's last item. The walk stops at a break or at the first word that
// no longer fits, and that word begins the next line. Returns true while items remain.
bool ThwHTMLText::layoutLine() {
  const qsizetype first = FLineEndWordTagIdx + 1;
  int lineX = FRect.Left + FIndentL;
  const int lineTop = FThisLineY;
  FLineEndWordX = lineX + FIndentD;
  const rHintFont startFont = FFont;
  const bool startPlain = FInPlainTextMode;
  FOnRead = true;
  const bool measuring = FhwFlags & hintMeasuring;
  bool finished = true;
  for (qsizetype i = first; i < FWordTagList.size(); ++i) {
    const int kind = processTag(FWordTagList[i]);
    if (kind == tagBreak) {
      if (measuring && FLineEndWordX > FRect.Right)
        FRect.Right = FLineEndWordX;
      FThisLineX = std::max(FThisLineX, FLineEndWordX);
      // A line without words still takes the height of "Hy", so blank lines keep their space.
      if (FLineObjectCount == 0)
        FThisLineY = lineTop + textHeight(FCanvas->textExtent(QStringLiteral("Hy")).height());
      FLineEndWordTagIdx = i;
      finished = i + 1 >= FWordTagList.size();
      break;
    }
    if (kind == tagIndent) {
      // Before the first word an indent moves the line start; after it only the line end is pushed
      // past the indent.
      if (FLineObjectCount == 0) {
        lineX = FRect.Left + FIndentL;
        FLineEndWordX = lineX + FIndentD;
      } else {
        FLineEndWordX = std::max(FLineEndWordX, FRect.Left + FIndentL + FIndentD);
      }
    } else if (kind == tagText) {
      if (!fSpecialObj.isEmpty()) {
        // The image text is written into the list, so the replay and the next pass see plain text.
        FWordTagList[i] = fSpecialObj;
        fSpecialObj.clear();
      }
      QSize ext = FCanvas->textExtent(FWordTagList[i]);
      // On the first line words do not move FThisLineY; their tallest height goes to
      // FirstLineHeight instead.
      if (FCurLine == 1)
        FGlobalTipParam.FirstLineHeight = std::max(FGlobalTipParam.FirstLineHeight, ext.height());
      if (qint64(FLineEndWordX) + ext.width() > FRect.Right) {
        // A word that alone is wider than the line is split. From then on every line reports the
        // full width Right.
        if (FLineObjectCount > 0) {
          finished = false;
          break;
        }
        splitWideWord(i, lineX, ext.width());
        fDoNotReduceSize = true;
        ext = FCanvas->textExtent(FWordTagList[i]);
      }
      ++FLineObjectCount;
      FLineEndWordX += ext.width();
      FThisLineX = fDoNotReduceSize ? FRect.Right : std::max(FThisLineX, FLineEndWordX);
      if (FCurLine > 1)
        FThisLineY = std::max(FThisLineY, lineTop + textHeight(ext.height()));
    }
    FLineEndWordTagIdx = i;
  }
  if (FhwFlags & hintMeasuring)
    return !finished;

  // The drawing replay: the alignment in force at the end of the walk places the whole line.
  FOnRead = false;
  FFont = startFont;
  FCanvas->setHintFont(FFont);
  FInPlainTextMode = startPlain;
  // Example: Right 300, line end 200 and start 10 give x 110 when right-aligned and 60 when
  // centred.
  const qint64 free = qint64(FRect.Right) - FLineEndWordX;
  qint64 x = lineX;
  if (FhwFlags == 1)
    x += free;
  else if (FhwFlags == 2)
    x += free / 2;
  // The same tags are re-applied, so font changes fall between the same words as in the walk.
  for (qsizetype i = first; i <= FLineEndWordTagIdx; ++i) {
    const int kind = processTag(FWordTagList[i]);
    if (kind == tagBreak)
      break;
    if (kind == tagIndent) {
      x = std::max<qint64>(x, FRect.Left + FIndentL);
    } else if (kind == tagText) {
      fSpecialObj.clear();
      const QString &s = FWordTagList[i];
      // x is clamped so the conversion to int cannot overflow.
      FCanvas->drawText(int(std::clamp<qint64>(x, INT_MIN / 4, INT_MAX / 4)), FThisLineY, s);
      x += FCanvas->textExtent(s).width();
    }
  }
  return !finished;
}

// Keeps the first n characters that fit and moves the rest to a new item after it. At least
// one character stays, even when none fits, so every line takes something and the layout ends.
void ThwHTMLText::splitWideWord(qsizetype i, int lineX, int w) {
  QString &item = FWordTagList[i];
  const qsizetype len = item.size();
  if (len <= 1)
    return;
  // The cut point is estimated from the width ratio plus 5% and then shrunk until the part is
  // narrower than avail. Example: 20 characters 400 wide in 200 give round(10.5) = 11 as the first
  // guess.
  const qint64 avail = qint64(FRect.Right) - lineX - FIndentD;
  qsizetype n = len;
  if (w > 0)
    n = qsizetype(
        std::clamp<double>(std::round(double(len) * double(avail) / double(w) * 1.05), 1.0, double(len)));
  while (n > 1 && FCanvas->textExtent(item.left(n)).width() >= avail)
    --n;
  if (n >= len)
    return;
  const QString rest = item.mid(n);
  item.truncate(n);
  insertOrAppend(FWordTagList, i + 1, rest);
}

void renderHint(tHintMeasurer &canvas, const QString &text, rHintRect &rect, quint32 flags, double leading,
                rGlobalTipParam &tip) {
  // A blank text leaves tip unchanged.
  if (vtIsBlank(text)) {
    rect.Right = rect.Left;
    rect.Bottom = rect.Top;
    return;
  }
  ThwHTMLText r(text, &canvas);
  r.FhwFlags = flags;
  r.FLeading = leading;
  r.FRect = rect;
  r.layoutHint();
  rect = r.FRect;
  tip = r.FGlobalTipParam;
}
