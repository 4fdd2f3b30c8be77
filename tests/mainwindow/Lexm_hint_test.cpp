// The hint markup renderer with fixed metrics (10 pixels a character, 16 a line): the items a
// text splits into, what each tag does in each pass, the layout of lines, and where the
// window lands on the desktop.
#include "core/Lexm_globals.h"
#include "core/view/Lexm_hint.h"
#include "core/view/Lexm_hintWindow.h"
#include "core/view/Lexm_treeProcs.h"

#include <QRandomGenerator>
#include <QToolTip>

#include <gtest/gtest.h>
#include <vector>

namespace {

class tFakeMeasurer : public tHintMeasurer {
public:
  struct tDraw {
    int x, y;
    QString s;
    bool bold;
    QColor color;
  };
  rHintFont hintFont() const override { return m_font; }
  void setHintFont(const rHintFont &f) override { m_font = f; }
  QSize textExtent(const QString &s) override { return QSize(int(s.size()) * 10, 16); }
  void drawText(int x, int y, const QString &s) override {
    draws.push_back({x, y, s, m_font.font.bold(), m_font.color});
  }
  std::vector<tDraw> draws;

private:
  rHintFont m_font{QFont(), QColor(Qt::black)};
};

QStringList tokens(const QString &text) {
  return ThwHTMLText(text).FWordTagList;
}

struct tLayout {
  rHintRect measured;
  rGlobalTipParam tip;
  std::vector<tFakeMeasurer::tDraw> draws;
};

// Measures in (0, 0, 500, 0) as the window does, then draws into the measured width, or into
// paintRight when given.
tLayout layout(const QString &text, int paintRight = -1) {
  tLayout out;
  tFakeMeasurer m;
  out.measured = {0, 0, 500, 0};
  renderHint(m, text, out.measured, hintMeasuring, 1.0, out.tip);
  rHintRect paint{0, 0, paintRight >= 0 ? paintRight : out.measured.Right, 1000};
  rGlobalTipParam drawnTip;
  renderHint(m, text, paint, 0, 1.0, drawnTip);
  out.draws = m.draws;
  return out;
}

QString drawnText(const tLayout &l) {
  QStringList parts;
  for (const auto &d : l.draws)
    parts << QStringLiteral("%1@%2,%3").arg(d.s).arg(d.x).arg(d.y);
  return parts.join(QLatin1Char('|'));
}

} // namespace

TEST(HintTokens, TextToItems) {
  struct tCase {
    const char *text;
    QStringList items;
  } cases[] = {
      {"a b", {"a ", "b"}},
      {"a   b", {"a ", " ", " ", "b"}},
      {"one\r\ntwo\n", {"one", "<br>", "two"}},
      {"a \nb", {"a ", "", "<br>", "b"}},
      {"a\n\nb", {"a", "<br>", "", "<br>", "b"}},
      {"x <alias=Player> y", {"x ", "<b>", "<alias=Player>", "</b>", " ", "y"}},
      {"<p align=\"center\">Hi</P>", {"<p align=\"center\">", "Hi", "<br>", "</P>"}},
      {"a</CENTER>b", {"a", "<br>", "<b>", "</CENTER>", "</b>", "b"}},
      {"<right>x", {"<b>", "<right>", "</b>", "x"}},
      {"<BR><br>a<br>", {"a"}},
      {"a<br/>", {"a", "<b>", "<br/>", "</b>"}},
      {"<br/>a", {"<b>", "<br/>", "</b>", "a"}}, // "<br/>" is no known prefix, yet breaks
      {"a <b c", {"a ", "<b ", "c"}},
      {"[pagebreak]\nnext [pagebreak] x", {"[pagebreak]", "<br>", "next ", "[pagebreak] ", "x"}},
      {"<img src='a.png'>", {"<b>", "<img src='a.png'>", "</b>"}},
      {"", {}},
  };
  for (const tCase &c : cases)
    EXPECT_EQ(tokens(QString::fromUtf8(c.text)), c.items) << c.text;
}

TEST(HintTags, ItemToResultAndEffect) {
  const QColor tipBase = QToolTip::palette().color(QPalette::ToolTipBase);
  for (bool painting : {false, true}) {
    ThwHTMLText r(QString(), nullptr);
    r.FhwFlags = painting ? 0 : hintMeasuring;
    r.FRect = {10, 0, 510, 0};
    r.FOnRead = true;
    const quint32 unchanged = r.FhwFlags;
    const auto align = [&](quint32 a) { return painting ? a : unchanged; };
    EXPECT_EQ(r.processTag("[PageBreak]"), 0);
    EXPECT_EQ(r.processTag("<pagebreak>"), 0);
    EXPECT_EQ(r.processTag("word "), 2);
    EXPECT_EQ(r.processTag(""), 2);
    EXPECT_EQ(r.processTag("<br/>"), 0);
    EXPECT_EQ(r.processTag("<alias=Player>"), 2);
    EXPECT_EQ(r.processTag("<fp x>"), 3);
    EXPECT_EQ(r.processTag("<Center>"), 3);
    EXPECT_EQ(r.FhwFlags, align(2));
    EXPECT_EQ(r.processTag("<right>"), 3);
    EXPECT_EQ(r.FhwFlags, align(1));
    EXPECT_EQ(r.processTag("</center>"), 3);
    EXPECT_EQ(r.FhwFlags, align(0));
    EXPECT_EQ(r.processTag("<p align='right'>"), 3);
    EXPECT_EQ(r.FhwFlags, align(1));
    EXPECT_EQ(r.processTag("<div align=middle>"), 3); // another value leaves it
    EXPECT_EQ(r.FhwFlags, align(1));
    EXPECT_EQ(r.processTag("</p>"), 3);
    EXPECT_EQ(r.FhwFlags, align(0));

    // Plain-text mode: tags are text, line breaks still break.
    EXPECT_EQ(r.processTag("<PT>"), 3);
    EXPECT_TRUE(r.FInPlainTextMode);
    EXPECT_EQ(r.processTag("<b>"), 2);
    EXPECT_EQ(r.processTag("<br>"), 0);
    EXPECT_EQ(r.processTag("</pt>"), 3);
    EXPECT_FALSE(r.FInPlainTextMode);

    // Images.
    EXPECT_EQ(r.processTag("<img src=\"Textures/Books/B_Letter.dds\">"), 2);
    EXPECT_EQ(r.fSpecialObj, "B");
    EXPECT_EQ(r.processTag("<img src='img://scroll.png' width=20>"), 2);
    EXPECT_EQ(r.fSpecialObj, "[img]scroll");
    r.fSpecialObj.clear();
    EXPECT_EQ(r.processTag("<img width=20>"), 4);
    EXPECT_TRUE(r.fSpecialObj.isEmpty());

    // Indents: both reset when they fill the width; a value that is no number is 0.
    EXPECT_EQ(r.processTag("<ind left=20 right=\"30\">"), 1);
    EXPECT_EQ(r.FIndentL, 20);
    EXPECT_EQ(r.FIndentD, 30);
    EXPECT_EQ(r.processTag("<ind left=300 right=200>"), 4);
    EXPECT_EQ(r.FIndentL, 0);
    EXPECT_EQ(r.FIndentD, 0);
    EXPECT_EQ(r.processTag("<ind left=99999999999999999999999 right=x7>"), 1);
    EXPECT_EQ(r.FIndentL, 0);
    EXPECT_EQ(r.FIndentD, 0);
    EXPECT_EQ(r.processTag("<ind left=2147483647 right=2147483647>"), 4); // no overflow

    // The body acts while a line is measured, in either pass, never in the replay.
    EXPECT_EQ(r.processTag("<body smax=300 side=2 foot=x color=255>"), 3);
    EXPECT_EQ(r.FRect.Right, 310);
    EXPECT_EQ(r.FGlobalTipParam.SideBorder, 2);
    EXPECT_EQ(r.FGlobalTipParam.FootBorder, 5);
    EXPECT_EQ(r.FGlobalTipParam.TopBorder, 5);
    EXPECT_EQ(r.FGlobalTipParam.BodyColor, QColor(255, 0, 0));
    EXPECT_EQ(r.processTag("<body side=9>"), 3);
    EXPECT_EQ(r.FRect.Right, 310);
    EXPECT_EQ(r.FGlobalTipParam.BodyColor, tipBase);
    r.FOnRead = false;
    EXPECT_EQ(r.processTag("<body smax=40 side=1>"), 3);
    EXPECT_EQ(r.FRect.Right, 310);
    EXPECT_EQ(r.FGlobalTipParam.SideBorder, 9);
  }
}

TEST(HintTags, FontStylesAndColours) {
  tFakeMeasurer m;
  ThwHTMLText r(QString(), &m);
  const struct {
    const char *tag;
    bool bold, italic, underline, strike;
  } styles[] = {{"<b>", true, false, false, false},  {"<i>", true, true, false, false},
                {"<u>", true, true, true, false},    {"<s>", true, true, true, true},
                {"</b>", false, true, true, true},   {"</i>", false, false, true, true},
                {"</u>", false, false, false, true}, {"</s>", false, false, false, false}};
  for (const auto &s : styles) {
    EXPECT_EQ(r.processTag(s.tag), 3) << s.tag;
    const QFont f = m.hintFont().font;
    EXPECT_EQ(f.bold(), s.bold) << s.tag;
    EXPECT_EQ(f.italic(), s.italic) << s.tag;
    EXPECT_EQ(f.underline(), s.underline) << s.tag;
    EXPECT_EQ(f.strikeOut(), s.strike) << s.tag;
  }
  // Colours are blue-green-red numbers; one that is no number is 0; "</font>" restores.
  EXPECT_EQ(r.processTag("<font color=\"16711680\">"), 3);
  EXPECT_EQ(m.hintFont().color, QColor(0, 0, 255));
  EXPECT_EQ(r.processTag("<font color=$0000FF face=x>"), 3);
  EXPECT_EQ(m.hintFont().color, QColor(255, 0, 0));
  EXPECT_EQ(r.processTag("</font>"), 3);
  EXPECT_EQ(m.hintFont().color, QColor(0, 0, 255));
  EXPECT_EQ(r.processTag("<font color=red>"), 3);
  EXPECT_EQ(m.hintFont().color, QColor(0, 0, 0));
}

TEST(HintTags, Attributes) {
  struct tCase {
    const char *key, *tag, *value;
  } cases[] = {
      {"src=", "<img src=\"a/b.png\" w=2>", "a/b.png"},
      {"src=", "<img src='a\"b>", "a"},
      {"left=", "<ind left=5 right=6>", "5"},
      {"right=", "<ind left=5 right=6>", "6"},
      {"smax=", "<body smax=>", ""},
      {"smax=", "<body smax=", ""},
      {"a=", "a=", ""},
      {"color=", "<font>", ""},
      {"align=", "<p align=\"\">", ""},
  };
  for (const tCase &c : cases)
    EXPECT_EQ(ThwHTMLText::tagAttribute(QString::fromUtf8(c.key), QString::fromUtf8(c.tag)), c.value)
        << c.key << " " << c.tag;
  EXPECT_EQ(ThwHTMLText::afterLastChar("a/b/c.dds", '/'), "c.dds");
  EXPECT_EQ(ThwHTMLText::afterLastChar("c.dds", '/'), "c.dds");
  QStringList l{"a"};
  ThwHTMLText::insertOrAppend(l, 0, "x");
  ThwHTMLText::insertOrAppend(l, 7, "z");
  EXPECT_EQ(l, (QStringList{"x", "a", "z"}));
}

TEST(HintLayout, AliasTagShowsBoldBetweenNormalText) {
  const tLayout l = layout("Hello <alias=Player> friend");
  EXPECT_EQ(drawnText(l), "Hello @0,0|<alias=Player>@60,0| @200,0|friend@210,0");
  ASSERT_EQ(l.draws.size(), 4u);
  EXPECT_FALSE(l.draws[0].bold);
  EXPECT_TRUE(l.draws[1].bold);
  EXPECT_FALSE(l.draws[2].bold);
  EXPECT_FALSE(l.draws[3].bold);
  EXPECT_EQ(l.measured, (rHintRect{0, 0, 270, 0}));
  EXPECT_EQ(l.tip.FirstLineHeight, 16);
}

TEST(HintLayout, LinesBreaksAndBlankLines) {
  struct tCase {
    const char *text;
    const char *drawn;
    rHintRect measured;
  } cases[] = {
      // An LF gives two lines; the trailing one adds no empty line.
      {"one\ntwo\n", "one@0,0|two@0,16", {0, 0, 30, 16}},
      // The empty item of a blank line is a text item: the line keeps its height.
      {"a\n\nb", "a@0,0|@0,16|b@0,32", {0, 0, 10, 32}},
      // A break on a line without text takes the height of "Hy".
      {"a\n<b><br>b", "a@0,0|b@0,32", {0, 0, 10, 32}},
      // "[pagebreak]" breaks as an item of its own; the LF after it then breaks an empty line.
      {"x [pagebreak]\ny", "x @0,0|y@0,32", {0, 0, 20, 32}},
      // Wrapping at 500: the word that does not fit opens the next line.
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bb",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa @0,0|bb@0,16",
       {0, 0, 500, 16}},
      // Indents: drawing starts at the left one, the right one stays free.
      {"<ind left=20 right=30>abc", "abc@20,0", {0, 0, 80, 0}},
      // A blank text measures nothing.
      {" \r\n\t ", "", {0, 0, 0, 0}},
  };
  for (const tCase &c : cases) {
    const tLayout l = layout(QString::fromUtf8(c.text));
    EXPECT_EQ(drawnText(l), QString::fromUtf8(c.drawn)) << c.text;
    EXPECT_EQ(l.measured, c.measured) << c.text;
  }
}

TEST(HintLayout, AlignmentPlacesTheWholeLine) {
  // The inserted "<br>" before "</p>" ends the line while the alignment is still centre.
  EXPECT_EQ(drawnText(layout("<p align=\"center\">Hi</p>after", 100)), "Hi@40,0|after@0,16");
  EXPECT_EQ(drawnText(layout("<right>ab", 100)), "ab@80,0");
  // Alignment tags change nothing while measuring.
  EXPECT_EQ(layout("<right>ab").measured, (rHintRect{0, 0, 20, 0}));
  // The alignment at the end of the walk places the line, even after its first word.
  EXPECT_EQ(drawnText(layout("a <center>b", 100)), "a @35,0|b@55,0");
  // Odd free space is halved toward zero.
  EXPECT_EQ(drawnText(layout("<center>abc", 101)), "abc@35,0");
}

TEST(HintLayout, ImagesAndPlainText) {
  const tLayout img = layout("<img src=\"textures/a_letter.dds\">ncient <img src=scroll.png>");
  EXPECT_EQ(drawnText(img), "A@0,0|ncient @10,0|[img]scroll@80,0");
  EXPECT_TRUE(img.draws[0].bold);
  EXPECT_FALSE(img.draws[1].bold);
  // Tags between "<pt>" and "</pt>" are text; line breaks still break.
  const tLayout pt = layout("<pt><b>x</b><br>y</pt>z");
  EXPECT_EQ(drawnText(pt), "<b>@0,0|x@30,0|</b>@40,0|y@0,16|<b>@10,16|z@40,16");
  for (const auto &d : pt.draws)
    EXPECT_FALSE(d.bold) << d.s.toStdString();
}

TEST(HintLayout, WideWordIsSplitAndTakesTheFullWidth) {
  const QString word(60, QLatin1Char('w'));
  const tLayout l = layout(word + QStringLiteral(" x"));
  EXPECT_EQ(drawnText(l),
            QString(49, QLatin1Char('w')) + "@0,0|" + QString(11, QLatin1Char('w')) + " @0,16|x@120,16");
  EXPECT_EQ(l.measured, (rHintRect{0, 0, 500, 16}));
  EXPECT_EQ(hintWindowRect(l.measured, l.tip), QRect(-7, 0, 514, 16 + 16 + 5 + 3 + 4));
  // Not one character fits: one is placed all the same, so the layout ends.
  const tLayout narrow = layout("<body smax=0>abc");
  EXPECT_EQ(drawnText(narrow), "a@0,0|b@0,16|c@0,32");
}

TEST(HintLayout, LongTextIsCutAfter400Pixels) {
  QString text = QStringLiteral("<b>");
  for (int i = 0; i < 100; ++i)
    text += QStringLiteral("line%1\n").arg(i);
  const tLayout l = layout(text);
  // Baselines 0, 16, ...: the line after the one at 416 is the last, "[...]" without bold.
  ASSERT_FALSE(l.draws.empty());
  const auto &last = l.draws.back();
  EXPECT_EQ(last.s, "[...]");
  EXPECT_FALSE(last.bold);
  EXPECT_EQ(last.y, 432);
  EXPECT_EQ(l.measured.Bottom, last.y); // measured and painted text end at the same line
  EXPECT_EQ(l.draws[l.draws.size() - 2].s, "line26");
  EXPECT_GT(l.measured.Bottom - l.measured.Top, hintMaxHeight);
}

TEST(HintLayout, RandomMarkupAlwaysEnds) {
  const char *pieces[] = {"word",
                          " ",
                          "  ",
                          "\n",
                          "\r\n",
                          "<",
                          ">",
                          "[pagebreak]",
                          "<b>",
                          "</b>",
                          "<pt>",
                          "</pt>",
                          "<center>",
                          "</p>",
                          "<p align=right>",
                          "<img src=\"x/q_letter.dds\">",
                          "<img>",
                          "<font color=99999999999999999999>",
                          "</font>",
                          "<ind left=2147483647 right=-2147483648>",
                          "<ind left=-400 right=480>",
                          "<ind left=490 right=-900000>",
                          "<body smax=-2147483648 side=2147483647 foot=-1 top=99999999999>",
                          "<body smax=0>",
                          "<body smax=9223372036854775807>",
                          "<alias=Player>",
                          "averyveryveryveryveryveryverylongwordwithoutanyblankinsideatallreallynone"};
  QRandomGenerator rng(20261214);
  for (int round = 0; round < 300; ++round) {
    QString text;
    const int n = int(rng.bounded(1, 80));
    for (int i = 0; i < n; ++i)
      text += QString::fromUtf8(pieces[rng.bounded(int(std::size(pieces)))]);
    const tLayout l = layout(text);
    EXPECT_LE(l.draws.size(), size_t(text.size() + 200)) << text.toStdString();
    const QRect w = hintWindowRect(l.measured, l.tip);
    EXPECT_GE(w.width(), 0);
    EXPECT_GE(w.height(), 0);
  }
}

TEST(HintPlacement, PlacementStaysOnTheVirtualDesktop) {
  struct tCase {
    QRect window;
    QRect desktop;
    QPoint at;
  } cases[] = {
      {{100, 100, 200, 50}, {0, 0, 1920, 1080}, {100, 100}},
      {{1800, 100, 200, 50}, {0, 0, 1920, 1080}, {1720, 100}},     // right overflow
      {{100, 1060, 200, 50}, {0, 0, 1920, 1080}, {100, 1030}},     // bottom overflow
      {{0, 0, 3000, 50}, {0, 0, 1920, 1080}, {0, 0}},              // wider than the desktop
      {{-200, 100, 200, 50}, {-1280, 0, 3200, 1080}, {-200, 100}}, // on a screen left of the primary
      {{1800, 100, 200, 50}, {-1280, 0, 3200, 1080}, {1720, 100}}, // right edge is left + width
      {{-1300, 100, 200, 50}, {-1280, 0, 3200, 1080}, {-1280, 100}},
      {{100, 1060, 200, 50}, {0, -1080, 1920, 2160}, {100, 1030}}, // bottom edge is top + height
      {{100, -1100, 200, 50}, {0, -1080, 1920, 2160}, {100, -1080}},
  };
  for (const tCase &c : cases)
    EXPECT_EQ(hintPlacement(c.window, c.desktop), c.at) << c.window.x() << "," << c.window.y();
}

TEST(HintPlacement, BlankTextGivesAnEmptyRectangleAndKeepsTheParameters) {
  tFakeMeasurer m;
  rHintRect r{5, 6, 500, 0};
  rGlobalTipParam tip;
  tip.SideBorder = 42;
  renderHint(m, QStringLiteral(" \n "), r, hintMeasuring, 1.0, tip);
  EXPECT_EQ(r, (rHintRect{5, 6, 5, 6}));
  EXPECT_EQ(tip.SideBorder, 42);
  EXPECT_TRUE(hintWindowRect(r, tip).isEmpty());
}
