/*
 * Table tests for the file-name helpers and line filters: splitting a trailing language off a
 * name, splitting a "name_source_destination" name, stripping extensions, removing characters a
 * file name cannot hold, filtering comment lines, trimming trailing characters and putting a
 * header before a page. Each row gives an input and the expected outputs, and the input is
 * streamed into the failure message so a failing row names itself.
 */
#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"

#include <gtest/gtest.h>

TEST(FileNames, SplitLangSuffix) {
  struct tCase {
    const char *in;
    const char *name;
    const char *lang;
  };
  // The split is at the last "_": "My_Great_Mod_french" gives "My_Great_Mod" and "french". An
  // empty side becomes "unknown", so "_german" has the name "unknown" and "Addon_" the language
  // "unknown". With no "_" the whole input is the name.
  const tCase cases[] = {
      {"Skyrim_English", "Skyrim", "English"},
      {"My_Great_Mod_french", "My_Great_Mod", "french"},
      {"NoLanguage", "NoLanguage", "unknown"},
      {"_german", "unknown", "german"},
      {"Addon_", "Addon", "unknown"},
      {"_", "unknown", "unknown"},
      {"", "", "unknown"},
  };
  for (const tCase &k : cases) {
    const rStringLang r = splitLangSuffix(QString::fromUtf8(k.in));
    EXPECT_EQ(r.name, QString::fromUtf8(k.name)) << k.in;
    EXPECT_EQ(r.s1, QString::fromUtf8(k.lang)) << k.in;
  }
}

TEST(FileNames, SplitLangPairName) {
  struct tCase {
    const char *in;
    const char *name;
    const char *src;
    const char *dst;
  };
  // The last two "_" divide name, source and destination: "my_mod_pex_english_german" gives
  // "my_mod_pex", "english" and "german". An empty name before them becomes "Unknown",
  // capitalised, unlike splitLangSuffix's "unknown".
  const tCase cases[] = {
      {"skyrim_english_french", "skyrim", "english", "french"},
      {"my_mod_pex_english_german", "my_mod_pex", "english", "german"},
      {"_english_french", "Unknown", "english", "french"},
      {"preset_english_russian", "preset", "english", "russian"},
      {"english_french", "", "", "french"}, // a single "_" sets only the destination
      {"nounderscore", "", "", ""},
      {"a__b", "a", "", "b"},
      {"__", "Unknown", "", ""},
  };
  for (const tCase &k : cases) {
    // Every output starts as "stale", so each row shows that the function sets all three, even to
    // an empty string.
    QString src = QStringLiteral("stale"), dst = QStringLiteral("stale"), name = QStringLiteral("stale");
    splitLangPairName(QString::fromUtf8(k.in), src, dst, name);
    EXPECT_EQ(name, QString::fromUtf8(k.name)) << k.in;
    EXPECT_EQ(src, QString::fromUtf8(k.src)) << k.in;
    EXPECT_EQ(dst, QString::fromUtf8(k.dst)) << k.in;
  }
}

TEST(FileNames, StripExtensionRemovesOnlyTheLastExtension) {
  EXPECT_EQ(stripExtension(QStringLiteral("Unofficial.Patch.esp")), QStringLiteral("Unofficial.Patch"));
  EXPECT_EQ(stripExtension(QStringLiteral("noext")), QStringLiteral("noext"));
  // A dot in a folder name, behind a backslash, is no extension.
  EXPECT_EQ(stripExtension(QStringLiteral("C:\\dir.x\\file")), QStringLiteral("C:\\dir.x\\file"));
  EXPECT_EQ(stripExtension(QStringLiteral(".hidden")), QString());
}

TEST(FileNames, StripLoadedExtensionRemovesOnlyAKindTheProgramLoads) {
  // Only the kinds the program loads are stripped, in any letter case: esp, esm, esl, pex,
  // strings, dlstrings, ilstrings, txt and bsa. ".vkb" stays, as does a bare ".esp" with nothing
  // before it and an ".esp" in a folder's name.
  const std::pair<const char *, const char *> cases[] = {
      {"MyMod v8.1.esp", "MyMod v8.1"},
      {"MyMod v8.1", "MyMod v8.1"},
      {"My.Script.PEX", "My.Script"},
      {"a.b.ESM", "a.b"},
      {"x.esl", "x"},
      {"mod_english.STRINGS", "mod_english"},
      {"mod.dlstrings", "mod"},
      {"mod.ilstrings", "mod"},
      {"mod_french.txt", "mod_french"},
      {"Mod.bsa", "Mod"},
      {"mymod v8.1_1a2b3c4d", "mymod v8.1_1a2b3c4d"},
      {"dir.esp/file", "dir.esp/file"},
      {".esp", ".esp"},
      {"name.vkb", "name.vkb"},
  };
  for (const auto &[in, out] : cases)
    EXPECT_EQ(stripLoadedExtension(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(FileNames, CleanFileName) {
  // The blanks at both ends and characters such as ":", "/", "?" and quotes go; a blank inside the
  // name stays.
  EXPECT_EQ(cleanFileName(QStringLiteral("  my:dict/na?me\t")), QStringLiteral("mydictname"));
  EXPECT_EQ(cleanFileName(QStringLiteral("\"a\\b*c<d>e|f\"")), QStringLiteral("abcdef"));
  EXPECT_EQ(cleanFileName(QStringLiteral("inner blank kept")), QStringLiteral("inner blank kept"));
  EXPECT_EQ(cleanFileName(QStringLiteral(" ?:: ")), QString());
}

TEST(FileNames, IsOneCharEmptyAndRatio) {
  // True only when the first string is exactly one character and the second is empty.
  EXPECT_TRUE(isOneCharEmpty(QStringLiteral("x"), QString()));
  EXPECT_FALSE(isOneCharEmpty(QStringLiteral("x"), QStringLiteral(" ")));
  EXPECT_FALSE(isOneCharEmpty(QStringLiteral("xy"), QString()));
  EXPECT_FALSE(isOneCharEmpty(QString(), QString()));
  // A zero divisor gives 0 instead of a division.
  EXPECT_EQ(ratio(1, 0), 0.0);
  EXPECT_EQ(ratio(1, 4), 0.25);
  EXPECT_EQ(ratio(-3, 2), -1.5);
}

TEST(LineFilters, CommentLines) {
  struct tCase {
    const char *line;
    bool comment;
  };
  // A line is a comment when "#" is its first character or when it holds only blanks or control
  // characters; a blank before "#" makes it data.
  const tCase cases[] = {
      {"# comment", true},         {"#", true},          {"", true},   {"   \t\r", true},
      {" # not a comment", false}, {"key=value", false}, {"x", false}, {"\x01\x02", true},
  };
  for (const tCase &k : cases)
    EXPECT_EQ(isCommentLine(QString::fromUtf8(k.line)), k.comment) << k.line;

  QStringList lines = {QStringLiteral("a=1"), QStringLiteral("#b=2"), QStringLiteral("  "),
                       QStringLiteral("plain"), QStringLiteral(" #c=3")};
  // A copy, so both filters run on the same input.
  QStringList data = lines;
  removeCommentLines(data);
  EXPECT_EQ(data, (QStringList{QStringLiteral("a=1"), QStringLiteral("plain"), QStringLiteral(" #c=3")}));
  // keepKeyValueLines also drops lines without "=": "plain" goes, while " #c=3" stays as data.
  keepKeyValueLines(lines);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("a=1"), QStringLiteral(" #c=3")}));
}

TEST(LineFilters, TrimTrailing) {
  // The length 5 keeps both NULs in the string; a literal would stop at the first.
  EXPECT_EQ(trimTrailingChar(QString::fromUtf16(u"abc\0\0", 5), QChar(0)), QStringLiteral("abc"));
  EXPECT_EQ(trimTrailingChar(QStringLiteral("C:\\dir\\\\"), u'\\'), QStringLiteral("C:\\dir"));
  EXPECT_EQ(trimTrailingChar(QStringLiteral("\\\\"), u'\\'), QString());
  EXPECT_EQ(trimTrailingChar(QStringLiteral("a\\b"), u'\\'), QStringLiteral("a\\b"));

  // U+3000, the ideographic space, counts among blankChars.
  const QString ending = QStringLiteral("text") + QStringLiteral(" \t\r\n") + QChar(0x3000);
  EXPECT_EQ(trimTrailingChars(ending, blankChars), QStringLiteral("text"));
  EXPECT_EQ(trimTrailingChars(QStringLiteral("a b."), blankChars), QStringLiteral("a b."));
  EXPECT_EQ(trimTrailingChars(QStringLiteral(" \n "), blankChars), QString());
  // Unlike the trailing-only trims, this one cuts both ends.
  EXPECT_EQ(trimBlanksAndControls(QStringLiteral("\t a b \r\n")), QStringLiteral("a b"));
}

TEST(LineFilters, PrependHtmlHeader) {
  QStringList page = {QStringLiteral("<p>body</p>")};
  // The header lines go before the page, in the order given.
  prependHtmlHeader(page, {QStringLiteral("<html>"), QStringLiteral("<head/>")});
  EXPECT_EQ(page, (QStringList{QStringLiteral("<html>"), QStringLiteral("<head/>"),
                               QStringLiteral("<p>body</p>")}));
}
