#include "core/Lexm_textChunks.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <vector>

namespace {

QByteArray utf16Le(const QString &s) {
  QByteArray b;
  for (QChar c : s) {
    b.append(char(c.unicode() & 0xFF));
    b.append(char(c.unicode() >> 8));
  }
  return b;
}

// The bytes at an odd address, as a record's text lies in a dictionary file.
QString addOdd(tTextChunks &chunks, const QString &s) {
  const QByteArray b = "x" + utf16Le(s);
  return chunks.addUtf16Le(b.constData() + 1, s.size());
}

bool isNulEnded(const QString &s) {
  return s.utf16()[s.size()] == 0;
}

} // namespace

// Texts come back as given, each NUL-ended, short ones side by side in one block and a long
// one on its own; they outlive the chunks that made them.
TEST(TextChunksTest, TextsAreWholeStringsOfTheirOwn) {
  std::vector<QString> texts;
  const QString longText(tTextChunks::chunkUnits, u'\x0416');
  {
    tTextChunks chunks;
    for (const QString &s :
         {QStringLiteral("Iron sword"), QStringLiteral("\x0416\x0435\x043B"), QString(), QStringLiteral("a")})
      texts.push_back(addOdd(chunks, s));
    texts.push_back(addOdd(chunks, longText));
  }
  EXPECT_EQ(texts[0], "Iron sword");
  EXPECT_EQ(texts[1], QStringLiteral("\x0416\x0435\x043B"));
  EXPECT_TRUE(texts[2].isNull());
  EXPECT_EQ(texts[3], "a");
  EXPECT_EQ(texts[4], longText);
  for (const QString &s : texts)
    EXPECT_TRUE(isNulEnded(s));
  // Side by side: the second starts right after the first and its NUL.
  EXPECT_EQ(texts[1].constData(), texts[0].constData() + texts[0].size() + 1);
  EXPECT_NE(texts[4].constData(), texts[3].constData() + texts[3].size() + 1);
}

// A block fills up and the next text starts a new one; the texts of the full block stay.
TEST(TextChunksTest, AFullBlockLeavesItsTextsAlone) {
  tTextChunks chunks;
  const QString piece(tTextChunks::chunkUnits / 4 - 1, u'q');
  std::vector<QString> texts;
  for (int i = 0; i < 9; ++i)
    texts.push_back(addOdd(chunks, piece));
  for (const QString &s : texts) {
    EXPECT_EQ(s, piece);
    EXPECT_TRUE(isNulEnded(s));
  }
}

// Changing one text (growing, writing, cutting) never reaches another text of its block, also
// once the chunks are gone and the text may hold the block alone.
TEST(TextChunksTest, ChangingATextLeavesItsNeighbours) {
  struct rCase {
    const char *what;
    void (*change)(QString &);
  };
  const rCase cases[] = {
      {"append", [](QString &s) { s.append(QStringLiteral(" of fire")); }},
      {"write a unit", [](QString &s) { s[0] = u'X'; }},
      {"resize longer", [](QString &s) { s.resize(s.size() + 20, u'!'); }},
      {"truncate", [](QString &s) { s.truncate(2); }},
  };
  for (const rCase &c : cases) {
    for (bool chunksAlive : {true, false}) {
      auto *chunks = new tTextChunks;
      QString first = addOdd(*chunks, QStringLiteral("first"));
      QString second = addOdd(*chunks, QStringLiteral("second"));
      if (!chunksAlive) {
        delete chunks;
        chunks = nullptr;
      }
      c.change(first);
      EXPECT_EQ(second, "second") << c.what;
      EXPECT_TRUE(isNulEnded(second)) << c.what;
      EXPECT_TRUE(isNulEnded(first)) << c.what;
      // The last holder of a block may change it as it likes.
      second.clear();
      c.change(first);
      EXPECT_TRUE(isNulEnded(first)) << c.what;
      delete chunks;
    }
  }
}

TEST(TextChunksTest, ASliceSharesTheBlockItIsCutFrom) {
  const QString block(reinterpret_cast<const QChar *>(u"Dragon\0\0"), 8);
  const QString cut = sliceOfText(block, block.constData(), 6);
  EXPECT_EQ(cut, "Dragon");
  EXPECT_EQ(cut.constData(), block.constData());
  EXPECT_TRUE(isNulEnded(cut));
}

// A batch takes its references at once and gives back those it did not hand out: while its
// slices live the block is shared, and once they are gone its owner holds it alone again
// (a reference too many would keep the block for ever, one too few would free it under a
// slice). A slice outlives the block's owner and the batch.
TEST(TextChunksTest, SliceBatchCountsExactlyTheSlicesItHandsOut) {
  // Each slice ends at a NUL, as the batch requires.
  QString block = QStringLiteral("Iron");
  for (const char *word : {"sword", "Axe"}) {
    block += QChar(0);
    block += QLatin1StringView(word);
  }
  block.detach();
  QString kept;
  {
    std::vector<QString> slices;
    {
      tSliceBatch batch(block, 5); // two of the five references go back unused
      slices.push_back(batch.take(block.constData(), 4));
      slices.push_back(batch.take(block.constData() + 11, 3));
      slices.push_back(batch.take(block.constData() + 5, 5));
    }
    EXPECT_FALSE(block.isDetached());
    EXPECT_EQ(slices[0], "Iron");
    EXPECT_EQ(slices[1], "Axe");
    EXPECT_EQ(slices[0].constData(), block.constData());
    kept = slices[2];
  }
  EXPECT_FALSE(block.isDetached());
  block = QString();
  EXPECT_EQ(kept, "sword");
  EXPECT_TRUE(kept.isDetached()); // the last holder of the block
  {
    QString unused = QStringLiteral("Shield");
    unused.detach();
    { tSliceBatch batch(unused, 3); }
    EXPECT_TRUE(unused.isDetached());
  }
}
