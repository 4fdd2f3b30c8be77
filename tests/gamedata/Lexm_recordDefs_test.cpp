/*
 * Tests the record-definition rules: how rule lines load into definition, skip and warn lists, how
 * getFieldDef picks a string table and notNull flag for a field from its record and neighbouring
 * fields, and how per-field size limits are looked up. The fixture loads the built-in rules before
 * each test. Afterwards it frees the definitions, the field size index and its source lines, so no
 * test sees another's rules or limits.
 */
#include "core/Lexm_globals.h"
#include "gamedata/Lexm_recordDefs.h"
#include "support/Lexm_testFiles.h"
#include "support/Lexm_testPaths.h"

#include "core/Lexm_files.h"

#include <gtest/gtest.h>

namespace {

// Copies exactly four bytes, so the argument must have at least four characters.
sHeaderSig sig(const char *s) {
  sHeaderSig g{};
  std::copy(s, s + 4, g.begin());
  return g;
}

std::unique_ptr<tField> makeField(const char *name, const QByteArray &data) {
  auto f = std::make_unique<tField>();
  f->header.name = sig(name);
  f->buffer = data;
  return f;
}

// A record with fields given as (signature, data) pairs.
std::unique_ptr<trecord> makeRecord(const char *name,
                                    std::vector<std::pair<const char *, QByteArray>> fields) {
  auto r = std::make_unique<trecord>();
  r->header.name = sig(name);
  for (auto &[s, d] : fields)
    r->fList.push_back(makeField(s, d));
  return r;
}

// Turns the built-in rule table into lines in the same form as the shipped rule file, so the two
// can be compared directly.
QStringList defaultLines() {
  QStringList lines;
  for (const char *l : defaultRecordRules)
    lines << QLatin1String(l);
  return lines;
}

class RecordDefsTest : public ::testing::Test {
protected:
  void SetUp() override {
    QStringList lines = defaultLines();
    loadDefinitions(lines);
  }
  void TearDown() override {
    freeDefinitions();
    freeFieldSizeIndex();
    fieldSizeRefLines.clear();
  }
};

} // namespace

// Each case names the record, its fields in order, the index of the field under test, the expected
// table (-1 when no rule applies) and whether notNull is set.
TEST_F(RecordDefsTest, DefaultRulesChooseTablesFiltersAndNotNull) {
  struct rCase {
    const char *what;
    const char *record;
    std::vector<std::pair<const char *, QByteArray>> fields;
    size_t tested;
    int table;
    bool notNull;
  };
  // One-byte EPFT values. The EPFD cases show that only a single byte equal to 7 counts, and only
  // within two fields before EPFD.
  const QByteArray one("\x07", 1), six("\x06", 1);
  const std::vector<rCase> cases = {
      {"DESC of LSCR: the earlier own rule", "LSCR", {{"DESC", "a"}}, 0, 0, false},
      {"DESC of any other record", "BOOK", {{"DESC", "a"}}, 0, 1, false},
      {"FULL of any record, no notNull", "WEAP", {{"FULL", "a"}}, 0, 0, false},
      {"NAM1 of INFO", "INFO", {{"NAM1", "a"}}, 0, 2, true},
      {"RNAM of INFO", "INFO", {{"RNAM", "a"}}, 0, 0, true},
      {"NAM1 of another record", "QUST", {{"NAM1", "a"}}, 0, -1, false},
      {"GMST string setting", "GMST", {{"EDID", "sName"}, {"DATA", "x"}}, 1, 0, false},
      {"GMST float setting", "GMST", {{"EDID", "fName"}, {"DATA", "x"}}, 1, -1, false},
      {"GMST int setting", "GMST", {{"EDID", "iName"}, {"DATA", "x"}}, 1, -1, false},
      {"GMST without EDID", "GMST", {{"DATA", "x"}}, 0, -1, false},
      {"GMST: first EDID with data decides",
       "GMST",
       {{"EDID", ""}, {"EDID", "sA"}, {"DATA", "x"}},
       2,
       0,
       false},
      {"EPFD right after EPFT 7", "PERK", {{"EPFT", one}, {"EPFD", "t"}}, 1, 0, false},
      {"EPFD second after EPFT 7", "PERK", {{"EPFT", one}, {"EPF2", "b"}, {"EPFD", "t"}}, 2, 0, false},
      {"EPFD third after EPFT 7",
       "PERK",
       {{"EPFT", one}, {"EPF2", "b"}, {"EPF3", "c"}, {"EPFD", "t"}},
       3,
       -1,
       false},
      {"EPFD after EPFT 6", "PERK", {{"EPFT", six}, {"EPFD", "t"}}, 1, -1, false},
      {"EPFD after a two-byte EPFT",
       "PERK",
       {{"EPFT", QByteArray("\x07\x00", 2)}, {"EPFD", "t"}},
       1,
       -1,
       false},
      {"unknown field", "BOOK", {{"MODL", "a"}}, 0, -1, false},
  };
  for (const rCase &c : cases) {
    auto r = makeRecord(c.record, c.fields);
    tField &f = *r->fList[c.tested];
    // getFieldDef also sets the field's params, which the next line checks.
    EXPECT_EQ(getFieldDef(*r, f), c.table) << c.what;
    EXPECT_EQ(f.params.contains(sfieldParam::notNull), c.notNull) << c.what;
  }
}

TEST_F(RecordDefsTest, SkipAndWarnListsHoldTheBuiltInLines) {
  for (const char *s : {"TES4", "NAVM", "NAVI", "PACK", "TXST", "SCEN"})
    EXPECT_TRUE(isSkipped(sig(s))) << s;
  for (const char *s : {"BOOK", "CELL", "GRUP"})
    EXPECT_FALSE(isSkipped(sig(s))) << s;
  // Arguments are record then field, so swapping them gives false.
  EXPECT_TRUE(isWarnField(sig("MESG"), sig("ITXT")));
  EXPECT_TRUE(isWarnField(sig("INFO"), sig("NAM1")));
  EXPECT_FALSE(isWarnField(sig("ITXT"), sig("MESG")));
  EXPECT_FALSE(isWarnField(sig("BOOK"), sig("FULL")));
}

// No fixture here: the test loads its own lines and frees the definitions itself at the end.
TEST(RecordDefs, RuleLinesAreReadByPositionAndMalformedOnesIgnored) {
  QStringList lines = {
      "  Def_:AAAA=BOOK=1  ",   // trimmed
      "Def_:BBBB=BOOK=x",       // a non-digit table gives 0
      "Def_:CCCC=BOOK=3",       // no such table
      "Def_:DDDD=BOOK",         // too short
      "def_:EEEE=BOOK=0",       // the prefix is case-sensitive
      "Def_:FFFF=****=0*",      // first "*" at 11: no notNull
      "Def_:GGGG=BOOK=2*",      // notNull
      "Def_:HHHH=BOOK=0xproc1", // proc from 18
      "Skip:ABCD",              // skip
      "Skip:WXYZ ; a comment",  // not exactly 9
      "Warn:ITXT=BOOK",         // warn
      "Warn:ITXT=BOOK;",        // not exactly 14
      "# Def_:IIII=BOOK=0",     // comment
      "\tSkip:QRST\r",          // control characters trimmed
  };
  const qsizetype given = lines.size();
  loadDefinitions(lines);
  // Built-in skips missing from the input are appended to the caller's list. ABCD and QRST leave
  // TES4, NAVM and NAVI to add, so 14 lines become 17.
  ASSERT_EQ(lines.size(), given + 3);
  EXPECT_EQ(lines.mid(given), QStringList({"Skip:TES4", "Skip:NAVM", "Skip:NAVI"}));

  const auto &defs = recordDefinitions.definitionList;
  // AAAA, BBBB, FFFF, GGGG and HHHH survive. CCCC (bad table), DDDD (too short), EEEE (wrong case)
  // and the commented IIII are dropped.
  ASSERT_EQ(defs.size(), 5u);
  EXPECT_EQ(sigToString(defs[0].field), "AAAA");
  EXPECT_EQ(defs[0].listIndex, 1);
  EXPECT_EQ(sigToString(defs[1].field), "BBBB");
  EXPECT_EQ(defs[1].listIndex, 0);
  EXPECT_EQ(sigToString(defs[2].field), "FFFF");
  EXPECT_FALSE(defs[2].notNull);
  EXPECT_EQ(sigToString(defs[3].field), "GGGG");
  EXPECT_TRUE(defs[3].notNull);
  EXPECT_EQ(defs[3].listIndex, 2);
  // defs[4] is HHHH, whose text from position 18 names the proc.
  EXPECT_EQ(defs[4].proc, &defProc1);

  std::vector<QString> skips;
  for (const sHeaderSig &s : recordDefinitions.skipList)
    skips.push_back(sigToString(s));
  // Skips read from the lines come first, in order, followed by the appended built-ins.
  EXPECT_EQ(skips, (std::vector<QString>{"ABCD", "QRST", "TES4", "NAVM", "NAVI"}));
  ASSERT_EQ(recordDefinitions.warnList.size(), 1u);
  // The rule line gives the field before the record, while the query takes the record first.
  EXPECT_TRUE(isWarnField(sig("BOOK"), sig("ITXT")));
  freeDefinitions();
}

TEST(RecordDefs, ShippedRuleFileEqualsTheBuiltInRules) {
  QStringList lines;
  ASSERT_TRUE(readTextFileLines(sourceDir() + QStringLiteral("/data/_recorddefs.txt"), lines));
  // Trailing empty lines in the file are dropped before comparing.
  while (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  EXPECT_EQ(lines, defaultLines());
}

TEST_F(RecordDefsTest, FieldLimitsByKeyWithoutCaseFirstLineWins) {
  // Each line is "RECORD:FIELD cr max". The lower-case info:nam1 line wins over the later
  // INFO:NAM1, and the non-numeric MESG line yields 0 and false.
  fieldSizeRefLines = {"BOOK:DESC 1 0", "info:nam1 0 150", "INFO:NAM1 1 999", "MESG:ITXT x abc",
                       "QUST:CNAM 0 80"};
  buildFieldSizeIndex();
  struct rCase {
    const char *record, *field;
    int max;
    bool cr;
  };
  for (const rCase &c : std::vector<rCase>{{"BOOK", "DESC", 0, true},
                                           {"INFO", "NAM1", 150, false},
                                           {"MESG", "ITXT", 0, false},
                                           {"QUST", "CNAM", 80, false},
                                           {"WEAP", "FULL", 0, false}}) {
    trecord r;
    r.header.name = sig(c.record);
    tField f;
    f.header.name = sig(c.field);
    // Preset to non-default values, so each case shows both are overwritten even when no line
    // matches, as with WEAP:FULL.
    f.maxStrSize = 7;
    f.hasCR = true;
    assignFieldSize(r, f);
    EXPECT_EQ(f.maxStrSize, c.max) << c.record << ":" << c.field;
    EXPECT_EQ(f.hasCR, c.cr) << c.record << ":" << c.field;
  }
  // Without an index, assignFieldSize still resets the limit to 0 and hasCR to false.
  freeFieldSizeIndex();
  trecord r;
  r.header.name = sig("BOOK");
  tField f;
  f.header.name = sig("DESC");
  f.hasCR = true;
  assignFieldSize(r, f);
  EXPECT_FALSE(f.hasCR);
  EXPECT_EQ(f.maxStrSize, 0);
}
