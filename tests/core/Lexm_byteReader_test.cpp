/*
 * Checks the byte reader: values of each width read little-endian, one after another. A read, skip
 * or seek past either end throws eReadError carrying its text key and leaves the position where it
 * was. Empty or negative-length spans hold nothing, and take returns a pointer into the span
 * itself.
 */
#include "core/Lexm_byteReader.h"

#include <gtest/gtest.h>

TEST(ByteReader, ReadsLittleEndianValuesInOrder) {
  const QByteArray bytes = QByteArray::fromHex("01 0203 04050607 08090a0b0c0d0e0f 0000803f fffffffe");
  tByteReader r(bytes);
  EXPECT_EQ(r.u8(), 0x01);
  EXPECT_EQ(r.u16(), 0x0302);
  EXPECT_EQ(r.u32(), 0x07060504u);
  EXPECT_EQ(r.u64(), 0x0F0E0D0C0B0A0908ull);
  EXPECT_EQ(r.f32(), 1.0f);
  // The bytes fe ff ff ff, read low byte first, give 0xFEFFFFFF, which as a signed 32-bit value is
  // -16777217.
  EXPECT_EQ(r.i32(), -16777217);
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(r.remaining(), 0);
}

TEST(ByteReader, AReadPastTheEndRaisesTheReadErrorAndMovesNothing) {
  const QByteArray bytes = QByteArray::fromHex("aabbcc");
  tByteReader r(bytes);
  r.skip(1);
  try {
    r.u32();
    FAIL() << "no exception";
  } catch (const eReadError &e) {
    EXPECT_EQ(e.textKey(), QStringLiteral("Fbk_ReadError"));
    EXPECT_STREQ(e.what(), "Fbk_ReadError");
  }
  EXPECT_EQ(r.pos(), 1);
  EXPECT_THROW(r.bytes(3), eReadError);
  EXPECT_THROW(r.skip(-1), eReadError);
  EXPECT_THROW(r.seek(4), eReadError);
  EXPECT_THROW(r.seek(-1), eReadError);
  EXPECT_EQ(r.bytes(2), QByteArray::fromHex("bbcc"));
  r.seek(3); // the end itself is a position
  EXPECT_EQ(r.bytes(0), QByteArray());
  EXPECT_THROW(r.u8(), eReadError);
}

TEST(ByteReader, EmptyAndNullSpansHoldNothing) {
  tByteReader empty(nullptr, 0);
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(empty.bytes(0), QByteArray());
  char dest = 'x';
  empty.read(&dest, 0);
  EXPECT_THROW(empty.u8(), eReadError);
  tByteReader negative("abc", -5);
  EXPECT_EQ(negative.size(), 0);
}

TEST(ByteReader, TakeGivesAViewIntoTheSpan) {
  const QByteArray bytes("name\0rest", 9);
  tByteReader r(bytes);
  const char *v = r.take(5);
  EXPECT_EQ(v, bytes.constData());
  EXPECT_EQ(r.current(), bytes.constData() + 5);
  EXPECT_EQ(r.pos(), 5);
}
