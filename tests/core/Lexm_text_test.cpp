#include "core/Lexm_fileNames.h"
#include "core/Lexm_text.h"

#include <gtest/gtest.h>

TEST(TextCase, LowerCaseKeepsTheLengthOfEveryUnit) {
  // U+0130 lower-cases to two units in full case mapping; per unit it stays one.
  const QString dotted = QString(QChar(0x130)) + QStringLiteral("ABC");
  EXPECT_EQ(ansiLowerCase(dotted).size(), dotted.size());
  EXPECT_EQ(ansiLowerCase(QStringLiteral("ÉCOLE Ÿ")), QStringLiteral("école ÿ"));
  EXPECT_EQ(ansiUpperCase(QStringLiteral("école")), QStringLiteral("ÉCOLE"));
}

// In place, a text with nothing to lower keeps its data (still shared); one with something
// to lower is lowered from its first such unit on, whatever the script, and a surrogate pair
// stays as it is.
TEST(TextCase, LowerInPlaceChangesOnlyWhatItMust) {
  const QString lower = QStringLiteral("iron sword \x0436\x0435\x043B");
  QString same = lower;
  ansiLowerInPlace(same);
  EXPECT_EQ(same.constData(), lower.constData());

  const struct {
    QString in, out;
  } cases[] = {
      {QStringLiteral("Iron SWORD"), QStringLiteral("iron sword")},
      {QStringLiteral("iron \x0416\x0415\x041B"), QStringLiteral("iron \x0436\x0435\x043B")},
      {QStringLiteral("\x0391\x03A9 \x00C9"), QStringLiteral("\x03B1\x03C9 \x00E9")},
      // A pair lowers as one letter; one without a lower case, and a lone surrogate, stay.
      {QStringLiteral("A\xD835\xDC00Z"), QStringLiteral("a\xD835\xDC00z")},
      {QString::fromUtf8("\U00010400\U00010401\U00010402"),
       QString::fromUtf8("\U00010428\U00010429\U0001042A")},
      {QString::fromUtf8("ab\U00010400"), QString::fromUtf8("ab\U00010428")},
      // A lone low half, then a letter, then a lone high half at the end. Built unit by unit:
      // in one literal the letter would be read as a fifth digit of the escape before it.
      {QChar(0xDC00) + QStringLiteral("A") + QChar(0xD801),
       QChar(0xDC00) + QStringLiteral("a") + QChar(0xD801)},
  };
  for (const auto &c : cases) {
    QString s = c.in;
    const QString original = c.in;
    ansiLowerInPlace(s);
    EXPECT_EQ(s, c.out);
    EXPECT_EQ(original, c.in); // a copy that shared the text is left alone
    EXPECT_EQ(ansiLowerCase(c.in), c.out);
  }
}

// Unit by unit in place, the same units as the lower-cased copy, pairs and lone halves alike.
TEST(TextCase, LowerUnitAtGivesTheUnitsOfTheLowerCasedText) {
  const QString s =
      QStringLiteral("\xDC01X") + QString::fromUtf8("\U00010400\u00C9\U0001D400") + QStringLiteral("\xD801");
  const QString lower = ansiLowerCase(s);
  ASSERT_EQ(lower.size(), s.size());
  for (qsizetype i = 0; i < s.size(); ++i)
    EXPECT_EQ(lowerUnitAt(s, i), lower[i].unicode()) << i;
}

TEST(TextCase, CompareTextFoldsOnlyAsciiLetters) {
  EXPECT_EQ(compareText(QStringLiteral("ABC"), QStringLiteral("abc")), 0);
  EXPECT_LT(compareText(QStringLiteral("abc"), QStringLiteral("abcd")), 0);
  EXPECT_LT(compareText(QStringLiteral("a"), QStringLiteral("_")), 0); // 'A' (65) < '_' (95)
  EXPECT_NE(compareText(QStringLiteral("é"), QStringLiteral("É")), 0);
}

TEST(FileNames, StripExtensionRemovesOnlyTheLastOne) {
  EXPECT_EQ(stripExtension(QStringLiteral("a.b.esp")), QStringLiteral("a.b"));
  EXPECT_EQ(stripExtension(QStringLiteral("noext")), QStringLiteral("noext"));
  EXPECT_EQ(stripExtension(QStringLiteral("dir.x/file")), QStringLiteral("dir.x/file"));
  EXPECT_EQ(stripExtension(QStringLiteral("MyMod.ESP")), QStringLiteral("MyMod"));
}
