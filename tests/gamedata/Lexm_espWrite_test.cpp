/*
 * Tests for writing plugins. Each test reads a plugin into the shared pluginTree, re-encodes or
 * changes its field buffers, writes it back and checks the bytes. Synthetic plugins come from
 * tPluginBuilder through readTree, and real ones from the test data through readEspPlain. A write
 * takes one of two paths: writeEspFile, or rebuildAll then computeGrupSizes then espFileBytes,
 * which also leaves the recomputed record and group sizes in the tree to check. The tree and
 * undecodedTexts are global, so a second load in one test is preceded by clearEsp.
 */
#include "Lexm_pluginTestSupport.h"

#include "gamedata/Lexm_espStrings.h"
#include "gamedata/Lexm_espWrite.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_testFiles.h"
#include "support/Lexm_testPaths.h"

#include <QTemporaryDir>
#include <set>

namespace {

using tP = tPluginBuilder;

// Every translatable field of the tree, in tree order.
std::vector<tField *> stringFields() {
  // The pointers point into the records' own field lists and own nothing. They are only valid
  // until the tree is cleared or reloaded.
  std::vector<tField *> out;
  pluginTree.forEach([&out](const tEspNode &n) {
    if (const trecord *r = n.record())
      for (const auto &f : r->fList)
        if (f->params.contains(sfieldParam::isString))
          out.push_back(f.get());
  });
  return out;
}

// The buffer ends with the NUL terminator, so the last byte is dropped. std::max keeps an empty
// buffer from asking for length -1. The text is always decoded as cp1252, whatever page wrote it.
QString fieldText(const tField &f) {
  return decodeBytes(f.buffer.constData(), std::max<qsizetype>(0, f.buffer.size() - 1),
                     codepageByNumber(1252));
}

} // namespace

TEST_F(PluginTest, UpdateBufferEncodesTheTextWithItsNul) {
  // stored is the whole expected buffer including its NUL. For example, QByteArray("New", 4) is
  // three letters plus the terminator.
  struct rCase {
    const char *what;
    bool notNull;
    QString source, text;
    int page;
    QByteArray stored;
  };
  // An empty text stores a lone NUL, except for a notNull field or a one-character source, which
  // store a space and a NUL. "Épée" takes 4 bytes plus NUL (5) in 1252, and 6 plus NUL (7) in
  // UTF-8, where É and é take two bytes each.
  const std::vector<rCase> cases = {
      {"plain text", false, "Old", "New", 1252, QByteArray("New", 4)},
      {"empty text", false, "Old", "", 1252, QByteArray(1, '\0')},
      {"empty text of a notNull field", true, "Old", "", 1252, QByteArray(" ", 2)},
      {"empty text of a one-character source", false, "A", "", 1252, QByteArray(" ", 2)},
      {"non-ASCII in 1252", false, "x", QString::fromUtf8("Épée"), 1252,
       QByteArray("\xc9p\xe9"
                  "e",
                  5)},
      {"non-ASCII in UTF-8", false, "x", QString::fromUtf8("Épée"), 65001,
       QByteArray("\xc3\x89p\xc3\xa9"
                  "e",
                  7)},
      {"Cyrillic in 1251", false, "x", QString::fromUtf8("Меч"), 1251, QByteArray("\xcc\xe5\xf7", 4)},
  };
  for (const rCase &c : cases) {
    tField f;
    if (c.notNull)
      f.params.include(sfieldParam::notNull);
    f.updateBuffer(c.source, c.text, codepageByNumber(c.page));
    EXPECT_EQ(f.buffer.toHex(), c.stored.toHex()) << c.what;
    // The field header's size has to follow the buffer, since record sizes are summed from these
    // headers.
    EXPECT_EQ(f.header.dsize, c.stored.size()) << c.what;
  }
}

TEST_F(PluginTest, UnchangedPluginsWriteBackByteForByte) {
  const rPluginNode book =
      tP::record("BOOK", 0x801, {tP::text("EDID", "Bk"), tP::text("FULL", "Hi"), tP::text("DESC", "Text")});
  // The cases cover groups nested three deep beside an empty group, and the same record compressed
  // with three different settings. The last case is a 70001-byte field, which is too large for a
  // 16-bit field size and so is carried with an XXXX field.
  const std::vector<std::pair<const char *, QByteArray>> plugins = {
      {"nested groups and raw records",
       tP().add(tP::group(
                    "CELL", 0,
                    {tP::group(1u, 2,
                               {tP::group(2u, 3, {book, tP::record("STAT", 5, {tP::text("EDID", "S")})})})}))
           .add(tP::group("EMPT", 0, {}))
           .build()},
      {"compressed at three levels",
       tP().add(tP::compressed(book, 1)).add(tP::compressed(book, 9)).add(tP::compressed(book, -1)).build()},
      {"long field after XXXX",
       tP().add(tP::record("BOOK", 1, {tP::field("DESC", QByteArray(70000, 'z') + '\0')})).build()},
  };
  QTemporaryDir dir;
  for (const auto &[what, bytes] : plugins) {
    // The tree is global, so each plugin starts from an empty one.
    clearEsp();
    ASSERT_TRUE(readTree(bytes)) << what;
    // Each string field is rebuilt from its own decoded text. A two-character source keeps an
    // empty text as a lone NUL, unlike the one-character case above. Any difference in the written
    // bytes therefore comes from the encoder or the size bookkeeping.
    for (tField *f : stringFields())
      f->updateBuffer(QStringLiteral("xx"), fieldText(*f), codepageByNumber(1252));
    const QString file = dir.path() + QStringLiteral("/out.esp");
    ASSERT_TRUE(writeEspFile(file)) << what;
    EXPECT_EQ(readTestFile(file).toHex(), bytes.toHex()) << what;
  }
}

// Bytes the load could not decode (cp1252 "…" read as UTF-8) go back as they were read in
// fields nobody translated, in plain and compressed records, also after an export in another
// page, which writes them from the replacement character and counts them.
TEST_F(PluginTest, UntranslatedFieldsWithUndecodableBytesWriteBackAsRead) {
  // The resList lines supply the format strings the tally's note is built from, giving for example
  // "p: 2 undecoded in 1252: 1, 3".
  resList().setLines({"Fbk_ReadError=Read error", "Fbk_UndecodedWritten=%s: %d undecoded in %s: %s"});
  const QByteArray plugin =
      tP().add(tP::record(
                   "WEAP", 0x801,
                   {tP::text("EDID", "Sw"), tP::text("FULL", "Yes\x85 many"), tP::text("DESC", "plain")}))
          .add(tP::compressed(tP::record("BOOK", 0x802, {tP::text("FULL", "It\x92s \xEF\xBF\xBD")}), 9))
          .build();
  ASSERT_TRUE(readTree(plugin));
  const rCodepage utf8 = codepageByNumber(65001);
  tSkyStrLists lists;
  rEspCounts counts;
  buildEspStrings(pluginTree, lists, utf8, counts);
  // Three of the four text fields count as translatable, so EDID is not among them.
  ASSERT_EQ(counts.fields, 3);
  // Both FULL texts hold bytes that could not be decoded.
  EXPECT_EQ(undecodedTexts.size(), 2); // the genuine U+FFFD beside the "’" goes back as read too
  // Setting each translation to its source leaves the codepage as the only thing that changes the
  // output.
  for (const tSkyStrList &l : lists)
    for (const auto &sk : l)
      sk->setTrans(sk->gS);
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/out.esp");
  const rCodepage cp1252 = codepageByNumber(1252);
  // UTF-8 is written again after cp1252, to show that the cp1252 export did not overwrite the
  // bytes kept as read.
  for (const rCodepage &page : {utf8, cp1252, utf8}) {
    tUndecodedTally tally;
    updateEspFields(lists, page, &tally);
    ASSERT_TRUE(writeEspFile(file)) << page.s.toStdString();
    if (page.isUtf8) {
      EXPECT_EQ(readTestFile(file).toHex(), plugin.toHex());
      EXPECT_EQ(tally.count(), 0);
    } else {
      EXPECT_NE(readTestFile(file), plugin);
      EXPECT_EQ(tally.note(QStringLiteral("p"), page), QStringLiteral("p: 2 undecoded in 1252: 1, 3"));
    }
  }
}

TEST_F(PluginTest, ChangedTextsResizeRecordsAndEveryEnclosingGroup) {
  const rPluginNode book = tP::record("BOOK", 1, {tP::text("EDID", "Bk"), tP::text("FULL", "Hi")});
  const rPluginNode other = tP::record("BOOK", 2, {tP::text("FULL", "Other")});
  ASSERT_TRUE(readTree(tP().add(tP::group("CELL", 0, {tP::group(1u, 2, {tP::group(2u, 3, {book})}), other}))
                           .add(tP::compressed(tP::record("WEAP", 3, {tP::text("FULL", "Sword")}), 9))
                           .build()));
  // The root's first child holds the header record, so the added CELL group sits at index 1 and
  // the compressed WEAP at index 2.
  tEspNode &outer = *pluginTree.root.children[1];
  trecord &r = *outer.children[0]->children[0]->children[0]->record();
  r.fList[1]->updateBuffer("Hi", QStringLiteral("Hello there"), codepageByNumber(1252));
  trecord &w = *pluginTree.root.children[2]->record();
  w.fList[0]->updateBuffer("Sword", QStringLiteral("Blade of the North"), codepageByNumber(1252));
  // Records are rebuilt first because group sizes are summed from the rebuilt record sizes.
  const QByteArray written = [] {
    rebuildAll();
    computeGrupSizes();
    return espFileBytes();
  }();
  const QByteArray expected =
      tP().add(tP::group("CELL", 0,
                         {tP::group(1u, 2,
                                    {tP::group(2u, 3,
                                               {tP::record("BOOK", 1,
                                                           {tP::text("EDID", "Bk"),
                                                            tP::text("FULL", "Hello there")})})}),
                          other}))
          .add(tP::compressed(tP::record("WEAP", 3, {tP::text("FULL", "Blade of the North")}), 9))
          .build();
  EXPECT_EQ(written.toHex(), expected.toHex());
  // The EDID field is a 6-byte header plus "Bk" and a NUL (9). The FULL field is a 6-byte header
  // plus the 11 letters of "Hello there" and a NUL (18).
  EXPECT_EQ(r.header.dsize, 9u + 18u);
  // The outer group's size includes its own 24-byte header. It then adds two nested group headers
  // (24 each), the book's record header (24) with 27 data bytes, and the other record's header
  // (24) with 12 data bytes (FULL "Other": 6 + 6).
  EXPECT_EQ(outer.grup()->header.dsize, quint32(24 + 24 + 24 + 24 + 27 + 24 + 12));
  EXPECT_TRUE(w.buffer.isEmpty()); // the compressed form lives only for the write
}

// A field over 65535 bytes is written after an XXXX field that holds its real size, and its own
// 16-bit size is stored as 0.
TEST_F(PluginTest, XxxxFollowsTheFieldItSizes) {
  ASSERT_TRUE(
      readTree(tP().add(tP::record("BOOK", 1,
                                   {tP::text("EDID", "B"), tP::field("DESC", QByteArray(70000, 'z') + '\0')}))
                   .add(tP::record("BOOK", 2, {tP::text("DESC", "short")}))
                   .build()));
  trecord &a = rec(top(0));
  // This grows a field that already had an XXXX in front of it.
  a.fList[2]->updateBuffer("x", QString(80000, u'y'), codepageByNumber(1252));
  trecord &b = rec(top(1));
  // This grows a short field past the 16-bit limit, so an XXXX field has to be inserted before it.
  b.fList[0]->updateBuffer("x", QString(66000, u'q'), codepageByNumber(1252));
  rebuildAll();
  computeGrupSizes();
  const QByteArray bytes = espFileBytes();
  const QByteArray expected =
      tP().add(tP::record("BOOK", 1,
                          {tP::text("EDID", "B"), tP::field("DESC", QByteArray(80000, 'y') + '\0')}))
          .add(tP::record("BOOK", 2, {tP::field("DESC", QByteArray(66000, 'q') + '\0')}))
          .build();
  EXPECT_EQ(bytes.size(), expected.size());
  EXPECT_TRUE(bytes == expected);
  ASSERT_EQ(b.fList.size(), 2u);
  EXPECT_EQ(b.fList[0]->signature(), "XXXX");
  // The large field's header keeps 0, because its size lives in the XXXX field.
  EXPECT_EQ(b.fList[1]->header.dsize, 0);
  clearEsp();
  ASSERT_TRUE(readTree(bytes));
  // Read back through the XXXX field, the buffer holds 66000 letters plus the NUL.
  EXPECT_EQ(rec(top(1)).fList[1]->buffer.size(), 66001);
}

TEST_F(PluginTest, GroupsAreMarkedWhenARecordBelowIsParsed) {
  ASSERT_TRUE(readTree(
      tP().add(tP::group("BOOK", 0, {tP::group(1u, 1, {tP::record("BOOK", 1, {tP::text("FULL", "T")})})}))
          .add(tP::group("STAT", 0, {tP::record("STAT", 2, {tP::text("EDID", "S")})}))
          .build()));
  // Only the BOOK group and its nested group are marked, because the STAT group's only record
  // holds just an EDID. The unmarked group is hidden.
  markGrupStrings(true);
  EXPECT_TRUE(top(0).grup()->grupString);
  EXPECT_TRUE(top(0).children[0]->grup()->grupString);
  EXPECT_TRUE(top(0).visible);
  EXPECT_FALSE(top(1).grup()->grupString);
  EXPECT_FALSE(top(1).visible);
  markGrupStrings(false);
  EXPECT_FALSE(top(1).visible); // without hideEmpty the visibility is left as it is
}

TEST_F(PluginTest, AFailedWriteIsReportedAndLeavesTheTargetAlone) {
  ASSERT_TRUE(readTree(tP().add(tP::record("BOOK", 1, {tP::text("FULL", "T")})).build()));
  QTemporaryDir dir;
  // The folders do not exist, so the file cannot be opened.
  const QString target = dir.path() + QStringLiteral("/missing/folder/out.esp");
  EXPECT_FALSE(writeEspFile(target));
  ASSERT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_TRUE(fakeHost.dialogs[0].text.startsWith(target + QStringLiteral(": ")))
      << fakeHost.dialogs[0].text.toStdString();
  // Nothing, not even an empty file, is left at the target.
  EXPECT_FALSE(QFileInfo::exists(target));

  // With why, the cause alone comes back for the caller's one message that names the file.
  QString why;
  EXPECT_FALSE(writeEspFile(target, &why));
  EXPECT_EQ(fakeHost.dialogs.size(), 1);
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(why.contains(target)) << why.toStdString();
}

// ---- the real files --------------------------------------------------------------------

namespace {

struct rRealPlugin {
  const char *path;
  // A count of -1 means that count is not checked.
  int strings = -1, dlstrings = -1, records = -1;
};

QString pluginPath(const char *rel) {
  return testDataDir() + QStringLiteral("/plugins/") + QLatin1String(rel);
}

const std::vector<rRealPlugin> &realPlugins() {
  static const std::vector<rRealPlugin> list = {
      {"campfire/Campfire.esm", 701, 338, 466},
      {"campfire/LastSeed.esp", 194, 72, 165},
      {"testing-plugins/Blank.esm", 9, 0, -1},
      {"testing-plugins/Blank.esp"},
      {"testing-plugins/Blank - Different.esm"},
      {"testing-plugins/Blank - Different.esp"},
      {"testing-plugins/Blank - Different Master Dependent.esm"},
      {"testing-plugins/Blank - Different Master Dependent.esp"},
      {"testing-plugins/Blank - Different Plugin Dependent.esp"},
      {"testing-plugins/Blank - Master Dependent.esm"},
      {"testing-plugins/Blank - Master Dependent.esp"},
      {"testing-plugins/Blank - Plugin Dependent.esp"},
  };
  return list;
}

// The result is compared with the tree's node count minus the header record.
quint32 hedrCount(const QByteArray &file) {
  // TES4's data starts with HEDR: a 6-byte field header, then version (4) and count (4).
  tByteReader r(file);
  // 24 bytes skip the TES4 record header, and the HEDR field header and version follow before the
  // count.
  r.seek(24 + 6 + 4);
  return r.u32();
}

} // namespace

TEST_F(PluginTest, RealPluginsReadAndWriteBackByteForByte) {
  REQUIRE_TEST_DATA();
  QTemporaryDir dir;
  for (const rRealPlugin &p : realPlugins()) {
    clearEsp();
    const QByteArray original = readTestFile(pluginPath(p.path));
    ASSERT_FALSE(original.isEmpty()) << p.path;
    // A flag of 0 means the plugin holds its texts inline, with no separate string tables.
    EXPECT_EQ(getLocalizedFlag(pluginPath(p.path)), 0) << p.path;
    ASSERT_TRUE(readEspPlain(pluginPath(p.path))) << p.path;
    EXPECT_EQ(pluginTree.nodeCount() - 1, qsizetype(hedrCount(original))) << p.path;

    // The counts are kept per listIndex. records counts the records that have at least one string
    // field.
    int tables[3] = {0, 0, 0};
    int records = 0;
    pluginTree.forEach([&](const tEspNode &n) {
      if (const trecord *r = n.record()) {
        bool any = false;
        for (const auto &f : r->fList)
          if (f->params.contains(sfieldParam::isString)) {
            ++tables[f->listIndex];
            any = true;
          }
        records += any;
      }
    });
    if (p.strings >= 0) {
      EXPECT_EQ(tables[0], p.strings) << p.path;
      EXPECT_EQ(tables[1], p.dlstrings) << p.path;
    }
    if (p.records >= 0)
      EXPECT_EQ(records, p.records) << p.path;
    // None of these plugins has a string field in the third table.
    EXPECT_EQ(tables[2], 0) << p.path;

    for (tField *f : stringFields())
      f->updateBuffer(QStringLiteral("xx"), fieldText(*f), codepageByNumber(1252));
    const QString out = dir.path() + QStringLiteral("/out.esp");
    ASSERT_TRUE(writeEspFile(out)) << p.path;
    // The written file must equal the original byte for byte.
    EXPECT_TRUE(readTestFile(out) == original) << p.path;
  }
}

// The plugin's field budget follows what real plugins hold: each of them, the densest
// included, makes less than a quarter of the field objects its size allows (beyond the
// allowance every small plugin has), so a budget tightened past that margin fails here.
TEST_F(PluginTest, RealPluginsMakeAFractionOfTheFieldObjectsTheirSizeAllows) {
  REQUIRE_TEST_DATA();
  for (const rRealPlugin &p : realPlugins()) {
    clearEsp();
    const qint64 size = readTestFile(pluginPath(p.path)).size();
    ASSERT_TRUE(readEspPlain(pluginPath(p.path))) << p.path;
    qint64 objects = 0;
    pluginTree.forEach([&](const tEspNode &n) {
      if (const trecord *r = n.record())
        objects += qint64(r->fList.size());
    });
    EXPECT_GT(objects, 0) << p.path;
    // minPluginFieldBudget is taken off because every plugin gets it whatever its size. The factor
    // of 4 is the margin the comment above requires.
    EXPECT_LE(4 * objects, pluginFieldBudget(size) - minPluginFieldBudget) << p.path;
  }
}

TEST_F(PluginTest, RealPluginCountsOfBlankAndCampfire) {
  REQUIRE_TEST_DATA();
  ASSERT_TRUE(readEspPlain(pluginPath("testing-plugins/Blank.esm")));
  int records = 0, groups = 0;
  pluginTree.forEach([&](const tEspNode &n) { n.grup() ? ++groups : ++records; });
  // One record is the header record.
  EXPECT_EQ(records - 1, 10);
  EXPECT_EQ(groups, 5);
  clearEsp();
  ASSERT_TRUE(readEspPlain(pluginPath("campfire/Campfire.esm")));
  records = groups = 0;
  int depth = 0;
  pluginTree.forEach([&](const tEspNode &n) {
    n.grup() ? ++groups : ++records;
    int d = 0;
    // d counts the ancestors below the root. A group adds one for itself, so a group directly
    // under the root has depth 1.
    for (const tEspNode *p = n.parent; p != &pluginTree.root; p = p->parent)
      ++d;
    depth = std::max(depth, n.grup() ? d + 1 : d);
  });
  EXPECT_EQ(records - 1, 1626);
  EXPECT_EQ(groups, 78);
  EXPECT_EQ(depth, 5);
}

TEST_F(PluginTest, ChangingACompressedCellTouchesOnlyItAndItsGroups) {
  REQUIRE_TEST_DATA();
  ASSERT_TRUE(readEspPlain(pluginPath("campfire/Campfire.esm")));
  std::vector<quint32> before;
  const tEspNode *cellNode = nullptr;
  size_t cellIndex = 0;
  pluginTree.forEach([&](const tEspNode &n) {
    // The cell is found by its form ID together with its signature.
    if (const trecord *r = n.record(); r && r->headerData.formID == 0x02021FCC && r->is("CELL")) {
      cellNode = &n;
      cellIndex = before.size();
    }
    // The sizes are recorded in forEach order, so index i lines up with the second walk below.
    before.push_back(n.data.p->header.dsize);
  });
  ASSERT_NE(cellNode, nullptr);
  trecord &cell = *cellNode->record();
  EXPECT_TRUE(cell.compressed);
  EXPECT_FALSE(cell.rawRec);
  tField *full = nullptr;
  for (const auto &f : cell.fList)
    if (f->is("FULL"))
      full = f.get();
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(fieldText(*full), "Campfire Tent Staging Cell");
  std::set<const tEspNode *> touched = {cellNode};
  for (const tEspNode *p = cellNode->parent; p != &pluginTree.root; p = p->parent)
    touched.insert(p);
  // The cell and its three enclosing groups.
  EXPECT_EQ(touched.size(), 4u);

  const QString changed = QStringLiteral("Staging cell of the tent, renamed for the test");
  full->updateBuffer(fieldText(*full), changed, codepageByNumber(1252));
  QTemporaryDir dir;
  const QString out = dir.path() + QStringLiteral("/Campfire.esm");
  ASSERT_TRUE(writeEspFile(out));
  // The cell's stored size is read again after the write has rebuilt it.
  const qint64 delta = qint64(cell.header.dsize) - qint64(before[cellIndex]);
  EXPECT_NE(delta, 0);

  size_t i = 0;
  pluginTree.forEach([&](const tEspNode &n) {
    // Every enclosing group changes by exactly the cell's delta, and every other node keeps its
    // size.
    const qint64 expectedChange = touched.count(&n) ? delta : 0;
    EXPECT_EQ(qint64(n.data.p->header.dsize) - qint64(before[i]), expectedChange)
        << n.data.p->getname().toStdString();
    ++i;
  });
  const qint64 originalSize = readTestFile(pluginPath("campfire/Campfire.esm")).size();
  // The file grows by the same delta.
  EXPECT_EQ(readTestFile(out).size(), originalSize + delta);

  // The written file is read back to confirm that the new FULL text survived compression.
  clearEsp();
  ASSERT_TRUE(readEspPlain(out));
  bool found = false;
  pluginTree.forEach([&](const tEspNode &n) {
    if (const trecord *r = n.record(); r && r->headerData.formID == 0x02021FCC && r->is("CELL"))
      for (const auto &f : r->fList)
        if (f->is("FULL")) {
          EXPECT_EQ(fieldText(*f), changed);
          found = true;
        }
  });
  EXPECT_TRUE(found);
}
