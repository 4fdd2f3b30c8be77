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
