/*
 * Checks the resource-text layer. formatText and formatSlots render or inspect printf-style
 * placeholders against typed arguments, and return no value for any mismatch. getRes and getResFmt
 * look keys up in the lines held by resList(). Missing English keys are merged in, the global UI
 * texts are translated, and loadUiLanguage reads res/<language>/Res.ini under appFolder at
 * startup, falling back to English and logging through a fake host. resList, appFolder, uiLang and
 * langFolder are shared state, so the fixture resets it around every test.
 */
#include "core/Lexm_globals.h"
#include "core/Lexm_resFormat.h"
#include "core/Lexm_resText.h"
#include "support/Lexm_fakeHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One formatting case; args is kept in a vector so that run can hand formatText a span over it.
struct tFmtCase {
  const char *fmt;
  std::vector<tFmtArg> args;
  const char *expected; // nullptr: the text must be refused
};

// The span points into c.args, so it is valid only while the case lives; the optional comes back
// unchanged, so an empty result means the text was refused.
std::optional<QString> run(const tFmtCase &c)
{
  return formatText(QString::fromUtf8(c.fmt), std::span<const tFmtArg>(c.args.data(), c.args.size()));
}

} // namespace

TEST(ResFormat, FormatsLikeThePlatformFormat)
{
  const std::vector<tFmtCase> cases = {
      {"plain", {}, "plain"},
      {"%s and %s", {"a", QStringLiteral("b")}, "a and b"},
      {"%d|%5d|%-5d|%.4d", {42, 42, 42, -12}, "42|   42|42   |-0012"},
      {"%.0d", {0}, "0"},
      {"%u", {-1}, "4294967295"},
      {"%u", {qint64(7)}, "7"},
      {"%x %x %.8x", {255, -1, 0xABC}, "FF FFFFFFFF 00000ABC"},
      {"%x", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
      {"%x", {quint32(0xDEADBEEF)}, "DEADBEEF"},
      {"_%.8x", {quint32(0x1234)}, "_00001234"},
      {"%D %S %X", {5, "s", 10}, "5 s A"}, // type letters in either case
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:s %s %0:s", {"a", "b", "c"}, "b c a"}, // an index moves the argument pointer
      {"%8.3s|%-6s|", {"abcdef", "xy"}, "     abc|xy    |"},
      {"%*d|%-*d|%*d", {5, 42, 4, 7, -4, 1}, "   42|7   |1   "},
      {"%.*f", {1, 2.25}, "2.3"},
      {"%.2f|%f|%.0f", {3.14159, 2.5, 7.0}, "3.14|2.50|7"},
      {" %.2fs", {1.234}, " 1.23s"},
      {"%.2f", {-0.001}, "0.00"}, // no sign on a value that rounds to zero
      {"%.1f %%", {66.66}, "66.7 %"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {-1234.0}, "-1,234"},
      {"%e|%.3e|%e", {1.5, 12345.0, -0.00025}, "1.50000000000000E+000|1.23E+004|-2.50000000000000E-004"},
      {"%g|%g|%g|%g|%g", {0.5, 123.456, 1e20, 1e-7, 100.0}, "0.5|123.456|1E20|1E-7|100"},
      {"%f|%e", {std::numeric_limits<double>::infinity(), std::nan("")}, "INF|NAN"},
      {"%p", {nullptr}, "0000000000000000"},
      {"100%%", {}, "100%"},
      {"%s", {QChar(u'é')}, "é"},
      {"%s %s", {"a", "b", "unused"}, "a b"}, // extra arguments are allowed
      // Refused: no argument, wrong kind, malformed placeholder, absurd width.
      {"%s %d", {"a"}, nullptr},
      {"%d", {"a"}, nullptr},
      {"%s", {1}, nullptr},
      {"%f", {1}, nullptr},
      {"%d", {1.0}, nullptr},
      {"%x", {2.5}, nullptr},
      {"%p", {1}, nullptr},
      {"%*d", {"w", 1}, nullptr},
      {"%2:s", {"a", "b"}, nullptr},
      {"%", {}, nullptr},
      {"done at 50% now", {}, nullptr}, // "% n" is no placeholder
      {"%z", {1}, nullptr},
      {"%5-d", {1}, nullptr},
      {"%99999d", {1}, nullptr},
      {"%*d", {100000, 1}, nullptr},
  };
  // Refused cases only expect the optional to be empty; accepted ones must have a value before r
  // is dereferenced.
  for (const tFmtCase &c : cases) {
    const std::optional<QString> r = run(c);
    if (c.expected) {
      // ASSERT stops the whole test at the first missing result, because dereferencing an empty
      // optional on the next line is invalid.
      ASSERT_TRUE(r.has_value()) << c.fmt;
      EXPECT_EQ(r->toStdString(), std::string(c.expected)) << c.fmt;
    } else {
      // value_or prints the unexpected text when a refused case was formatted anyway.
      EXPECT_FALSE(r.has_value()) << c.fmt << " gave " << r.value_or(QString()).toStdString();
    }
  }
}

// formatSlots gives each placeholder's argument index and the kind of argument it needs. In "%1:s
// %0:x %s" the plain %s takes index 1, one past the explicit %0, so an explicit index moves the
// running pointer. In "%*.*f" the width and the precision each use an int argument before the
// value.
TEST(ResFormat, SlotsTellWhatEachArgumentMustBe)
{
  auto slotsOf = [](const char *fmt) {
    QStringList out;
    // value() throws if the text is refused, so this helper is only called on formats that should
    // be accepted.
    const QList<tFmtSlot> found = formatSlots(QString::fromUtf8(fmt)).value();
    for (const tFmtSlot &s : found)
      out << QStringLiteral("%1%2").arg(s.argIndex).arg("ifsp"[int(s.need)]);
    return out.join(u' ');
  };
  EXPECT_EQ(slotsOf("%s: %d (%.1f%%)"), QStringLiteral("0s 1i 2f"));
  EXPECT_EQ(slotsOf("%1:s %0:x %s"), QStringLiteral("1s 0i 1s"));
  EXPECT_EQ(slotsOf("%*.*f"), QStringLiteral("0i 1i 2f"));
  EXPECT_EQ(slotsOf("no placeholder"), QString());
  // "% o" is no valid placeholder, so the whole text has no slot list.
  EXPECT_FALSE(formatSlots(QStringLiteral("50% off")).has_value());
}

class ResTextTest : public ::testing::Test {
protected:
  // Reset first so that texts and paths left by an earlier test cannot change this one.
  void SetUp() override
  {
    resetGlobals();
    resetUiTexts();
  }
  void TearDown() override
  {
    resetUiTexts();
    resetGlobals();
  }
};

// Keys match case-insensitively and the first line for a key wins. A lower-case <br> becomes CR LF
// but <BR> stays as written. The text starts after the first '=', the key is not trimmed, and an
// unknown key returns itself.
TEST_F(ResTextTest, LookupRules)
{
  resList().setLines({QStringLiteral("Yes=Oui"), QStringLiteral("YES=second line loses"),
                      QStringLiteral("Two=one<br>two"), QStringLiteral("Upper=one<BR>two"),
                      QStringLiteral("Eq=a=b"), QStringLiteral("Spaced =with blank"), QStringLiteral("Empty="),
                      QStringLiteral("empty=filled later"), QStringLiteral("Pct=100%")});
  EXPECT_EQ(getRes(QStringLiteral("Yes")), QStringLiteral("Oui"));
  EXPECT_EQ(getRes(QStringLiteral("yEs")), QStringLiteral("Oui"));
  EXPECT_EQ(getRes(QStringLiteral("Two")), QStringLiteral("one\r\ntwo"));
  EXPECT_EQ(getRes(QStringLiteral("Upper")), QStringLiteral("one<BR>two"));
  EXPECT_EQ(getRes(QStringLiteral("Eq")), QStringLiteral("a=b"));
  EXPECT_EQ(getRes(QStringLiteral("Spaced")), QStringLiteral("Spaced")); // the key keeps its blank
  EXPECT_EQ(getRes(QStringLiteral("Spaced ")), QStringLiteral("with blank"));
  // "Empty=" does not claim the key; the later lower-case line supplies its text.
  EXPECT_EQ(getRes(QStringLiteral("Empty")), QStringLiteral("filled later"));
  EXPECT_EQ(getRes(QStringLiteral("Missing_Key")), QStringLiteral("Missing_Key"));
  EXPECT_EQ(getRes(QStringLiteral("Pct")), QStringLiteral("100%")); // no formatting in getRes
  EXPECT_EQ(getRes(QString()), QString());
}

// getResFmt looks the key up case-insensitively and formats the text. Any refusal by the formatter
// becomes "Args_Error in: " plus the key, never an exception. A key with no text is formatted as
// itself, and "NoSuchKey" has no placeholder, so it comes back unchanged.
TEST_F(ResTextTest, FormattedLookupNeverThrowsAndNamesTheKey)
{
  resList().setLines({QStringLiteral("Fbk_TransResult=%s: %d of %d not found (%.1f%%)"),
                      QStringLiteral("Fbk_Two=%s<br>%d"), QStringLiteral("Fbk_Pct=Done: 100%"),
                      QStringLiteral("Fbk_Idx=%1:s then %0:s")});
  // 30.0 under %.1f gives "30.0" and %% gives a single %.
  EXPECT_EQ(getResFmt(QStringLiteral("fbk_transresult"), {".strings", 3, 10, 30.0}),
            QStringLiteral(".strings: 3 of 10 not found (30.0%)"));
  EXPECT_EQ(getResFmt(QStringLiteral("Fbk_Two"), {"a", 1}), QStringLiteral("a\r\n1"));
  EXPECT_EQ(getResFmt(QStringLiteral("Fbk_Idx"), {"a", "b"}), QStringLiteral("b then a"));
  EXPECT_EQ(getResFmt(QStringLiteral("Fbk_Two"), {"only one"}), QStringLiteral("Args_Error in: Fbk_Two"));
  // An int is refused for %s, so two arguments of the wrong kind fail just as too few do.
  EXPECT_EQ(getResFmt(QStringLiteral("Fbk_Two"), {1, 1}), QStringLiteral("Args_Error in: Fbk_Two"));
  // A translator's bare "%" in a formatted text is refused, not guessed at.
  EXPECT_EQ(getResFmt(QStringLiteral("Fbk_Pct"), {}), QStringLiteral("Args_Error in: Fbk_Pct"));
  // A key without text is its own format.
  EXPECT_EQ(getResFmt(QStringLiteral("NoSuchKey"), {1}), QStringLiteral("NoSuchKey"));
}

// The merge appends English lines only for keys that are absent or have empty text, and returns
// them in order. A is kept; B's empty line stays but English B is appended; C is added once, so
// the second C is ignored; D matches the existing "d" case-insensitively. That gives 3 + 2 = 5
// lines.
TEST_F(ResTextTest, FallbackMergeAppendsOnlyWhatIsMissing)
{
  resList().setLines({QStringLiteral("A=chosen A"), QStringLiteral("B="), QStringLiteral("d=chosen d")});
  const QStringList added = mergeFallbackKeys({QStringLiteral("A=English A"), QStringLiteral("B=English B"),
                                               QStringLiteral("C=English C"), QStringLiteral("D=English D"),
                                               QStringLiteral("C=second C")});
  EXPECT_EQ(added, QStringList({QStringLiteral("B"), QStringLiteral("C")}));
  EXPECT_EQ(getRes(QStringLiteral("A")), QStringLiteral("chosen A"));
  EXPECT_EQ(getRes(QStringLiteral("B")), QStringLiteral("English B")); // empty text: English shows
  EXPECT_EQ(getRes(QStringLiteral("C")), QStringLiteral("English C"));
  EXPECT_EQ(getRes(QStringLiteral("D")), QStringLiteral("chosen d"));
  EXPECT_EQ(resList().lines().size(), 5);
}

// Until translateGlobalTexts runs, each global text holds its key. A key without text keeps the
// key, as caption 0 does. resetUiTexts puts the keys back.
TEST_F(ResTextTest, GlobalTextsHoldKeysUntilTranslated)
{
  EXPECT_EQ(globalTexts().txtTotal, QStringLiteral("FbK_Total"));
  resList().setLines({QStringLiteral("fbk_total=Total time:"), QStringLiteral("Menu_ExportEsp=Export plugin"),
                      QStringLiteral("bNullTag=(null)"), QStringLiteral("inBSA=in the archive")});
  translateGlobalTexts();
  const tGlobalTexts &t = globalTexts();
  EXPECT_EQ(t.txtTotal, QStringLiteral("Total time:"));
  EXPECT_EQ(t.exportMenuCaptions[1], QStringLiteral("Export plugin"));
  EXPECT_EQ(t.exportMenuCaptions[0], QStringLiteral("Menu_ExportStr"));
  EXPECT_EQ(exportMenuKeys[1], QStringLiteral("Menu_ExportEsp"));
  EXPECT_TRUE(t.txtNullTag[0].isEmpty());
  EXPECT_EQ(t.txtNullTag[1], QStringLiteral("(null)"));
  EXPECT_EQ(t.txtFoundState[2], QStringLiteral("in the archive"));
  resetUiTexts();
  EXPECT_EQ(globalTexts().txtTotal, QStringLiteral("FbK_Total"));
}

namespace {

// Creates the parent folders first. An ASSERT failure inside this void helper returns only from
// the helper, not from the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

} // namespace

// The French file has an empty No and no Ok, so both come from English with one log line each. Yes
// keeps the French text, and langFolder points at the lower-case french folder.
TEST_F(ResTextTest, StartUpLanguageFallsBackToEnglishAndLogsEachKeyOnce)
{
  QTemporaryDir app;
  ASSERT_TRUE(app.isValid());
  writeFile(app.filePath("res/english/Res.ini"), "# English\nYes=Yes\nNo=No\nFbK_Total=Total:\nOk=Ok\n");
  writeFile(app.filePath("res/french/Res.ini"), "Yes=Oui\nNo=\n# Ok is missing\nFbK_Total=Durée :\n");
  writeFile(app.filePath("res/common/vkbreadme.htm"), "<html></html>");
  // The trailing slash matters because res/... paths are joined directly onto appFolder.
  appFolder = app.path() + u'/';
  uiLang = QStringLiteral("French"); // the folder is written in lower case
  // The fake collects the log lines and dialogs that the load produces.
  tFakeHost fake;
  loadUiLanguage();
  EXPECT_EQ(langFolder, app.path() + QStringLiteral("/res/french/"));
  EXPECT_EQ(fake.logLines, QStringList({QStringLiteral("UIFallback found for: No"),
                                        QStringLiteral("UIFallback found for: Ok")}));
  EXPECT_TRUE(fake.dialogs.isEmpty());
  EXPECT_EQ(getRes(QStringLiteral("Yes")), QStringLiteral("Oui"));
  EXPECT_EQ(getRes(QStringLiteral("No")), QStringLiteral("No"));
  EXPECT_EQ(globalTexts().txtTotal, QStringLiteral("Durée :"));
}

// With no folder for the chosen language, English's own Fbk_UILangMissing text reports the
// language and the path it tried, in a single line. langFolder then becomes the English folder.
TEST_F(ResTextTest, StartUpWithoutTheChosenLanguageTakesAllOfEnglish)
{
  QTemporaryDir app;
  writeFile(app.filePath("res/english/Res.ini"),
            "Yes=Yes\nNo=No\nFbk_UILangMissing=No language %s in %s; English it is.\n");
  writeFile(app.filePath("res/english/header.tpl"), "header");
  appFolder = app.path() + u'/';
  uiLang = QStringLiteral("Klingon");
  tFakeHost fake;
  loadUiLanguage();
  // One line says what happened, not one line for each key English has.
  EXPECT_EQ(fake.logLines, QStringList({QStringLiteral("No language Klingon in ") + app.path() +
                                        QStringLiteral("/res/Klingon/Res.ini; English it is.")}));
  EXPECT_TRUE(fake.dialogs.isEmpty());
  EXPECT_EQ(getRes(QStringLiteral("No")), QStringLiteral("No"));
  // English is used for the language's other files as well.
  EXPECT_EQ(langFolder, app.path() + QStringLiteral("/res/english/"));

  // English itself, chosen as "English" while the folder is "english": nothing falls back.
  resetUiTexts();
  fake.logLines.clear();
  uiLang = QStringLiteral("English");
  loadUiLanguage();
  EXPECT_TRUE(fake.logLines.isEmpty());
  EXPECT_EQ(langFolder, app.path() + QStringLiteral("/res/english/"));

  // A language name that is a path reads nothing outside res/.
  resetUiTexts();
  // A name made of parent steps must still end in the English folder.
  uiLang = QStringLiteral("../..");
  loadUiLanguage();
  EXPECT_EQ(langFolder, app.path() + QStringLiteral("/res/english/"));
}

// Without English nothing can explain itself in words of a language file: one built-in line
// says which file is missing and what the window shows instead.
TEST_F(ResTextTest, StartUpWithoutEnglishSaysWhyOnce)
{
  // Each row sets which Res.ini files exist and what the single log line and the key Yes must then
  // show. When a chosen language has text but English does not, the message names English and Yes
  // keeps the chosen text.
  const struct {
    const char *what;
    const char *chosen;
    QByteArray chosenLines;  // empty: no folder for the chosen language
    QByteArray englishLines; // empty: no English folder; "-": a file with no text lines
    const char *said;        // the start of the one log line
    const char *yes;         // what the key "Yes" shows
  } cases[] = {
      {"English chosen, none there", "English", "", "", "The interface texts could not be read from ", "Yes"},
      {"English chosen, an empty file", "English", "", "-", "The interface texts could not be read from ",
       "Yes"},
      {"another language, neither there", "french", "", "", "The interface texts could not be read from ",
       "Yes"},
      {"another language there, English not", "french", "Yes=Oui\n", "",
       "The English interface texts could not be read from ", "Oui"},
  };
  // Each case gets a fresh temporary tree and reset texts. The one log line must always name the
  // English Res.ini path.
  for (const auto &c : cases) {
    QTemporaryDir app;
    if (!c.chosenLines.isEmpty())
      writeFile(app.filePath(QStringLiteral("res/%1/Res.ini").arg(QLatin1String(c.chosen))), c.chosenLines);
    if (c.englishLines == "-")
      writeFile(app.filePath("res/english/Res.ini"), "# nothing but a comment\n");
    else if (!c.englishLines.isEmpty())
      writeFile(app.filePath("res/english/Res.ini"), c.englishLines);
    appFolder = app.path() + u'/';
    uiLang = QLatin1String(c.chosen);
    resetUiTexts();
    tFakeHost fake;
    loadUiLanguage();
    ASSERT_EQ(fake.logLines.size(), 1) << c.what;
    EXPECT_TRUE(fake.logLines[0].startsWith(QLatin1String(c.said)))
        << c.what << ": " << qPrintable(fake.logLines[0]);
    EXPECT_TRUE(fake.logLines[0].contains(app.path() + QStringLiteral("/res/english/Res.ini"))) << c.what;
    EXPECT_EQ(getRes(QStringLiteral("Yes")), QLatin1String(c.yes)) << c.what;
  }
}

// languageFolders lists subfolders in the order shown, leaves out Common whatever its case, and
// skips plain files. languageIndex matches names case-insensitively; an unknown name gives 0 and
// an empty list gives -1.
TEST_F(ResTextTest, LanguageListSkipsCommonAndFiles)
{
  QTemporaryDir app;
  for (const char *d : {"res/english", "res/French", "res/Common", "res/german"})
    QDir().mkpath(app.filePath(d));
  writeFile(app.filePath("res/readme.txt"), "x");
  const QStringList langs = languageFolders(app.filePath("res"));
  EXPECT_EQ(langs, QStringList({QStringLiteral("english"), QStringLiteral("French"), QStringLiteral("german")}));
  EXPECT_EQ(languageIndex(langs, QStringLiteral("FRENCH")), 1);
  EXPECT_EQ(languageIndex(langs, QStringLiteral("English")), 0);
  EXPECT_EQ(languageIndex(langs, QStringLiteral("german")), 2);
  EXPECT_EQ(languageIndex(langs, QStringLiteral("Klingon")), 0);
  EXPECT_EQ(languageIndex({}, QStringLiteral("english")), -1);
}
