#include "core/Lexm_charDiff.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// One letter per record: '=' match, '+' add, '-' delete, '~' modify; then the characters
// each record shows (text 1's for a delete, text 2's otherwise).
std::pair<std::string, QString> render(const rCharDiff &d) {
  std::string kinds;
  QString shown;
  for (const rCharChange &c : d.changes) {
    kinds += "=+-~"[int(c.kind)];
    shown += c.kind == TChangeKind::ckDelete ? c.c1 : c.c2;
  }
  return {kinds, shown};
}

TEST(CharDiff, GoldenPairs) {
  const struct {
    const char *a, *b, *kinds, *shown;
    int matches, adds, deletes, modifies;
  } rows[] = {
      {"", "", "", "", 0, 0, 0, 0},
      {"abc", "abc", "===", "abc", 3, 0, 0, 0},
      {"", "ab", "++", "ab", 0, 2, 0, 0},
      {"ab", "", "--", "ab", 0, 0, 2, 0},
      {"cat", "cut", "=~=", "cut", 2, 0, 0, 1},         // a deleted and an added character pair up
      {"abcd", "axyzd", "=~~+=", "axyzd", 2, 1, 0, 2},  // two deletes meet three adds
      {"Sword", "sword", "~====", "sword", 4, 0, 0, 1}, // case-sensitive
      {"iron sword", "sword", "-----=====", "iron sword", 5, 0, 5, 0},
  };
  for (const auto &r : rows) {
    const rCharDiff d = charDiff(QString::fromLatin1(r.a), QString::fromLatin1(r.b));
    const auto [kinds, shown] = render(d);
    EXPECT_EQ(kinds, r.kinds) << r.a << " / " << r.b;
    EXPECT_EQ(shown, QString::fromLatin1(r.shown)) << r.a << " / " << r.b;
    EXPECT_EQ(d.matches, r.matches) << r.a;
    EXPECT_EQ(d.adds, r.adds) << r.a;
    EXPECT_EQ(d.deletes, r.deletes) << r.a;
    EXPECT_EQ(d.modifies, r.modifies) << r.a;
  }
}

TEST(CharDiff, TotalsAddUpOnGeneratedPairs) {
  QRandomGenerator rng(21);
  for (int round = 0; round < 300; ++round) {
    auto text = [&] {
      QString s;
      const int n = int(rng.bounded(40));
      for (int i = 0; i < n; ++i)
        s += QChar(u"abcde \x00e9\x4e2d"[rng.bounded(8)]);
      return s;
    };
    const QString a = text();
    const QString b = text();
    const rCharDiff d = charDiff(a, b);
    EXPECT_EQ(d.matches + d.modifies + d.deletes, a.size()) << round;
    EXPECT_EQ(d.matches + d.modifies + d.adds, b.size()) << round;
    // Each side's characters come back in order.
    QString side1;
    QString side2;
    for (const rCharChange &c : d.changes) {
      if (c.kind != TChangeKind::ckAdd)
        side1 += c.c1;
      if (c.kind != TChangeKind::ckDelete)
        side2 += c.c2;
    }
    EXPECT_EQ(side1, a) << round;
    EXPECT_EQ(side2, b) << round;
  }
}

} // namespace

// Texts longer together than the room: a long text compares line by line and then exactly
// within the changed lines, as a book against its dictionary source must; one line longer
// than the room with differences at both ends is one changed region, not a search.
TEST(CharDiff, LongTexts) {
  QRandomGenerator rng(5);
  QString book;
  for (int line = 0; line < 700; ++line) {
    for (int i = 0; i < 59; ++i)
      book += QChar(u"abcd "[rng.bounded(5)]);
    book += u'\n';
  }
  ASSERT_GT(book.size(), charDiffRoom);
  // Two characters replaced between neighbours found nowhere else, so that the shortest
  // script is one modify each and nothing else.
  const qsizetype first = 10 * 60 + 5;
  const qsizetype last = 690 * 60 + 7;
  for (const qsizetype at : {first, last}) {
    book[at - 1] = u'P';
    book[at] = u'Q';
    book[at + 1] = u'R';
  }
  QString edited = book;
  edited[first] = u'Z';
  edited[last] = u'Y';

  QString flood1, flood2;
  for (int i = 0; i < 25000; ++i) {
    flood1 += QStringLiteral("ab");
    flood2 += QStringLiteral("ba");
  }
  const QString frame = QStringLiteral("same\n");

  const struct {
    const char *name;
    QString a, b;
    int matches, modifies, adds, deletes;
  } cases[] = {
      {"book", book, edited, int(book.size()) - 2, 2, 0, 0},
      {"flood", flood1, flood2, 0, 50000, 0, 0},
      {"framed flood", frame + flood1 + u'x' + frame, frame + flood2 + frame, 2 * int(frame.size()), 50000, 0, 1},
  };
  for (const auto &c : cases) {
    const rCharDiff d = charDiff(c.a, c.b);
    EXPECT_EQ(d.matches, c.matches) << c.name;
    EXPECT_EQ(d.modifies, c.modifies) << c.name;
    EXPECT_EQ(d.adds, c.adds) << c.name;
    EXPECT_EQ(d.deletes, c.deletes) << c.name;
    // The records still spell both texts out.
    QString one, two;
    for (const rCharChange &ch : d.changes) {
      if (ch.kind != TChangeKind::ckAdd)
        one += ch.c1;
      if (ch.kind != TChangeKind::ckDelete)
        two += ch.c2;
    }
    EXPECT_TRUE(one == c.a) << c.name;
    EXPECT_TRUE(two == c.b) << c.name;
  }
  const rCharDiff d = charDiff(book, edited);
  ASSERT_EQ(d.changes.size(), size_t(book.size()));
  EXPECT_EQ(d.changes[size_t(first)].kind, TChangeKind::ckModify);
  EXPECT_EQ(d.changes[size_t(first)].c2, QChar(u'Z'));
  EXPECT_EQ(d.changes[size_t(last)].kind, TChangeKind::ckModify);
  EXPECT_EQ(d.changes[size_t(last)].c1, book[last]);
}
