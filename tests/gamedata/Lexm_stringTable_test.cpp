#include "gamedata/Lexm_stringTable.h"
#include "support/Lexm_stringTableBuilder.h"

#include <gtest/gtest.h>

namespace {

QByteArray textAt(const QByteArray &table, quint32 offset, int listIndex) {
  const quint32 count = quint32(uchar(table[0])) | quint32(uchar(table[1])) << 8;
  return stringTableText(table, 8 + 8 * qint64(count), offset, listIndex).toByteArray();
}

} // namespace

// A hand-written table, so that the builder and the reader do not share one mistake.
TEST(StringTableText, ReadsHandWrittenBytes) {
  const QByteArray strings = tStringTableBuilder::fromHex("01000000 03000000 07000000 00000000 486900");
  EXPECT_EQ(textAt(strings, 0, 0), "Hi");
  const QByteArray dl =
      tStringTableBuilder::fromHex("01000000 07000000 07000000 00000000 03000000 486900");
  EXPECT_EQ(textAt(dl, 0, 1), "Hi");
}

TEST(StringTableText, BuilderMatchesHandWrittenBytes) {
  tStringTableBuilder b(0);
  b.add(7, "Hi");
  EXPECT_EQ(b.build(), tStringTableBuilder::fromHex("01000000 03000000 07000000 00000000 486900"));
  tStringTableBuilder dl(2);
  dl.add(7, "Hi");
  EXPECT_EQ(dl.build(), tStringTableBuilder::fromHex("01000000 07000000 07000000 00000000 03000000 486900"));
}

TEST(StringTableText, StringsTextsStopAtNulAndNeverTakeTheLastByte) {
  tStringTableBuilder b(0);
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
      tStringTableBuilder b(listIndex);
      const quint32 at = b.addTextWithLength("abc", c.declared);
      b.addEntry(1, at);
      EXPECT_EQ(textAt(b.build(), at, listIndex), c.expected) << c.what;
    }
  }
}

TEST(StringTableText, LengthFieldThatDoesNotFitIsEmpty) {
  tStringTableBuilder b(1);
  b.addEntry(1, 0);
  b.addStrayBytes(QByteArray("\x05\x00", 2));
  const QByteArray t = b.build();
  for (quint32 offset : {0u, 1u, 2u, 100u})
    EXPECT_EQ(textAt(t, offset, 1), "") << offset;
}
