// The orders of plugin records and of the strings they hold.
#include "core/Lexm_typedef.h"
#include "gamedata/Lexm_espRecord.h"

#include <gtest/gtest.h>

// 0xFF000001 would be negative as a signed 32-bit value, so r1 comparing greater than r2 shows
// that form IDs are compared unsigned.
TEST(RecordOrder, FormIdsCompareUnsigned) {
  trecord r1;
  trecord r2;
  r1.headerData.formID = 0xFF000001u;
  r2.headerData.formID = 0x00000002u;
  EXPECT_EQ(cmpFormId(&r1, &r2), 1);
  EXPECT_EQ(cmpFormId(&r2, &r1), -1);
  EXPECT_EQ(cmpFormId(&r1, &r1), 0);
}

TEST(RecordOrder, EdidNameNeedsBothRecords) {
  trecord r1;
  trecord r2;
  r1.edidNameString = QStringLiteral("Zeta");
  r2.edidNameString = QStringLiteral("alpha");
  auto a = tSkyStr::init(QStringLiteral("x"), QString(), 0, 0, 0, {}, {}, nullptr, false);
  auto b = tSkyStr::init(QStringLiteral("y"), QString(), 0, 0, 0, {}, {}, nullptr, false);
  // Both strings lack a record here, so the comparison gives 0; it stays 0 while either side lacks
  // one, in both argument orders.
  EXPECT_EQ(cmpEdidName(a.get(), b.get()), 0);
  a->esp.rec = &r1;
  EXPECT_EQ(cmpEdidName(a.get(), b.get()), 0);
  EXPECT_EQ(cmpEdidName(b.get(), a.get()), 0);
  b->esp.rec = &r2;
  // 'Z' against 'a' folded to 'A' gives 25, so the comparison ignores letter case.
  EXPECT_EQ(cmpEdidName(a.get(), b.get()), 'Z' - 'A'); // raw CompareText value
}
