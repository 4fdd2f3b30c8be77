#include "core/Lexm_files.h"
#include "core/Lexm_resText.h"
#include "support/Lexm_childProcess.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_smallTmpfs.h"
#include "support/Lexm_testEnv.h"
#include "support/Lexm_testPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <iostream>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <tuple>
#include <unistd.h>
#include <vector>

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

// ---- a set of files written together ----------------------------------------------------

namespace {

// Three tables of one add-on, old on disk, and the new set: the second and third larger than
// the first, so a file-size limit between them fails the set after the first was staged.
class AtomicSetTest : public AtomicWriteTest {
protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      writeFile(path(i), olds[i]);
      files.append({path(i), news[i]});
    }
  }
  QString path(int i) const { return at(QStringLiteral("Strings/mod_french") + QLatin1String(exts[i])); }
  QByteArray fileAt(int i) const { return readFile(path(i)); }

  static constexpr const char *exts[3] = {".STRINGS", ".DLSTRINGS", ".ILSTRINGS"};
  const QByteArray olds[3] = {"old strings", "old dlstrings", "old ilstrings"};
  const QByteArray news[3] = {QByteArray(100, 's'), QByteArray(5000, 'd'), QByteArray(6000, 'i')};
  QList<QPair<QString, QByteArray>> files;
};

// The child's result of saveBytesAtomicSet as one report: "1" or "0", the file that failed, the
// cause and the count of files renamed, separated by "|".
QByteArray saveSetInChildReport(const QList<QPair<QString, QByteArray>> &files) {
  QString failed, why;
  int replaced = -1;
  const bool ok = saveBytesAtomicSet(files, &failed, &why, &replaced);
  return QByteArray(ok ? "1" : "0") + '|' + failed.toUtf8() + '|' + why.toUtf8() + '|' +
         QByteArray::number(replaced);
}

} // namespace

// A disk that takes the first file but not the second or the third: none of the set is replaced,
// every file keeps its old bytes, no temporary stays, and the failure names the file and the
// system's cause.
TEST_F(AtomicSetTest, AWriteThatFailsReplacesNoneOfTheSet) {
  struct rCase {
    const char *what;
    rlim_t limit;
    int failing;
  };
  const rCase cases[] = {{"the second does not fit", 1000, 1}, {"the third does not fit", 5500, 2}};
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    const rChildResult r = runInChild([&](int fd) {
      limitFileSize(c.limit);
      sendReport(fd, saveSetInChildReport(files));
    });
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.report, "0|" + path(c.failing).toUtf8() + '|' + systemWord(EFBIG).toUtf8() + "|0");
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(fileAt(i), olds[i]) << exts[i];
    EXPECT_EQ(folderEntries(at("Strings")),
              QStringList({"mod_french.DLSTRINGS", "mod_french.ILSTRINGS", "mod_french.STRINGS"}));
  }
  // The sync and the close of a staged file are checked too: a failure there (memory run out
  // here) replaces none either.
  writeStepHook() = [this](tWriteStep step, const QString &target) {
    if (step == tWriteStep::written && target == path(2))
      throw std::bad_alloc();
  };
  QString failed, why;
  EXPECT_FALSE(saveBytesAtomicSet(files, &failed, &why));
  EXPECT_EQ(failed, path(2));
  EXPECT_EQ(why, getRes(QStringLiteral("Fbk_NoMemoryCause")));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(fileAt(i), olds[i]) << exts[i];
  EXPECT_EQ(folderEntries(at("Strings")).size(), 3);

  // With room enough the whole set is new.
  resetWriteStepHook();
  int replaced = 0;
  EXPECT_TRUE(saveBytesAtomicSet(files, &failed, &why, &replaced));
  EXPECT_TRUE(failed.isEmpty());
  EXPECT_EQ(replaced, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(fileAt(i), news[i]) << exts[i];
  EXPECT_EQ(folderEntries(at("Strings")).size(), 3);
}

// Once every file is staged only the renames are left. A kill before the first leaves the whole
// set old; a kill between two renames leaves those before it new and the rest old, each whole.
TEST_F(AtomicSetTest, ASetKilledMidwayLeavesEachFileWholeAndAllOldBeforeTheFirstRename) {
  struct rCase {
    const char *what;
    tWriteStep step;
    int at;
    int renamed; // files holding the new content after the kill
  };
  const rCase cases[] = {
      {"while the second is staged", tWriteStep::written, 1, 0},
      {"while the third is staged", tWriteStep::written, 2, 0},
      {"before the first rename", tWriteStep::replacing, 0, 0},
      {"between the first and second rename", tWriteStep::replacing, 1, 1},
      {"before the last rename", tWriteStep::replacing, 2, 2},
  };
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i)
      writeFile(path(i), olds[i]);
    const rChildResult r = runInChild([&](int fd) {
      writeStepHook() = [&](tWriteStep reached, const QString &target) {
        if (reached == c.step && target == path(c.at))
          reachKillPoint(fd);
      };
      sendReport(fd, saveSetInChildReport(files));
    });
    EXPECT_TRUE(r.killed);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(fileAt(i), i < c.renamed ? news[i] : olds[i]) << exts[i];
    for (const QString &name : folderEntries(at("Strings")))
      EXPECT_TRUE(name.startsWith("mod_french.") ||
                  (name.startsWith(".mod_french.") && name.endsWith(".part")))
          << name.toStdString();
    // The leftovers of the crash are no part of the next case.
    for (const QString &name : folderEntries(at("Strings")))
      if (name.startsWith(u'.'))
        QFile::remove(at("Strings/") + name);
  }
}

// A rename that fails after others were done cannot be undone: the files before it are new,
// the rest old, each whole; the count says how many were replaced and the failure names the
// file. Here a folder takes the second file's place just before its rename.
TEST_F(AtomicSetTest, ARenameThatFailsLaterSaysWhichFileAndHowManyWereReplaced) {
  writeStepHook() = [this](tWriteStep step, const QString &target) {
    if (step == tWriteStep::replacing && target == path(1)) {
      QFile::remove(path(1));
      QDir().mkpath(path(1) + QStringLiteral("/inside"));
    }
  };
  QString failed, why;
  int replaced = -1;
  EXPECT_FALSE(saveBytesAtomicSet(files, &failed, &why, &replaced));
  EXPECT_EQ(failed, path(1));
  EXPECT_EQ(why, systemWord(EISDIR));
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(fileAt(0), news[0]);
  EXPECT_TRUE(QFileInfo(path(1)).isDir());
  EXPECT_EQ(fileAt(2), olds[2]);
  EXPECT_EQ(folderEntries(at("Strings")),
            QStringList({"mod_french.DLSTRINGS", "mod_french.ILSTRINGS", "mod_french.STRINGS"}));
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

// ---- the writer's edges: links, names, folders, the sync and the close -----------------

namespace {

class WriteEdgesTest : public AtomicWriteTest {
protected:
  void SetUp() override {
    resList().setLines({"Fbk_NotRegularFile=not a file", "Fbk_FolderNotWritable=may not write in %s (%s)",
                        "Fbk_FolderNotMadeWhy=no folder %s (%s)"});
  }
  void TearDown() override {
    AtomicWriteTest::TearDown();
    resetUiTexts();
  }
  QByteArray native(const QString &rel) const { return QFile::encodeName(at(rel)); }
  // The text of a link as the system stores it.
  QByteArray linkTextAt(const QString &rel) const {
    char text[4096];
    const ssize_t n = ::readlink(native(rel).constData(), text, sizeof text);
    return n < 0 ? QByteArray() : QByteArray(text, n);
  }
  bool isLink(const QString &rel) const { return QFileInfo(at(rel)).isSymLink(); }
};

// The temporary files a save has open in folder at this moment (for a hook).
QStringList partFilesIn(const QString &folder) {
  QStringList parts;
  for (const QString &name : folderEntries(folder))
    if (name.endsWith(QStringLiteral(".part")))
      parts << name;
  return parts;
}

// The descriptor this process holds on a temporary file of a save, found as the system lists
// it; -1 when there is none.
int openTemporaryDescriptor() {
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
    if (n <= 0)
      continue;
    target[n] = 0;
    if (QByteArray(target).endsWith(".part"))
      return fd.toInt();
  }
  return -1;
}

} // namespace

// A mod manager links a mod's folder into another folder, and its plugin to a file elsewhere:
// the system follows a relative link from the folder the link really lies in, not from the
// path as typed, so "x/modlink/f.esp" is real/data/f.esp. A decoy where the typed path would
// lead stays as it is.
TEST_F(WriteEdgesTest, LinksLeadWhereTheSystemFollowsThem) {
  ASSERT_TRUE(QDir().mkpath(at("real/mods")));
  ASSERT_TRUE(QDir().mkpath(at("x")));
  ASSERT_EQ(::symlink("../data/f.esp", native("real/mods/f.esp")), 0);
  ASSERT_EQ(::symlink("../real/mods", native("x/modlink")), 0);
  ASSERT_EQ(::symlink("modlink/f.esp", native("x/chain.esp")), 0);
  ASSERT_EQ(::symlink("modlink/../data/f.esp", native("x/up.esp")), 0);
  const std::tuple<const char *, const char *, bool> cases[] = {
      {"a file link behind a folder link", "x/modlink/f.esp", false},
      {"the same with a decoy where the typed path leads", "x/modlink/f.esp", true},
      {"a chain through the folder link", "x/chain.esp", true},
      {"a link whose text goes up out of a folder link", "x/up.esp", true},
      {"a typed path that goes up out of a folder link", "x/modlink/../data/f.esp", true},
  };
  for (const auto &[what, path, decoy] : cases) {
    SCOPED_TRACE(what);
    writeFile(at("real/data/f.esp"), "old");
    QFile::remove(at("x/data/f.esp"));
    if (decoy)
      writeFile(at("x/data/f.esp"), "decoy");
    QString why;
    EXPECT_EQ(writeTargetOf(at(path), &why).toStdString(),
              (QDir(root()).canonicalPath() + "/real/data/f.esp").toStdString());
    EXPECT_TRUE(saveBytesAtomic(at(path), "new", &why)) << why.toStdString();
    EXPECT_EQ(readFile(at("real/data/f.esp")), QByteArray("new"));
    if (decoy)
      EXPECT_EQ(readFile(at("x/data/f.esp")), QByteArray("decoy"));
    else
      EXPECT_FALSE(QFileInfo::exists(at("x/data/f.esp")));
    // A backup copy of the path holds what the user opened, not the decoy.
    QFile::remove(at("kept.esp"));
    EXPECT_TRUE(keepFileCopy(at(path), at("kept.esp")));
    EXPECT_EQ(readFile(at("kept.esp")), QByteArray("new"));
    for (const char *link : {"real/mods/f.esp", "x/modlink", "x/chain.esp", "x/up.esp"})
      EXPECT_TRUE(isLink(link)) << link;
    EXPECT_EQ(folderEntries(at("real/data")), QStringList{"f.esp"});
  }
}

// A loop of links names no file: the system's word for it, and both links stay links. A link
// to a folder, relative or not, is a folder; a pipe, a device or a socket at the path or behind
// a link is no file to replace. Each stays what it was and no temporary file is left.
TEST_F(WriteEdgesTest, WhatIsNoFileIsLeftAsItIs) {
  ASSERT_TRUE(QDir().mkpath(at("a")));
  ASSERT_TRUE(QDir().mkpath(at("Data/Sub")));
  ASSERT_EQ(::symlink("loop2", native("a/loop1")), 0);
  ASSERT_EQ(::symlink("loop1", native("a/loop2")), 0);
  ASSERT_EQ(::symlink("../Data/Sub", native("a/relative.esp")), 0);
  ASSERT_EQ(::symlink(native("Data/Sub").constData(), native("a/absolute.esp")), 0);
  // Behind a folder link, where the link's text read from the typed path leads nowhere.
  ASSERT_TRUE(QDir().mkpath(at("real/mods")));
  ASSERT_TRUE(QDir().mkpath(at("real/data/Sub")));
  ASSERT_EQ(::symlink("../real/mods", native("a/modlink")), 0);
  ASSERT_EQ(::symlink("../data/Sub", native("real/mods/sub.esp")), 0);
  ASSERT_EQ(::mkfifo(native("a/pipe.esp").constData(), 0644), 0);
  ASSERT_EQ(::symlink("pipe.esp", native("a/topipe.esp")), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const QByteArray sockPath = native("a/socket.esp");
  ASSERT_LT(size_t(sockPath.size()), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sockPath.constData(), size_t(sockPath.size()));
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr *>(&addr), sizeof addr), 0);
  ::close(sock);
  const bool device = ::mknod(native("a/device.esp").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;

  struct rCase {
    const char *path;
    QString cause;
    mode_t kind; // what lstat finds there before and after
  };
  std::vector<rCase> cases = {
      {"a/loop1", systemWord(ELOOP), S_IFLNK},
      {"a/loop2", systemWord(ELOOP), S_IFLNK},
      {"a/relative.esp", systemWord(EISDIR), S_IFLNK},
      {"a/absolute.esp", systemWord(EISDIR), S_IFLNK},
      {"a/modlink/sub.esp", systemWord(EISDIR), S_IFLNK},
      {"a/pipe.esp", QStringLiteral("not a file"), S_IFIFO},
      {"a/topipe.esp", QStringLiteral("not a file"), S_IFLNK},
      {"a/socket.esp", QStringLiteral("not a file"), S_IFSOCK},
  };
  if (device)
    cases.push_back({"a/device.esp", QStringLiteral("not a file"), S_IFCHR});
  else
    std::cout << "[ note ] no device node case: this machine does not let the tests make one\n";
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.path);
    QString why;
    EXPECT_FALSE(saveBytesAtomic(at(c.path), "x", &why));
    EXPECT_EQ(why.toStdString(), c.cause.toStdString());
    why.clear();
    EXPECT_TRUE(writeTargetOf(at(c.path), &why).isEmpty());
    EXPECT_EQ(why.toStdString(), c.cause.toStdString());
    struct stat st {};
    ASSERT_EQ(::lstat(native(c.path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
  }
  EXPECT_EQ(linkTextAt("a/loop1"), QByteArray("loop2"));
  EXPECT_EQ(linkTextAt("a/loop2"), QByteArray("loop1"));
  EXPECT_TRUE(QFileInfo(at("Data/Sub")).isDir());
  EXPECT_TRUE(partFilesIn(at("a")).isEmpty());
  EXPECT_TRUE(partFilesIn(at("Data")).isEmpty());
  // A backup of a loop has nothing to keep and says why.
  QString why;
  EXPECT_FALSE(keepFileCopy(at("a/loop1"), at("a/loop1.bak"), &why));
  EXPECT_EQ(why, systemWord(ELOOP));
  EXPECT_FALSE(QFileInfo::exists(at("a/loop1.bak")));
}

// The temporary name adds a dot, eight hex digits and ".part" to the target's: for a name the
// file system takes (255 bytes at most) the part taken from it is cut at a whole character.
TEST(TempNames, TheStemLeavesRoomForTheTemporarysTail) {
  const QString cyr(1, QChar(0x416));                     // 2 bytes in UTF-8
  const QString emoji = QString::fromUcs4(U"\U0001F600"); // 4 bytes, two UTF-16 units
  const std::tuple<const char *, QString, QString> cases[] = {
      {"a short name", "Mod.esp", "Mod.esp"},
      {"240 bytes fit whole", QString(240, u'a'), QString(240, u'a')},
      {"241 bytes lose one", QString(241, u'a'), QString(240, u'a')},
      {"255 bytes", QString(255, u'a'), QString(240, u'a')},
      {"two-byte letters that fit", cyr.repeated(120), cyr.repeated(120)},
      {"a two-byte letter is not split", u'a' + cyr.repeated(120), u'a' + cyr.repeated(119)},
      {"pairs that fit", emoji.repeated(60), emoji.repeated(60)},
      {"a pair is not split", u'a' + emoji.repeated(60), u'a' + emoji.repeated(59)},
      {"a name holding %1", "Weapons 50%1 Off.esp", "Weapons 50%1 Off.esp"},
  };
  for (const auto &[what, name, kept] : cases)
    EXPECT_EQ(tempNameStem(name), QStringLiteral(".") + kept + QStringLiteral(".")) << what;
}

// Names of 241 to 255 bytes, which the file system takes, in one- two- and four-byte
// characters; and a name holding "%1", which the temporary name keeps as it is.
TEST_F(WriteEdgesTest, EveryNameTheFileSystemTakesIsSaved) {
  const QString cyr(1, QChar(0x416));
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  const QString names[] = {
      QString(237, u'a') + ".esp",                         // 241 bytes
      QString(251, u'a') + ".esp",                         // 255 bytes
      u'a' + cyr.repeated(125) + ".esp",                   // 255 bytes
      QStringLiteral("ab") + emoji.repeated(62) + "a.esp", // 2 + 248 + 5 = 255 bytes
      QStringLiteral("Weapons 50%1 Off.esp"),
  };
  for (const QString &name : names) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray encoded = QFile::encodeName(name);
    ASSERT_LE(encoded.size(), 255);
    writeFile(at("Data/" + name), "old");
    QStringList seen;
    writeStepHook() = [&](tWriteStep step, const QString &) {
      if (step == tWriteStep::written)
        seen = partFilesIn(at("Data"));
    };
    QString why;
    EXPECT_TRUE(saveBytesAtomic(at("Data/" + name), "new", &why)) << why.toStdString();
    EXPECT_EQ(readFile(at("Data/" + name)), QByteArray("new"));
    EXPECT_EQ(folderEntries(at("Data")), QStringList{name});
    EXPECT_EQ(seen.size(), 1);
    // The whole characters of the name that fit, the random part, and nothing of the name's
    // own lost or replaced.
    const QString part = seen.value(0);
    EXPECT_LE(QFile::encodeName(part).size(), 255);
    EXPECT_TRUE(part.startsWith(QStringLiteral(".") + name.left(40))) << part.toStdString();
    EXPECT_FALSE(part.contains(QChar::ReplacementCharacter));
    if (encoded.size() <= 240)
      EXPECT_TRUE(QRegularExpression(
                      QRegularExpression::anchoredPattern(
                          QRegularExpression::escape(QStringLiteral(".") + name + QStringLiteral(".")) +
                          "[0-9a-f]{8}\\.part"))
                      .match(part)
                      .hasMatch())
          << part.toStdString();
    resetWriteStepHook();
    QFile::remove(at("Data/" + name));
  }
}

namespace {

// In a forked child: drops to the unprivileged user "nobody". False when there is none or the
// process may not change its user.
bool becomeNobody() {
  const passwd *pw = ::getpwnam("nobody");
  return pw && ::setgroups(0, nullptr) == 0 && ::setgid(pw->pw_gid) == 0 && ::setuid(pw->pw_uid) == 0;
}

} // namespace

// A user who may write the file but not its folder: the save writes a new file beside the old
// one, so the folder is what refuses, and the message names it; nothing is written in place.
// A folder that cannot be made names itself and the system's cause.
TEST_F(WriteEdgesTest, AFolderTheUserMayNotWriteIsNamed) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to give a file to another user";
  const passwd *pw = ::getpwnam("nobody");
  if (!pw)
    GTEST_SKIP() << "no user nobody on this machine";
  ASSERT_EQ(::chmod(QFile::encodeName(root()).constData(), 0755), 0);
  ASSERT_TRUE(QDir().mkpath(at("Data")));
  ASSERT_EQ(::chmod(native("Data").constData(), 0755), 0);
  writeFile(at("Data/Frostfall.esp"), "old");
  ASSERT_EQ(::chown(native("Data/Frostfall.esp").constData(), pw->pw_uid, pw->pw_gid), 0);
  ASSERT_EQ(::chmod(native("Data/Frostfall.esp").constData(), 0644), 0);

  const rChildResult r = runInChild([&](int fd) {
    if (!becomeNobody()) {
      sendReport(fd, "no nobody");
      return;
    }
    // The user may write the file itself.
    const bool writable = ::access(native("Data/Frostfall.esp").constData(), W_OK) == 0;
    QString why;
    const bool saved = saveBytesAtomic(at("Data/Frostfall.esp"), "new", &why);
    QString folderWhy;
    const bool made = makeFolder(at("Data/UserDictionary/Backup"), &folderWhy);
    sendReport(fd, QByteArray(writable ? "w" : "-") + (saved ? "1" : "0") + (made ? "1" : "0") +
                       why.toUtf8() + '\n' + folderWhy.toUtf8());
  });
  ASSERT_EQ(r.exitCode, 0);
  if (r.report == "no nobody")
    GTEST_SKIP() << "the child could not become nobody";
  EXPECT_EQ(r.report.toStdString(),
            ("w00may not write in " + at("Data") + " (" + systemWord(EACCES) + ")\nno folder " +
             at("Data/UserDictionary") + " (" + systemWord(EACCES) + ")")
                .toStdString());
  EXPECT_EQ(readFile(at("Data/Frostfall.esp")), QByteArray("old"));
  EXPECT_EQ(folderEntries(at("Data")), QStringList{"Frostfall.esp"});
}

// The sync and the close of the temporary file are where a full disk or a lost network share
// may show on a file system that writes late: each refusal is a failure with the system's
// cause, the old content stays and no temporary file is left. The descriptor is made to fail
// for real: at the sync it is one that cannot be synced (opened only as a path), at the close
// it is already closed.
TEST_F(WriteEdgesTest, ASyncOrACloseThatFailsIsAFailedSave) {
  struct rCase {
    const char *what;
    tWriteStep step;
  };
  const rCase cases[] = {{"the sync", tWriteStep::written}, {"the close", tWriteStep::synced}};
  for (const rCase &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = at("Data/Mod.esp");
    writeFile(path, "old");
    const rChildResult r = runInChild([&](int fd) {
      writeStepHook() = [&](tWriteStep reached, const QString &) {
        if (reached != c.step)
          return;
        const int tmpFd = openTemporaryDescriptor();
        if (tmpFd < 0) {
          sendReport(fd, "no descriptor;");
          return;
        }
        if (c.step == tWriteStep::written) {
          char target[4096];
          const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(tmpFd)).constData(),
                                       target, sizeof target - 1);
          target[std::max<ssize_t>(n, 0)] = 0;
          const int pathOnly = ::open(target, O_PATH | O_CLOEXEC);
          ::dup2(pathOnly, tmpFd);
          ::close(pathOnly);
        } else {
          ::close(tmpFd);
        }
      };
      sendReport(fd, saveInChildReport(path, QByteArray(5000, 'n')));
    });
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.report, QByteArray("0") + systemWord(EBADF).toUtf8());
    EXPECT_EQ(readFile(path), QByteArray("old"));
    EXPECT_EQ(folderEntries(at("Data")), QStringList{"Mod.esp"});
  }
}

// ---- moves across file systems -----------------------------------------------------------

// A move onto another file system (a tmpfs of its own): a whole copy under the new name and the
// source gone; onto a full one: nothing left there, the source whole, the system's cause, and no
// walk on to " (2)", " (3)" ... as if its own failed attempt were a name someone took.
TEST_F(AtomicWriteTest, AMoveOntoAnotherFileSystemIsAWholeCopyOrNothing) {
  const QByteArray small(1004, 's');
  const QByteArray big(208 * 1024, 'b');
  writeFile(at("dicts/small.vkb"), small);
  writeFile(at("dicts/big.vkb"), big);
  const QString other = at("other");
  const QString backup = other + "/Backup/";
  const rTmpfsRun run = runOnSmallTmpfs(other, 64 * 1024, [&](int fd) {
    QString movedTo, why;
    const bool smallMoved =
        moveFileToFolder(at("dicts/small.vkb"), backup + "small.vkb.stamp", &movedTo, &why);
    QByteArray report = QByteArray(smallMoved ? "1|" : "0|") + movedTo.toUtf8() + '|' +
                        (readFile(backup + "small.vkb.stamp") == small ? "whole|" : "damaged|");
    movedTo.clear();
    const bool bigMoved = moveFileToFolder(at("dicts/big.vkb"), backup + "big.vkb.stamp", &movedTo, &why);
    report += QByteArray(bigMoved ? "1|" : "0|") + movedTo.toUtf8() + '|' + why.toUtf8() + '|' +
              smalltmpfs::listing(backup);
    sendReport(fd, report);
  });
  if (!run.mounted)
    GTEST_SKIP() << "no tmpfs in a mount namespace on this machine: " << run.refusal.toStdString();
  ASSERT_EQ(run.child.exitCode, 0);
  EXPECT_EQ(run.child.report, "1|" + (backup + "small.vkb.stamp").toUtf8() + "|whole|0||" +
                                  systemWord(ENOSPC).toUtf8() + "|small.vkb.stamp 1004\n");
  EXPECT_EQ(readFile(at("dicts/big.vkb")), big);
  EXPECT_EQ(folderEntries(at("dicts")), QStringList{"big.vkb"});
}

// The same on one file system, its renames and links made to fail as across file systems: the
// move is a copy through the writer (a new file, not the source renamed), a taken name still
// walks on, a copy that cannot be written leaves nothing and goes no further, and a kill in the
// middle of the copy leaves the source whole and nothing under the backup's name.
TEST_F(AtomicWriteTest, AMoveAcrossFileSystemsCopiesThroughTheWriterAndRemovesTheSourceLast) {
  otherFileSystemHook() = [](const QString &) { return true; };
  writeFile(at("dicts/a.vkb"), "first");
  struct stat source {};
  ASSERT_EQ(::stat(QFile::encodeName(at("dicts/a.vkb")).constData(), &source), 0);
  QString movedTo;
  EXPECT_TRUE(moveFileToFolder(at("dicts/a.vkb"), at("Backup/a.vkb.stamp"), &movedTo));
  EXPECT_EQ(movedTo, at("Backup/a.vkb.stamp"));
  EXPECT_EQ(readFile(movedTo), QByteArray("first"));
  struct stat copy {};
  ASSERT_EQ(::stat(QFile::encodeName(movedTo).constData(), &copy), 0);
  EXPECT_NE(copy.st_ino, source.st_ino);
  EXPECT_FALSE(QFileInfo::exists(at("dicts/a.vkb")));

  writeFile(at("dicts/b.vkb"), "second");
  EXPECT_TRUE(moveFileToFolder(at("dicts/b.vkb"), at("Backup/a.vkb.stamp"), &movedTo));
  EXPECT_EQ(movedTo, at("Backup/a.vkb.stamp (2)"));
  EXPECT_EQ(readFile(movedTo), QByteArray("second"));

  const QByteArray third(10000, 'c');
  writeFile(at("dicts/c.vkb"), third);
  const rChildResult full = runInChild([&](int fd) {
    limitFileSize(4096);
    QString moved, why;
    const bool ok = moveFileToFolder(at("dicts/c.vkb"), at("Backup/c.vkb.stamp"), &moved, &why);
    sendReport(fd, QByteArray(ok ? "1" : "0") + moved.toUtf8() + '|' + why.toUtf8());
  });
  EXPECT_EQ(full.report, "0|" + systemWord(EFBIG).toUtf8());
  EXPECT_EQ(readFile(at("dicts/c.vkb")), third);
  EXPECT_EQ(folderEntries(at("Backup")), QStringList({"a.vkb.stamp", "a.vkb.stamp (2)"}));

  for (const tWriteStep step : {tWriteStep::written, tWriteStep::replacing}) {
    SCOPED_TRACE(int(step));
    const rChildResult killed = runInChild([&](int fd) {
      writeStepHook() = [&](tWriteStep reached, const QString &) {
        if (reached == step)
          reachKillPoint(fd);
      };
      moveFileToFolder(at("dicts/c.vkb"), at("Backup/c.vkb.stamp"));
    });
    EXPECT_TRUE(killed.killed);
    EXPECT_EQ(readFile(at("dicts/c.vkb")), third);
    for (const QString &name : folderEntries(at("Backup")))
      EXPECT_TRUE(name.startsWith("a.vkb.stamp") || name.startsWith(tempNameStem("c.vkb.stamp")))
          << name.toStdString();
  }
}

namespace {

// A temporary file as another process's running save holds it: created and locked by a child,
// until the object goes.
class tHeldTempFile {
public:
  explicit tHeldTempFile(const QString &path) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
      return;
    pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(ready[1], "+", 1) == 1) {
        char c = 0;
        while (::read(release[0], &c, 1) < 0 && errno == EINTR) {
        }
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char c = 0;
    held = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    releaseFd = release[1];
  }
  ~tHeldTempFile() {
    if (releaseFd >= 0)
      ::close(releaseFd);
    int status = 0;
    if (pid > 0)
      ::waitpid(pid, &status, 0);
  }
  tHeldTempFile(const tHeldTempFile &) = delete;
  tHeldTempFile &operator=(const tHeldTempFile &) = delete;

  bool held = false;

private:
  pid_t pid = -1;
  int releaseFd = -1;
};

} // namespace

// A save killed midway leaves its temporary file; the next save of that file removes it, and
// the start-up's clean-up removes any file's. A temporary file that a running save holds (locked,
// here by another process) stays, and so does anything not named as the writer names them.
TEST_F(AtomicWriteTest, LeftoversOfKilledSavesGoButATemporaryFileInUseStays) {
  const QString data = at("Data");
  writeFile(at("Data/Mod.esp"), "old");
  const rChildResult killed = runInChild([&](int fd) {
    writeStepHook() = [fd](tWriteStep step, const QString &) {
      if (step == tWriteStep::written)
        reachKillPoint(fd);
    };
    saveBytesAtomic(at("Data/Mod.esp"), QByteArray(5000, 'n'));
  });
  ASSERT_TRUE(killed.killed);
  QStringList left = folderEntries(data);
  left.removeAll("Mod.esp");
  ASSERT_EQ(left.size(), 1);
  EXPECT_TRUE(left[0].startsWith(tempNameStem("Mod.esp"))) << left[0].toStdString();

  const QString stem = tempNameStem("Mod.esp");
  const QString heldName = stem + "0badcafe.part";
  const tHeldTempFile held(data + u'/' + heldName);
  ASSERT_TRUE(held.held);
  const QString othersLeftover = tempNameStem("Other.esp") + "0123abcd.part";
  const QStringList notTheWriters = {stem + "part",           stem + "1234567.part",
                                     stem + "123456789.part", stem + "0123ABCD.part",
                                     stem + "0123abcd.partx", "Mod.esp.0123abcd.part"};
  const QStringList written = QStringList(notTheWriters) << othersLeftover;
  for (const QString &name : written)
    writeFile(data + u'/' + name, "x");
  ASSERT_TRUE(QDir().mkpath(data + u'/' + stem + "89abcdef.part"));
  ASSERT_TRUE(QFile::link("Mod.esp", data + u'/' + stem + "fedcba98.part"));
  const QStringList stay = QStringList(notTheWriters)
                           << heldName << stem + "89abcdef.part" << stem + "fedcba98.part"
                           << "Mod.esp";

  EXPECT_TRUE(saveBytesAtomic(at("Data/Mod.esp"), "new"));
  EXPECT_EQ(readFile(at("Data/Mod.esp")), QByteArray("new"));
  QStringList expected = QStringList(stay) << othersLeftover;
  expected.sort();
  EXPECT_EQ(folderEntries(data), expected);

  // The writer holds its own temporary file through the checked close, up to the rename.
  const rChildResult saving = runInChild([&](int fd) {
    writeStepHook() = [&](tWriteStep step, const QString &) {
      if (step != tWriteStep::replacing)
        return;
      removeLeftoverTempFiles(data, QStringLiteral("Mod.esp"));
      const QStringList now = folderEntries(data);
      const bool own = std::any_of(now.begin(), now.end(),
                                   [&](const QString &n) { return n.startsWith(stem) && !stay.contains(n); });
      sendReport(fd, own ? "kept" : "removed");
    };
    saveBytesAtomic(at("Data/Mod.esp"), "newer");
  });
  EXPECT_EQ(saving.report, QByteArray("kept"));
  EXPECT_EQ(readFile(at("Data/Mod.esp")), QByteArray("newer"));
  EXPECT_EQ(folderEntries(data), expected);

  // At start-up every file's leftover goes, and still not the one in use.
  removeLeftoverTempFiles(data);
  expected.removeAll(othersLeftover);
  EXPECT_EQ(folderEntries(data), expected);
}
