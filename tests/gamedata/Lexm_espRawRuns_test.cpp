// Fields no rule reads are kept as raw runs, not as an object each: a record of millions of
// empty fields (a compressed record inflates a thousand times) must not cost an object per
// field, and the runs must change nothing the tree shows or the writer writes.
#include "Lexm_pluginTestSupport.h"

#include "core/Lexm_compress.h"
#include "gamedata/Lexm_espWrite.h"
#include "support/Lexm_bsaBuilder.h"
#include "support/Lexm_testFiles.h"
#include "support/Lexm_testPaths.h"

#include <QDir>

namespace {

using tP = tPluginBuilder;

// A compressed record whose data inflates to prefix followed by zero bytes: that many empty
// fields of signature "\0\0\0\0", six bytes each.
rPluginNode emptyFieldsRecord(quint32 formID, const QByteArray &prefix, qsizetype emptyFields) {
  QByteArray plain(prefix.size() + 6 * emptyFields, '\0');
  plain.replace(0, prefix.size(), prefix);
  rPluginNode r = tP::record("BOOK", formID, {}, tP::compressedFlag);
  r.rawData = tBsaBuilder::le32(quint32(plain.size())) + deflateBytes(plain, 9);
  return r;
}

} // namespace

// Both hostile shapes: 100 MB of empty fields alone (no rule reads them: the record stays as
// read) and behind one FULL (one object for the FULL, one raw run for the rest, a view into
// the inflated data). The record's shown field count is every field's. What the read costs in
// memory is a line of bench/Lexm_bench_pluginWalk.cpp.
TEST_F(PluginTest, RecordsOfEmptyFieldsMakeNoObjectPerField) {
  constexpr qsizetype empty = 100 * 1000 * 1000 / 6; // 100 MB of them
  const QByteArray full = tP::fieldBytes(tP::text("FULL", "Tent"));
  struct rCase {
    const char *what;
    QByteArray prefix;
    bool raw;
    size_t objects;
  };
  for (const rCase &c : std::vector<rCase>{{"empty fields alone", QByteArray(), true, 0},
                                           {"one FULL, then empty fields", full, false, 2}}) {
    clearEsp();
    const rPluginNode node = emptyFieldsRecord(7, c.prefix, empty);
    const QByteArray bytes = tP().add(node).build();
    ASSERT_TRUE(readTree(bytes)) << c.what;
    const trecord &r = rec(top(0));
    const qsizetype inflated = c.prefix.size() + 6 * empty;
    EXPECT_EQ(r.rawRec, c.raw) << c.what;
    EXPECT_EQ(r.fList.size(), c.objects) << c.what;
    if (!c.raw) {
      EXPECT_EQ(r.getname(), QStringLiteral("BOOK [00000007] [%1|1|0]").arg(1 + empty)) << c.what;
      ASSERT_EQ(r.fList[1]->rawRun, quint32(empty)) << c.what;
      // The run is the inflated data itself, not a copy of it.
      EXPECT_EQ(r.fieldData.size(), inflated) << c.what;
      EXPECT_EQ(r.fList[1]->buffer.constData(), r.fieldData.constData() + full.size()) << c.what;
    } else {
      EXPECT_TRUE(r.fieldData.isEmpty()) << c.what;
      EXPECT_TRUE(r.buffer == tP::nodeBytes(node).mid(24)) << c.what;
    }
    rebuildAll();
    computeGrupSizes();
    EXPECT_TRUE(espFileBytes() == bytes) << c.what;
  }
}

// Uncompressed records with every kind of field: the fields a rule reads keep their objects,
// the runs between them write back as read, XXXX stays with the field it sizes, and the field
// count shown is the record's.
TEST_F(PluginTest, RawRunsKeepTheRecordAsRead) {
  const QByteArray big(70000, 'q');
  const rPluginNode book =
      tP::record("BOOK", 1,
                 {tP::field("DATA", "12345678"), tP::text("EDID", "Bk"), tP::field("MODL", "m"),
                  tP::field("OBND", "xy"), tP::text("FULL", "Title"), tP::field("MODB", big),
                  tP::field("DESC", big + '\0'), tP::field("CNAM", "c")});
  const rPluginNode packed = tP::compressed(book, 9);
  const QByteArray bytes = tP().add(book).add(packed).build();
  ASSERT_TRUE(readTree(bytes));
  for (size_t i = 0; i < 2; ++i) {
    const trecord &r = rec(top(i));
    QStringList shape;
    for (const auto &f : r.fList)
      shape << (f->rawRun ? QStringLiteral("run%1").arg(f->rawRun) : f->signature());
    // DATA; EDID; MODL OBND; FULL; XXXX MODB; XXXX DESC; CNAM (a rule names CNAM for BOOK).
    EXPECT_EQ(shape.join(u' '), "run1 EDID run2 FULL run2 XXXX DESC CNAM") << i;
    EXPECT_EQ(r.fieldCount(), 10) << i;
    EXPECT_EQ(r.getStringName(), QStringLiteral("BOOK Bk[00000001] [10|%1|0]").arg(i)) << i;
  }
  rebuildAll();
  computeGrupSizes();
  EXPECT_TRUE(espFileBytes() == bytes);

  // A changed text rebuilds the sizes around the runs.
  clearEsp();
  ASSERT_TRUE(readTree(bytes));
  for (size_t i = 0; i < 2; ++i)
    rec(top(i)).fList[3]->updateBuffer("Title", QStringLiteral("A longer title"), codepageByNumber(1252));
  rebuildAll();
  computeGrupSizes();
  rPluginNode changed = book;
  changed.fields[4] = tP::text("FULL", "A longer title");
  EXPECT_TRUE(espFileBytes() == tP().add(changed).add(tP::compressed(changed, 9)).build());
}

// The two fields after an EPFT holding 7 are counted as the record holds them, raw runs
// between them included.
TEST_F(PluginTest, FieldsAfterEpftAreCountedThroughRawRuns) {
  const rPluginField seven = tP::field("EPFT", "\x07");
  const rPluginField other = tP::field("MODL", "m");
  const rPluginField epfd = tP::text("EPFD", "Text");
  struct rCase {
    const char *what;
    std::vector<rPluginField> fields;
    bool isString;
  };
  for (const rCase &c :
       std::vector<rCase>{{"next", {seven, epfd}, true},
                          {"second", {seven, other, epfd}, true},
                          {"third", {seven, other, other, epfd}, false},
                          {"third after a run of one", {seven, other, seven, other, epfd}, true},
                          {"before", {epfd, seven}, false}}) {
    clearEsp();
    ASSERT_TRUE(readTree(tP().add(tP::record("PERK", 1, c.fields)).build())) << c.what;
    const trecord &r = rec(top(0));
    bool found = false;
    for (const auto &f : r.fList)
      if (f->is("EPFD"))
        found = f->params.contains(sfieldParam::isString);
    EXPECT_EQ(found, c.isString) << c.what;
  }
}

// Both shapes in small: the fuzz target meets a record of many empty fields without the run
// needing megabytes.
TEST(PluginFuzzSeeds, WritesTheEmptyFieldsSeed) {
  const QString dir = binaryDir() + QStringLiteral("/fuzz-seeds/fuzz_plugin");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QByteArray seed = tP().add(emptyFieldsRecord(1, QByteArray(), 500 * 1000))
                              .add(emptyFieldsRecord(2, tP::fieldBytes(tP::text("FULL", "T")), 500 * 1000))
                              .build();
  ASSERT_LT(seed.size(), 256 * 1024);
  writeTestFile(dir + QStringLiteral("/emptyFields.esp"), seed);
}

// A plain load keeps the file once and points its raw records and raw runs into it; a second
// load replaces it; a localized load, a plain load of a localized plugin and a failed read
// keep no file.
TEST_F(PluginTest, PlainLoadPointsIntoTheFileOnce) {
  const auto inside = [](const QByteArray &file, const QByteArray &part) {
    return !part.isEmpty() && part.constData() >= file.constData() &&
           part.constData() + part.size() <= file.constData() + file.size();
  };
  const QByteArray plain = tP().add(tP::record("STAT", 1, {tP::text("EDID", "Rock")}))
                               .add(tP::record("BOOK", 2, {tP::field("DATA", "12"), tP::text("FULL", "T")}))
                               .build();
  ASSERT_TRUE(readTree(plain));
  EXPECT_EQ(pluginTree.image.constData(), plain.constData()); // shared, not copied
  EXPECT_TRUE(inside(plain, rec(top(0)).buffer));
  EXPECT_TRUE(inside(plain, rec(top(1)).fList.at(0)->buffer));
  EXPECT_FALSE(inside(plain, rec(top(1)).fList.at(1)->buffer)); // a text field owns its bytes
  rebuildAll();
  computeGrupSizes();
  EXPECT_TRUE(espFileBytes() == plain);

  // A second load replaces the first, records and file, and points into its own file.
  const QByteArray again = QByteArray(plain.constData(), plain.size());
  ASSERT_TRUE(readTree(again));
  EXPECT_EQ(pluginTree.image.constData(), again.constData());
  EXPECT_EQ(pluginTree.root.children.size(), 3u);
  EXPECT_TRUE(inside(again, rec(top(0)).buffer));
  // Bytes that only view someone else's memory are copied once: the tree owns its file.
  ASSERT_TRUE(readTree(QByteArray::fromRawData(plain.constData(), plain.size())));
  EXPECT_NE(pluginTree.image.constData(), plain.constData());
  EXPECT_TRUE(inside(pluginTree.image, rec(top(0)).buffer));
  clearEsp();
  EXPECT_TRUE(pluginTree.image.isNull());

  const QByteArray localized =
      tP(true)
          .add(tP::record("BOOK", 1, {tP::text("EDID", "L"), tP::field("FULL", tBsaBuilder::le32(9))}))
          .build();
  EXPECT_FALSE(readTree(localized)); // a localized plugin read as a plain one
  EXPECT_TRUE(pluginTree.image.isNull());
  clearEsp();
  ASSERT_TRUE(readLocalized(localized));
  EXPECT_TRUE(pluginTree.image.isNull());
  clearEsp();
  EXPECT_FALSE(readTree(plain.chopped(1)));
  EXPECT_TRUE(pluginTree.image.isNull());
}
