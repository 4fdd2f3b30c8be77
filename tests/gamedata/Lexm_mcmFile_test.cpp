// MCM translation files: the line rule, the writer's bytes (a hand-written golden and the real
// Campfire files written back unchanged), reading from a folder and from an archive, and
// taking the texts of a compared file by key.
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "gamedata/Lexm_mcmFile.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_mcmTestFiles.h"
#include "support/Lexm_testFiles.h"
#include "support/Lexm_testPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace {

class McmFile : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobals();
    resetUiTexts();
    resList().setLines({"MCMnotFoundinBSA=No MCM file %s.txt", "FileNotFound=File not found.",
                        "Fbk_ReadError=Read error.", "Fbk_FileTooLarge=%s holds %d bytes, at most %d.",
                        "Fbk_McmTooManyTexts=%s holds %d texts, at most %d.",
                        "Fbk_NotTextFile=%s is not text.", "Fbk_McmNoTexts=%s holds no text."});
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override {
    resetUiTexts();
    resetGlobals();
  }
  QString path(const QString &name) const { return dir.path() + u'/' + name; }

  tFakeHost fake;
  QTemporaryDir dir;
};

QString campfireFolder() {
  return testDataDir() + QStringLiteral("/mcm/campfire/");
}

// An MCM file's entries: table 0, id = key index, heuristic value 0, nothing else.
void expectEntries(const tSkyStrList &list, const QStringList &sources) {
  ASSERT_EQ(list.size(), size_t(sources.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]->gS, sources[qsizetype(i)]) << i;
    EXPECT_EQ(list[i]->id, quint32(i));
    EXPECT_EQ(list[i]->listIndex, 0);
    EXPECT_EQ(list[i]->LDResult, 0.0f);
    EXPECT_TRUE(list[i]->gTrans.isEmpty());
    EXPECT_TRUE(list[i]->sparams.empty());
    EXPECT_TRUE(list[i]->has(sStrInternalParam::isSourceInitialized));
  }
}

} // namespace

// ---- the line rule --------------------------------------------------------------------------

TEST_F(McmFile, OnlyDollarLinesWithATabCountAndOnlyTheFirstTabSeparates) {
  const QStringList lines = {
      QStringLiteral("$Title\tCampfire"),
      QString(),                                  // empty
      QStringLiteral("$NoTab here"),              // "$" but no tab
      QStringLiteral(" $Blank\tleading blank"),   // does not start with "$"
      QStringLiteral("; comment\twith a tab"),    // not a key
      QStringLiteral("$Empty\t"),                 // ends at its tab: empty source
      QStringLiteral("$Tabs\ta\tb\t"),            // further tabs belong to the text
      QStringLiteral("$Break\tOn.\\nDefault: x"), // "\n" as the files write it stays as it is
      QStringLiteral("$\tno name"),               // a bare "$" is still a key
  };
  tSkyStrList list;
  QStringList keys;
  parseMcmLines(lines, list, keys);
  EXPECT_EQ(keys, QStringList({"$Title", "$Empty", "$Tabs", "$Break", "$"}));
  expectEntries(list, {"Campfire", "", "a\tb\t", "On.\\nDefault: x", "no name"});

  // Read as a compared file (texts only, no analysis): the same keys and texts.
  tSkyStrList light;
  QStringList lightKeys;
  parseMcmLines(lines, light, lightKeys, false);
  EXPECT_EQ(lightKeys, keys);
  ASSERT_EQ(light.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(light[i]->gS, list[i]->gS);

  // A second file appends: ids keep following the keys.
  parseMcmLines({QStringLiteral("$More\tmore")}, list, keys);
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[5]->id, 5u);
  EXPECT_EQ(keys[5], QStringLiteral("$More"));
}

TEST_F(McmFile, EveryEncodingAndLineEndOfATextFileGivesTheSameEntries) {
  const QString text = QStringLiteral("$A\tÉpée\r\n$B\tx\n$C\ty\r$D\tz");
  const QByteArray utf8 = text.toUtf8();
  QByteArray utf16be("\xFE\xFF", 2);
  for (const QChar c : text) {
    utf16be += char(c.unicode() >> 8);
    utf16be += char(c.unicode() & 0xFF);
  }
  const std::pair<const char *, QByteArray> cases[] = {
      {"UTF-16LE with BOM", utf16File(text)},
      {"UTF-16BE with BOM", utf16be},
      {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + utf8},
      {"UTF-8 without BOM", utf8},
      {"windows-1252", QByteArray("$A\t\xC9p\xE9\x65\r\n$B\tx\n$C\ty\r$D\tz")},
      {"UTF-16LE with an odd last byte", utf16File(text) + 'Q'},
  };
  for (const auto &[what, bytes] : cases) {
    tSkyStrList list;
    QStringList keys;
    parseMcmLines(splitTextLines(bytes), list, keys);
    EXPECT_EQ(keys, QStringList({"$A", "$B", "$C", "$D"})) << what;
    ASSERT_EQ(list.size(), 4u) << what;
    EXPECT_EQ(list[0]->gS, QStringLiteral("Épée")) << what;
    EXPECT_EQ(list[3]->gS, QStringLiteral("z")) << what;
  }
}

// ---- the writer ---------------------------------------------------------------------------

TEST_F(McmFile, WrittenBytesMatchTheHandWrittenGolden) {
  parseMcmLines({QStringLiteral("$A\tsource a"), QStringLiteral("$B\tsource b")}, stringLists[0], mcmKeys);
  stringLists[0][0]->setTrans(QStringLiteral("x"));
  QByteArray bytes;
  ASSERT_TRUE(mcmFileBytes(stringLists[0], mcmKeys, bytes));
  EXPECT_EQ(bytes.toHex(' '), QByteArray("ff fe 24 00 41 00 09 00 78 00 0d 00 0a 00 24 00 42 00 09 00"));

  // No lines: the BOM alone.
  ASSERT_TRUE(mcmFileBytes(tSkyStrList(), QStringList(), bytes));
  EXPECT_EQ(bytes, QByteArray("\xFF\xFE", 2));
}

TEST_F(McmFile, LineBreaksInATranslationAreWrittenAsBackslashN) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("a\r\nb"), QStringLiteral("a\\nb")},
      {QStringLiteral("a\nb"), QStringLiteral("a\\nb")},
      {QStringLiteral("a\rb"), QStringLiteral("a\\nb")},
      {QStringLiteral("a\r\n\r\nb\n"), QStringLiteral("a\\n\\nb\\n")},
      {QStringLiteral("a\n\rb"), QStringLiteral("a\\n\\nb")},
      {QStringLiteral("already\\nescaped"), QStringLiteral("already\\nescaped")},
  };
  for (const auto &[trans, written] : cases) {
    tSkyStrList list;
    QStringList keys;
    parseMcmLines({QStringLiteral("$K\tsource"), QStringLiteral("$L\tnext")}, list, keys);
    list[0]->setTrans(trans);
    list[1]->setTrans(QStringLiteral("n"));
    QByteArray bytes;
    ASSERT_TRUE(mcmFileBytes(list, keys, bytes));
    // Read back, the file has its two lines and the text its escaped breaks.
    tSkyStrList back;
    QStringList backKeys;
    parseMcmLines(splitTextLines(bytes), back, backKeys);
    EXPECT_EQ(backKeys, keys) << trans.toStdString();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->gS, written) << trans.toStdString();
    EXPECT_EQ(back[1]->gS, QStringLiteral("n"));
  }
}

TEST_F(McmFile, TheWriterFollowsListOrderAndRefusesAnEntryWithoutKey) {
  parseMcmLines({QStringLiteral("$A\ta"), QStringLiteral("$B\tb")}, stringLists[0], mcmKeys);
  for (const auto &sk : stringLists[0])
    sk->setTrans(sk->gS);
  std::swap(stringLists[0][0], stringLists[0][1]);
  QByteArray bytes;
  ASSERT_TRUE(mcmFileBytes(stringLists[0], mcmKeys, bytes));
  EXPECT_EQ(bytes, utf16File(QStringLiteral("$B\tb\r\n$A\ta")));

  stringLists[0][0]->id = 7;
  const QByteArray before = bytes;
  EXPECT_FALSE(mcmFileBytes(stringLists[0], mcmKeys, bytes));
  EXPECT_EQ(bytes, before);
  const QString target = path(QStringLiteral("MyMod_FRENCH.txt"));
  writeTestFile(target, "old");
  EXPECT_FALSE(writeMcm(target));
  EXPECT_EQ(readTestFile(target), QByteArray("old"));
}

TEST_F(McmFile, WriteMcmOverwritesACaseVariantAndNamesTheLanguageInUpperCase) {
  EXPECT_EQ(mcmExportName(QStringLiteral("/d/"), QStringLiteral("Campfire"), QStringLiteral("french")),
            QStringLiteral("/d/Campfire_FRENCH.txt"));
  parseMcmLines({QStringLiteral("$A\ta")}, stringLists[0], mcmKeys);
  stringLists[0][0]->setTrans(QStringLiteral("b"));
  writeTestFile(path(QStringLiteral("campfire_french.txt")), "old");
  ASSERT_TRUE(
      writeMcm(mcmExportName(dir.path() + u'/', QStringLiteral("Campfire"), QStringLiteral("french"))));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"campfire_french.txt"}));
  EXPECT_EQ(readTestFile(path(QStringLiteral("campfire_french.txt"))), utf16File(QStringLiteral("$A\tb")));
  // A folder that cannot be written: false, logged without a dialog (the export says it).
  EXPECT_FALSE(writeMcm(path(QStringLiteral("campfire_french.txt/inside.txt"))));
  EXPECT_TRUE(fake.dialogs.isEmpty());
  // With why, the cause comes back instead of a line.
  const qsizetype lines = fake.logLines.size();
  QString written, why;
  EXPECT_FALSE(writeMcm(path(QStringLiteral("campfire_french.txt/inside.txt")), &written, &why));
  EXPECT_EQ(written, path(QStringLiteral("campfire_french.txt/inside.txt")));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(why.contains(written)) << why.toStdString();
  EXPECT_EQ(fake.logLines.size(), lines);
  EXPECT_TRUE(fake.dialogs.isEmpty());
}

// ---- the real files ---------------------------------------------------------------------------

TEST_F(McmFile, CampfireFilesParseInLineOrderAndWriteBackByteForByte) {
  REQUIRE_TEST_DATA();
  const QStringList names = QDir(campfireFolder()).entryList({QStringLiteral("*.txt")}, QDir::Files);
  ASSERT_EQ(names.size(), 9);
  for (const QString &name : names) {
    const QByteArray bytes = readTestFile(campfireFolder() + name);
    ASSERT_EQ(bytes.size(), 34120) << name.toStdString();
    resetGlobals();
    parseMcmLines(splitTextLines(bytes), stringLists[0], mcmKeys);
    ASSERT_EQ(stringLists[0].size(), 132u) << name.toStdString();
    EXPECT_EQ(mcmKeys[0], QStringLiteral("$CampfireGameplayPage"));
    EXPECT_EQ(stringLists[0][0]->gS, QStringLiteral("Gameplay"));
    for (size_t i = 0; i < stringLists[0].size(); ++i)
      ASSERT_EQ(stringLists[0][i]->id, quint32(i));
    for (const auto &sk : stringLists[0])
      sk->setTrans(sk->gS);
    QByteArray written;
    ASSERT_TRUE(mcmFileBytes(stringLists[0], mcmKeys, written));
    EXPECT_EQ(written, bytes) << name.toStdString();
  }
}

TEST_F(McmFile, ALooseFileIsFoundWithoutRegardToCase) {
  REQUIRE_TEST_DATA();
  // The load asks for the lower-cased add-on: only the case resolver finds the real name.
  ASSERT_TRUE(loadMcmFromFile(campfireFolder(), QStringLiteral("campfire"), QStringLiteral("ENGLISH"),
                              stringLists[0], mcmKeys));
  EXPECT_EQ(stringLists[0].size(), 132u);
  EXPECT_TRUE(fake.dialogs.isEmpty());

  tSkyStrList list;
  QStringList keys;
  EXPECT_FALSE(
      loadMcmFromFile(campfireFolder(), QStringLiteral("campfire"), QStringLiteral("klingon"), list, keys));
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(fake.dialogs.size(), 1);
  EXPECT_TRUE(fake.dialogs[0].text.startsWith(QStringLiteral("File not found.")));
}

TEST_F(McmFile, AnArchiveEntryIsReadFromInterfaceTranslations) {
  tBsaBuilder b(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames | tBsaBuilder::compressed |
                         tBsaBuilder::embeddedNames);
  b.addFile(QStringLiteral("interface\\translations"), QStringLiteral("mymod_english.txt"),
            utf16File(QStringLiteral("$A\tOne\r\n$B\tTwo")));
  b.addFile(QStringLiteral("interface\\translations"), QStringLiteral("mymod_french.txt"),
            utf16File(QStringLiteral("$A\tUn")));
  const QString bsa = path(QStringLiteral("MyMod.bsa"));
  writeTestFile(bsa, b.build());

  ASSERT_TRUE(
      loadMcmFromBsa(QStringLiteral("mymod"), QStringLiteral("english"), bsa, stringLists[0], mcmKeys));
  EXPECT_EQ(mcmKeys, QStringList({"$A", "$B"}));
  expectEntries(stringLists[0], {"One", "Two"});

  const std::pair<const char *, QString> missing[] = {
      {"language not in the archive", bsa},
      {"no archive", path(QStringLiteral("None.bsa"))},
  };
  for (const auto &[what, file] : missing) {
    tSkyStrList list;
    QStringList keys;
    fake.dialogs.clear();
    EXPECT_FALSE(loadMcmFromBsa(QStringLiteral("mymod"), QStringLiteral("german"), file, list, keys)) << what;
    EXPECT_TRUE(list.empty() && keys.isEmpty()) << what;
    ASSERT_EQ(fake.dialogs.size(), 1) << what;
    EXPECT_EQ(fake.dialogs[0].text, QStringLiteral("No MCM file mymod_german.txt")) << what;
  }
}

// UTF-16LE without its BOM, as an editor leaves a file it saved: 287 lines.
QByteArray bomLessMcmFile(int lines) {
  QString text;
  for (int i = 0; i < lines; ++i)
    text += QStringLiteral("%1$Key%2\tText number %2").arg(i ? QStringLiteral("\r\n") : QString()).arg(i);
  return utf16File(text).mid(2);
}

TEST_F(McmFile, AFileWithoutItsByteOrderMarkLoadsEveryLine) {
  writeTestFile(path(QStringLiteral("mymod_english.txt")), bomLessMcmFile(287));
  ASSERT_TRUE(loadMcmFromFile(dir.path() + u'/', QStringLiteral("mymod"), QStringLiteral("english"),
                              stringLists[0], mcmKeys));
  ASSERT_EQ(stringLists[0].size(), 287u);
  EXPECT_EQ(mcmKeys[286], QStringLiteral("$Key286"));
  EXPECT_EQ(stringLists[0][286]->gS, QStringLiteral("Text number 286"));
  EXPECT_TRUE(fake.dialogs.isEmpty());

  // The writer still puts its mark in front.
  QByteArray written;
  for (const auto &sk : stringLists[0])
    sk->setTrans(sk->gS);
  ASSERT_TRUE(mcmFileBytes(stringLists[0], mcmKeys, written));
  EXPECT_EQ(written, QByteArray("\xFF\xFE", 2) + bomLessMcmFile(287));
}

// A one-line menu without its BOM or a final line break, LE and BE: its key, tab and spaces are
// its only NULs, too few to tell UTF-16 by. In Cyrillic or Greek every second byte of its text
// is the script's; in Japanese, Korean or Chinese its characters are all assigned text.
TEST_F(McmFile, AOneLineFileOfOneScriptWithoutItsByteOrderMarkLoads) {
  const QString lines[] = {QStringLiteral("$MCM_Title\tНастройки костра и палатки"),
                           QStringLiteral("$T\tΡυθμίσεις της φωτιάς"),
                           QStringLiteral("$MCM_Title\t焚き火とテントの設定を変更するメニューです"),
                           QStringLiteral("$MCM_Title\t모닥불과 텐트 설정을 대한 메뉴에서 변경합니다"),
                           QStringLiteral("$MCM_Title\t营火与帐篷的设置菜单，请选择选项")};
  for (const QString &line : lines)
    for (const bool little : {true, false}) {
      QByteArray bytes = utf16File(line).mid(2);
      if (!little)
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
          std::swap(bytes[i], bytes[i + 1]);
      writeTestFile(path(QStringLiteral("mymod_russian.txt")), bytes);
      tSkyStrList list;
      QStringList keys;
      EXPECT_TRUE(loadMcmFromFile(dir.path() + u'/', QStringLiteral("mymod"), QStringLiteral("russian"), list,
                                  keys))
          << line.toStdString() << little;
      EXPECT_EQ(keys, QStringList(line.section(u'\t', 0, 0)));
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0]->gS, line.section(u'\t', 1));
      EXPECT_TRUE(fake.dialogs.isEmpty());
    }
}

// Bytes whose decoded text still holds NULs or is binary are no MCM file, loose or in an
// archive: the message names the file and says which it is, and nothing is loaded. Text with
// a NUL in a line or a NUL-filled end is damaged; NULs alone, binary bytes and random bytes
// with NULs all over are not text.
TEST_F(McmFile, TextHoldingNulsIsRefusedWithTheReadError) {
  // Random bytes with NULs scattered among them, neither all odd nor all even; the first line
  // starts as a key would, so the line rule alone would take it.
  QByteArray scattered("$Key\t", 5);
  quint32 seed = 12345;
  for (int i = 0; i < 600; ++i) {
    seed = seed * 1103515245u + 12345u;
    const uchar b = uchar(seed >> 16);
    scattered += (b % 3 == 0) ? '\0' : char(0x20 + b % 0x5F);
  }
  const QString notText = QStringLiteral(" is not text.");
  const QString damaged = QStringLiteral("Read error. ");
  const std::tuple<const char *, QByteArray, QString> cases[] = {
      {"scattered NULs", scattered, notText},
      {"nothing but NULs", QByteArray(4096, '\0'), notText},
      {"binary bytes", QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0", 24), notText},
      {"a NUL inside UTF-16 text", utf16File(QString::fromUtf16(u"$A\tx\0y\r\n$B\tz", 11)), damaged},
      {"a NUL-filled end", QByteArray("$MCM_Title\tSettings of the campfire\r\n$B\tMenu\r\n") + QByteArray(4096, '\0'),
       damaged},
  };
  for (const auto &[what, bytes, message] : cases) {
    writeTestFile(path(QStringLiteral("mymod_german.txt")), bytes);
    tBsaBuilder b(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames);
    b.addFile(QStringLiteral("interface\\translations"), QStringLiteral("mymod_german.txt"), bytes);
    writeTestFile(path(QStringLiteral("MyMod.bsa")), b.build());
    const std::pair<QString, std::function<bool(tSkyStrList &, QStringList &)>> readers[] = {
        {path(QStringLiteral("mymod_german.txt")),
         [&](tSkyStrList &l, QStringList &k) {
           return loadMcmFromFile(dir.path() + u'/', QStringLiteral("mymod"), QStringLiteral("german"), l, k);
         }},
        {path(QStringLiteral("MyMod.bsa")) + QStringLiteral("\\interface\\translations\\mymod_german.txt"),
         [&](tSkyStrList &l, QStringList &k) {
           return loadMcmFromBsa(QStringLiteral("mymod"), QStringLiteral("german"),
                                 path(QStringLiteral("mymod.bsa")), l, k);
         }},
    };
    for (const auto &[named, read] : readers) {
      tSkyStrList list;
      QStringList keys;
      fake.dialogs.clear();
      EXPECT_FALSE(read(list, keys)) << what;
      EXPECT_TRUE(list.empty() && keys.isEmpty()) << what;
      ASSERT_EQ(fake.dialogs.size(), 1) << what;
      EXPECT_EQ(fake.dialogs[0].text, message == damaged ? damaged + named : named + message) << what;
    }
  }
}

namespace {

QByteArray swappedPairs(QByteArray bytes) {
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
    std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// Shapes whose NULs could make UTF-16 of them, written out byte by byte. A two-line
// windows-1252 menu with a stray NUL after its line break (offset 8): at offset 9 (odd) it
// makes the break a UTF-16LE one, and as UTF-16LE the file holds no key; at offset 10 (even)
// it lies inside the second key.
QByteArray strayNulMenu(bool oddOffset) {
  QByteArray bytes("$A\tcafe\xE9\n$B\tcr\xE8me");
  bytes.insert(oddOffset ? 9 : 10, '\0');
  return bytes;
}
// Ideographs with a NUL low byte (U+4E00 ..., as the key's units have a NUL high byte) behind
// a key, more of them than the key's units: one byte order reads the other's as Latin units.
const QString nulLowIdeographs = QStringLiteral("一倀怀瀀帀尀嬀欀氀伀一倀的营火");
QByteArray nulLowMenu(const QString &key, bool little) {
  const QByteArray le = utf16File(key + u'\t' + nulLowIdeographs).mid(2);
  return little ? le : swappedPairs(le);
}
// A UTF-16LE key and tab, then 14 bytes of Latin-1 text: as UTF-16 seven ideographs.
QByteArray utf16KeyBeforeLatinText() {
  return utf16File(QStringLiteral("$MCM_Title\t")).mid(2) + QByteArray("Eteindre tente");
}

} // namespace

// A file the guess of its encoding would misread: the reading that finds its keys is taken,
// and a file that gives none in any reading is refused with a message naming it, never loaded
// empty (its export would be an empty file). A stray NUL is the damage it is at an odd offset
// as at an even one; Latin-1 text behind a UTF-16 key is no text of either. Loose and in an
// archive alike; an empty file still loads nothing without a word.
TEST_F(McmFile, AFileIsReadInTheEncodingThatFindsItsKeysOrRefusedByName) {
  const QString damaged = QStringLiteral("Read error. ");
  const QString notText = QStringLiteral(" is not text.");
  const QString noTexts = QStringLiteral(" holds no text.");
  struct tCase {
    const char *what;
    QByteArray bytes;
    QStringList keys;
    QStringList texts;
    QString message; // empty: read without a word
  };
  const tCase cases[] = {
      {"big-endian ideographs with a NUL low byte",
       nulLowMenu(QStringLiteral("$MCM_Title"), false),
       {"$MCM_Title"},
       {nulLowIdeographs},
       {}},
      {"little-endian ideographs with a NUL low byte, a short key",
       nulLowMenu(QStringLiteral("$T"), true),
       {"$T"},
       {nulLowIdeographs},
       {}},
      {"a stray NUL at an odd offset", strayNulMenu(true), {}, {}, damaged},
      {"a stray NUL at an even offset", strayNulMenu(false), {}, {}, damaged},
      {"Latin-1 text behind a UTF-16 key", utf16KeyBeforeLatinText(), {}, {}, notText},
      {"text without a key", QByteArray("Title\tno key\r\n; a note\r\n"), {}, {}, noTexts},
      {"UTF-16 without a key", utf16File(QStringLiteral("Title\tno key")), {}, {}, noTexts},
      {"a byte-order mark alone", QByteArray("\xFF\xFE", 2), {}, {}, {}},
  };
  for (const tCase &c : cases) {
    writeTestFile(path(QStringLiteral("mymod_german.txt")), c.bytes);
    tBsaBuilder b(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames);
    b.addFile(QStringLiteral("interface\\translations"), QStringLiteral("mymod_german.txt"), c.bytes);
    writeTestFile(path(QStringLiteral("MyMod.bsa")), b.build());
    const std::pair<QString, std::function<bool(tSkyStrList &, QStringList &)>> readers[] = {
        {path(QStringLiteral("mymod_german.txt")),
         [&](tSkyStrList &l, QStringList &k) {
           return loadMcmFromFile(dir.path() + u'/', QStringLiteral("mymod"), QStringLiteral("german"), l, k);
         }},
        {path(QStringLiteral("MyMod.bsa")) + QStringLiteral("\\interface\\translations\\mymod_german.txt"),
         [&](tSkyStrList &l, QStringList &k) {
           return loadMcmFromBsa(QStringLiteral("mymod"), QStringLiteral("german"),
                                 path(QStringLiteral("mymod.bsa")), l, k);
         }},
    };
    for (const auto &[named, read] : readers) {
      const std::string what = std::string(c.what) + " in " + named.toStdString();
      tSkyStrList list;
      QStringList keys;
      fake.dialogs.clear();
      EXPECT_EQ(read(list, keys), c.message.isEmpty()) << what;
      EXPECT_EQ(keys, c.keys) << what;
      QStringList texts;
      for (const auto &sk : list)
        texts << sk->gS;
      EXPECT_EQ(texts, c.texts) << what;
      if (c.message.isEmpty()) {
        EXPECT_TRUE(fake.dialogs.isEmpty()) << what;
        continue;
      }
      EXPECT_EQ(fake.dialogs.size(), 1) << what;
      if (!fake.dialogs.isEmpty())
        EXPECT_EQ(fake.dialogs[0].text, c.message == damaged ? damaged + named : named + c.message) << what;
    }
  }
}

// Each refusal says what is wrong with which file: an entry over the loose file's limit once
// inflated (refused before it is inflated), a damaged entry, a loose file over the limit, and
// more texts than any menu, loose or in an archive.
TEST_F(McmFile, EachRefusalNamesTheFileOrEntryAndItsCause) {
  QByteArray manyTexts;
  for (qsizetype i = 0; i <= mcmMaxTexts; ++i)
    manyTexts += "$\t\r\n";
  tBsaBuilder b(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames | tBsaBuilder::compressed);
  const QString folder = QStringLiteral("interface\\translations");
  b.addFile(folder, QStringLiteral("mymod_german.txt"), utf16File(QStringLiteral("$A\tB")));
  b.setOriginalSize(0, quint32(maxTextFileBytes + 1));
  b.addFile(folder, QStringLiteral("mymod_french.txt"), utf16File(QStringLiteral("$A\tB")));
  b.addFile(folder, QStringLiteral("mymod_polish.txt"), manyTexts);
  QByteArray archive = b.build();
  tBsaBuilder::put32(archive, b.files[1].data + 4, 0xFFFFFFFFu); // the zlib header, after the size
  const QString bsa = path(QStringLiteral("MyMod.bsa"));
  writeTestFile(bsa, archive);
  const QString entry = bsa + QStringLiteral("\\interface\\translations\\mymod_");

  // A loose file one byte over the limit: sparse, it is refused by its size before it is read.
  const QString big = path(QStringLiteral("mymod_german.txt"));
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(maxTextFileBytes + 1));
  }
  writeTestFile(path(QStringLiteral("mymod_polish.txt")), manyTexts);

  const QString limit = QString::number(maxTextFileBytes);
  const std::tuple<const char *, bool, QString> cases[] = {
      {"german", true,
       entry + QStringLiteral("german.txt holds %1 bytes, at most %2.").arg(maxTextFileBytes + 1).arg(limit)},
      {"french", true, QStringLiteral("Read error. ") + entry + QStringLiteral("french.txt")},
      {"polish", true,
       entry +
           QStringLiteral("polish.txt holds %1 texts, at most %2.").arg(mcmMaxTexts + 1).arg(mcmMaxTexts)},
      {"german", false,
       big + QStringLiteral(" holds %1 bytes, at most %2.").arg(maxTextFileBytes + 1).arg(limit)},
      {"polish", false,
       path(QStringLiteral("mymod_polish.txt")) +
           QStringLiteral(" holds %1 texts, at most %2.").arg(mcmMaxTexts + 1).arg(mcmMaxTexts)},
  };
  for (const auto &[language, inArchive, message] : cases) {
    const std::string what = std::string(language) + (inArchive ? " in the archive" : " loose");
    tSkyStrList list;
    QStringList keys;
    fake.dialogs.clear();
    const bool read = inArchive
                          ? loadMcmFromBsa(QStringLiteral("mymod"), QLatin1String(language), bsa, list, keys)
                          : loadMcmFromFile(dir.path() + u'/', QStringLiteral("mymod"),
                                            QLatin1String(language), list, keys);
    EXPECT_FALSE(read) << what;
    EXPECT_TRUE(list.empty() && keys.isEmpty()) << what;
    ASSERT_EQ(fake.dialogs.size(), 1) << what;
    EXPECT_EQ(fake.dialogs[0].text, message) << what;
  }
}

// Lines that are no text (blank, comments, no tab) cost nothing and do not count towards the
// bound: a file of more of them than the bound of texts loads its few texts.
TEST_F(McmFile, LinesThatAreNoTextDoNotCountTowardsTheBound) {
  QByteArray bytes("$A\ta\r\n");
  for (qsizetype i = 0; i <= mcmMaxTexts; ++i)
    bytes += i % 2 ? "\r\n" : "; note\n";
  bytes += "$B\t";
  writeTestFile(path(QStringLiteral("mymod_english.txt")), bytes);
  ASSERT_TRUE(loadMcmFromFile(dir.path() + u'/', QStringLiteral("mymod"), QStringLiteral("english"),
                              stringLists[0], mcmKeys));
  EXPECT_EQ(mcmKeys, QStringList({"$A", "$B"}));
  expectEntries(stringLists[0], {"a", ""});
  EXPECT_TRUE(fake.dialogs.isEmpty());
}

// ---- the compare ----------------------------------------------------------------------------

TEST_F(McmFile, ACompareFillsTheFirstKeyOfAnyCaseAsTheFilterAllows) {
  struct tCase {
    const char *what;
    int filterIndex;
    std::vector<const char *> expected; // translations of $A, $B, $a (second key), $C, $D
  };
  const tCase cases[] = {
      {"overwrite_All", 0, {"A2", "B2", "", "C2", "old d"}},
      {"overwrite_NoTrans", 1, {"A2", "B2", "", "old c", "old d"}},
      {"overwrite_NoValid", 2, {"A2", "old b", "", "old c", "old d"}},
      {"overwrite_Selection", 3, {"old a", "B2", "", "old c", "old d"}},
  };
  for (const tCase &c : cases) {
    resetGlobals();
    parseMcmLines({QStringLiteral("$A\ta"), QStringLiteral("$B\tb"), QStringLiteral("$a\tlower"),
                   QStringLiteral("$C\tc"), QStringLiteral("$D\td")},
                  stringLists[0], mcmKeys);
    tSkyStr &a = *stringLists[0][0];
    tSkyStr &bStr = *stringLists[0][1];
    tSkyStr &cStr = *stringLists[0][3];
    a.setTrans(QStringLiteral("old a"));
    a.sInternalparams.include(sStrInternalParam::nTrans);
    bStr.setTrans(QStringLiteral("old b"));
    bStr.sparams = {sStrParam::validated};
    cStr.setTrans(QStringLiteral("old c"));
    cStr.sparams = {sStrParam::translated};
    cStr.sInternalparams.include(sStrInternalParam::nTransUser);
    stringLists[0][4]->setTrans(QStringLiteral("old d"));
    fake.selected = {&bStr};

    tSkyStrList compared;
    QStringList comparedKeys;
    parseMcmLines({QStringLiteral("$a\tA2"), QStringLiteral("$b\tB2"), QStringLiteral("$C\tC2"),
                   QStringLiteral("$Z\tnot loaded"), QStringLiteral("$A\tA3")},
                  compared, comparedKeys);
    comparedKeys[4] = QStringLiteral("$unknown"); // only "$a" names the first key
    isModified = false;
    applyMcmCompare(stringFilterFor(c.filterIndex), compared, comparedKeys, stringLists[0], mcmKeys);

    for (size_t i = 0; i < 5; ++i) {
      const tSkyStr &sk = *stringLists[0][i];
      const QString want = QString::fromUtf8(c.expected[i]);
      if (i == 2) {
        EXPECT_TRUE(sk.gTrans.isEmpty()) << c.what << ": a key loaded twice fills only the first";
        continue;
      }
      EXPECT_EQ(sk.gTrans, want) << c.what << " " << i;
      if (!want.startsWith(QStringLiteral("old"))) {
        EXPECT_EQ(sk.sparams, sStrParams{sStrParam::incompleteTrans}) << c.what << " " << i;
        EXPECT_FALSE(sk.has(sStrInternalParam::nTrans) || sk.has(sStrInternalParam::nTransUser))
            << c.what << " " << i;
      }
    }
    // No dictionaries: a compare is no work a user dictionary would lose.
    EXPECT_FALSE(isModified) << c.what;
  }
}

TEST_F(McmFile, ACompareMarksUnsavedWorkWhenDictionariesAreLoaded) {
  parseMcmLines({QStringLiteral("$A\ta")}, stringLists[0], mcmKeys);
  tSkyStrList compared;
  QStringList comparedKeys;
  parseMcmLines({QStringLiteral("$A\tb")}, compared, comparedKeys);
  vocabLoaded = true;
  EXPECT_EQ(applyMcmCompare(filterAll, compared, comparedKeys, stringLists[0], mcmKeys), 1);
  EXPECT_TRUE(isModified);
}

// Seeds for the MCM fuzz target: the real file's start, each encoding, odd lines.
TEST(McmFuzzSeeds, WritesTheSeedCorpus) {
  const QString dir = binaryDir() + QStringLiteral("/fuzz-seeds/fuzz_mcm");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString text = QStringLiteral("$A\tÉpée\r\n$B\t\r\n; c\r\n$C\ta\tb\n$D no tab\r$E\t\\n");
  QList<QByteArray> seeds;
  if (testDataPresent())
    seeds << readTestFile(campfireFolder() + QStringLiteral("Campfire_ENGLISH.txt")).left(2048);
  seeds << utf16File(text) << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << text.toLatin1();
  seeds << QByteArray("\xFE\xFF\x00$\x00\x41\x00\t\x00x", 9) << QByteArray("\xFF\xFE$", 3);
  seeds << utf16File(text).mid(2); // UTF-16LE whose BOM an editor dropped
  seeds << QByteArray(64, '\0');     // not text at all
  // Shapes a guess of the encoding would misread.
  seeds << strayNulMenu(true) << strayNulMenu(false) << utf16KeyBeforeLatinText()
        << nulLowMenu(QStringLiteral("$MCM_Title"), false) << nulLowMenu(QStringLiteral("$T"), true);
  // Without their BOM, LE and BE: Cyrillic and Japanese first lines, a blank one, and a
  // single Cyrillic line whose few NULs do not tell UTF-16.
  for (const QString &other : {QStringLiteral("$MCM_Title\tНастройки костра и палатки\r\n$B\tМеню"),
                               QStringLiteral("$MCM_Title\t焚き火の設定\u3000メニューを開きます\r\n$B\t一"),
                               QStringLiteral("\r\n$A\tx\r\n$B\ty"),
                               QStringLiteral("$MCM_Title\tНастройки костра и палатки")}) {
    const QByteArray le = utf16File(other).mid(2);
    QByteArray be = le;
    for (qsizetype i = 0; i + 1 < be.size(); i += 2)
      std::swap(be[i], be[i + 1]);
    seeds << le << be;
  }
  for (int i = 0; i < seeds.size(); ++i)
    writeTestFile(dir + QStringLiteral("/seed%1.txt").arg(i, 2, 10, QLatin1Char('0')), seeds[i]);
}
