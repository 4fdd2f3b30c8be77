#include "core/Lexm_shownText.h"

#include <gtest/gtest.h>

namespace {
const QString ellipsis(QChar(0x2026));
const QString pair = QStringLiteral("\xD83D\xDE00"); // U+1F600, two units
} // namespace

// Texts at, one past and far past the bound; a pair that the cut would split goes whole to
// the part cut off, one ending just before the cut stays.
TEST(ShownLine, CutsPastTheBoundAtAWholeCharacter) {
  const struct {
    QString text;
    qsizetype max;
    QString shown;
  } cases[] = {
      {QString(), 5, QString()},
      {QStringLiteral("abcde"), 5, QStringLiteral("abcde")},
      {QStringLiteral("abcdef"), 5, QStringLiteral("abcd") + ellipsis},
      {QStringLiteral("abc") + pair + QStringLiteral("x"), 5, QStringLiteral("abc") + ellipsis},
      {QStringLiteral("ab") + pair + QStringLiteral("xy"), 5, QStringLiteral("ab") + pair + ellipsis},
      {pair + pair + pair, 5, pair + pair + ellipsis},
      {pair + pair, 2, QStringLiteral("") + ellipsis},
      {QStringLiteral("ab"), 1, ellipsis},
      {QStringLiteral("ab"), 0, ellipsis},
  };
  for (const auto &c : cases) {
    const QString shown = shownLine(c.text, c.max);
    EXPECT_EQ(shown, c.shown) << c.text.toStdString() << " / " << c.max;
    if (c.max > 0)
      EXPECT_LE(shown.size(), c.max);
  }
}

// Millions of characters give the bound, a lone surrogate at the cut is not taken for a pair.
TEST(ShownLine, AHugeTextGivesItsBeginning) {
  QString huge(3'000'000, u'a');
  huge[shownLineChars - 2] = QChar(0xDC00); // a low surrogate alone before the cut
  const QString shown = shownLine(huge, shownLineChars);
  ASSERT_EQ(shown.size(), shownLineChars);
  EXPECT_EQ(shown.first(shownLineChars - 1), huge.first(shownLineChars - 1));
  EXPECT_TRUE(shown.endsWith(ellipsis));
}
