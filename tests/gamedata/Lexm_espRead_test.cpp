#include "Lexm_pluginTestSupport.h"

#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_testFiles.h"
#include "support/Lexm_testPaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

namespace {

using tP = tPluginBuilder;

// A plain plugin by hand: TES4 (HEDR), a group of BOOK records holding one BOOK with an EDID
// "Bk" and a FULL "Hi". Every size is counted by hand.
const char *const goldenPlugin = "54455334 12000000 00000000 00000000 00000000 0000 0000"
                                 "48454452 0c00 9a99d93f 02000000 00080000"
                                 "47525550 42000000 424f4f4b 00000000 0000 0000 0000 0000"
                                 "424f4f4b 12000000 00000000 01080000 00000000 0000 0000"
                                 "45444944 0300 426b00"
                                 "46554c4c 0300 486900";

QByteArray goldenBuilt() {
  return tP()
      .add(
          tP::group("BOOK", 0, {tP::record("BOOK", 0x801, {tP::text("EDID", "Bk"), tP::text("FULL", "Hi")})}))
      .build();
}

} // namespace

TEST(PluginBuilder, MatchesTheHandWrittenPlugin) {
  EXPECT_EQ(goldenBuilt().toHex(), tBsaBuilder::fromHex(goldenPlugin).toHex());
}

TEST_F(PluginTest, ReadsTheHandWrittenPluginIntoATree) {
  ASSERT_TRUE(readTree(tBsaBuilder::fromHex(goldenPlugin)));
  ASSERT_EQ(pluginTree.root.children.size(), 2u);
  const trecord &tes4 = rec(*pluginTree.root.children[0]);
  EXPECT_TRUE(tes4.rawRec);
  EXPECT_EQ(tes4.buffer.size(), 18);
  const tEspNode &g = top(0);
  ASSERT_TRUE(g.grup());
  EXPECT_EQ(g.grup()->getname(), "GRUP - BOOK");
  EXPECT_EQ(g.grup()->endPos, 108);
  ASSERT_EQ(g.children.size(), 1u);
  const trecord &book = rec(*g.children[0]);
  EXPECT_FALSE(book.rawRec);
  EXPECT_TRUE(book.buffer.isEmpty());
  ASSERT_EQ(book.fList.size(), 2u);
  EXPECT_EQ(book.nameField, book.fList[0].get());
  EXPECT_TRUE(book.fList[0]->params.contains(sfieldParam::isEdid));
  EXPECT_TRUE(book.fList[1]->params.contains(sfieldParam::isString));
  EXPECT_EQ(book.fList[1]->listIndex, 0);
  EXPECT_EQ(book.fList[1]->buffer, QByteArray("Hi", 3));
  EXPECT_EQ(book.getname(), "BOOK [00000801] [2|0|0]");
  EXPECT_EQ(book.getStringName(), "BOOK Bk[00000801] [2|0|0]");
  EXPECT_EQ(book.EdidName(), "Bk");
}

TEST_F(PluginTest, GroupNamesShowLabelsAsTextOrFormId) {
  tGrup g;
  std::memcpy(g.header.name.data(), "GRUP", 4);
  struct rCase {
    quint32 type;
    const char *label;
    const char *name;
  };
  for (const rCase &c : std::vector<rCase>{{0, "WEAP", "GRUP - WEAP"},
                                           {1, "\x3c\x00\x00\x00", "GRUP - [0000003C]"},
                                           {10, "\xcc\x1f\x02\x02", "GRUP - [02021FCC]"},
                                           {11, "ABCD", "GRUP - ABCD"}}) {
    g.headerData.sType = c.type;
    std::memcpy(g.headerData.sIdent.data(), c.label, 4);
    EXPECT_EQ(g.getname(), c.name) << c.type;
  }
}

// A skipped record is never parsed, so it shows its form ID; one without translatable fields
// shows its EDID text.
TEST_F(PluginTest, RawRecordsKeepTheirBytesAndEdidText) {
  const rPluginNode stat = tP::record("STAT", 0x10, {tP::text("EDID", "Rock"), tP::text("FULL", "Rock")});
  const rPluginNode misc =
      tP::record("MISC", 0x11, {tP::text("EDID", "Junk"), tP::field("DATA", "12345678")});
  const rPluginNode packed = tP::compressed(tP::record("MISC", 0x12, {tP::text("EDID", "Zip")}), 9);
  ASSERT_TRUE(readTree(tP().add(stat).add(misc).add(packed).build()));
  struct rCase {
    const rPluginNode &node;
    const char *name;
    bool compressed;
  };
  size_t i = 0;
  for (const rCase &c :
       std::vector<rCase>{{stat, "[00000010]", false}, {misc, "Junk", false}, {packed, "Zip", true}}) {
    const trecord &r = rec(top(i++));
    EXPECT_TRUE(r.rawRec) << c.name;
    EXPECT_TRUE(r.fList.empty()) << c.name;
    EXPECT_EQ(r.nameField, nullptr) << c.name;
    EXPECT_EQ(r.EdidName(), c.name);
    EXPECT_EQ(r.compressed, c.compressed) << c.name;
    EXPECT_EQ(r.buffer, tP::nodeBytes(c.node).mid(24)) << c.name;
  }
}

TEST_F(PluginTest, FieldAfterXxxxTakesTheLongSize) {
  const QByteArray longText = QByteArray(70000, 'a') + '\0';
  const rPluginNode book =
      tP::record("BOOK", 1, {tP::text("EDID", "B"), tP::field("DESC", longText), tP::text("FULL", "T")});
  ASSERT_TRUE(readTree(tP().add(book).build()));
  const trecord &r = rec(top(0));
  ASSERT_EQ(r.fList.size(), 4u);
  EXPECT_EQ(r.fList[1]->signature(), "XXXX");
  EXPECT_EQ(r.fList[2]->buffer, longText);
  EXPECT_EQ(r.fList[2]->header.dsize, 0);
  EXPECT_EQ(r.fList[2]->listIndex, 1);
  EXPECT_EQ(r.fList[3]->buffer, QByteArray("T", 2));

  // The 16-bit size of the field after XXXX is ignored, whatever it says.
  rPluginNode odd = tP::record("BOOK", 2, {tP::field("XXXX", tBsaBuilder::le32(3)), tP::text("FULL", "ab")});
  odd.fields[1].sizeOverride = 200;
  ASSERT_TRUE(readTree(tP().add(odd).build()));
}

TEST_F(PluginTest, CompressionLevelIsTakenFromTheStream) {
  struct rCase {
    int level;
    tZCompression z;
  };
  for (const rCase &c : std::vector<rCase>{{1, tZCompression::zcFastest},
                                           {9, tZCompression::zcMax},
                                           {-1, tZCompression::zcDefault},
                                           {6, tZCompression::zcDefault},
                                           {3, tZCompression::zcDefault}}) {
    clearEsp();
    ASSERT_TRUE(readTree(
        tP().add(tP::compressed(tP::record("BOOK", 1, {tP::text("FULL", "Book")}), c.level)).build()));
    const trecord &r = rec(top(0));
    EXPECT_TRUE(r.compressed);
    EXPECT_FALSE(r.rawRec);
    EXPECT_TRUE(r.buffer.isEmpty());
    EXPECT_EQ(r.zcomp, c.z) << c.level;
    ASSERT_EQ(r.fList.size(), 1u);
    EXPECT_EQ(r.fList[0]->buffer, QByteArray("Book", 5));
  }
}

TEST_F(PluginTest, CompressedRecordWithoutSizeStaysRawByteForByte) {
  rPluginNode zero = tP::compressed(tP::record("BOOK", 1, {tP::text("FULL", "x")}), 9);
  zero.declaredOriginal = 0;
  rPluginNode tiny = tP::record("BOOK", 2, {}, tP::compressedFlag);
  tiny.rawData = QByteArray("\x01\x02", 2);
  rPluginNode empty = tP::record("BOOK", 3, {}, tP::compressedFlag);
  ASSERT_TRUE(readTree(tP().add(zero).add(tiny).add(empty).build()));
  for (size_t i = 0; i < 3; ++i) {
    const trecord &r = rec(top(i));
    EXPECT_TRUE(r.rawRec) << i;
    EXPECT_TRUE(r.compressed) << i;
    EXPECT_TRUE(r.fList.empty()) << i;
  }
  EXPECT_EQ(rec(top(0)).buffer, tP::nodeBytes(zero).mid(24));
  EXPECT_EQ(rec(top(1)).buffer, QByteArray("\x01\x02", 2));
}

TEST_F(PluginTest, DamagedPluginsAreTheReadError) {
  const rPluginNode book = tP::record("BOOK", 1, {tP::text("EDID", "B"), tP::text("FULL", "T")});
  auto withGroup = [](rPluginNode g) { return tP().add(std::move(g)).build(); };
  std::vector<std::pair<const char *, QByteArray>> cases;

  rPluginNode g = tP::group("BOOK", 0, {book});
  g.sizeOverride = 23;
  cases.push_back({"group under 24 bytes", withGroup(g)});
  g.sizeOverride = 24 + 40 + 1;
  cases.push_back({"group past the file", withGroup(g)});
  g.sizeOverride = 24 + 10;
  cases.push_back({"record crossing its group's end", withGroup(g)});
  rPluginNode inner = tP::group("BOOK", 0, {book});
  inner.sizeOverride = 24 + 40 + 24;
  cases.push_back({"group past its parent",
                   tP().add(tP::group("BOOK", 0, {inner})).add(tP::group("MISC", 0, {})).build()});
  cases.push_back({"record past the file", goldenBuilt().chopped(1)});
  cases.push_back({"header cut", goldenBuilt() + "BOO"});
  rPluginNode shortX = tP::record("BOOK", 1, {tP::field("XXXX", "ab"), tP::text("FULL", "T")});
  cases.push_back({"XXXX under 4 bytes", tP().add(shortX).build()});
  rPluginNode longField = book;
  longField.fields[1].sizeOverride = 50;
  cases.push_back({"field past its record", tP().add(longField).build()});
  rPluginNode bigClaim = tP::compressed(book, 9);
  bigClaim.declaredOriginal = 0xFFFFFFF0u;
  cases.push_back({"inflated size beyond the ratio limit", tP().add(bigClaim).build()});
  rPluginNode shortStream = tP::compressed(book, 9);
  shortStream.declaredOriginal = 40;
  cases.push_back({"stream shorter than declared", tP().add(shortStream).build()});
  rPluginNode corrupt = tP::record("BOOK", 1, {}, tP::compressedFlag);
  corrupt.rawData = tBsaBuilder::le32(20) + QByteArray("\x78\xda garbage here");
  cases.push_back({"corrupt stream", tP().add(corrupt).build()});
  std::vector<rPluginNode> deep{book};
  for (int d = 0; d <= maxGrupDepth; ++d) {
    rPluginNode next = tP::group("BOOK", 0, std::move(deep));
    deep = {std::move(next)};
  }
  cases.push_back({"groups nested past any real file", tP().add(deep[0]).build()});

  for (const auto &[what, bytes] : cases) {
    fakeHost.logLines.clear();
    fakeHost.dialogs.clear();
    EXPECT_FALSE(readTree(bytes)) << what;
    EXPECT_TRUE(pluginTree.empty()) << what;
    EXPECT_TRUE(fakeHost.logged("Read error")) << what;
    EXPECT_EQ(fakeHost.dialogs.size(), 1) << what;
    clearEsp();
    // The flat reader skips group headers but reads every record the same way.
    if (QByteArray(what).contains("stream") || QByteArray(what).contains("field") ||
        QByteArray(what).contains("XXXX") || QByteArray(what).contains("ratio")) {
      EXPECT_FALSE(readFlat(bytes)) << what;
      EXPECT_TRUE(espCompareList.empty()) << what;
    }
  }
}

namespace {

// The three loads, for the refusals below.
struct rPluginLoad {
  const char *what;
  bool (*read)(const QByteArray &, const QString &);
  bool localized;
};
const rPluginLoad pluginLoads[] = {{"plain", readEspPlainBytes, false},
                                   {"localized", readEspLocalizedBytes, true},
                                   {"compare", readEspCompareBytes, false}};

// A read refused: false, the read error logged once with its message, nothing kept.
void expectRefused(tFakeHost &host, bool (*read)(const QByteArray &, const QString &),
                   const QByteArray &bytes, const QString &name, const QString &line, const char *what) {
  host.logLines.clear();
  host.dialogs.clear();
  EXPECT_FALSE(read(bytes, name)) << what;
  EXPECT_TRUE(host.logged(line)) << what << ": " << host.logLines.join(u'|').toStdString();
  EXPECT_EQ(host.dialogs.size(), 1) << what;
  EXPECT_TRUE(pluginTree.empty()) << what;
  EXPECT_TRUE(espCompareList.empty()) << what;
}

// A compressed BOOK whose data inflates to n empty FULL fields (six bytes each): 140 KB of
// it inflate to sixteen million, each of which would become a field object and an entry.
rPluginNode emptyFullsRecord(quint32 formID, size_t n) {
  return tP::compressed(tP::record("BOOK", formID, std::vector<rPluginField>(n, tP::field("FULL", {}))), 9);
}

} // namespace

// A record of far more fields read one by one than any of the game's is damage: every load
// refuses it with the read error naming the file and the record, and keeps nothing of it.
// One at the limit still reads.
TEST_F(PluginTest, ARecordOfFarMoreFieldsThanAnyRealRecordIsRefused) {
  for (const rPluginLoad &load : pluginLoads) {
    const QByteArray head = tP(load.localized).build();
    const QByteArray bytes = tP(load.localized).add(emptyFullsRecord(7, maxRecordFields + 1)).build();
    ASSERT_LT(bytes.size(), 4096) << load.what;
    expectRefused(
        fakeHost, load.read, bytes, QStringLiteral("Many.esp"),
        QStringLiteral("Read error Many.esp (BOOK [00000007] at byte %1: too many fields)").arg(head.size()),
        load.what);
  }
  ASSERT_TRUE(readTree(tP().add(emptyFullsRecord(7, maxRecordFields)).build()));
  EXPECT_EQ(rec(top(0)).fList.size(), maxRecordFields);
}

// A plugin the system will not give (its path is a folder) is no damaged file: each read
// says it could not read it and why, in one message, without the read error's word that the
// file is damaged.
TEST_F(PluginTest, APluginTheSystemRefusesIsNamedWithTheSystemsCauseNotAsDamaged) {
  tFakeHost fakeHost;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath(QStringLiteral("Folder.esp"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const struct {
    const char *what;
    bool (*read)(const QString &);
  } reads[] = {{"plain", readEspPlain}, {"localized", readEspLocalized}, {"compare", readEspCompare}};
  for (const auto &r : reads) {
    fakeHost.dialogs.clear();
    EXPECT_FALSE(r.read(folder)) << r.what;
    ASSERT_EQ(fakeHost.dialogs.size(), 1) << r.what;
    const QString text = fakeHost.dialogs[0].text;
    const QString lead = QStringLiteral("Could not read %1: ").arg(folder);
    EXPECT_TRUE(text.startsWith(lead)) << r.what << ": " << text.toStdString();
    EXPECT_GT(text.size(), lead.size() + 1) << r.what << ": the cause is missing";
    EXPECT_FALSE(text.contains(QStringLiteral("Read error"))) << r.what;
  }
}

// Records each within the bound, repeated: a plugin that makes far more field objects than
// its size can hold is refused at the record that passes the bound, by every load (the
// fields hold string IDs, so the localized load keeps them too).
TEST_F(PluginTest, APluginOfFarMoreFieldsThanItsSizeHoldsIsRefused) {
  const auto idFulls = [](quint32 formID) {
    const std::vector<rPluginField> fields(maxRecordFields, tP::field("FULL", tBsaBuilder::le32(1)));
    return tP::compressed(tP::record("BOOK", formID, fields), 9);
  };
  const qint64 fits = minPluginFieldBudget / qint64(maxRecordFields); // and a little of the file's share
  for (const rPluginLoad &load : pluginLoads) {
    tP within(load.localized), beyond(load.localized);
    for (quint32 i = 1; i <= quint32(fits); ++i) {
      within.add(idFulls(i));
      beyond.add(idFulls(i));
    }
    const QByteArray bytes = beyond.add(idFulls(99)).build();
    const qsizetype lastAt = bytes.size() - tP::nodeBytes(idFulls(99)).size();
    ASSERT_LT(bytes.size(), 64 * 1024) << load.what;
    EXPECT_TRUE(load.read(within.build(), QStringLiteral("Fits.esp"))) << load.what;
    expectRefused(
        fakeHost, load.read, bytes, QStringLiteral("Many.esp"),
        QStringLiteral("Read error Many.esp (BOOK [00000063] at byte %1: too many in the file)").arg(lastAt),
        load.what);
  }
}

// The localized and compare reads drop most fields of these records (empty texts where a
// string ID belongs, EDIDs), yet each was parsed into an object and then dropped: every
// object counts against the plugin's budget, kept or not. One such record reads, the fields
// kept in order and its EDID still its name; a second passes the budget and is refused
// naming it.
TEST_F(PluginTest, FieldsTheReadsDropCountAgainstThePluginsBudget) {
  constexpr size_t dropped = 60000, kept = 5000;
  struct rCase {
    const char *what;
    bool localized;
    bool (*read)(const QByteArray &, const QString &);
    rPluginField drop, keep;
    bool keepsEdid;
  };
  const std::vector<rCase> cases = {{"localized: empty FULL before string IDs", true, readEspLocalizedBytes,
                                     tP::field("FULL", {}), tP::field("FULL", tBsaBuilder::le32(7)), true},
                                    {"compare: EDID before FULL texts", false, readEspCompareBytes,
                                     tP::text("EDID", "e"), tP::text("FULL", "Tent"), false}};
  for (const rCase &c : cases) {
    const auto book = [&](quint32 formID) {
      std::vector<rPluginField> fields(1, tP::text("EDID", "Named"));
      fields.insert(fields.end(), dropped, c.drop);
      fields.insert(fields.end(), kept, c.keep);
      return tP::compressed(tP::record("BOOK", formID, fields), 9);
    };
    ASSERT_TRUE(c.read(tP(c.localized).add(book(1)).build(), QStringLiteral("One.esp"))) << c.what;
    const trecord &r = c.localized ? rec(*pluginTree.root.children.at(0)) : *espCompareList.at(0);
    ASSERT_EQ(r.fList.size(), kept + (c.keepsEdid ? 1 : 0)) << c.what;
    EXPECT_EQ(r.nameField, c.keepsEdid ? r.fList.front().get() : nullptr) << c.what;
    EXPECT_EQ(r.EdidNameEx(), c.keepsEdid ? QStringLiteral("Named") : QString()) << c.what;
    EXPECT_EQ(r.fList.back()->buffer, c.keep.data) << c.what;

    const QByteArray head = tP(c.localized).add(book(1)).build();
    const QByteArray bytes = tP(c.localized).add(book(1)).add(book(2)).build();
    ASSERT_LT(bytes.size(), 16 * 1024) << c.what;
    expectRefused(fakeHost, c.read, bytes, QStringLiteral("Dropped.esp"),
                  QStringLiteral("Read error Dropped.esp (BOOK [00000002] at byte %1: too many in the file)")
                      .arg(head.size()),
                  c.what);
  }
}

// Whether a game setting's DATA or a perk's EPFD is translatable hangs on the other fields of
// the record; the parse finds that in one walk of the record, with the same answers as a
// walk for each field: the first EDID with data decides wherever it stands.
TEST_F(PluginTest, GameSettingDataIsReadByTheFirstEdidWithData) {
  struct rCase {
    const char *what;
    std::vector<rPluginField> fields;
    bool isString;
  };
  const rPluginField data = tP::text("DATA", "Value");
  for (const rCase &c : std::vector<rCase>{
           {"string setting", {tP::text("EDID", "sName"), data}, true},
           {"float setting", {tP::text("EDID", "fName"), data}, false},
           {"EDID after its DATA", {data, tP::text("EDID", "sName")}, true},
           {"an empty EDID first", {tP::field("EDID", {}), tP::text("EDID", "sName"), data}, true},
           {"a second EDID does not decide",
            {tP::text("EDID", "fName"), tP::text("EDID", "sName"), data},
            false},
           {"no EDID", {data}, false}}) {
    clearEsp();
    ASSERT_TRUE(readTree(tP().add(tP::record("GMST", 1, c.fields)).build())) << c.what;
    bool found = false;
    for (const auto &f : rec(top(0)).fList)
      if (f->is("DATA"))
        found = f->params.contains(sfieldParam::isString);
    EXPECT_EQ(found, c.isString) << c.what;
  }
}

// A plugin whose header record runs past the end, or whose header is cut, is the read error
// naming the file and the record, for every load.
TEST_F(PluginTest, AHeaderRecordPastTheEndIsTheReadErrorNamingIt) {
  for (const rPluginLoad &load : pluginLoads) {
    const QByteArray whole = tP(load.localized).add(tP::record("BOOK", 1, {tP::text("FULL", "T")})).build();
    for (const auto &[shape, bytes, cause] : std::vector<std::tuple<const char *, QByteArray, const char *>>{
             {"data past the end", whole.left(30), "past the end"},
             {"header cut", whole.left(20), "damaged"}}) {
      fakeHost.logLines.clear();
      fakeHost.dialogs.clear();
      EXPECT_FALSE(load.read(bytes, QStringLiteral("Cut.esp"))) << load.what << ", " << shape;
      EXPECT_TRUE(
          fakeHost.logged(QStringLiteral("Read error Cut.esp (TES4 [00000000] at byte 0: %1)").arg(cause)))
          << load.what << ", " << shape << ": " << fakeHost.logLines.join(u'|').toStdString();
      EXPECT_EQ(fakeHost.dialogs.size(), 1) << load.what << ", " << shape;
      EXPECT_TRUE(pluginTree.empty()) << load.what << ", " << shape;
    }
  }
}

TEST_F(PluginTest, GroupsEndingTogetherAreAllClosed) {
  const rPluginNode book = tP::record("BOOK", 1, {tP::text("FULL", "T")});
  const QByteArray bytes = tP().add(tP::group("CELL", 0, {tP::group(1u, 2, {tP::group(2u, 3, {book})})}))
                               .add(tP::group("BOOK", 0, {book, tP::group("EMPT", 0, {})}))
                               .add(tP::group("WEAP", 0, {book}))
                               .build();
  ASSERT_TRUE(readTree(bytes));
  ASSERT_EQ(pluginTree.root.children.size(), 4u);
  EXPECT_EQ(top(0).children.at(0)->children.at(0)->children.size(), 1u);
  EXPECT_EQ(top(1).children.size(), 2u);
  EXPECT_TRUE(top(1).children[1]->children.empty());
  EXPECT_EQ(sigToString(top(2).grup()->headerData.sIdent), "WEAP");
  EXPECT_EQ(pluginTree.nodeCount(), 1 + 3 + 1 + 3 + 2);
}

TEST_F(PluginTest, LocalizedReadKeepsOnlyStringIdRecords) {
  auto id = [](qint32 v) { return tBsaBuilder::le32(quint32(v)); };
  const QByteArray bytes =
      tP(true)
          .add(tP::record("BOOK", 1,
                          {tP::text("EDID", "Good"), tP::field("FULL", id(7)), tP::field("DATA", "xx")}))
          .add(tP::record("BOOK", 2, {tP::text("EDID", "Zero"), tP::field("FULL", id(0))}))
          .add(tP::record("BOOK", 3, {tP::text("EDID", "Neg"), tP::field("FULL", id(-5))}))
          .add(tP::record("BOOK", 4, {tP::text("EDID", "Long"), tP::field("FULL", "abcde")}))
          .add(tP::record("DIAL", 5, {tP::field("FULL", id(0))}))
          .add(tP::record("MISC", 6, {tP::field("DATA", "1234")}))
          .add(tP::record("BOOK", 7, {tP::field("FULL", id(3)), tP::field("DESC", id(0))}))
          .build();
  EXPECT_FALSE(readTree(bytes)); // a localized plugin is not read as a plain one
  EXPECT_TRUE(fakeHost.logLines.isEmpty());
  EXPECT_TRUE(pluginTree.empty());
  ASSERT_TRUE(readLocalized(bytes));
  const auto top = [](size_t i) -> const tEspNode & { return *pluginTree.root.children.at(i); }; // no TES4
  ASSERT_EQ(pluginTree.root.children.size(), 3u);
  const trecord &good = rec(top(0));
  EXPECT_EQ(good.headerData.formID, 1u);
  ASSERT_EQ(good.fList.size(), 2u);
  EXPECT_EQ(good.nameField, good.fList[0].get());
  EXPECT_EQ(good.fList[1]->signature(), "FULL");
  const trecord &dial = rec(top(1));
  EXPECT_EQ(dial.headerData.formID, 5u);
  EXPECT_TRUE(dial.fList.empty());
  EXPECT_EQ(rec(top(2)).headerData.formID, 7u);
  EXPECT_EQ(rec(top(2)).fList.size(), 1u);
}

TEST_F(PluginTest, FlatReadKeepsTranslatableFieldsOfEveryRecord) {
  const QByteArray bytes =
      tP().add(tP::group("BOOK", 0,
                         {tP::record("BOOK", 1,
                                     {tP::text("EDID", "B"), tP::text("FULL", "T"), tP::text("DESC", "D")}),
                          tP::record("MISC", 2, {tP::text("EDID", "M")})}))
          .add(tP::compressed(tP::record("WEAP", 3, {tP::text("EDID", "W"), tP::text("FULL", "Sword")}), 1))
          .build();
  ASSERT_TRUE(readFlat(bytes));
  EXPECT_TRUE(pluginTree.empty());
  ASSERT_EQ(espCompareList.size(), 2u);
  const trecord &book = *espCompareList[0];
  ASSERT_EQ(book.fList.size(), 2u);
  EXPECT_EQ(book.nameField, nullptr);
  EXPECT_EQ(book.fList[1]->listIndex, 1);
  EXPECT_EQ(espCompareList[1]->fList.at(0)->buffer, QByteArray("Sword", 6));
  EXPECT_TRUE(hasTwinStringField(book, *book.fList[0]) == false);
}

TEST_F(PluginTest, TwinStringFieldsAreSeen) {
  ASSERT_TRUE(readTree(
      tP().add(tP::record("BOOK", 1, {tP::text("FULL", "A"), tP::text("FULL", "B"), tP::text("DESC", "C")}))
          .build()));
  const trecord &r = rec(top(0));
  EXPECT_TRUE(hasTwinStringField(r, *r.fList[0]));
  EXPECT_TRUE(hasTwinStringField(r, *r.fList[1]));
  EXPECT_FALSE(hasTwinStringField(r, *r.fList[2]));
}

TEST_F(PluginTest, LocalizedFlagReadsTheHeaderOnly) {
  QTemporaryDir dir;
  const QString d = dir.path() + u'/';
  const QByteArray plain = goldenBuilt();
  QByteArray localized = tP(true).build();
  writeTestFile(d + "plain.esp", plain.left(24)); // the header alone is enough
  writeTestFile(d + "loc.esm", localized);
  writeTestFile(d + "empty.esp", QByteArray());
  writeTestFile(d + "other.esp", QByteArray("GRUP") + plain.mid(4));
  writeTestFile(d + "short.esp", plain.left(20));
  EXPECT_EQ(getLocalizedFlag(d + "plain.esp"), 0);
  EXPECT_EQ(getLocalizedFlag(d + "loc.esm"), 1);
  EXPECT_EQ(getLocalizedFlag(d + "empty.esp"), -1);
  EXPECT_EQ(getLocalizedFlag(d + "other.esp"), -1);
  EXPECT_EQ(getLocalizedFlag(d + "short.esp"), -1);
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
  // Not there is no damage: said here, with the system's why, and told apart from "no plugin".
  EXPECT_EQ(getLocalizedFlag(d + "missing.esp"), -2);
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_EQ(fakeHost.dialogs[0].text,
            QStringLiteral("Could not read %1: %2.").arg(d + "missing.esp", QString::fromLocal8Bit(strerror(ENOENT))));

  EXPECT_FALSE(readEspPlain(d + "other.esp"));
  EXPECT_TRUE(pluginTree.empty());
  writeTestFile(d + "full.esp", plain);
  EXPECT_TRUE(readEspPlain(d + "full.esp"));
  EXPECT_EQ(pluginTree.nodeCount(), 3);
}

// Seeds for the plugin fuzz target: built plugins of every shape and the hand-written one.
TEST(PluginFuzzSeeds, WritesTheSeedCorpus) {
  const QString dir = binaryDir() + QStringLiteral("/fuzz-seeds/fuzz_plugin");
  ASSERT_TRUE(QDir().mkpath(dir));
  const rPluginNode book =
      tP::record("BOOK", 1, {tP::text("EDID", "sBook"), tP::text("FULL", "T"), tP::text("DESC", "D")});
  QList<QByteArray> seeds;
  seeds << tBsaBuilder::fromHex(goldenPlugin) << goldenBuilt();
  seeds << tP().add(tP::group("CELL", 0, {tP::group(1u, 2, {tP::group(2u, 3, {book})})})).build();
  seeds << tP().add(tP::compressed(book, 9)).add(tP::compressed(book, 1)).build();
  seeds << tP(true)
               .add(tP::record("BOOK", 1, {tP::text("EDID", "L"), tP::field("FULL", tBsaBuilder::le32(9))}))
               .build();
  seeds << tP().add(tP::record("BOOK", 1, {tP::field("XXXX", tBsaBuilder::le32(4)), tP::text("FULL", "abc")}))
               .build();
  seeds << tP().add(tP::record("GMST", 1, {tP::text("EDID", "sName"), tP::text("DATA", "v")}))
               .add(tP::record("PERK", 2, {tP::field("EPFT", "\x07"), tP::text("EPFD", "t")}))
               .build();
  seeds << tP().add(emptyFullsRecord(1, maxRecordFields + 1)).build() << goldenBuilt().left(30);
  for (const QByteArray &seed : seeds)
    ASSERT_LT(seed.size(), 8 * 1024);
  for (int i = 0; i < seeds.size(); ++i)
    writeTestFile(dir + QStringLiteral("/seed%1.esp").arg(i, 2, 10, QLatin1Char('0')), seeds[i]);
}
