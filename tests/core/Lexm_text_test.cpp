#include "core/Lexm_fileNames.h"
#include "core/Lexm_text.h"

#include <gtest/gtest.h>

TEST(TextCase, LowerCaseKeepsTheLengthOfEveryUnit)
{
  // U+0130 lower-cases to two units in full case mapping; per unit it stays one.
  const QString dotted = QString(QChar(0x130)) + QStringLiteral("ABC");
  EXPECT_EQ(ansiLowerCase(dotted).size(), dotted.size());
  EXPECT_EQ(ansiLowerCase(QStringLiteral("ÉCOLE Ÿ")), QStringLiteral("école ÿ"));
  EXPECT_EQ(ansiUpperCase(QStringLiteral("école")), QStringLiteral("ÉCOLE"));
}

TEST(TextCase, CompareTextFoldsOnlyAsciiLetters)
{
  EXPECT_EQ(compareText(QStringLiteral("ABC"), QStringLiteral("abc")), 0);
  EXPECT_LT(compareText(QStringLiteral("abc"), QStringLiteral("abcd")), 0);
  EXPECT_LT(compareText(QStringLiteral("a"), QStringLiteral("_")), 0); // 'A' (65) < '_' (95)
  EXPECT_NE(compareText(QStringLiteral("é"), QStringLiteral("É")), 0);
}

TEST(FileNames, StripExtensionRemovesOnlyTheLastOne)
{
  EXPECT_EQ(stripExtension(QStringLiteral("a.b.esp")), QStringLiteral("a.b"));
  EXPECT_EQ(stripExtension(QStringLiteral("noext")), QStringLiteral("noext"));
  EXPECT_EQ(stripExtension(QStringLiteral("dir.x/file")), QStringLiteral("dir.x/file"));
  EXPECT_EQ(stripExtension(QStringLiteral("MyMod.ESP")), QStringLiteral("MyMod"));
}
