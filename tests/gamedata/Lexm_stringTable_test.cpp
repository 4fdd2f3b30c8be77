#include "gamedata/Lexm_stringTable.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_textAnalysis.h"
#include "gamedata/Lexm_bsa.h"
#include "gamedata/Lexm_espRecord.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_stringTableBuilder.h"
#include "support/Lexm_testPaths.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using tB = tStringTableBuilder;

const QString dashes(41, u'-');

QByteArray textAt(const QByteArray &table, quint32 offset, int listIndex) {
  const quint32 count = quint32(uchar(table[0])) | quint32(uchar(table[1])) << 8;
  return stringTableText(table, 8 + 8 * qint64(count), offset, listIndex).toByteArray();
}

QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

std::unique_ptr<tSkyStr> entry(quint32 id, const QString &source, const QString &trans = QString()) {
  return tSkyStr::init(source, trans, 0, id, 99, {}, {}, nullptr, false);
}

QMap<quint32, QString> sourcesById(const tSkyStrList &list) {
  QMap<quint32, QString> m;
  for (const auto &sk : list)
    m.insert(sk->id, sk->gS);
  return m;
}

// The texts of a table are laid out again in the data block, in the order layout gives the
// distinct offsets (0 as written, 1 reversed, 2 shuffled); the directory keeps its order and
// points at the texts' new places. A reader that only met rising offsets would never decode
// a text that starts before the end of one decoded earlier.
enum : int { layoutAsWritten, layoutReversed, layoutShuffled };

QByteArray laidOut(const QByteArray &table, int listIndex, int layout) {
  const qint64 count = qFromLittleEndian<quint32>(table.constData());
  const qint64 dataStart = stringTableHeaderSize + stringTableDirEntrySize * count;
  std::vector<std::pair<quint32, quint32>> directory; // ID, offset
  std::vector<quint32> offsets;
  for (qint64 i = 0; i < count; ++i) {
    const char *at = table.constData() + stringTableHeaderSize + stringTableDirEntrySize * i;
    directory.emplace_back(qFromLittleEndian<quint32>(at), qFromLittleEndian<quint32>(at + 4));
    offsets.push_back(directory.back().second);
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  if (layout == layoutReversed)
    std::reverse(offsets.begin(), offsets.end());
  else if (layout == layoutShuffled)
    std::shuffle(offsets.begin(), offsets.end(), std::mt19937(20250101));
  tB b(listIndex);
  QMap<quint32, quint32> moved;
  for (quint32 offset : offsets) {
    QByteArray bytes = stringTableText(table, dataStart, offset, listIndex).toByteArray();
    while (bytes.endsWith('\0'))
      bytes.chop(1);
    moved.insert(offset, b.addText(bytes));
  }
  for (const auto &[id, offset] : directory)
    b.addEntry(id, moved.value(offset));
  return b.build();
}

// Every test gets its own host, UI texts that show their arguments, and fresh globals.
class StringTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobals();
    resetUiTexts();
    resList().setLines({"Log_Count=Count %d", "Log_Size=Size %d", "Log_codepage=Codepage %s",
                        "Fbk_Saving=Saving %s", "Fbk_Codepage=Codepage %s", "Fbk_ReadError=Read error",
                        "Log_TableRepaired=Repaired %s: %d", "Fbk_CharsReplaced=%s lost %d in %s",
                        "Fbk_UndecodedWritten=%s: %d undecoded in %s: %s",
                        "Fbk_ReadFailed=Could not read %s: %s."});
    codepageList = QStringList{"french=1252", "russian=1251", "japanese=932", "chinese=utf8"};
  }
  void TearDown() override {
    resetUiTexts();
    resetGlobals();
  }

  int parse(const QByteArray &table, tSkyStrList &list, int mode, int listIndex = 0, quint32 idOffset = 0,
            int ld = 99) {
    return parseStringTable(table, list, mode, idOffset, listIndex, ld, codepageByNumber(1252));
  }

  tFakeHost fakeHost;
};

} // namespace

// ---- the text of a directory entry -------------------------------------------------------

// A hand-written table, so that the builder and the reader do not share one mistake.
TEST(StringTableText, ReadsHandWrittenBytes) {
  const QByteArray strings = tB::fromHex("01000000 03000000 07000000 00000000 486900");
  EXPECT_EQ(textAt(strings, 0, 0), "Hi");
  const QByteArray dl = tB::fromHex("01000000 07000000 07000000 00000000 03000000 486900");
  EXPECT_EQ(textAt(dl, 0, 1), "Hi");
}

TEST(StringTableText, BuilderMatchesHandWrittenBytes) {
  tB b(0);
  b.add(7, "Hi");
  EXPECT_EQ(b.build(), tB::fromHex("01000000 03000000 07000000 00000000 486900"));
  tB dl(2);
  dl.add(7, "Hi");
  EXPECT_EQ(dl.build(), tB::fromHex("01000000 07000000 07000000 00000000 03000000 486900"));
}

TEST(StringTableText, StringsTextsStopAtNulAndNeverTakeTheLastByte) {
  tB b(0);
  const quint32 first = b.add(1, "abc");
  const quint32 cut = b.addUnterminated(2, "xyz");
  const QByteArray t = b.build();
  EXPECT_EQ(textAt(t, first, 0), "abc");
  EXPECT_EQ(textAt(t, first + 1, 0), "bc"); // an offset inside a text is legal
  EXPECT_EQ(textAt(t, cut, 0), "xy");       // no NUL before the end: the last byte is dropped
  EXPECT_EQ(textAt(t, cut + 2, 0), "");     // the last byte itself
  EXPECT_EQ(textAt(t, cut + 3, 0), "");     // at the end
  EXPECT_EQ(textAt(t, 0xFFFFFFFFu, 0), ""); // far past it
}

TEST(StringTableText, LengthPrefixedTexts) {
  struct rCase {
    const char *what;
    quint32 declared;
    QByteArray expected;
  };
  const QList<rCase> cases = {
      {"length counts the NUL", 4, "abc"},
      {"length 0 is empty", 0, ""},
      {"length 1 is empty", 1, ""},
      {"shorter length cuts the text", 2, "a"},
      // 4 text bytes remain after the prefix ("abc" and its NUL): the NUL is taken too.
      {"length past the end takes the bytes up to the end", 1000, QByteArray("abc\0", 4)},
      {"largest length", 0xFFFFFFFFu, QByteArray("abc\0", 4)},
  };
  for (const rCase &c : cases) {
    for (int listIndex : {1, 2}) {
      tB b(listIndex);
      const quint32 at = b.addTextWithLength("abc", c.declared);
      b.addEntry(1, at);
      EXPECT_EQ(textAt(b.build(), at, listIndex), c.expected) << c.what;
    }
  }
}

TEST(StringTableText, LengthFieldThatDoesNotFitIsEmpty) {
  tB b(1);
  b.addEntry(1, 0);
  b.addStrayBytes(QByteArray("\x05\x00", 2));
  const QByteArray t = b.build();
  for (quint32 offset : {0u, 1u, 2u, 100u})
    EXPECT_EQ(textAt(t, offset, 1), "") << offset;
}

// ---- parsing and merging -----------------------------------------------------------------

TEST_F(StringTableTest, ParsesEntriesInFileOrderAsLightEntries) {
  tB b(0);
  b.add(30, "third");
  const quint32 shared = b.add(10, "shared \xE9t\xE9"); // cp1252 bytes
  b.addStrayBytes("junk");
  b.addEntry(20, shared);
  b.setDataSize(1); // the data size bounds nothing
  tSkyStrList list;
  EXPECT_EQ(parse(b.build(), list, mergeAdd, 0, 1000, 0), 0);

  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->id, 1030u);
  EXPECT_EQ(list[1]->id, 1010u);
  EXPECT_EQ(list[2]->id, 1020u);
  EXPECT_EQ(list[0]->gS, "third");
  EXPECT_EQ(list[1]->gS, QString::fromUtf8("shared été"));
  EXPECT_EQ(list[2]->gS, list[1]->gS);
  for (const auto &sk : list) {
    EXPECT_EQ(sk->listIndex, 0);
    EXPECT_EQ(sk->LDResult, 0.0f);
    EXPECT_TRUE(sk->gTrans.isEmpty());
    EXPECT_NE(sk->hash, 0u);
    EXPECT_FALSE(sk->has(sStrInternalParam::isSourceInitialized)); // light construction
  }
  EXPECT_EQ(fakeHost.logLines, QStringList({"Count 3", "Size 1", "Codepage 1252", dashes}));
  EXPECT_EQ(fakeHost.progressMax, 3);
}

TEST_F(StringTableTest, IdOffsetWrapsLikeTheUnsignedId) {
  tB b(0);
  b.add(0xFFFFFFFFu, "x");
  tSkyStrList list;
  parse(b.build(), list, mergeAdd, 0, 2);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->id, 1u);
}

TEST_F(StringTableTest, DamagedButReadableTablesAreAccepted) {
  // Offsets past the end, an oversized length and a text cut by the end of the table give
  // empty or shortened texts; nothing past the bytes is read (the fuzz target watches that).
  tB dl(1);
  dl.add(1, "ok");
  dl.addEntry(2, 0xFFFFFF00u);
  dl.addTextWithLength("cut", 500);
  dl.addEntry(3, 7);
  tSkyStrList list;
  EXPECT_EQ(parse(dl.build(), list, mergeAdd, 1), 0);
  EXPECT_EQ(sourcesById(list), (QMap<quint32, QString>{{1, "ok"}, {2, ""}, {3, "cut"}}));

  tB s(0);
  s.add(1, "whole");
  s.addEntry(2, 1000);
  s.addUnterminated(3, "open");
  list.clear();
  EXPECT_EQ(parse(s.build(), list, mergeAdd, 0), 0);
  EXPECT_EQ(sourcesById(list), (QMap<quint32, QString>{{1, "whole"}, {2, ""}, {3, "ope"}}));
}

// One log line per table the reader had to mend, naming it and counting the texts it cut or
// emptied (an entry pointing at a mended text counts once more); sound tables get none.
TEST_F(StringTableTest, RepairedTablesSayHowManyTextsWereCutOrEmptied) {
  struct rCase {
    const char *what;
    int listIndex;
    std::function<void(tB &)> fill;
    int repaired;
  };
  const std::vector<rCase> cases = {
      {"sound", 0, [](tB &b) { b.add(1, "a"), b.addEntry(2, 0), b.add(3, ""); }, 0},
      {"offset past the end", 0, [](tB &b) { b.add(1, "a"), b.addEntry(2, 500), b.addEntry(3, 9000); }, 2},
      {"no final NUL", 0, [](tB &b) { b.add(1, "a"), b.addUnterminated(2, "open"); }, 1},
      {"length past the end", 1, [](tB &b) { b.add(1, "a"), b.addEntry(4, b.addTextWithLength("cut", 500)); },
       1},
      {"shared cut text", 1,
       [](tB &b) {
         const quint32 at = b.addTextWithLength("cut", 500);
         b.addEntry(1, at), b.addEntry(2, at);
       },
       2},
      {"length field cut", 2, [](tB &b) { b.add(1, "a"), b.addEntry(2, b.dataSize() - 2); }, 1},
  };
  for (const rCase &c : cases) {
    tB b(c.listIndex);
    c.fill(b);
    fakeHost.logLines.clear();
    tSkyStrList list;
    parseStringTable(b.build(), list, mergeAdd, 0, c.listIndex, 99, codepageByNumber(1252),
                     QStringLiteral("mymod_english.strings"));
    const QString line = QStringLiteral("Repaired mymod_english.strings: %1").arg(c.repaired);
    EXPECT_EQ(fakeHost.logLines.count(line), c.repaired > 0 ? 1 : 0)
        << c.what << "\n"
        << fakeHost.logLines.join(u'\n').toStdString();
    EXPECT_EQ(fakeHost.logLines.filter(QStringLiteral("Repaired")).size(), c.repaired > 0 ? 1 : 0) << c.what;
  }

  // Read from a file, the line names the file.
  QTemporaryDir dir;
  tB b(0);
  b.addEntry(1, 77);
  writeFile(dir.filePath(QStringLiteral("Broken_english.STRINGS")), b.build());
  fakeHost.logLines.clear();
  tSkyStrList list;
  readStringTableFile(dir.filePath(QStringLiteral("Broken_english.STRINGS")), list, mergeAdd, 0, 0, 99,
                      false);
  EXPECT_TRUE(fakeHost.logged(QStringLiteral("Repaired Broken_english.STRINGS: 1")))
      << fakeHost.logLines.join(u'\n').toStdString();
}

// Entries whose directory gives one offset share one decoded text, wherever the offset comes
// in the directory, and in mode 1 one analysis of it.
TEST_F(StringTableTest, EntriesSharingAnOffsetShareOneText) {
  for (int listIndex : {0, 1}) {
    for (int mode : {mergeAdd, mergeInitAdd}) {
      tB b(listIndex);
      const quint32 first = b.add(1, "The <Alias=Player> sword");
      const quint32 second = b.add(2, "other");
      b.addEntry(3, first); // back to an earlier offset
      b.addEntry(4, second);
      b.addEntry(5, first);
      tSkyStrList list;
      parse(b.build(), list, mode, listIndex);
      ASSERT_EQ(list.size(), 5u);
      EXPECT_EQ(list[0]->gS.constData(), list[2]->gS.constData()) << listIndex << mode;
      EXPECT_EQ(list[0]->gS.constData(), list[4]->gS.constData()) << listIndex << mode;
      EXPECT_EQ(list[1]->gS.constData(), list[3]->gS.constData()) << listIndex << mode;
      EXPECT_NE(list[0]->gS.constData(), list[1]->gS.constData());
      EXPECT_EQ(list[4]->gS, "The <Alias=Player> sword");
      EXPECT_EQ(list[4]->hash, strHash(list[4]->gS));
      if (mode == mergeInitAdd) {
        // The shared analysis is the one the entry would make of its own.
        auto own = tSkyStr::init(list[4]->gS, QString(), listIndex, 5, 99, {}, {}, nullptr, true);
        EXPECT_EQ(list[4]->sLD(), own->sLD());
        EXPECT_EQ(list[4]->sTagCount, own->sTagCount);
        EXPECT_EQ(list[4]->sTagHash, own->sTagHash);
        EXPECT_EQ(list[4]->sInternalparams.bits(), own->sInternalparams.bits());
        EXPECT_TRUE(std::equal(list[4]->aWords().begin(), list[4]->aWords().end(), own->aWords().begin(),
                               own->aWords().end()));
      }
    }
  }
}

namespace {

const QByteArray &longText() {
  static const QByteArray text = [] {
    QByteArray t;
    while (t.size() < 100000)
      t += "Dragon <Alias=Hero> fire and ice. ";
    return t;
  }();
  return text;
}

// A damaged sound table: IDs 1 to count all pointing at longText.
QByteArray oneOffsetTable(quint32 count) {
  tB b(1);
  const quint32 at = b.addText(longText());
  for (quint32 id = 1; id <= count; ++id)
    b.addEntry(id, at);
  return b.build();
}

} // namespace

// A damaged sound table of 8,000 entries pointing at one text of 100 KB: one text in memory,
// not 8,000 copies of it (1.6 GB). The entries past the share bound hold the empty text.
TEST_F(StringTableTest, ManyEntriesOnOneLongTextDecodeItOnce) {
  const QByteArray &text = longText();
  const QByteArray table = oneOffsetTable(8000);
  EXPECT_LT(table.size(), 200000);
  tSkyStrList list;
  parse(table, list, mergeInitAdd, 1);
  ASSERT_EQ(list.size(), 8000u);
  EXPECT_EQ(list[0]->gS.size(), text.size());
  for (const auto &sk : list)
    if (!sk->gS.isEmpty())
      ASSERT_EQ(sk->gS.constData(), list[0]->gS.constData());
}

namespace {

// The units the entries' source texts (or translations) stand for, each entry counted.
qint64 heldUnits(const tSkyStrList &list, bool translations) {
  qint64 units = 0;
  for (const auto &sk : list)
    units += (translations ? sk->gTrans : sk->gS).size();
  return units;
}

} // namespace

// Entries that share texts stand for at most the bound in all, in every mode and on the road
// of an archive's entry: a text the bound leaves no room for is emptied and logged as the
// table's repair, and those that fit still share one copy. Tables within the bound, however
// many entries share a text, are left whole.
TEST_F(StringTableTest, EntriesStandForAtMostTheShareBound) {
  struct rShape {
    const char *what;
    quint32 count;
    qsizetype textBytes;
  };
  const rShape shapes[] = {
      {"floor", 1000, 10000}, {"multiple of the size", 20000, 200000}, {"names", 5000, 40}};
  for (const rShape &shape : shapes) {
    QByteArray text;
    while (text.size() < shape.textBytes)
      text += "Dragon fire and ice. ";
    text.truncate(shape.textBytes);
    tB b(0);
    const quint32 at = b.addText(text);
    for (quint32 id = 1; id <= shape.count; ++id)
      b.addEntry(id, at);
    const QByteArray table = b.build();
    const qint64 bound = std::max(stringTableShareFloor, stringTableShareBudget * qint64(table.size()));
    const quint32 holding = quint32(std::min<qint64>(shape.count, bound / shape.textBytes));
    for (int mode : {mergeAdd, mergeInitAdd, mergeMatchById, mergeSetTrans}) {
      const std::string what = std::string(shape.what) + " mode " + std::to_string(mode);
      tFakeHost host;
      tSkyStrList list;
      if (mode == mergeMatchById || mode == mergeSetTrans)
        for (quint32 id = 1; id <= shape.count; ++id)
          list.push_back(entry(id, QStringLiteral("plugin")));
      ASSERT_EQ(readStringTableBsa(table, QStringLiteral("strings\\mod_english.strings"), list, mode, 0, 0,
                                   99, false),
                0)
          << what;
      ASSERT_EQ(list.size(), shape.count) << what;
      const bool translations = mode == mergeSetTrans;
      EXPECT_LE(heldUnits(list, translations), bound) << what;
      const QString *first = nullptr;
      quint32 held = 0;
      for (const auto &sk : list) {
        const QString &t = translations ? sk->gTrans : sk->gS;
        if (t.isEmpty())
          continue;
        ++held;
        if (!first)
          first = &t;
        ASSERT_EQ(t.constData(), first->constData()) << what << " " << sk->id;
        ASSERT_LE(sk->id, holding) << what; // the first in directory order keep theirs
      }
      EXPECT_EQ(held, holding) << what;
      const QStringList repaired = host.logLines.filter(QStringLiteral("Repaired "));
      if (holding < shape.count)
        EXPECT_EQ(repaired,
                  QStringList{QStringLiteral("Repaired mod_english.strings: %1").arg(shape.count - holding)})
            << what;
      else
        EXPECT_TRUE(repaired.isEmpty()) << what;
    }
  }
}

namespace {

// A damaged table whose entries point at offsets 0, 1, 2, ... of one long text, 50 bytes of it
// per entry (2,000 entries make a 116 KB table, 8,000 a 464 KB one): every offset is a text of
// its own, the suffix of the long one from there.
QByteArray overlappingTable(quint32 count, const QByteArray &piece) {
  QByteArray text;
  while (text.size() < 50 * qsizetype(count))
    text += piece;
  text.truncate(50 * qsizetype(count));
  tB b(0);
  b.addText(text);
  for (quint32 i = 0; i < count; ++i)
    b.addEntry(i + 1, i);
  return b.build();
}

// Japanese (code page 932), multi-byte UTF-8 and Western bytes; an offset may land inside a
// character of the first two.
const QByteArray pieceJapanese = "Dragon <Alias=Hero> \x93\xFA\x96\x7B\x82\xCC fire. ";
const QByteArray pieceUtf8 = "Dragon <Alias=Hero> \xE6\x97\xA5\xE6\x9C\xAC fire. ";
const QByteArray pieceWestern = "Dragon <Alias=Hero> \xE9p\xE9"
                                "e fire. ";

// The units of the distinct texts the entries hold (entries sharing a text count it once): what
// the parse decoded, hashed and analysed.
qint64 distinctTextUnits(const tSkyStrList &list) {
  QSet<const QChar *> seen;
  qint64 units = 0;
  for (const auto &sk : list)
    if (!sk->gS.isEmpty() && !seen.contains(sk->gS.constData())) {
      seen.insert(sk->gS.constData());
      units += sk->gS.size();
    }
  return units;
}

} // namespace

// The overlapping shape in each page, read as the window reads it: the work is bounded by a
// multiple of the data block, the first text stays whole, and the texts given up are cut or
// emptied, never changed, and logged as the table's repair.
TEST_F(StringTableTest, OverlappingTextsAreBoundedByTheDataBlock) {
  struct rPage {
    const char *name;
    bool forceUtf8;
    QByteArray piece;
    int codepage;
  };
  const rPage pages[] = {{"strings/mod_japanese", false, pieceJapanese, 932},
                         {"strings/mod_japanese", true, pieceUtf8, 65001},
                         {"strings/mod_french", false, pieceWestern, 1252}};
  for (quint32 count : {2000u, 8000u}) {
    for (const rPage &page : pages) {
      const QByteArray table = overlappingTable(count, page.piece);
      const qint64 block = table.size() - 8 - 8 * qint64(count);
      // The text at offset 0, without the NUL that ends it and the block.
      const QString whole = tTextDecoder(codepageByNumber(page.codepage))
                                .decode(table.constData() + 8 + 8 * qint64(count), block - 1);
      for (int mode : {mergeInitAdd, mergeMatchById}) {
        const std::string what =
            std::to_string(count) + " " + std::to_string(page.codepage) + " mode " + std::to_string(mode);
        tFakeHost host;
        tSkyStrList list;
        ASSERT_GE(readStringTableBsa(table, page.name, list, mode, 0, 0, 99, page.forceUtf8), 0) << what;
        ASSERT_EQ(list.size(), count) << what;
        EXPECT_LE(distinctTextUnits(list), (1 + stringTableOverlapBudget) * block) << what;
        EXPECT_EQ(list[0]->gS, whole) << what;
        int shortened = 0;
        for (const auto &sk : list) {
          EXPECT_EQ(sk->hash, strHash(sk->gS)) << what;
          if (page.codepage == 1252) {
            const QStringView suffix = QStringView(whole).mid(sk->id - 1);
            ASSERT_TRUE(suffix.startsWith(sk->gS)) << what << " " << sk->id;
            shortened += sk->gS.size() < suffix.size() ? 1 : 0;
          }
        }
        const QStringList repaired = host.logLines.filter(QStringLiteral("Repaired "));
        ASSERT_EQ(repaired.size(), 1) << what;
        if (page.codepage == 1252)
          EXPECT_EQ(repaired[0], QStringLiteral("Repaired mod_french: %1").arg(shortened)) << what;
      }
    }
  }
}

// Thousands of entries on one long text, in every mode that analyses: one analysis of it,
// shared by every entry that takes the text, as the entry would make of its own.
TEST_F(StringTableTest, EntriesOfOneOffsetShareOneAnalysisInEveryMode) {
  constexpr quint32 count = 8000;
  const QByteArray table = oneOffsetTable(count);
  for (int mode : {mergeInitAdd, mergeMatchById}) {
    tSkyStrList list;
    if (mode == mergeMatchById) {
      // A localized plugin's strings: every third ID, one of them given to two fields; the
      // other IDs become orphans.
      const auto pluginString = [](quint32 id) {
        return tSkyStr::init(QString(), QString(), 1, id, 99, {}, {}, nullptr, false);
      };
      for (quint32 id = 3; id <= count; id += 3)
        list.push_back(pluginString(id));
      list.insert(list.begin() + 1, pluginString(6));
    }
    parse(table, list, mode, 1);
    ASSERT_GE(list.size(), size_t(count)) << mode;
    // The entries past the share bound hold the empty text, and share its analysis alike.
    const tSkyStr *first = nullptr;
    const tSkyStr *firstEmptied = nullptr;
    const tSkyStr *last = nullptr;
    for (const auto &sk : list) {
      if (sk->has(sStrInternalParam::isDeleted))
        continue;
      ASSERT_TRUE(sk->has(sStrInternalParam::isSourceInitialized)) << mode << " " << sk->id;
      ASSERT_TRUE(sk->has(sStrInternalParam::isTransInitialized)) << mode << " " << sk->id;
      const tSkyStr *&model = sk->gS.isEmpty() ? firstEmptied : first;
      if (!model)
        model = sk.get();
      if (!sk->gS.isEmpty())
        last = sk.get();
      ASSERT_EQ(sk->gS.constData(), model->gS.constData()) << mode << " " << sk->id;
      // The analysis is copied from the first entry (its comparison text is cut short), not
      // made again: equal, in a block of its own.
      ASSERT_EQ(sk->sLD(), model->sLD()) << mode << " " << sk->id;
      ASSERT_EQ(sk->hash, model->hash) << mode << " " << sk->id;
    }
    ASSERT_TRUE(first);
    ASSERT_TRUE(firstEmptied);
    EXPECT_EQ(first->gS.size(), longText().size());
    auto own = tSkyStr::init(first->gS, QString(), 1, 1, 99, {}, {}, nullptr, true);
    EXPECT_EQ(last->hash, own->hash) << mode;
    EXPECT_EQ(last->sLD(), own->sLD()) << mode;
    EXPECT_EQ(last->sTagCount, own->sTagCount) << mode;
    EXPECT_EQ(last->sTagHash, own->sTagHash) << mode;
    EXPECT_TRUE(
        std::equal(last->aWords().begin(), last->aWords().end(), own->aWords().begin(), own->aWords().end()))
        << mode;
  }
}

// Real texts (the English lines of an add-on's interface translation file) written as tables
// the way the game's and this program's writer share equal texts, and laid out again reversed
// and shuffled, as other writers may: the parse gives every ID its text, with the analysis of
// its own, and has nothing to repair, whatever order the texts stand in.
TEST_F(StringTableTest, RealTextsReadBackUnchanged) {
  REQUIRE_TEST_DATA();
  QFile file(testDataDir() + QStringLiteral("/mcm/campfire/Campfire_ENGLISH.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList texts;
  for (const QString &line :
       QString::fromUtf16(reinterpret_cast<const char16_t *>(file.readAll().constData() + 2),
                          qsizetype(file.size() - 2) / 2)
           .split(QStringLiteral("\r\n")))
    texts << line.section(u'\t', 1);
  ASSERT_GT(texts.size(), 100);
  for (int listIndex : {0, 1}) {
    for (int page : {1252, 932, 65001}) {
      tSkyStrList written;
      QMap<quint32, QString> expected;
      for (int i = 0; i < texts.size(); ++i) {
        // Every text twice, under IDs far apart: the writer gives both one offset.
        for (quint32 id : {quint32(i + 1), quint32(i + 100001)}) {
          written.push_back(entry(id, QStringLiteral("source"), texts[i]));
          expected.insert(id, texts[i]);
        }
      }
      const QByteArray asWritten = buildStringTable(written, listIndex, codepageByNumber(page));
      for (int layout : {layoutAsWritten, layoutReversed, layoutShuffled}) {
        const QByteArray table = laidOut(asWritten, listIndex, layout);
        ASSERT_EQ(table.size(), asWritten.size());
        EXPECT_EQ(table == asWritten, layout == layoutAsWritten);
        for (int mode : {mergeAdd, mergeInitAdd, mergeMatchById}) {
          SCOPED_TRACE(testing::Message() << "table " << listIndex << ", page " << page << ", layout " << layout
                                          << ", mode " << mode);
          tFakeHost host;
          tSkyStrList list;
          parseStringTable(table, list, mode, 0, listIndex, 99, codepageByNumber(page), QStringLiteral("real"));
          EXPECT_EQ(sourcesById(list), expected);
          EXPECT_TRUE(host.logLines.filter(QStringLiteral("Repaired")).isEmpty());
          if (mode == mergeAdd)
            continue;
          for (const auto &sk : list) {
            auto own = tSkyStr::init(sk->gS, QString(), listIndex, sk->id, 99, {}, {}, nullptr, true);
            ASSERT_EQ(sk->sLD(), own->sLD()) << sk->id;
            ASSERT_EQ(sk->sTagHash, own->sTagHash) << sk->id;
            ASSERT_EQ(sk->aWords().size(), own->aWords().size()) << sk->id;
          }
        }
      }
    }
  }
}

// Texts of a single-byte page are read out of one decode of the data block. Each must still
// behave as a string of its own: ended by a NUL unit (utf16() promises one), alive after the
// table's bytes are gone, and changed without touching its neighbours.
TEST_F(StringTableTest, TextsOfOneBlockStandAlone) {
  struct rCase {
    const char *what;
    int listIndex;
    std::function<void(tB &)> fill;
    std::vector<QByteArray> expected; // in directory order
  };
  const std::vector<rCase> cases = {
      {"plain texts",
       0,
       [](tB &b) {
         b.add(1, "Iron sword");
         b.add(2, "caf\xE9");
       },
       {"Iron sword", "caf\xC3\xA9"}},
      {"an offset inside another text",
       0,
       [](tB &b) {
         const quint32 at = b.add(1, "Iron sword");
         b.addEntry(2, at + 5);
       },
       {"Iron sword", "sword"}},
      // The table's last byte is never part of a text: what is left ends before a letter.
      {"text at the table's end without its NUL",
       0,
       [](tB &b) { b.addUnterminated(1, "Dragon"); },
       {"Drago"}},
      {"sound texts",
       1,
       [](tB &b) {
         b.add(1, "Fus");
         b.add(2, "Ro Dah");
       },
       {"Fus", "Ro Dah"}},
      {"a length field that ends inside the text",
       1,
       [](tB &b) {
         b.addEntry(1, b.addTextWithLength("Dragonborn", 7));
         b.add(2, "next");
       },
       {"Dragon", "next"}},
      {"a length field running past the table",
       1,
       [](tB &b) { b.addEntry(1, b.addTextWithLength("Fus", 90)); },
       {"Fus"}},
  };
  for (const rCase &c : cases) {
    tSkyStrList list;
    {
      tB b(c.listIndex);
      c.fill(b);
      QByteArray table = b.build();
      parse(table, list, mergeAdd, c.listIndex);
      table.fill('x'); // the texts must not point at the file's bytes
    }
    ASSERT_EQ(list.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < list.size(); ++i) {
      const QString &s = list[i]->gS;
      EXPECT_EQ(s, QString::fromUtf8(c.expected[i])) << c.what << " " << i;
      EXPECT_EQ(s.utf16()[s.size()], 0) << c.what << " " << i;
      EXPECT_EQ(list[i]->hash, strHash(s)) << c.what << " " << i;
    }
    // Growing one text leaves the others as they were.
    const std::vector<QString> before = [&] {
      std::vector<QString> v;
      for (const auto &sk : list)
        v.push_back(QString(sk->gS.constData(), sk->gS.size()));
      return v;
    }();
    list[0]->gS.append(QStringLiteral(" of fire"));
    EXPECT_EQ(list[0]->gS, before[0] + QStringLiteral(" of fire")) << c.what;
    for (size_t i = 1; i < list.size(); ++i)
      EXPECT_EQ(list[i]->gS, before[i]) << c.what << " " << i;
  }
}

TEST_F(StringTableTest, ModeOneAnalysesEveryEntry) {
  tB b(1);
  b.add(1, "Read <Alias=Player> now");
  tSkyStrList list;
  parse(b.build(), list, mergeInitAdd, 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0]->has(sStrInternalParam::isSourceInitialized));
  EXPECT_TRUE(list[0]->has(sStrInternalParam::isTransInitialized));
  EXPECT_EQ(list[0]->sTagCount, 1);
  EXPECT_FALSE(list[0]->sLD().isEmpty());
}

TEST_F(StringTableTest, ModeTwoGivesTextsToPluginStringsAndKeepsOrphans) {
  // The strings of a localized plugin, sorted by ID, two fields sharing ID 20.
  tField f10, f20a, f20b;
  tSkyStrList plugin;
  for (auto [id, field] : {std::pair{10u, &f10}, std::pair{20u, &f20a}, std::pair{20u, &f20b}}) {
    plugin.push_back(entry(id, QString()));
    plugin.back()->esp.field = field;
    field->sk = plugin.back().get();
  }
  tSkyStr *first20 = plugin[1].get();
  tSkyStr *second20 = plugin[2].get();

  tB b(0);
  b.add(20, "Shared");
  b.add(15, "Orphan one");
  b.add(10, "Ten");
  b.add(99, "Orphan two");
  EXPECT_EQ(parse(b.build(), plugin, mergeMatchById), 2);

  ASSERT_EQ(plugin.size(), 5u);
  QList<quint32> ids;
  for (const auto &sk : plugin)
    ids << sk->id;
  EXPECT_EQ(ids, (QList<quint32>{10, 15, 20, 20, 99}));

  EXPECT_EQ(first20->gS, "Shared");
  EXPECT_TRUE(first20->has(sStrInternalParam::toLocalizedEsp));
  EXPECT_TRUE(first20->has(sStrInternalParam::toLocalizedSharedID));
  EXPECT_TRUE(first20->has(sStrInternalParam::isSourceInitialized));
  EXPECT_FALSE(first20->has(sStrInternalParam::isDeleted));
  EXPECT_TRUE(second20->has(sStrInternalParam::isDeleted));
  EXPECT_EQ(f20b.sk, first20);
  EXPECT_EQ(f20a.sk, first20);

  EXPECT_EQ(f10.sk->gS, "Ten");
  EXPECT_TRUE(f10.sk->has(sStrInternalParam::toLocalizedEsp));
  EXPECT_FALSE(f10.sk->has(sStrInternalParam::toLocalizedSharedID));

  for (int i : {1, 4}) {
    EXPECT_TRUE(plugin[i]->has(sStrInternalParam::isOrphean));
    EXPECT_TRUE(plugin[i]->has(sStrInternalParam::isSourceInitialized));
  }
  EXPECT_EQ(plugin[1]->gS, "Orphan one");
}

TEST_F(StringTableTest, ModeTwoOverAWholeTableEqualsMatchingEntryByEntry) {
  // The parser keeps orphans aside until the end of the table; the result must be what one
  // matchStringById per entry gives, including an ID that comes back after its orphan.
  const auto pluginList = [] {
    tSkyStrList list;
    for (quint32 id : {2u, 4u, 4u, 8u, 9u, 9u, 9u, 30u})
      list.push_back(entry(id, QString()));
    return list;
  };
  tB b(0);
  const QList<quint32> tableIds = {30, 5, 4, 1, 5, 40, 9, 0xFFFFFFFFu, 3, 1, 2};
  for (int i = 0; i < tableIds.size(); ++i)
    b.add(tableIds[i], "text " + QByteArray::number(i));
  const QByteArray table = b.build();

  tSkyStrList parsed = pluginList();
  const int orphans = parse(table, parsed, mergeMatchById);

  tSkyStrList stepwise = pluginList();
  tSkyStrList fromTable;
  parse(table, fromTable, mergeAdd);
  int expectedOrphans = 0;
  for (auto &sk : fromTable)
    expectedOrphans += matchStringById(std::move(sk), stepwise, true) ? 0 : 1;

  EXPECT_EQ(orphans, expectedOrphans);
  EXPECT_EQ(orphans, 5); // 5, 1, 40, 0xFFFFFFFF and 3; the second 5 and 1 find their orphans
  ASSERT_EQ(parsed.size(), stepwise.size());
  for (size_t i = 0; i < parsed.size(); ++i) {
    EXPECT_EQ(parsed[i]->id, stepwise[i]->id) << i;
    EXPECT_EQ(parsed[i]->gS, stepwise[i]->gS) << i;
    EXPECT_EQ(parsed[i]->sInternalparams.bits(), stepwise[i]->sInternalparams.bits()) << i;
  }
}

// An ID given twice (or an orphan matched again) takes the later text, and its analysis is
// that of the later text, not the first one's.
TEST_F(StringTableTest, ModeTwoAnalysesAChangedTextAgain) {
  tSkyStrList plugin;
  plugin.push_back(entry(10, QString()));
  tB b(0);
  b.add(10, "Iron sword");
  b.add(77, "Old orphan");
  b.add(10, "Steel <Alias=Hero> sword");
  b.add(77, "New orphan words");
  parse(b.build(), plugin, mergeMatchById);
  ASSERT_EQ(plugin.size(), 2u);
  for (const auto &sk : plugin) {
    auto own = tSkyStr::init(sk->gS, QString(), 0, sk->id, 99, {}, {}, nullptr, true);
    EXPECT_EQ(sk->sLD(), own->sLD()) << sk->id;
    EXPECT_EQ(sk->sTagCount, own->sTagCount) << sk->id;
    EXPECT_EQ(sk->aWords().size(), own->aWords().size()) << sk->id;
  }
  EXPECT_EQ(plugin[0]->gS, "Steel <Alias=Hero> sword");
  EXPECT_EQ(plugin[0]->sTagCount, 1);
  EXPECT_EQ(plugin[1]->gS, "New orphan words");

  // The same through matchStringById, one entry at a time.
  tSkyStrList list;
  list.push_back(entry(5, QString()));
  matchStringById(entry(5, "First text"), list, true);
  matchStringById(entry(5, "Second <Alias=Hero> text"), list, true);
  EXPECT_EQ(list[0]->sTagCount, 1);
  EXPECT_EQ(list[0]->sLD(), tSkyStr::init(list[0]->gS, QString(), 0, 5, 99, {}, {}, nullptr, true)->sLD());
}

TEST_F(StringTableTest, MatchWithoutKeepOrphanDropsTheEntry) {
  tSkyStrList list;
  list.push_back(entry(5, QString()));
  EXPECT_FALSE(matchStringById(entry(6, "x"), list, false));
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(StringTableTest, ModeThreeSetsTranslationsByIdAndDropsUnknownIds) {
  tSkyStrList list;
  list.push_back(entry(1, "One"));
  list.push_back(entry(2, "Two"));
  list.push_back(entry(3, "Three"));
  tB b(2);
  b.add(3, "Trois");
  b.add(7, "Sept");
  b.add(1, "Un");
  EXPECT_EQ(parse(b.build(), list, mergeSetTrans, 2), 0);

  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->gTrans, "Un");
  EXPECT_EQ(list[2]->gTrans, "Trois");
  EXPECT_TRUE(list[1]->gTrans.isEmpty());
  EXPECT_TRUE(list[0]->has(sStrInternalParam::matchedIDfound));
  EXPECT_FALSE(list[1]->has(sStrInternalParam::matchedIDfound));
  EXPECT_FALSE(list[0]->has(sStrInternalParam::isTransInitialized)); // no analysis
  EXPECT_NE(list[0]->hashTrans, list[1]->hashTrans);
}

TEST_F(StringTableTest, DamagedTablesAreTheReadErrorWithoutCrash) {
  tB big(0);
  big.add(1, "a");
  big.setCount(2); // the directory would run into the texts and past the end
  tB huge(1);
  huge.setCount(0xFFFFFFFFu);
  const QList<QByteArray> damaged = {
      QByteArray(1, '\x01'),
      QByteArray(4, '\x01'),
      tB::fromHex("01000000 00000000"),
      tB::fromHex("01000000 00000000 0100000000"),
      big.build(),
      huge.build(),
  };
  for (const QByteArray &bytes : damaged) {
    tFakeHost host;
    tSkyStrList list;
    EXPECT_EQ(readStringTableBsa(bytes, "strings/mod_french", list, mergeAdd, 0, 0, 99, false), -1)
        << bytes.toHex().toStdString();
    EXPECT_TRUE(list.empty());
    ASSERT_FALSE(host.dialogs.isEmpty());
    EXPECT_EQ(host.dialogs.last().text, "Read error");
    EXPECT_EQ(host.dialogs.last().flags, mbOk);
    EXPECT_EQ(host.logLines.last(), "Read error");
    // The parse's closing line comes before the reader's message.
    EXPECT_EQ(host.logLines.at(host.logLines.size() - 2), dashes);
  }
}

TEST_F(StringTableTest, EmptyBufferIsNotParsed) {
  tSkyStrList list;
  QString shown;
  EXPECT_EQ(
      readStringTableBsa(QByteArray(), "Data/Strings/mod_french", list, mergeAdd, 0, 0, 99, false, &shown),
      0);
  EXPECT_EQ(shown, "mod_french");
  EXPECT_EQ(fakeHost.logLines, QStringList({"mod_french"}));
}

TEST_F(StringTableTest, ReadersChooseTheCodePageFromTheNameOrUtf8) {
  tB b(0);
  b.add(1, "\xC3\xA9t\xC3\xA9"); // "été" in UTF-8, "Ã©tÃ©" in cp1252
  const QByteArray table = b.build();
  struct rCase {
    const char *name;
    bool forceUtf8;
    const char *codepage;
    const char *text;
  };
  for (const rCase &c :
       {rCase{"mod_french", false, "1252", "Ã©tÃ©"}, rCase{"mod_french", true, "Utf8", "été"},
        rCase{"mod_chinese", false, "Utf8", "été"}}) {
    tFakeHost host;
    tSkyStrList list;
    EXPECT_EQ(readStringTableBsa(table, c.name, list, mergeAdd, 0, 0, 99, c.forceUtf8), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->gS, QString::fromUtf8(c.text)) << c.name;
    EXPECT_TRUE(host.logged(QStringLiteral("Codepage ") + c.codepage)) << c.name;
  }
}

TEST_F(StringTableTest, FileReaderFindsTheFileInAnyLetterCase) {
  QTemporaryDir dir;
  tB b(0);
  b.add(4, "four");
  writeFile(dir.filePath("Mod_French.STRINGS"), b.build());
  tSkyStrList list;
  QString shown;
  EXPECT_EQ(readStringTableFile(dir.filePath("mod_french.strings"), list, mergeAdd, 0, 0, 99, false, &shown),
            0);
  EXPECT_EQ(sourcesById(list), (QMap<quint32, QString>{{4, "four"}}));
  EXPECT_EQ(shown, "mod_french.strings");

  writeFile(dir.filePath("empty_french.strings"), QByteArray());
  EXPECT_EQ(readStringTableFile(dir.filePath("empty_french.strings"), list, mergeAdd, 0, 0, 99, false), 0);
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());

  // Not there is no damage: the file and the system's why.
  EXPECT_EQ(readStringTableFile(dir.filePath("missing_french.strings"), list, mergeAdd, 0, 0, 99, false), -1);
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_EQ(fakeHost.dialogs[0].text, QStringLiteral("Could not read %1: %2.")
                                          .arg(dir.filePath("missing_french.strings"),
                                               QString::fromLocal8Bit(strerror(ENOENT))));
}

// ---- writing -----------------------------------------------------------------------------

TEST_F(StringTableTest, GoldenBytesOfSharedTranslations) {
  const QList<std::pair<int, const char *>> golden = {
      {0, "02000000 03000000 05000000 00000000 09000000 00000000 486900"},
      {1, "02000000 07000000 05000000 00000000 09000000 00000000 03000000 486900"},
      {2, "02000000 07000000 05000000 00000000 09000000 00000000 03000000 486900"},
  };
  for (const auto &[listIndex, hex] : golden) {
    tSkyStrList list;
    list.push_back(entry(9, "Hello", "Hi"));
    list.push_back(entry(5, "Hello there", "Hi"));
    EXPECT_EQ(buildStringTable(list, listIndex, codepageByNumber(1252)), tB::fromHex(hex)) << listIndex;
  }
}

TEST_F(StringTableTest, WriterSortsByUnsignedIdAndSharesEqualTexts) {
  tSkyStrList list;
  list.push_back(entry(0x80000000u, "High", "Haut"));
  list.push_back(entry(7, "Open"));   // never translated
  list.push_back(entry(3, "Closed")); // never translated either: one empty text for both
  list.push_back(entry(5, "?"));      // one character, no translation
  list.push_back(entry(1, "Also high", "Haut"));
  tSkyStr *oneChar = list[3].get();

  const QByteArray table = buildStringTable(list, 0, codepageByNumber(1252));

  QList<quint32> ids;
  for (const auto &sk : list)
    ids << sk->id;
  EXPECT_EQ(ids, (QList<quint32>{1, 3, 5, 7, 0x80000000u})); // the list keeps the order
  EXPECT_EQ(oneChar->gTrans, " ");
  EXPECT_TRUE(oneChar->has(sStrInternalParam::isTransInitialized)); // through setTrans

  // Directory in ID order; texts in order of first use: "Haut", "", " ".
  EXPECT_EQ(table, tB::fromHex("05000000 08000000"
                               "01000000 00000000  03000000 05000000  05000000 06000000"
                               "07000000 05000000  00000080 00000000"
                               "48617574 00 00 2000"));
}

TEST_F(StringTableTest, WriterSharesTextsExactlyWhenTheExportComparatorSaysEqual) {
  // Equal by cmpExportTrans: the same translation hash and the same text with a-z folded.
  // Hashes are forced here, since real ones differ for texts that differ in case.
  tSkyStrList list;
  list.push_back(entry(1, "a", "abc"));
  list.push_back(entry(2, "b", "ABC"));
  list.push_back(entry(3, "c", "abd"));
  list[1]->hashTrans = list[0]->hashTrans;
  list[2]->hashTrans = list[0]->hashTrans;
  const QByteArray table = buildStringTable(list, 0, codepageByNumber(1252));
  EXPECT_EQ(textAt(table, 0, 0), "abc");
  tSkyStrList back;
  parse(table, back, mergeAdd);
  EXPECT_EQ(sourcesById(back), (QMap<quint32, QString>{{1, "abc"}, {2, "abc"}, {3, "abd"}}));

  // Without the forced hash the same two texts are written twice.
  tSkyStrList plain;
  plain.push_back(entry(1, "a", "abc"));
  plain.push_back(entry(2, "b", "ABC"));
  back.clear();
  parse(buildStringTable(plain, 0, codepageByNumber(1252)), back, mergeAdd);
  EXPECT_EQ(sourcesById(back), (QMap<quint32, QString>{{1, "abc"}, {2, "ABC"}}));
}

TEST_F(StringTableTest, TextsOfOneHashShareExactlyByTextInAnyOrder) {
  // 300 entries forced to one hash: 100 texts, each three times (one in upper case), in
  // scattered ID order. Each entry must point at its own text, as written for the entry of
  // lowest ID in its group.
  tSkyStrList list;
  for (int i = 0; i < 300; ++i) {
    const quint32 id = quint32((i * 37) % 300 + 1);
    const QString text = QStringLiteral("text %1").arg(i % 100);
    list.push_back(entry(id, "s", i % 3 == 1 ? text.toUpper() : text));
    list.back()->hashTrans = 7;
  }
  QMap<QString, std::pair<quint32, QString>> firstOfGroup; // lower-cased text -> lowest ID, its text
  for (const auto &sk : list) {
    auto &f = firstOfGroup[sk->gTrans.toLower()];
    if (f.second.isEmpty() || sk->id < f.first)
      f = {sk->id, sk->gTrans};
  }
  QMap<quint32, QString> expected;
  for (const auto &sk : list)
    expected.insert(sk->id, firstOfGroup[sk->gTrans.toLower()].second);

  const QByteArray table = buildStringTable(list, 0, codepageByNumber(1252));
  QSet<quint32> offsets;
  for (int i = 0; i < 300; ++i)
    offsets.insert(qFromLittleEndian<quint32>(table.constData() + 12 + 8 * i));
  EXPECT_EQ(offsets.size(), 100);
  tSkyStrList back;
  parse(table, back, mergeAdd);
  EXPECT_EQ(sourcesById(back), expected);
}

TEST_F(StringTableTest, WriteNamesTheFileWithTheUpperCaseExtensionAndReplacesCaseVariants) {
  QTemporaryDir dir;
  writeFile(dir.filePath("mymod_FRENCH.strings"), "old");
  tSkyStrList list;
  list.push_back(entry(9, "Hello", "Hi"));
  list.push_back(entry(5, "Hello there", "Hi"));
  QString written;
  ASSERT_TRUE(writeStringTable(dir.filePath("mymod_french"), list, 0, false, &written));

  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"mymod_FRENCH.strings"}));
  EXPECT_EQ(written, dir.filePath("mymod_FRENCH.strings"));
  EXPECT_EQ(readFile(written), tB::fromHex("02000000 03000000 05000000 00000000 09000000 00000000 486900"));
  // The log names the file as written, not the lower-case extension nor the name asked for.
  EXPECT_EQ(fakeHost.logLines,
            QStringList({"Saving " + dir.filePath("mymod_FRENCH.strings"), "Codepage 1252", dashes}));

  tSkyStrList dl;
  dl.push_back(entry(1, "x", "y"));
  fakeHost.logLines.clear();
  ASSERT_TRUE(writeStringTable(dir.filePath("mymod_french"), dl, 1, false, &written));
  EXPECT_EQ(written, dir.filePath("mymod_french.DLSTRINGS"));
  EXPECT_TRUE(QFile::exists(written));
  EXPECT_EQ(fakeHost.logLines.first(), "Saving " + written);
}

TEST_F(StringTableTest, WriterEncodesInTheTargetLanguageOrUtf8) {
  QTemporaryDir dir;
  tSkyStrList list;
  list.push_back(entry(1, "Yes", QString::fromUtf8("Да")));
  QString written;
  ASSERT_TRUE(writeStringTable(dir.filePath("mod_russian"), list, 0, false, &written));
  EXPECT_EQ(readFile(written).mid(16), tB::fromHex("c4e000"));
  ASSERT_TRUE(writeStringTable(dir.filePath("mod_russian"), list, 0, true, &written));
  EXPECT_EQ(readFile(written).mid(16), tB::fromHex("d094d0b000"));
  EXPECT_TRUE(fakeHost.logged("Codepage Utf8"));
}

TEST_F(StringTableTest, CharactersTheTargetPageLacksAreWrittenAsQuestionMarksAndCounted) {
  QTemporaryDir dir;
  tSkyStrList list;
  list.push_back(entry(1, "Sword", QString::fromUtf8("Меч")));
  list.push_back(entry(2, "Caf\u00e9", QString::fromUtf8("Кафе \u00e9\u00e8"))); // 1251 has no é, è
  list.push_back(entry(3, "Same", QString::fromUtf8("Кафе \u00e9\u00e8")));      // shared: written once
  QString written;
  QString note;
  ASSERT_TRUE(writeStringTable(dir.filePath("mod_russian"), list, 0, false, &written, &note));
  EXPECT_EQ(note, written + " lost 2 in 1251");
  EXPECT_TRUE(fakeHost.logged(note));
  EXPECT_TRUE(readFile(written).endsWith(tB::fromHex("cae0f4e5203f3f00")));

  // UTF-8 holds everything: no line, no note.
  fakeHost.logLines.clear();
  ASSERT_TRUE(writeStringTable(dir.filePath("mod_russian"), list, 0, true, &written, &note));
  EXPECT_TRUE(note.isEmpty()) << note.toStdString();
  EXPECT_EQ(fakeHost.logLines.filter(" lost ").size(), 0);
}

TEST_F(StringTableTest, FailedWriteLeavesNoFileAndSaysWhy) {
  QTemporaryDir dir;
  writeFile(dir.filePath("blocker"), "a file where a folder should be");
  tSkyStrList list;
  list.push_back(entry(1, "x", "y"));
  EXPECT_FALSE(writeStringTable(dir.filePath("blocker/mod_french"), list, 0, false));
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_EQ(fakeHost.dialogs[0].flags, mbOk);
  EXPECT_EQ(fakeHost.logLines.last(), dashes);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"blocker"}));

  // With why, the cause alone comes back for the caller's one message that names the file.
  fakeHost.dialogs.clear();
  QString written, why;
  EXPECT_FALSE(writeStringTable(dir.filePath("blocker/mod_french"), list, 1, false, &written, nullptr, &why));
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
  EXPECT_EQ(written, dir.filePath("blocker/mod_french.DLSTRINGS"));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(why.contains(written)) << why.toStdString();
}

// Bytes the load could not decode (cp1252 "…" and "’" read as UTF-8) go back as they were
// read in texts nobody translated, in every kind of table; in another page they are written
// from the replacement character, counted and named.
TEST_F(StringTableTest, UntranslatedTextsWithUndecodableBytesWriteBackAsRead) {
  for (int listIndex : {0, 1, 2}) {
    SCOPED_TRACE(listIndex);
    undecodedTexts.clear();
    tB b(listIndex);
    b.add(1, "Yes\x85 many");
    b.add(2, "Yes\x92 many"); // the same decoded text from other bytes
    b.add(3, "plain");
    b.add(4, "Yes\x85 many");
    b.add(5, "Real \xEF\xBF\xBD"); // U+FFFD itself, nothing replaced
    const QByteArray table = b.build();
    const rCodepage utf8 = codepageByNumber(65001);
    tSkyStrList list;
    parseStringTable(table, list, mergeInitAdd, 0, listIndex, 99, utf8);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0]->gS, list[1]->gS);
    for (const auto &sk : list)
      sk->setTrans(sk->gS);
    tUndecodedTally tally;
    EXPECT_EQ(buildStringTable(list, listIndex, utf8, &tally).toHex(), table.toHex());
    EXPECT_EQ(tally.count(), 0);

    // A translated text is its translation; another page cannot use the bytes read.
    list[3]->setTrans(QStringLiteral("Oui"));
    const rCodepage cp1252 = codepageByNumber(1252);
    tUndecodedTally other;
    buildStringTable(list, listIndex, cp1252, &other);
    EXPECT_EQ(other.count(), 2);
    EXPECT_EQ(other.note(QStringLiteral("t"), cp1252), QStringLiteral("t: 2 undecoded in 1252: 1, 2"));

    // Through the file writer: the forced UTF-8 export gives the bytes back, the language's
    // page logs the line and hands it on with the note.
    QTemporaryDir dir;
    QString written;
    QString note;
    fakeHost.logLines.clear();
    ASSERT_TRUE(writeStringTable(dir.filePath("mymod_french"), list, listIndex, true, &written, &note));
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
    const int firstTwo = listIndex == 0 ? 2 * 11 : 2 * 15; // the texts of IDs 1 and 2
    EXPECT_EQ(readFile(written).mid(48, firstTwo).toHex(), table.mid(48, firstTwo).toHex());
    ASSERT_TRUE(writeStringTable(dir.filePath("mymod_french"), list, listIndex, false, &written, &note));
    const QString line = written + QStringLiteral(": 2 undecoded in 1252: 1, 2");
    EXPECT_TRUE(fakeHost.logged(line));
    EXPECT_TRUE(note.contains(line)) << note.toStdString();
    // With characters lost as well, each note is a line of the notice.
    list[4]->setTrans(QStringLiteral("Меч"));
    ASSERT_TRUE(writeStringTable(dir.filePath("mymod_french"), list, listIndex, false, &written, &note));
    const QStringList lines = note.split(resLineBreak);
    ASSERT_EQ(lines.size(), 2) << note.toStdString();
    EXPECT_TRUE(lines[0].startsWith(written + QStringLiteral(" lost "))) << note.toStdString();
    EXPECT_EQ(lines[1], line);
  }
  // A dictionary's table keeps no bytes.
  undecodedTexts.clear();
  tB b;
  b.add(1, "Yes\x85 many");
  tSkyStrList dict;
  parseStringTable(b.build(), dict, mergeAdd, 0, 0, 0, codepageByNumber(65001));
  EXPECT_EQ(undecodedTexts.size(), 0);
}

// ---- round trips ------------------------------------------------------------------------

TEST_F(StringTableTest, RoundTripKeepsTheIdToTextMap) {
  for (int listIndex : {0, 1, 2}) {
    tB b(listIndex);
    b.add(300, "Fer \xE0 repasser"); // cp1252
    const quint32 shared = b.add(12, "Shared");
    b.addEntry(7, shared);
    b.addStrayBytes(QByteArray("\0\0\0", 3));
    b.add(0xFFFFFFFEu, "Last");
    b.add(40, "A long text with a line\r\nbreak and <Alias=Player>");
    b.add(41, "Z");
    b.add(42, "");

    tSkyStrList first;
    ASSERT_EQ(readStringTableBsa(b.build(), "strings/mod_french", first, mergeAdd, 0, listIndex, 99, false),
              0);
    const QMap<quint32, QString> expected = sourcesById(first);
    ASSERT_EQ(expected.size(), 7);
    for (const auto &sk : first)
      sk->setTransLite(sk->gS);

    QTemporaryDir dir;
    QString written;
    ASSERT_TRUE(writeStringTable(dir.filePath("mod_french"), first, listIndex, false, &written));
    tSkyStrList second;
    ASSERT_EQ(readStringTableFile(written, second, mergeAdd, 0, listIndex, 99, false), 0);
    EXPECT_EQ(sourcesById(second), expected) << listIndex;
  }
}

// A damaged table whose overlapping texts hold NULs of their own: where the budget cuts a
// text just after such a NUL, the text read must still be the text a write and a read give.
TEST_F(StringTableTest, TextsCutByTheOverlapBudgetSurviveAWriteAndARead) {
  const QByteArray pieces[] = {QByteArray("Dragon\0\0 fire. ", 16), QByteArray("A\0\0\0B\0\0", 7),
                               QByteArray("x\0", 2)};
  for (int listIndex : {1, 2}) {
    for (const QByteArray &piece : pieces) {
      QByteArray text;
      while (text.size() < 50 * 60)
        text += piece;
      tB b(listIndex);
      const quint32 at = b.addText(text);
      for (quint32 i = 0; i < 60; ++i)
        b.addEntry(i + 1, at + i);
      tSkyStrList first;
      parseStringTable(b.build(), first, mergeAdd, 0, listIndex, 99, codepageByNumber(65001));
      for (const auto &sk : first)
        sk->setTransLite(sk->gS);
      const QMap<quint32, QString> expected = sourcesById(first);
      tSkyStrList second;
      parseStringTable(buildStringTable(first, listIndex, codepageByNumber(65001)), second, mergeAdd, 0,
                       listIndex, 99, codepageByNumber(65001));
      EXPECT_TRUE(sourcesById(second) == expected) << listIndex << " " << piece.toHex().constData();
    }
  }
}

TEST_F(StringTableTest, ReadsTheThreeTablesOfAnArchive) {
  QTemporaryDir dir;
  QList<QMap<quint32, QString>> expected(3);
  tBsaBuilder archive(104, tBsaBuilder::folderNames | tBsaBuilder::fileNames | tBsaBuilder::compressed |
                               tBsaBuilder::embeddedNames);
  for (int listIndex : {0, 1, 2}) {
    tB b(listIndex);
    b.add(2, "Second \xE9");
    b.add(1, "First");
    expected[listIndex] = {{1, "First"}, {2, QString::fromUtf8("Second é")}};
    archive.addFile("strings", "mymod_french" + QString(stringTableExts[size_t(listIndex)]), b.build(),
                    listIndex == 1); // the DLSTRINGS table stored raw
  }
  writeFile(dir.filePath("MyMod.bsa"), archive.build());

  std::unique_ptr<TbxBSAFile> bsa;
  for (int listIndex : {0, 1, 2}) {
    QByteArray buffer;
    ASSERT_TRUE(getBsaFile(bsa, buffer, dir.filePath("MyMod.bsa"), "strings", "mymod_french",
                           stringTableExts[size_t(listIndex)], true));
    tSkyStrList list;
    EXPECT_EQ(readStringTableBsa(buffer, dir.filePath("strings/mymod_french"), list, mergeAdd, 0, listIndex,
                                 99, false),
              0);
    EXPECT_EQ(sourcesById(list), expected[listIndex]) << listIndex;
  }
}

// ---- seeds of the fuzz target ------------------------------------------------------------

TEST(FuzzSeeds, WriteStringTableSeeds) {
  const QString dir = binaryDir() + QStringLiteral("/fuzz-seeds/fuzz_stringtable");
  ASSERT_TRUE(QDir().mkpath(dir));
  QList<QByteArray> seeds;
  for (int listIndex : {0, 1, 2}) {
    tB plain(listIndex);
    plain.add(7, "Iron Sword");
    const quint32 shared = plain.add(1, "Shared \xE9p\xE9"
                                        "e");
    plain.addEntry(0x100, shared);
    plain.add(0xFFFFFFFFu, "");
    seeds << plain.build();

    tB damaged(listIndex);
    damaged.add(3, "ok");
    damaged.addStrayBytes("\x01\x02");
    damaged.addEntry(4, 0xFFFFFF00u);
    damaged.addEntry(5, 1);
    if (listIndex == 0)
      damaged.addUnterminated(6, "open end");
    else
      damaged.addEntry(6, damaged.addTextWithLength("long", 4000));
    seeds << damaged.build();
  }
  tB lying(0);
  lying.add(1, "a");
  lying.setCount(3);
  seeds << lying.build();
  // Entries at offsets 0, 1, 2, ... of one long Japanese text: 60 of them over 3,000 bytes
  // would decode about sixty times the data block without the bound, so the overlap budget is
  // spent in a 3.5 KB seed that runs fast under the sanitizers; the large tables are the tests'.
  seeds << overlappingTable(60, pieceJapanese);
  EXPECT_LT(seeds.last().size(), 4 * 1024);
  for (int i = 0; i < seeds.size(); ++i) {
    QSaveFile f(dir + QStringLiteral("/seed%1.strings").arg(i, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(seeds[i]);
    ASSERT_TRUE(f.commit());
  }
}
