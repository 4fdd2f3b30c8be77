#pragma once
// The hint markup renderer: every hint of the program (tool-button hints from the language
// file, a string's full text as cell hint) is read as a small HTML-like markup that covers
// the tags of the game's book texts. `renderHint` lays the text out in two passes, measuring
// (flags 4) to size the window and drawing (flags 0) to paint it. Fonts are reached only
// through `tHintMeasurer`, so the layout can be tested with fixed metrics; the real one is
// QFontMetrics and QPainter on the hint's font. Cost: one pass over the text to split it into
// items, one measuring walk per line, one replay per line when drawing; the 400-pixel cut
// ends the layout of a long text early.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QPainter;

// The window's frame and borders, filled by the last measuring pass.
struct rGlobalTipParam {
  bool drawFrame = true;
  int SideBorder = 7;
  int FootBorder = 5;
  int TopBorder = 3;
  int FirstLineHeight = 0;
  QColor BodyColor;
  QColor FrameColor;
};

// Left, top, right and bottom edges; right and bottom are exclusive, unlike QRect's.
struct rHintRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const rHintRect &) const = default;
};

// The canvas font state the markup switches: font with its styles, and the text colour.
struct rHintFont {
  QFont font;
  QColor color;
  bool operator==(const rHintFont &o) const { return font == o.font && color == o.color; }
};

// What the renderer asks of a canvas.
class tHintMeasurer {
public:
  virtual ~tHintMeasurer() = default;
  virtual rHintFont hintFont() const = 0;
  virtual void setHintFont(const rHintFont &f) = 0;
  // Width and height of s in the current font; an empty text has width 0 and the line height.
  virtual QSize textExtent(const QString &s) = 0;
  // Draws s with its baseline at y.
  virtual void drawText(int x, int y, const QString &s) = 0;
};

// The real canvas: a font's metrics, and a painter when drawing.
class tQtHintCanvas : public tHintMeasurer {
public:
  tQtHintCanvas(const QFont &font, const QColor &color, QPainter *painter = nullptr);
  rHintFont hintFont() const override { return m_font; }
  void setHintFont(const rHintFont &f) override;
  QSize textExtent(const QString &s) override;
  void drawText(int x, int y, const QString &s) override;

private:
  rHintFont m_font;
  QPainter *m_painter;
};

extern const char *const hintKnownTags[15];
extern const char *const hintClosingTags[4];

constexpr quint32 hintMeasuring = 4;

// Measures (flags 4) or draws (flags 0) text in rect; on return rect's right edge is the
// measured right edge and its bottom the last baseline, tip the renderer's parameters. A blank
// text gives a rectangle of no size at rect's top left and leaves tip alone.
void renderHint(tHintMeasurer &canvas, const QString &text, rHintRect &rect, quint32 flags, double leading,
                rGlobalTipParam &tip);

// The renderer of one pass; public for the tests of its steps.
class ThwHTMLText {
public:
  explicit ThwHTMLText(const QString &text, tHintMeasurer *canvas = nullptr);

  enum : int { tagBreak = 0, tagIndent = 1, tagText = 2, tagApplied = 3, tagNoEffect = 4 };

  static bool isUnknownTag(QStringView lowerOrNot);
  // The value of key in tag (both lower-cased by the caller), empty when absent.
  static QString tagAttribute(QStringView key, QStringView tag);
  static void insertOrAppend(QStringList &list, qsizetype index, const QString &s);
  static QString afterLastChar(const QString &s, QChar c);

  int processTag(const QString &item);
  void layoutHint();

  QStringList FWordTagList;
  QString fSpecialObj;
  bool FOnRead = false;
  bool fDoNotReduceSize = false;
  int FIndentD = 0;
  int FIndentL = 0;
  int FCurLine = 1;
  qsizetype FLineEndWordTagIdx = -1;
  int FLineEndWordX = 0;
  int FLineObjectCount = 0;
  int FThisLineX = 0;
  int FThisLineY = 0;
  rGlobalTipParam FGlobalTipParam;
  quint32 FhwFlags = 0;
  double FLeading = 1.0;
  rHintRect FRect;
  bool FInPlainTextMode = false;

private:
  void tokenizeHint(const QString &text);
  void splitPlainText(QStringView s);
  void appendTag(QStringView tag);
  void setFontColor(const QString &value);
  void setStyle(void (QFont::*set)(bool), bool on);
  bool layoutLine(); // False once the items are finished
  void splitWideWord(qsizetype i, int lineX, int w);
  int textHeight(int h) const;

  tHintMeasurer *FCanvas;
  rHintFont FFont;
  rHintFont FBaseFont;
  rHintFont FLastFont;
};

// A number of a tag attribute: decimal, or hexadecimal after "$" or "0x"; def when it is not a
// number or lies outside [lo, hi] (outside input: no overflow in later sums).
qint64 hintNumber(const QString &value, qint64 def, qint64 lo = -32768, qint64 hi = 32767);
