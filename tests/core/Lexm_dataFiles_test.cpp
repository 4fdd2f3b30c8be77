// The data files shipped beside the program, read the way the start-up reads them.
#include "core/Lexm_codepage.h"
#include "core/Lexm_files.h"
#include "core/Lexm_text.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_testPaths.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Builds the path under the source tree's data folder and hands it to loadTextList with both flags
// false.
QStringList dataLines(const char *name)
{
  return loadTextList(sourceDir() + QStringLiteral("/data/") + QLatin1StringView(name), false, false);
}

} // namespace

TEST(DataFiles, CodePagesOfTheGameLanguages)
{
  tFakeHost fake;
  QStringList table = dataLines("codepage.txt");
  // Each line is lowercased before the checks, so the value test below compares against lowercase
  // "utf8" whatever case the file uses.
  for (QString &line : table)
    line = ansiLowerCase(line);
  for (const QString &line : table) {
    const qsizetype eq = line.indexOf(u'=');
    // A line needs a key before its "=": an empty key (position 0) or no "=" at all (position -1)
    // fails here.
    ASSERT_GT(eq, 0) << line.toStdString();
    const QString value = line.mid(eq + 1).trimmed();
    EXPECT_TRUE(value == QLatin1StringView("utf8") ||
                QSet<QString>({"932", "1250", "1251", "1252", "1253", "1254"}).contains(value))
        << line.toStdString();
  }
  const struct {
    const char *name;
    int page;
  } cases[] = {
      {"Data/Strings/Skyrim_English.STRINGS", 1252}, {"mymod_french.dlstrings", 1252},
      {"mymod_german.ilstrings", 1252},              {"mymod_italian.strings", 1252},
      {"mymod_spanish.strings", 1252},               {"mymod_polish.strings", 1250},
      {"mymod_czech.strings", 1250},                 {"mymod_russian.strings", 1251},
      {"_greek", 1253},                              {"_turkish", 1254},
      {"mymod_japanese.strings", 932},               {"mymod_klingon.strings", 1252},
  };
  // A language the table lacks, such as "klingon", falls back to 1252; "_greek" shows that a bare
  // suffix with no folder or extension is enough.
  for (const auto &c : cases)
    EXPECT_EQ(getCodepage(QString::fromLatin1(c.name), table, false).c, c.page) << c.name;
}

TEST(DataFiles, VocabularyNamesTheGameAndItsAddOns)
{
  tFakeHost fake;
  QStringList masters;
  for (const QString &line : dataLines("vocabulary.txt")) {
    const QString t = ansiLowerCase(line.trimmed());
    ASSERT_TRUE(t.startsWith(QLatin1StringView("strings"))) << line.toStdString();
    // "strings" is seven characters, so mid(8) drops it and the one character after it: "strings
    // skyrim" gives "skyrim". The order of the four names is checked too.
    masters << t.mid(8); // after "strings" and its separator
  }
  EXPECT_EQ(masters, QStringList({QStringLiteral("skyrim"), QStringLiteral("dawnguard"),
                                  QStringLiteral("hearthfires"), QStringLiteral("dragonborn")}));
}

TEST(DataFiles, FieldLimitsUseTheFixedColumns)
{
  tFakeHost fake;
  const QStringList lines = dataLines("fieldSizeRef.txt");
  ASSERT_FALSE(lines.isEmpty());
  // Each line is two four-character codes joined by ":", then a space, a 0 or 1, a space and a
  // number; the first nine characters, the "XXXX:YYYY" pair, form the key that must be unique.
  static const QRegularExpression form(QStringLiteral(R"(^[A-Z0-9_]{4}:[A-Z0-9_]{4} [01] \d+$)"));
  QSet<QString> keys;
  for (const QString &line : lines) {
    EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
    EXPECT_FALSE(keys.contains(line.left(9))) << "repeated: " << line.toStdString();
    keys.insert(line.left(9));
  }
  EXPECT_TRUE(keys.contains(QStringLiteral("BOOK:DESC")));
}

TEST(DataFiles, ScriptFunctionNamesAreIdentifiersOnce)
{
  tFakeHost fake;
  const QStringList names = dataLines("pexNoTransProc.txt");
  ASSERT_FALSE(names.isEmpty());
  static const QRegularExpression ident(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*$)"));
  QSet<QString> seen;
  for (const QString &n : names) {
    EXPECT_TRUE(ident.match(n).hasMatch()) << n.toStdString();
    // Names are compared lowercased, so "Trace" and "trace" count as one repeated name.
    EXPECT_FALSE(seen.contains(n.toLower())) << "repeated: " << n.toStdString();
    seen.insert(n.toLower());
  }
  // Texts the player does see must never be on the list.
  for (const char *shown : {"MessageBox", "Notification", "Show", "AddTextOption", "SetInfoText", "TraceAndBox"})
    EXPECT_FALSE(seen.contains(QString::fromLatin1(shown).toLower())) << shown;
  // Looked up in lowercase because the set holds lowercased names.
  EXPECT_TRUE(seen.contains(QStringLiteral("gotostate")));
  EXPECT_TRUE(seen.contains(QStringLiteral("trace")));
}

TEST(DataFiles, ReadMePageAndHeaderAreThere)
{
  // Read as raw bytes rather than through loadTextList, since only the presence of tags and the
  // marker matters.
  QFile header(sourceDir() + QStringLiteral("/res/english/header.tpl"));
  QFile page(sourceDir() + QStringLiteral("/res/common/vkbreadme.htm"));
  ASSERT_TRUE(header.open(QIODevice::ReadOnly));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QByteArray h = header.readAll();
  const QByteArray p = page.readAll();
  // The header opens the document and the page closes it: together they are one page.
  EXPECT_TRUE(h.contains("<body>"));
  EXPECT_FALSE(h.contains("</body>"));
  EXPECT_TRUE(p.contains("</body>"));
  EXPECT_FALSE(p.contains("<body"));
  // The page must carry the #MAINREADME marker as well as the closing tag.
  EXPECT_TRUE(p.contains("#MAINREADME"));
}
