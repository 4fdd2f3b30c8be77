#include "core/Lexm_files.h"
#include "core/Lexm_resText.h"
#include "support/Lexm_childProcess.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_testEnv.h"
#include "support/Lexm_testPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FilesTest : public ::testing::Test {
protected:
  QTemporaryDir tmp;
  QString root() const { return tmp.path(); }
  QString at(const QString &rel) const { return tmp.path() + u'/' + rel; }
};

} // namespace

TEST_F(FilesTest, ResolvePathNoCase) {
  writeFile(at("Data/Strings/Skyrim_English.STRINGS"), "x");
  writeFile(at("Data/Scripts/a.pex"), "x");
  QDir().mkpath(at("Data/Strings/Sub"));
  // Names the loaders lower-case letter by letter: "İ" becomes "i", which case folding
  // does not equal.
  writeFile(at("Data/Strings/\u0130zmir_english.STRINGS"), "x");
  writeFile(at("Data/\u00c9P\u00c9E/Lame.txt"), "x");

  struct tCase {
    const char *asked;
    const char *expected;
  };
  const tCase cases[] = {
      {"Data/Strings/Skyrim_English.STRINGS", "Data/Strings/Skyrim_English.STRINGS"}, // exact
      {"data/strings/skyrim_english.strings", "Data/Strings/Skyrim_English.STRINGS"},
      {"DATA\\STRINGS\\skyrim_english.Strings", "Data/Strings/Skyrim_English.STRINGS"},
      {"data/strings/", "Data/Strings/"},                                     // trailing separator kept
      {"data/strings/new_french.strings", "Data/Strings/new_french.strings"}, // new file, folders resolved
      {"data/missing/More/x.txt", "Data/missing/More/x.txt"},                 // below a miss: as written
      {"data/./strings/../scripts/A.PEX", "Data/./Strings/../Scripts/a.pex"},
      {"data/strings/izmir_english.strings", "Data/Strings/\u0130zmir_english.STRINGS"},
      {"data/\u00e9p\u00e9e/lame.txt", "Data/\u00c9P\u00c9E/Lame.txt"},
  };
  for (const tCase &k : cases)
    EXPECT_EQ(resolvePathNoCase(at(QString::fromUtf8(k.asked))), at(QString::fromUtf8(k.expected)))
        << k.asked;
  EXPECT_EQ(resolvePathNoCase(QString()), QString());
}

TEST_F(FilesTest, ResolvePrefersTheExactVariantAndOverwritesAnExistingOne) {
  writeFile(at("dir/Name.txt"), "upper");
  writeFile(at("dir/name.txt"), "lower");
  EXPECT_EQ(resolvePathNoCase(at("dir/name.txt")), at("dir/name.txt"));
  EXPECT_EQ(resolvePathNoCase(at("dir/Name.txt")), at("dir/Name.txt"));
  // Neither spelling exists: one existing variant is chosen, always the same one.
  const QString chosen = resolvePathNoCase(at("DIR/NAME.TXT"));
  EXPECT_TRUE(chosen == at("dir/Name.txt") || chosen == at("dir/name.txt"));
  EXPECT_EQ(resolvePathNoCase(at("DIR/NAME.TXT")), chosen);
}

TEST_F(FilesTest, FileCanOpen) {
  writeFile(at("plain.txt"), "x");
  writeFile(at("readonly.txt"), "x");
  QFile::setPermissions(at("readonly.txt"), QFile::ReadOwner);
  QDir().mkpath(at("folder"));

  EXPECT_TRUE(fileCanOpen(at("plain.txt")));
  EXPECT_TRUE(fileCanOpen(at("readonly.txt"))); // a read-only game install still reads
  EXPECT_FALSE(fileCanOpen(at("missing.txt")));
  EXPECT_FALSE(fileCanOpen(at("folder")));
  EXPECT_FALSE(fileCanOpen(QString()));
  ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
  EXPECT_FALSE(fileCanOpen(at("fifo")));

  // Another holder of the file: a lock on a separate open of it.
  const int fd = ::open(QFile::encodeName(at("plain.txt")).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
  EXPECT_FALSE(fileCanOpen(at("plain.txt")));
  EXPECT_TRUE(loadTextList(at("plain.txt"), false, false).isEmpty()); // locked reads as missing
  ::flock(fd, LOCK_UN);
  EXPECT_TRUE(fileCanOpen(at("plain.txt")));
  ::close(fd);
}

TEST_F(FilesTest, ParentFolder) {
  EXPECT_EQ(parentFolder(QStringLiteral("/games/Data/strings/")), QStringLiteral("/games/Data"));
  EXPECT_EQ(parentFolder(QStringLiteral("/games/Data/strings")), QStringLiteral("/games/Data"));
  EXPECT_EQ(parentFolder(QStringLiteral("/games/Data\\strings\\")), QStringLiteral("/games/Data"));
  EXPECT_EQ(parentFolder(QStringLiteral("/")), QStringLiteral("/"));
  EXPECT_EQ(parentFolder(QStringLiteral("rel/sub")), QDir::current().absoluteFilePath(QStringLiteral("rel")));
}

namespace {

// Points HOME at a temporary folder for one test.
class tFakeHome : public tEnvVar {
public:
  explicit tFakeHome(const QString &home) : tEnvVar("HOME", home) {}
};

} // namespace

TEST_F(FilesTest, SkyrimDataPathFromAFakeHome) {
  const tFakeHome home(root());
  // No Steam at all: only the tail, which the caller's existence test rejects.
  EXPECT_EQ(skyrimDataPath(), QStringLiteral("steamapps/common/skyrim/Data/"));

  // A Steam folder without the game: its path, which does not exist.
  QDir().mkpath(at(".local/share/Steam"));
  EXPECT_EQ(skyrimDataPath(), at(".local/share/Steam/steamapps/common/skyrim/Data/"));

  // The Flatpak client has the game, in other letter case.
  QDir().mkpath(at(".var/app/com.valvesoftware.Steam/.local/share/Steam/SteamApps/common/Skyrim/data"));
  EXPECT_EQ(skyrimDataPath(),
            at(".var/app/com.valvesoftware.Steam/.local/share/Steam/SteamApps/common/Skyrim/data/"));

  // ~/.steam/steam comes first once it has the game.
  QDir().mkpath(at(".steam/steam/steamapps/common/skyrim/Data"));
  EXPECT_EQ(skyrimDataPath(), at(".steam/steam/steamapps/common/skyrim/Data/"));
}

TEST_F(FilesTest, SkyrimDataPathInAFurtherSteamLibrary) {
  const tFakeHome home(root());
  QDir().mkpath(at(".steam/root/steamapps"));
  const QString library = at("games/SteamLibrary");
  QDir().mkpath(library + QStringLiteral("/steamapps/common/skyrim/Data"));
  writeFile(at(".steam/root/steamapps/libraryfolders.vdf"),
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + QFile::encodeName(at(".steam/root")) +
                "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + QFile::encodeName(library) + "\"\n\t}\n}\n");
  EXPECT_EQ(skyrimDataPath(), library + QStringLiteral("/steamapps/common/skyrim/Data/"));
}

TEST_F(FilesTest, MoveFileToFolderRenamesOnCollision) {
  writeFile(at("a/dict.vkb"), "first");
  writeFile(at("a/other.vkb"), "second");
  writeFile(at("a/third.vkb"), "third");
  writeFile(at("backup/Dict.vkb.stamp"), "older backup"); // a case variant counts as taken

  QString movedTo;
  EXPECT_TRUE(moveFileToFolder(at("a/dict.vkb"), at("backup/dict.vkb.stamp"), &movedTo));
  EXPECT_EQ(movedTo, at("backup/Dict.vkb.stamp (2)"));
  EXPECT_EQ(readFile(movedTo), QByteArray("first"));
  EXPECT_EQ(readFile(at("backup/Dict.vkb.stamp")), QByteArray("older backup"));
  EXPECT_FALSE(QFileInfo::exists(at("a/dict.vkb")));

  EXPECT_TRUE(moveFileToFolder(at("a/other.vkb"), at("backup/dict.vkb.stamp"), &movedTo));
  EXPECT_EQ(movedTo, at("backup/Dict.vkb.stamp (3)"));

  // A missing target folder is created.
  EXPECT_TRUE(moveFileToFolder(at("a/third.vkb"), at("new/deeper/third.vkb"), &movedTo));
  EXPECT_EQ(readFile(at("new/deeper/third.vkb")), QByteArray("third"));

  // Nothing to move: failure, nothing created.
  EXPECT_FALSE(moveFileToFolder(at("a/gone.vkb"), at("backup/gone.vkb"), &movedTo));
  EXPECT_TRUE(movedTo.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(at("backup/gone.vkb")));
}

TEST_F(FilesTest, MoveFailsWhenTheTargetFolderCannotBeMade) {
  writeFile(at("plugin.esp"), "data");
  writeFile(at("blocker"), "a file where the folder should be");
  QString movedTo;
  EXPECT_FALSE(moveFileToFolder(at("plugin.esp"), at("blocker/backup/plugin.esp.stamp"), &movedTo));
  EXPECT_EQ(readFile(at("plugin.esp")), QByteArray("data"));
  EXPECT_TRUE(movedTo.isEmpty());
}

TEST_F(FilesTest, MoveFailsWhenTheSourceCannotLeave) {
  writeFile(at("locked/plugin.esp"), "data");
  QFile::setPermissions(at("locked"), QFile::ReadOwner | QFile::ExeOwner);
  if (QFileInfo(at("locked")).isWritable()) // running as root: permissions do not bind
    GTEST_SKIP();
  QString movedTo;
  EXPECT_FALSE(moveFileToFolder(at("locked/plugin.esp"), at("backup/plugin.esp.stamp"), &movedTo));
  EXPECT_TRUE(QFileInfo::exists(at("locked/plugin.esp")));
  EXPECT_FALSE(QFileInfo::exists(at("backup/plugin.esp.stamp")));
  EXPECT_TRUE(movedTo.isEmpty());
  QFile::setPermissions(at("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(TextLines, EncodingsAndLineEnds) {
  struct tCase {
    const char *name;
    QByteArray bytes;
    QStringList lines;
  };
  const QString e = QString::fromUtf16(u"é");
  const QString zh = QString::fromUtf16(u"Ж日");
  const tCase cases[] = {
      {"utf8 bom", QByteArray::fromHex("EFBBBF") + "a=" + e.toUtf8() + "\r\nb", {"a=" + e, "b"}},
      {"utf16le bom", QByteArray::fromHex("FFFE") + QByteArray::fromHex("61000D000A001604E565"), {"a", zh}},
      {"utf16be bom", QByteArray::fromHex("FEFF") + QByteArray::fromHex("0061000D000A041665E5"), {"a", zh}},
      {"utf16 odd byte", QByteArray::fromHex("FFFE6100620063"), {"ab"}},
      // Without a BOM the first line's NULs tell UTF-16 (an editor dropped the mark).
      {"utf16le no bom", QByteArray::fromHex("24004100090078000D000A001604E565"), {"$A\tx", zh}},
      {"utf16be no bom",
       QByteArray::fromHex("002400410009007800"
                           "0A041665E5"),
       {"$A\tx", zh}},
      {"utf16le no bom, one line", QByteArray::fromHex("2400"), {"$"}},
      // A few NULs are not UTF-16: the bytes stay UTF-8, NULs and all.
      {"utf8 with a nul", QByteArray("a\0bc\nd", 6), {QString::fromUtf16(u"a\0bc", 4), "d"}},
      {"utf8 no bom", "x\n" + zh.toUtf8(), {"x", zh}},
      {"1252 no bom", QByteArray::fromHex("E90A80"), {e, QString::fromUtf16(u"€")}},
      {"lone cr", "a\rb\r\rc", {"a", "b", "", "c"}},
      {"mixed ends", "a\r\nb\nc\r", {"a", "b", "c"}},
      {"empty", QByteArray(), {}},
      {"bom only", QByteArray::fromHex("EFBBBF"), {}},
  };
  for (const tCase &k : cases)
    EXPECT_EQ(splitTextLines(k.bytes), k.lines) << k.name;
}

// UTF-16 without its BOM in the languages translators work in: the first line of a Russian or
// Japanese menu is mostly beyond the Latin range, and a file may start with a blank line. The
// line breaks' NULs tell the byte order; 8-bit text has none and stays as it was read.
TEST(TextLines, Utf16WithoutABomIsRecognisedInAnyScript) {
  const auto utf16 = [](const QString &text, bool little) {
    QByteArray out;
    for (const QChar c : text) {
      const char lo = char(c.unicode() & 0xFF);
      const char hi = char(c.unicode() >> 8);
      out += little ? lo : hi;
      out += little ? hi : lo;
    }
    return out;
  };
  const std::pair<const char *, QString> texts[] = {
      {"cyrillic", QStringLiteral("$MCM_Title\tНастройки костра и палатки\r\n$B\tМеню\r\n")},
      // U+3000 and U+4E00 have a NUL in the other byte: a majority decides, not every unit.
      {"japanese", QStringLiteral("$MCM_Title\t焚き火の設定\u3000メニューを開きます\r\n$B\t一\u3000二\nC")},
      {"blank first line", QStringLiteral("\r\n$A\tx\r\n\r\n$B\ty")},
      {"cyrillic key, lone cr", QStringLiteral("$Ключ\tЗначение\r$B\tЖ")},
  };
  for (const auto &[name, text] : texts) {
    QStringList expected;
    forEachTextLine(text, [&](QStringView line) { expected << line.toString(); });
    for (const bool little : {true, false})
      EXPECT_EQ(splitTextLines(utf16(text, little)), expected) << name << (little ? " LE" : " BE");
  }

  // 8-bit text is read as before: UTF-8 when valid, else windows-1252, NULs kept.
  const QString cyrillic = QStringLiteral("$A\tНастройки");
  const std::pair<QByteArray, QStringList> eightBit[] = {
      {cyrillic.toUtf8() + "\r\n$B\t\xE2\x80\xA6\n", {cyrillic, QStringLiteral("$B\t…")}},
      {"\xE9t\xE9\r\n\r\n\x80", {QStringLiteral("été"), QString(), QStringLiteral("€")}},
      {QByteArray("$A\tb\r\nc\0d\n", 10), {QStringLiteral("$A\tb"), QString::fromUtf16(u"c\0d", 3)}},
  };
  for (const auto &[bytes, lines] : eightBit)
    EXPECT_EQ(splitTextLines(bytes), lines) << bytes.toHex().toStdString();
}

// UTF-16 without its BOM and with no NUL to tell it, or too few: a line of Cyrillic or Greek
// text holds none but its key's and its spaces'. Every second byte is then one script's high
// byte, a control byte no 8-bit or UTF-8 text holds, so the file is read as UTF-16 in the
// byte order whose high bytes those are. 8-bit files whose every second byte is equal (UTF-8
// Cyrillic, one-letter lines, tab-separated digits) and runs of one byte read as before.
TEST(TextLines, Utf16OfOneScriptIsRecognisedWithoutNuls) {
  const auto utf16 = [](const QString &text, bool little) {
    QByteArray out;
    for (const QChar c : text) {
      out += char(little ? c.unicode() & 0xFF : c.unicode() >> 8);
      out += char(little ? c.unicode() >> 8 : c.unicode() & 0xFF);
    }
    return out;
  };
  const QString recognised[] = {
      QStringLiteral("Настройки"), // no NUL at all
      QStringLiteral("$MCM_Title\tНастройки костра и палатки"),
      QStringLiteral("Ρυθμίσεις μενού — «ναι» №2"),
      QStringLiteral("Ustawienia ogniska: Źdźbło żółć ĄĘŚĆŃŁŻ"), // Latin Extended-A
      QStringLiteral("Настройки\nкостра"),
      QStringLiteral("Настройки\u00ADкостра\u200Bпалатки"), // a soft hyphen, a zero-width space
  };
  for (const QString &text : recognised)
    for (const bool little : {true, false})
      EXPECT_EQ(decodeTextBytes(utf16(text, little)), text) << text.toStdString() << (little ? " LE" : " BE");

  QByteArray oneByte(64, '\x04');
  QByteArray bytes1252;
  for (int i = 0; i < 16; ++i)
    bytes1252 += "\xE0\xE9";
  const std::pair<const char *, QByteArray> eightBit[] = {
      {"too short to tell", utf16(QStringLiteral("Привет"), true)},
      {"UTF-8 Cyrillic", QStringLiteral("ееееееееееееееее").toUtf8()},
      {"one-letter lines", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n"},
      {"tab-separated digits", "1\t2\t3\t4\t5\t6\t7\t8\t9\t0\t"},
      {"spaced letters", "a b c d e f g h i j k l "},
      {"a run of one control byte", oneByte},
  };
  for (const auto &[what, bytes] : eightBit)
    EXPECT_EQ(decodeTextBytes(bytes), QString::fromUtf8(bytes)) << what;
  EXPECT_EQ(decodeTextBytes(bytes1252), QString::fromLatin1(bytes1252));
}

// A one-line menu in Japanese, Korean or Chinese saved as UTF-16 without its BOM and without a
// final line break: its key and tab are its only NULs, fewer than its text's characters, and
// its high bytes are no script's control byte. Every character assigned and no control, the
// key's Latin units in one byte order outnumbering the characters with a NUL in the other,
// the file reads as UTF-16 in that order. Files that are no such text stay as 8-bit reads them.
TEST(TextLines, OneLineOfCjkTextWithoutABomIsRecognised) {
  const auto utf16 = [](const QString &text, bool little) {
    QByteArray out;
    for (const QChar c : text) {
      out += char(little ? c.unicode() & 0xFF : c.unicode() >> 8);
      out += char(little ? c.unicode() >> 8 : c.unicode() & 0xFF);
    }
    return out;
  };
  const std::pair<const char *, QString> recognised[] = {
      {"japanese", QStringLiteral("$MCM_Title\t焚き火とテントの設定を変更するメニューです")},
      // U+3000 and U+4E00 have a NUL in their low byte, as the key's units in their high one.
      {"japanese, ideographic spaces", QStringLiteral("$MCM_Title\t一\u3000二\u3000三人の旅人が焚き火を囲む")},
      // U+B300 (대) has a NUL in its low byte too; spaces are Latin units among the text.
      {"korean", QStringLiteral("$MCM_Title\t모닥불과 텐트 설정을 대한 메뉴에서 변경합니다")},
      {"chinese", QStringLiteral("$MCM_Title\t营火与帐篷的设置菜单，请选择选项")},
      {"chinese, a character beyond the BMP", QStringLiteral("$Name\t吉\U00020BB7野家的营火与帐篷")},
      {"japanese with digits", QStringLiteral("$HP\t体力が100ポイント回復する薬草")},
  };
  for (const auto &[what, text] : recognised)
    for (const bool little : {true, false}) {
      EXPECT_EQ(decodeTextBytes(utf16(text, little)), text) << what << (little ? " LE" : " BE");
      EXPECT_EQ(splitTextLines(utf16(text, little)), QStringList(text)) << what << (little ? " LE" : " BE");
    }

  // Stray NULs in 8-bit text, two on the same parity, must not turn its letter pairs into
  // ideographs; nor may UTF-16 with a unit that is no text turn into a file read whole.
  QByteArray strayNuls("$MCM_Title\tSettings of the campfire");
  strayNuls[13] = '\0';
  strayNuls[27] = '\0';
  QByteArray utf8Nuls = QStringLiteral("$T\t焚き火とテントの設定").toUtf8();
  utf8Nuls[5] = '\0';
  utf8Nuls[11] = '\0';
  const QString japanese = QStringLiteral("$MCM_Title\t焚き火とテントの設定を変更します");
  const std::pair<const char *, QByteArray> notUtf16[] = {
      {"stray NULs in ASCII text", strayNuls},
      {"stray NULs in UTF-8 text", utf8Nuls},
      {"1252 text padded with NULs", QByteArray("$A\tcaf\xE9 cr\xE8me br\xFBl\xE9" "e\0\0\0\0", 24)},
      {"a private-use character", utf16(japanese + QChar(0xE000), true)},
      // Beyond the BMP too, as a surrogate pair: the first and the last of planes 15 and 16.
      {"a private-use character of plane 15", utf16(japanese + QString::fromUcs4(U"\U000F0000", 1), true)},
      {"a private-use character of plane 16", utf16(japanese + QString::fromUcs4(U"\U0010FFFD", 1), true)},
      // Exactly as many Latin units as units with a NUL low byte: neither order outweighs.
      {"as many Latin units as NUL low bytes", utf16(QStringLiteral("$A\t一倀怀"), true)},
      {"an unassigned character", utf16(japanese + QChar(0x0378), true)},
      {"a lone surrogate", utf16(japanese + QChar(0xD842) + QStringLiteral("火"), true)},
      {"a NUL character", utf16(japanese + QChar(0) + QStringLiteral("火"), true)},
      {"a control character", utf16(japanese + QChar(0x1B), true)},
  };
  for (const auto &[what, bytes] : notUtf16) {
    const QString decoded = decodeTextBytes(bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
      EXPECT_EQ(decoded, asUtf8) << what;
    else
      EXPECT_EQ(decoded.size(), bytes.size()) << what << ": one character per byte, as windows-1252 reads";
  }
}

// Shapes the NULs of UTF-16 take by chance, which must not turn a file into ideographs: a
// stray NUL after the line break of an 8-bit file (at an odd offset as at an even one), a
// UTF-16 key before 8-bit Latin text, and big-endian CJK text whose ideographs have a NUL low
// byte (U+4E00, U+5000 ...), more of them than its key's units, read in the wrong order. Each
// reads as 8-bit text, its NULs kept for the reader to refuse; the reader of MCM files then
// finds the keys in the right order where there is one (its own tests).
TEST(TextLines, StrayNulsAndAUtf16KeyDoNotMakeUtf16) {
  const auto utf16 = [](const QString &text, bool little) {
    QByteArray out;
    for (const QChar c : text) {
      out += char(little ? c.unicode() & 0xFF : c.unicode() >> 8);
      out += char(little ? c.unicode() >> 8 : c.unicode() & 0xFF);
    }
    return out;
  };
  QByteArray oddNul("$A\tcafe\xE9\n$B\tcr\xE8me br\xFBl\xE9");
  oddNul.insert(9, '\0'); // right after the line break at offset 8
  QByteArray evenNul("$A\tcaf\xE9\n$B\tcr\xE8me br\xFBl\xE9");
  evenNul.insert(8, '\0');
  // Seven ideographs in little-endian UTF-16, a space byte inside one (" t" is U+7420).
  const QByteArray keyThenLatin = utf16(QStringLiteral("$MCM_Title\t"), true) + "Eteindre tente";
  const QByteArray bigEndianCjk = utf16(QStringLiteral("$MCM_Title\t一倀怀瀀帀尀嬀欀氀伀一倀的营火"), false);
  const std::pair<const char *, QByteArray> cases[] = {
      {"a NUL at an odd offset after the line break", oddNul},
      {"a NUL at an even offset after the line break", evenNul},
      {"a UTF-16 key before Latin-1 text", keyThenLatin},
      {"big-endian ideographs with a NUL low byte", bigEndianCjk},
  };
  for (const auto &[what, bytes] : cases) {
    const QString decoded = decodeTextBytes(bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
      EXPECT_EQ(decoded, asUtf8) << what;
    else
      EXPECT_EQ(decoded.size(), bytes.size()) << what << ": one character per byte, as windows-1252 reads";
    EXPECT_EQ(decoded.count(QChar(0)), bytes.count('\0')) << what << ": the NULs are kept";
    EXPECT_EQ(textEncodingOf(bytes), tTextEncoding::eightBit) << what;
  }
  // Latin text behind a key is no plausible UTF-16 in the key's order; the ideographs are in
  // theirs.
  EXPECT_FALSE(readsAsUtf16Text(keyThenLatin, true));
  EXPECT_TRUE(readsAsUtf16Text(bigEndianCjk, false));
  EXPECT_EQ(decodeTextBytes(bigEndianCjk, tTextEncoding::utf16Be),
            QStringLiteral("$MCM_Title\t一倀怀瀀帀尀嬀欀氀伀一倀的营火"));
}

// Every real file without a BOM reads as 8-bit text does, whatever it holds: UTF-8 when it is
// valid, else one character per byte. Plugins, archives and scripts hold NULs of both parities
// and binary units; none may be taken for UTF-16.
TEST(TextLines, RealFilesWithoutABomReadAsEightBitText) {
  REQUIRE_TEST_DATA();
  int files = 0;
  QDirIterator it(testDataDir(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QByteArray bytes = readFile(path);
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
      continue;
    ++files;
    const QString decoded = decodeTextBytes(bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
      EXPECT_EQ(decoded, asUtf8) << path.toStdString();
    else
      EXPECT_EQ(decoded.size(), bytes.size()) << path.toStdString();
  }
  EXPECT_GT(files, 50);
}

// Text that is no text at all (NULs, binary bytes) against damaged text, whose reader says
// "damaged or cut short": a NUL in a line, or a NUL-filled end after a text that starts well.
TEST(TextLines, BinaryBytesAreToldFromDamagedText) {
  QString everyByte;
  for (int i = 0; i < 1024; ++i)
    everyByte += decodeTextBytes(QByteArray(1, char(i * 7 % 256)));
  const QString text = QStringLiteral("$MCM_Title\tSettings of the campfire and the tent\r\n$B\tMenu\r\n");
  const std::tuple<const char *, QString, bool> cases[] = {
      {"nothing but NULs", QString(4096, QChar(0)), true},
      {"one NUL", QString(1, QChar(0)), true},
      {"control bytes", QString(100, QChar(4)), true},
      {"bytes of every value", everyByte, true},
      {"a NUL in a line", QString::fromUtf16(u"$A\tx\0y\r\n$B\tz", 11), false},
      {"a NUL-filled end", text + QString(4096, QChar(0)), false},
      {"text", text, false},
      {"empty", QString(), false},
  };
  for (const auto &[what, decoded, binary] : cases)
    EXPECT_EQ(isBinaryText(decoded), binary) << what;
}

TEST_F(FilesTest, LoadTextListFilters) {
  writeFile(at("res/English/Res.ini"),
            "# texts\r\nYes=Yes\r\n\r\n  \r\nnot a pair\r\n#Hidden=x\r\n No = No\r\n");
  writeFile(at("vocabulary.txt"), "# list\nstrings\\skyrim\n\nstrings\\update\n #kept\n");
  writeFile(at("sorted.txt"), "beta\nAlpha\nalpha\ngamma\nBETA\n");

  // The folder is found in any letter case.
  EXPECT_EQ(loadTextList(at("res/english/res.ini"), false, true),
            (QStringList{QStringLiteral("Yes=Yes"), QStringLiteral(" No = No")}));
  EXPECT_EQ(loadTextList(at("vocabulary.txt"), false, false),
            (QStringList{QStringLiteral("strings\\skyrim"), QStringLiteral("strings\\update"),
                         QStringLiteral(" #kept")}));
  // Sorted lists drop duplicates by the program's case rule; the first spelling stays.
  EXPECT_EQ(loadTextList(at("sorted.txt"), true, false),
            (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
}

TEST_F(FilesTest, LoadTextListOfAMissingFileIsEmptyAndSilent) {
  tFakeHost fake;
  EXPECT_TRUE(loadTextList(at("nothing.txt"), false, false).isEmpty());
  QDir().mkpath(at("adir"));
  EXPECT_TRUE(loadTextList(at("adir"), false, true).isEmpty());
  EXPECT_TRUE(fake.logLines.isEmpty());
  EXPECT_TRUE(fake.dialogs.isEmpty());
}

TEST_F(FilesTest, LoadTextListRefusesAFileTooBigForAnyDataFile) {
  tFakeHost fake;
  QFile big(at("huge.txt"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(qint64(65) * 1024 * 1024)); // sparse: costs no disk
  big.close();
  EXPECT_TRUE(loadTextList(at("huge.txt"), false, false).isEmpty());
  ASSERT_EQ(fake.dialogs.size(), 1);
  EXPECT_EQ(fake.dialogs.front().flags, int(mbOk));
  EXPECT_TRUE(fake.logged(at("huge.txt")));
}

// ---- the atomic writer -----------------------------------------------------------------

namespace {

// What a save left in its folder besides the files the test made: a temporary file that a
// failure did not remove.
QStringList folderEntries(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

QString systemWord(int err) {
  return QString::fromLocal8Bit(::strerror(err));
}

// The child's result of saveBytesAtomic as one report: "1" or "0", then the cause.
QByteArray saveInChildReport(const QString &path, const QByteArray &bytes) {
  QString why;
  const bool ok = saveBytesAtomic(path, bytes, &why);
  return QByteArray(ok ? "1" : "0") + why.toUtf8();
}

class AtomicWriteTest : public FilesTest {
protected:
  void TearDown() override { resetWriteStepHook(); }
};

} // namespace

// Every write past a file-size limit fails (EFBIG), as on a full disk or quota. A content
// smaller than a buffer is the case a buffered writer hides until its commit; the file must
// keep its old bytes whole, no temporary file may stay behind, and the cause is the system's.
TEST_F(AtomicWriteTest, AWriteThatFailsLeavesTheOldContentAndSaysWhy) {
  const QByteArray old(3000, 'o');
  struct rCase {
    const char *what;
    rlim_t limit;
    qsizetype size;
  };
  const rCase cases[] = {
      {"a small file past the limit", 16, 200},
      {"a file larger than any buffer, cut partway", 64 * 1024, 1024 * 1024},
      {"no room at all", 0, 10},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = at("Data/Mod.esp");
    writeFile(path, old);
    const QByteArray bytes(c.size, 'n');
    const rChildResult r = runInChild([&](int fd) {
      limitFileSize(c.limit);
      sendReport(fd, saveInChildReport(path, bytes));
    });
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.report, QByteArray("0") + systemWord(EFBIG).toUtf8());
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(folderEntries(at("Data")), QStringList{"Mod.esp"});
  }
  // The same write with room enough: the new content, whole.
  const QString path = at("Data/Mod.esp");
  const rChildResult r = runInChild([&](int fd) {
    limitFileSize(1024 * 1024);
    sendReport(fd, saveInChildReport(path, QByteArray(4096, 'n')));
  });
  EXPECT_EQ(r.report, QByteArray("1"));
  EXPECT_EQ(readFile(path), QByteArray(4096, 'n'));
  EXPECT_EQ(folderEntries(at("Data")), QStringList{"Mod.esp"});
}

// A save killed at any point (a crash, a power cut) leaves the old content whole at the path;
// only a hidden temporary file may be left beside it.
TEST_F(AtomicWriteTest, ASaveKilledMidwayLeavesTheOldContentWhole) {
  const QByteArray old = "old plugin bytes";
  for (const tWriteStep step : {tWriteStep::written, tWriteStep::replacing}) {
    SCOPED_TRACE(int(step));
    const QString path = at("Data/Mod.esp");
    writeFile(path, old);
    const rChildResult r = runInChild([&](int fd) {
      writeStepHook() = [&](tWriteStep reached, const QString &) {
        if (reached == step)
          reachKillPoint(fd);
      };
      sendReport(fd, saveInChildReport(path, QByteArray(100000, 'n')));
    });
    EXPECT_TRUE(r.killed);
    EXPECT_EQ(readFile(path), old);
    for (const QString &name : folderEntries(at("Data")))
      EXPECT_TRUE(name == "Mod.esp" || (name.startsWith(".Mod.esp.") && name.endsWith(".part")))
          << name.toStdString();
  }
}

// Memory running out inside the write: a failure naming the cause, the old content whole.
TEST_F(AtomicWriteTest, MemoryRunningOutInTheWriteIsAFailureWithItsCause) {
  const QString path = at("Mod.esp");
  writeFile(path, "old");
  writeStepHook() = [](tWriteStep step, const QString &) {
    if (step == tWriteStep::replacing)
      throw std::bad_alloc();
  };
  QString why;
  EXPECT_FALSE(saveBytesAtomic(path, "new", &why));
  EXPECT_EQ(why, getRes(QStringLiteral("Fbk_NoMemoryCause")));
  EXPECT_NE(why, QStringLiteral("std::bad_alloc"));
  EXPECT_EQ(readFile(path), QByteArray("old"));
  EXPECT_EQ(folderEntries(root()), QStringList{"Mod.esp"});
}

// A file behind a symbolic link (a mod manager links plugins into the game's folder): the
// link stays a link and the file it names gets the content, through a chain of links too; a
// link to a file not yet there creates it. The permissions of a file written over are kept.
TEST_F(AtomicWriteTest, WritesThroughALinkAndKeepsPermissions) {
  writeFile(at("real/Mod.esp"), "old");
  ASSERT_TRUE(QDir().mkpath(at("links")));
  ASSERT_TRUE(QFile::link("../real/Mod.esp", at("links/Mod.esp")));
  ASSERT_TRUE(QFile::link("Mod.esp", at("links/Alias.esp")));
  ASSERT_TRUE(QFile::link("../real/New.esp", at("links/New.esp")));
  ASSERT_EQ(::chmod(QFile::encodeName(at("real/Mod.esp")).constData(), 0640), 0);

  EXPECT_TRUE(saveBytesAtomic(at("links/Mod.esp"), "first"));
  EXPECT_EQ(readFile(at("real/Mod.esp")), QByteArray("first"));
  EXPECT_TRUE(saveBytesAtomic(at("links/Alias.esp"), "second"));
  EXPECT_EQ(readFile(at("real/Mod.esp")), QByteArray("second"));
  EXPECT_TRUE(saveBytesAtomic(at("links/New.esp"), "created"));
  EXPECT_EQ(readFile(at("real/New.esp")), QByteArray("created"));
  for (const char *link : {"links/Mod.esp", "links/Alias.esp", "links/New.esp"})
    EXPECT_TRUE(QFileInfo(at(link)).isSymLink()) << link;
  EXPECT_EQ(folderEntries(at("links")), QStringList({"Alias.esp", "Mod.esp", "New.esp"}));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(at("real/Mod.esp")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A folder where the file should go: the system's word for it, the folder untouched.
TEST_F(AtomicWriteTest, AFolderAtThePathIsAFailureWithTheSystemsWord) {
  ASSERT_TRUE(QDir().mkpath(at("Mod.esp")));
  QString why;
  EXPECT_FALSE(saveBytesAtomic(at("Mod.esp"), "x", &why));
  EXPECT_EQ(why, systemWord(EISDIR));
  EXPECT_TRUE(QFileInfo(at("Mod.esp")).isDir());
  EXPECT_EQ(folderEntries(root()), QStringList{"Mod.esp"});
}

// A backup copy is a second name of the same content (a hard link) where the file system
// allows it, else a copy; it never replaces anything, and the source stays.
TEST_F(AtomicWriteTest, AKeptCopyNeverReplacesAndLeavesTheSourceInPlace) {
  writeFile(at("Mod.esp"), "content");
  EXPECT_TRUE(keepFileCopy(at("Mod.esp"), at("Mod.esp.bak")));
  EXPECT_EQ(readFile(at("Mod.esp")), QByteArray("content"));
  EXPECT_EQ(readFile(at("Mod.esp.bak")), QByteArray("content"));
  struct stat a {
  }, b{};
  ASSERT_EQ(::stat(QFile::encodeName(at("Mod.esp")).constData(), &a), 0);
  ASSERT_EQ(::stat(QFile::encodeName(at("Mod.esp.bak")).constData(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);

  writeFile(at("Other.esp"), "other");
  QString why;
  EXPECT_FALSE(keepFileCopy(at("Other.esp"), at("Mod.esp.bak"), &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_EQ(readFile(at("Mod.esp.bak")), QByteArray("content"));

  // Behind a link: the content of the file it names, as a file of its own.
  ASSERT_TRUE(QFile::link("Other.esp", at("Link.esp")));
  EXPECT_TRUE(keepFileCopy(at("Link.esp"), at("Link.esp.bak")));
  EXPECT_FALSE(QFileInfo(at("Link.esp.bak")).isSymLink());
  EXPECT_EQ(readFile(at("Link.esp.bak")), QByteArray("other"));

  // Another file system takes no link: a copy, whole, and nothing else left there.
  QTemporaryDir shm(QStringLiteral("/dev/shm/lexm-test-XXXXXX"));
  struct stat there {};
  if (!shm.isValid() || ::stat(QFile::encodeName(shm.path()).constData(), &there) != 0 ||
      there.st_dev == a.st_dev)
    GTEST_SKIP() << "no second file system";
  const QByteArray big(3 * 1024 * 1024 + 5, 'b');
  writeFile(at("Big.esp"), big);
  EXPECT_TRUE(keepFileCopy(at("Big.esp"), shm.path() + "/Big.esp.bak"));
  EXPECT_EQ(readFile(shm.path() + "/Big.esp.bak"), big);
  EXPECT_EQ(folderEntries(shm.path()), QStringList{"Big.esp.bak"});
}
