// prefs.ini as text: what the reader makes of each kind of line, and the exact bytes the
// writer produces.
#include "mainwindow/Lexm_prefs.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

// Prepends the UTF-8 byte order mark; without a mark the reader falls back to the system code page
// (see TheBomChoosesTheEncoding), so files built here do not depend on that fallback.
QByteArray utf8File(const char *lines) { return QByteArray("\xEF\xBB\xBF") + QByteArray(lines); }

// Starts from a default-constructed tPrefsValues, so the result shows what reading gives on top of
// the defaults. readPrefs fills v in place rather than returning a value.
tPrefsValues readFrom(const QByteArray &bytes)
{
  tPrefsValues v;
  readPrefs(bytes, v);
  return v;
}

} // namespace

// The file of a first start, written by hand so that the writer and the reader cannot share
// a mistake in the key order, the Boolean words or the line ends.
TEST(PrefsFile, DefaultsAreWrittenInTheFilesOwnOrderAndForm)
{
  // Only the strings folder and two lists are set; every other line of the expected file is the
  // struct's default. True is written as -1, false as 0, and each line ends in CR LF.
  tPrefsValues v;
  v.stringsFolder = QStringLiteral("/games/Data/Strings/");
  v.recentAddon = {QStringLiteral("/a/b.esp")};
  v.cacheDisabledList = {QStringLiteral("x_english_french.cache")};
  const QByteArray expected = utf8File("isFirstLaunch=-1\r\n"
                                       "UILang=English\r\n"
                                       "StringsFolder=/games/Data/Strings/\r\n"
                                       "StringAddonFolder=\r\n"
                                       "papyrusPexFolder=\r\n"
                                       "EspFolder=\r\n"
                                       "XMLFolder=\r\n"
                                       "EspCompareFolder=\r\n"
                                       "EspBackup=\r\n"
                                       "SourceLang=english\r\n"
                                       "DestLang=french\r\n"
                                       "SYNFONT=Courier New\r\n"
                                       "authSound=-1\r\n"
                                       "useAddonHash=0\r\n"
                                       "EspBackupOptSimple=-1\r\n"
                                       "EspBackupOptFolder=0\r\n"
                                       "OptAutoSelectField=-1\r\n"
                                       "showNullDefault=-1\r\n"
                                       "vkbbackupCount=3\r\n"
                                       "lexmexpertMode=0\r\n"
                                       "POSW=800\r\nPOSH=600\r\nPOST=50\r\nPOSL=50\r\nPAGE1=300\r\n"
                                       "SPOSW=800\r\nSPOSH=600\r\nSPOST=50\r\nSPOSL=50\r\nSPAGE1=300\r\n"
                                       "Recent0=/a/b.esp\r\n"
                                       "cachedisabled000=x_english_french.cache\r\n");
  // The comparison covers every byte, so the writer must emit the same byte order mark at the
  // start that utf8File adds.
  EXPECT_EQ(writePrefs(v), expected);
}

TEST(PrefsFile, EverySettingRoundTripsByteForByte)
{
  // Writes, reads back and writes again. Identical bytes show that the reader recovers every value
  // the writer puts out, with no field lost or reordered.
  tPrefsValues v;
  v.isFirstLaunch = false;
  v.uiLang = QStringLiteral("Français");
  v.stringsFolder = QStringLiteral("/g/Data/strings/");
  v.stringAddonFolder = QStringLiteral("/g/mods/strings/");
  v.papyrusPexFolder = QStringLiteral("/g/Data/scripts/");
  v.espFolder = QStringLiteral("/g/Data/");
  v.xmlFolder = QStringLiteral("/home/u/xml/");
  v.espCompareFolder = QStringLiteral("/home/u/cmp/");
  v.espBackupFolder = QStringLiteral("/home/u/bak/");
  v.sourceLang = QStringLiteral("english");
  v.destLang = QStringLiteral("japanese");
  v.synFont = QStringLiteral("DejaVu Sans Mono");
  v.authSound = false;
  v.useAddonHash = true;
  v.espBackupOptSimple = false;
  v.espBackupOptFolder = true;
  v.optAutoSelectField = false;
  v.showNullDefault = false;
  v.vkbBackupCount = 0;
  v.expertMode = true;
  v.mainPos = {1024, 700, -8, 1920, 250};
  v.editorPos = {640, 480, 10, 20, 120};
  // Eleven recent files is the most the writer keeps (see AtMostElevenRecentFiles...). The numbers
  // count down, so any sorting of this list would show in the bytes.
  for (int i = 0; i < 11; ++i)
    v.recentAddon << QStringLiteral("/mods/file=%1.esp").arg(10 - i); // "=" inside a value
  v.presetlang = {QStringLiteral("preset_english_french"), QStringLiteral("preset_english_german")};
  // Twenty entries push the three-digit indices past 9. cachedisabled counts in upper-case hex, so
  // entry 10 is written as 00A. loadOrder keeps its given order, so z0, the twentieth entry at
  // index 19, lands on 013.
  for (int i = 0; i < 20; ++i) {
    v.cacheDisabledList << QStringLiteral("d%1_english_french.cache").arg(i + 100);
    v.loadOrder << QStringLiteral("z%1").arg(19 - i);
  }
  const QByteArray first = writePrefs(v);
  const QByteArray second = writePrefs(readFrom(first));
  EXPECT_EQ(first, second);
  EXPECT_TRUE(first.contains("cachedisabled00A=d110_english_french.cache\r\n"));
  EXPECT_TRUE(first.contains("loadOrder013=z0\r\n"));
}

// Unlike the empty strings in EmptyStringsKeepTheCurrentValue, a number or Boolean that cannot be
// read falls back to its default. It does not keep the value the struct already held: 1234 becomes
// 800, 9 becomes 3, and true becomes false.
TEST(PrefsFile, BadNumbersAndWordsGiveTheDefaultsWhateverTheCurrentValue)
{
  tPrefsValues v;
  v.mainPos.width = 1234;
  v.vkbBackupCount = 9;
  v.useAddonHash = true;
  v.authSound = false;
  readPrefs(utf8File("POSW=abc\r\nvkbbackupCount=\r\nuseAddonHash=yes\r\n"), v);
  EXPECT_EQ(v.mainPos.width, 800);
  EXPECT_EQ(v.vkbBackupCount, 3);
  EXPECT_FALSE(v.useAddonHash);
  EXPECT_TRUE(v.authSound); // missing: the default, not what was there
}

// -1, 1 and 2 all read as true, as do the words TRUE and true in either case. "yes" and an empty
// value read as false.
TEST(PrefsFile, BooleanWords)
{
  struct tCase {
    const char *value;
    bool expected;
  };
  const tCase cases[] = {{"-1", true}, {"0", false}, {"1", true},     {"2", true},      {"TRUE", true},
                         {"true", true}, {"False", false}, {"FALSE", false}, {"yes", false}, {"", false}};
  for (const tCase &c : cases) {
    const QByteArray file = utf8File("useAddonHash=") + c.value + "\r\n";
    EXPECT_EQ(readFrom(file).useAddonHash, c.expected) << c.value;
  }
}

// UILang is empty here, so it keeps its default "English". StringsFolder is empty too, so the
// caller's "/kept/" survives rather than being cleared.
TEST(PrefsFile, EmptyStringsKeepTheCurrentValue)
{
  tPrefsValues v;
  v.stringsFolder = QStringLiteral("/kept/");
  readPrefs(utf8File("UILang=\r\nStringsFolder=\r\nDestLang=german\r\n"), v);
  EXPECT_EQ(v.uiLang, QStringLiteral("English"));
  EXPECT_EQ(v.stringsFolder, QStringLiteral("/kept/"));
  EXPECT_EQ(v.destLang, QStringLiteral("german"));
}

// "posw" and "POSW" name the same key. The earlier line decides, so the later 700 and "english"
// are not used.
TEST(PrefsFile, KeysIgnoreCaseAndTheFirstLineWins)
{
  const tPrefsValues v = readFrom(utf8File("posw=900\r\nPOSW=700\r\nsourcelang=german\r\nSourceLang=english\r\n"));
  EXPECT_EQ(v.mainPos.width, 900);
  EXPECT_EQ(v.sourceLang, QStringLiteral("german"));
}

// The value is split at the first '=' only, so trailing '=' signs stay in it. The line with no '='
// and the line with no key leave XMLFolder untouched.
TEST(PrefsFile, ValuesKeepEverythingAfterTheFirstEquals)
{
  const tPrefsValues v = readFrom(utf8File("XMLFolder=/a=b/c=\r\nnot a setting\r\n=orphan value\r\n"));
  EXPECT_EQ(v.xmlFolder, QStringLiteral("/a=b/c="));
}

// Recent5 becomes the second entry because gaps are closed up. Recent11 is past the eleven-entry
// limit and is dropped. Hex indices are read in either case, so 00a works, and loadOrderFFF (4095)
// is still in range.
TEST(PrefsFile, IndexedListsSkipGapsAndKeepTheirOrder)
{
  const tPrefsValues v = readFrom(utf8File("Recent0=a\r\nRecent5=b\r\nRecent11=too far\r\n"
                                           "PresetLang3=preset_english_german\r\nPresetLang0=preset_english_french\r\n"
                                           "PresetLang1=PRESET_english_french\r\n"
                                           "loadOrder002=second\r\nloadOrder000=first\r\nloadOrderFFF=last\r\n"
                                           "cachedisabled00a=b.cache\r\ncachedisabled000=a.cache\r\n"
                                           "cachedisabled001=A.CACHE\r\n"));
  // loadOrder follows its indices (000, 002, FFF) rather than the file's line order.
  EXPECT_EQ(v.recentAddon, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
  // Sorted lists ignore duplicates by the program's text order (ASCII letters folded).
  EXPECT_EQ(v.presetlang,
            QStringList({QStringLiteral("preset_english_french"), QStringLiteral("preset_english_german")}));
  EXPECT_EQ(v.loadOrder, QStringList({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("last")}));
  EXPECT_EQ(v.cacheDisabledList, QStringList({QStringLiteral("a.cache"), QStringLiteral("b.cache")}));
}

// Twelve recent files and twelve presets are offered, but only indices 0 to 10 are written. Of
// 4097 load-order entries the last written is at FFF, which is 4095, so l4096 never appears.
// Reading back gives the same counts: 11 and 4096.
TEST(PrefsFile, AtMostElevenRecentFilesAndPresetsAre4096OfTheOtherLists)
{
  tPrefsValues v;
  for (int i = 0; i < 12; ++i) {
    v.recentAddon << QStringLiteral("r%1").arg(i);
    v.presetlang << QStringLiteral("preset_a_%1").arg(char('a' + i));
  }
  for (int i = 0; i < 4097; ++i)
    v.loadOrder << QStringLiteral("l%1").arg(i);
  const QByteArray file = writePrefs(v);
  EXPECT_TRUE(file.contains("Recent10=r10\r\n"));
  EXPECT_FALSE(file.contains("Recent11="));
  EXPECT_TRUE(file.contains("PresetLang10="));
  EXPECT_FALSE(file.contains("PresetLang11="));
  EXPECT_TRUE(file.contains("loadOrderFFF=l4095\r\n"));
  EXPECT_FALSE(file.contains("l4096"));
  const tPrefsValues back = readFrom(file);
  EXPECT_EQ(back.recentAddon.size(), 11);
  EXPECT_EQ(back.loadOrder.size(), 4096);
}

TEST(PrefsFile, TheBomChoosesTheEncoding)
{
  // The UTF-16 files are built by hand: each code unit is split into low then high byte for
  // little-endian, and the reverse for big-endian. Each is preceded by its mark (FF FE or FE FF).
  const QString text = QStringLiteral("DestLang=español\r\n");
  QByteArray utf16le("\xFF\xFE");
  for (QChar c : text)
    utf16le += char(c.unicode() & 0xFF), utf16le += char(c.unicode() >> 8);
  EXPECT_EQ(readFrom(utf16le).destLang, QStringLiteral("español"));
  QByteArray utf16be("\xFE\xFF");
  for (QChar c : text)
    utf16be += char(c.unicode() >> 8), utf16be += char(c.unicode() & 0xFF);
  EXPECT_EQ(readFrom(utf16be).destLang, QStringLiteral("español"));
  // Without a BOM, the system's code page (UTF-8 here).
  EXPECT_EQ(readFrom(text.toUtf8()).destLang, QStringLiteral("español"));
}

// LF alone, CR alone and CR LF each end a line, so the three settings are read as three lines.
TEST(PrefsFile, LineEndsOfAnyKind)
{
  const tPrefsValues v = readFrom(utf8File("SourceLang=german\nDestLang=polish\rUILang=Deutsch\r\n"));
  EXPECT_EQ(v.sourceLang, QStringLiteral("german"));
  EXPECT_EQ(v.destLang, QStringLiteral("polish"));
  EXPECT_EQ(v.uiLang, QStringLiteral("Deutsch"));
}

// A file name may hold a line break on this system; written raw it would end its line and
// plant a line of its own in the settings.
TEST(PrefsFile, AValueWithALineBreakCannotPlantALine)
{
  // The recent file's name carries CR LF followed by a line that would set isFirstLaunch to true.
  // After the round trip, neither that setting nor the entry itself comes back.
  tPrefsValues v;
  v.recentAddon << QStringLiteral("/tmp/x\r\nisFirstLaunch=-1");
  v.isFirstLaunch = false;
  const tPrefsValues back = readFrom(writePrefs(v));
  EXPECT_FALSE(back.isFirstLaunch);
  EXPECT_TRUE(back.recentAddon.isEmpty());
}

// Passing a null QString leaves the target as it was; a non-empty value replaces it.
TEST(PrefsFile, AssignIfNotEmpty)
{
  QString s = QStringLiteral("kept");
  assignIfNotEmpty(QString(), s);
  EXPECT_EQ(s, QStringLiteral("kept"));
  assignIfNotEmpty(QStringLiteral("new"), s);
  EXPECT_EQ(s, QStringLiteral("new"));
}
