#include "core/Lexm_text.h"
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_typedef.h"

#include <gtest/gtest.h>

#include <random>

TEST(StrHash, PinnedValues) {
  struct tCase {
    QString s;
    quint32 h;
  };
  const tCase cases[] = {
      {QString(), 0x811C9DC5u},
      {QStringLiteral(" "), 0x250C8F7Fu},
      {QStringLiteral("abc"), 0x1A47E90Bu},
      {QStringLiteral("ABC"), 0x5C842F6Bu},
      {QStringLiteral("Iron Sword"), 0xB4BD0422u},
      {QStringLiteral("épée"), 0x421A95BEu},
      {QStringLiteral("<alias=hero>"), 0x10489E02u},
  };
  for (const tCase &c : cases)
    EXPECT_EQ(strHash(c.s), c.h) << c.s.toStdString();
}

TEST(StrHash, OnlyTheLowByteOfEachUnitCounts) {
  // U+0129 hashes like ")" (U+0029); U+012C like ",".
  EXPECT_EQ(strHash(QString(QChar(0x129))), strHash(QStringLiteral(")")));
  EXPECT_EQ(strHash(QString(QChar(0x12C)) + QStringLiteral("ron")), 0xF1D44F16u);
  EXPECT_NE(strHash(QStringLiteral("a")), strHash(QStringLiteral("A")));
}

TEST(StrHash, ManyAtOnceEqualOneByOne) {
  // The lanes take texts of every length in turn, empty ones among them, and counts that
  // leave lanes idle at the start and at the end.
  std::mt19937 rng(31);
  for (const int count : {0, 1, 3, 4, 5, 9, 64, 257}) {
    std::vector<QString> texts;
    for (int i = 0; i < count; ++i) {
      const int len = rng() % 5 == 0 ? 0 : int(rng() % (rng() % 3 == 0 ? 300 : 12));
      QString t;
      for (int k = 0; k < len; ++k)
        t.append(QChar(char16_t(1 + rng() % 0xD7FF)));
      texts.push_back(t);
    }
    const std::vector<QStringView> views(texts.begin(), texts.end());
    std::vector<quint32> hashes(texts.size(), 0);
    strHashes(views.data(), hashes.data(), qsizetype(views.size()));
    for (size_t i = 0; i < texts.size(); ++i)
      ASSERT_EQ(hashes[i], strHash(texts[i])) << "count " << count << " text " << i;
  }
}

TEST(StrHash, StepRestartsFromTheBasisOnZero) {
  EXPECT_EQ(fnv1aStep(0, 0), fnv1aStep(0x811C9DC5u, 0));
  EXPECT_EQ(fnv1aStep(0, 0), 0x050C5D1Fu);
  EXPECT_EQ(fnv1aStep(1, 2), (1u ^ 2u) * 16777619u);
}

TEST(ParseTags, LongTagsAreShortenedAndCollected) {
  struct tCase {
    const char *in;
    const char *sLD;
    const char *sTag;
    int count;
  };
  const tCase cases[] = {
      {"Hi <Alias=Hero>!", "Hi <a>!", "<Alias=Hero>", 1},
      {"<GLOBAL=Gold> <relationship> <BaseName>", "<g> <r> <b>", "<GLOBAL=Gold><relationship><BaseName>", 3},
      // Markup that is not a long tag stays as text and is not counted.
      {"Line<br>break <font color='x'>", "Line<br>break <font color='x'>", "", 0},
      // A "<" never closed stays with what follows it.
      {"a < b and more", "a < b and more", "", 0},
      // A "<" directly before a tag stays as text; the tag is still recognised.
      {"x <<Alias=A> y", "x <<a> y", "<Alias=A>", 1},
      // Too short to hold a long prefix.
      {"<al> <alia>", "<al> <alia>", "", 0},
      {"<alias", "<alias", "", 0},
  };
  for (const tCase &c : cases) {
    QStringList tags;
    const rParse r = parseTags(QString::fromUtf8(c.in), &tags);
    EXPECT_EQ(r.sLD, QString::fromUtf8(c.sLD)) << c.in;
    EXPECT_EQ(r.sTag, QString::fromUtf8(c.sTag)) << c.in;
    EXPECT_EQ(r.sTagCount, c.count) << c.in;
    EXPECT_EQ(tags.size(), c.count) << c.in;
    EXPECT_EQ(tags.join(QString()), QString::fromUtf8(c.sTag)) << c.in;
    if (c.count > 0)
      EXPECT_EQ(r.sTagHash, strHash(QString::fromUtf8(c.sTag).toLower())) << c.in;
    else
      EXPECT_EQ(r.sTagHash, 0u) << c.in;
  }
}

TEST(ParseTags, OneWordTest) {
  struct tCase {
    QString in;
    bool oneWord;
  };
  const tCase cases[] = {
      {QStringLiteral("Sword"), true},
      {QStringLiteral("Ok"), true},
      {QStringLiteral("x-ray"), true},        // the hyphen is not punctuation
      {QStringLiteral("Hello\nWorld"), true}, // line breaks are not blanks
      {QStringLiteral("Écu"), true},
      {QStringLiteral("two words"), false},
      {QStringLiteral("Sword."), false}, // the full stop becomes a blank
      {QStringLiteral("don't"), false},
      {QStringLiteral("Sword2"), false},
      {QStringLiteral(" Sword"), false},
      {QStringLiteral("<Alias=Hero>"), false}, // "<a>" holds punctuation
      {QStringLiteral("a"), false},
      {QString(24, QLatin1Char('w')), true},
      {QString(25, QLatin1Char('w')), false},
  };
  for (const tCase &c : cases) {
    const rParse r = parseTags(c.in);
    EXPECT_EQ(r.sIsOneWord, c.oneWord) << c.in.toStdString();
  }
  EXPECT_EQ(parseTags(QStringLiteral("Sword!")).sOneWord, QStringLiteral("sword "));
  EXPECT_TRUE(parseTags(QString(30, QLatin1Char('w'))).sOneWord.isEmpty());
}

TEST(ReplacePunct, ExactlyCodes33To63ExceptTheHyphen) {
  QString all;
  for (char16_t c = 0; c < 400; ++c)
    all.append(QChar(c));
  const QString t = replacePunct(all);
  ASSERT_EQ(t.size(), all.size());
  int replaced = 0;
  for (char16_t c = 0; c < 400; ++c) {
    const bool punct = c >= 33 && c <= 63 && c != 45;
    EXPECT_EQ(t.at(c) == QLatin1Char(' ') && c != ' ', punct) << int(c);
    replaced += punct;
  }
  EXPECT_EQ(replaced, 30);
}

TEST(SplitWords, BlanksAndLineFeedsEndWordsShortWordsAreIgnored) {
  struct tCase {
    QString in;
    QStringList words;
  };
  const tCase cases[] = {
      {QStringLiteral("ab cd efg"), {QStringLiteral("efg")}},
      {QStringLiteral("The SWORD, the shield."),
       {QStringLiteral("the"), QStringLiteral("sword"), QStringLiteral("the"), QStringLiteral("shield")}},
      {QStringLiteral("one\ntwo"), {QStringLiteral("one"), QStringLiteral("two")}},
      {QStringLiteral("on\re"), {QStringLiteral("one")}},         // CR is dropped, not a break
      {QStringLiteral("tab\tbed"), {QStringLiteral("tab\tbed")}}, // a tab is part of the word
      {QStringLiteral("x-ray 42abc"), {QStringLiteral("x-ray"), QStringLiteral("abc")}},
      {QStringLiteral("état"), {QStringLiteral("état")}},
      {QString(), {}},
  };
  for (const tCase &c : cases) {
    tWordHashes h;
    splitWords(c.in, h);
    ASSERT_EQ(h.size(), c.words.size()) << c.in.toStdString();
    for (int i = 0; i < h.size(); ++i)
      EXPECT_EQ(h[i], strHash(c.words[i])) << c.in.toStdString() << " word " << i;
  }
}

TEST(SplitWords, AtMost31HashesDuplicatesIncluded) {
  QStringList words;
  for (int i = 0; i < 40; ++i)
    words << QStringLiteral("word%1x").arg(QChar(char16_t('a' + i % 26))) +
                 QString(i / 26 + 1, QLatin1Char('q'));
  tWordHashes h;
  splitWords(words.join(QLatin1Char(' ')), h);
  EXPECT_EQ(h.size(), 31);

  tWordHashes same;
  splitWords(QStringLiteral("echo echo echo"), same);
  EXPECT_EQ(same.size(), 3);

  // A list that already holds entries stops at the same total.
  tWordHashes prefilled;
  for (int i = 0; i < 29; ++i)
    prefilled.append(quint32(i));
  splitWords(QStringLiteral("alpha beta gamma delta"), prefilled);
  EXPECT_EQ(prefilled.size(), 31);
  EXPECT_EQ(prefilled[30], strHash(QStringLiteral("beta")));
}

namespace {
std::unique_ptr<tSkyStr> entry(const QString &s) {
  return tSkyStr::init(s, QString(), 0, 0, 0, {}, {}, nullptr, true);
}
} // namespace

TEST(CompareWords, ThresholdsAndEarlyOutcomes) {
  // One word: one shared gives 10, none 0.
  auto one = entry(QStringLiteral("Dragonborn"));
  EXPECT_EQ(compareWords(one.get(), entry(QStringLiteral("the dragonborn comes")).get()), 10);
  EXPECT_EQ(compareWords(one.get(), entry(QStringLiteral("the hero comes")).get()), 0);

  // No words at all: 2 at once.
  auto none = entry(QStringLiteral("a b"));
  ASSERT_TRUE(none->aWords().isEmpty());
  EXPECT_EQ(compareWords(none.get(), entry(QStringLiteral("anything")).get()), 2);

  // Four words, comparison text of 30 units: need 2, allowed round(30 / 1.5) = 20.
  auto four = entry(QStringLiteral("alpha bravo charlie deltaxxxxx"));
  ASSERT_EQ(four->aWords().size(), 4);
  ASSERT_EQ(four->sLD().size(), 30);
  EXPECT_EQ(compareWords(four.get(), entry(QStringLiteral("alpha charlie")).get()), 20);
  // Three unshared words reject before a second shared one can come.
  auto late = entry(QStringLiteral("bravo charlie deltaxxxxx alpha"));
  EXPECT_EQ(compareWords(late.get(), entry(QStringLiteral("alpha")).get()), 0);
  EXPECT_EQ(compareWords(late.get(), entry(QStringLiteral("alpha bravo")).get()), 20);
  // Six words need three; the misses in between do not reach four.
  auto six = entry(QStringLiteral("alpha bravo charlie delta echoo foxtrot"));
  ASSERT_EQ(six->aWords().size(), 6); // need 3
  EXPECT_EQ(compareWords(six.get(), entry(QStringLiteral("alpha bravo")).get()), 0);
  EXPECT_GT(compareWords(six.get(), entry(QStringLiteral("alpha bravo foxtrot")).get()), 0);

  // Three words need two; allowed grows with the text and stops at 25.
  auto three = entry(QStringLiteral("sun moon star"));
  EXPECT_EQ(compareWords(three.get(), entry(QStringLiteral("moon star")).get()), 9); // round(13 / 1.5)
  // One hit, two misses: the words run out without either outcome, which rejects.
  EXPECT_EQ(compareWords(three.get(), entry(QStringLiteral("moon")).get()), 0);
  auto longText = entry(QStringLiteral("sunshine moonlight starlight over the distant mountains tonight"));
  EXPECT_EQ(compareWords(longText.get(), longText.get()), 25);
}

TEST(CompareWords, DuplicateWordsCountTwice) {
  auto a = entry(QStringLiteral("echo echo other thing"));
  ASSERT_EQ(a->aWords().size(), 4);
  // need 2: "echo" twice already reaches it.
  EXPECT_GT(compareWords(a.get(), entry(QStringLiteral("echo")).get()), 0);
}

TEST(Levenshtein, SpecifiedCases) {
  EXPECT_EQ(levenshtein(QString(), QStringLiteral("abc")), 3);
  EXPECT_EQ(levenshtein(QStringLiteral("abc"), QString()), 3);
  EXPECT_EQ(levenshtein(QStringLiteral("abc"), QStringLiteral("ABC")), 3);
  EXPECT_EQ(levenshtein(QStringLiteral("sword"), QStringLiteral("swords")), 1);
  EXPECT_EQ(levenshtein(QStringLiteral("kitten"), QStringLiteral("sitting")), 3);
  EXPECT_EQ(levenshtein(QStringLiteral("flaw"), QStringLiteral("lawn")), 2);
}

TEST(Levenshtein, BoundedAgreesBelowTheLimitAndNeverUnderstatesAbove) {
  EXPECT_EQ(levenshteinBounded(u"kitten", u"sitting", 4), 3);
  EXPECT_GE(levenshteinBounded(u"kitten", u"sitting", 3), 3);
  EXPECT_GE(levenshteinBounded(u"a", u"abcdefgh", 5), 5); // length gap alone reaches the limit
  EXPECT_EQ(levenshteinBounded(u"", u"abc", 4), 3);
  EXPECT_EQ(levenshteinBounded(u"abc", u"", 4), 3);
  EXPECT_GE(levenshteinBounded(u"abc", u"abd", 0), 0);

  // Seeded property: texts over a small alphabet so distances fall on both sides of the limit,
  // lengths up to beyond the stack row.
  std::mt19937 rng(20240611);
  const char16_t alphabet[] = u"abcde ";
  auto randomText = [&](int maxLen) {
    std::uniform_int_distribution<int> len(0, maxLen);
    std::uniform_int_distribution<int> ch(0, 5);
    QString s;
    const int n = len(rng);
    for (int i = 0; i < n; ++i)
      s.append(QChar(alphabet[ch(rng)]));
    return s;
  };
  auto mutate = [&](QString s, int edits) {
    std::uniform_int_distribution<int> op(0, 2);
    std::uniform_int_distribution<int> ch(0, 5);
    for (int e = 0; e < edits; ++e) {
      const int pos = s.isEmpty() ? 0 : int(rng() % quint32(s.size()));
      switch (op(rng)) {
      case 0:
        s.insert(pos, QChar(alphabet[ch(rng)]));
        break;
      case 1:
        if (!s.isEmpty())
          s.remove(pos, 1);
        break;
      default:
        if (!s.isEmpty())
          s[pos] = QChar(alphabet[ch(rng)]);
      }
    }
    return s;
  };
  int below = 0;
  int atOrAbove = 0;
  for (int iter = 0; iter < 4000; ++iter) {
    const QString a = randomText(iter % 10 == 0 ? 400 : 60);
    const QString b = (iter % 3 == 0) ? randomText(60) : mutate(a, int(rng() % 30));
    const int limit = 1 + int(rng() % 30);
    const int d = levenshtein(a, b);
    const int bounded = levenshteinBounded(a, b, limit);
    if (d < limit) {
      ++below;
      ASSERT_EQ(bounded, d) << a.toStdString() << " | " << b.toStdString() << " limit " << limit;
    } else {
      ++atOrAbove;
      ASSERT_GE(bounded, limit) << a.toStdString() << " | " << b.toStdString() << " limit " << limit;
    }
  }
  // The property is only shown if both sides were exercised.
  EXPECT_GT(below, 500);
  EXPECT_GT(atOrAbove, 500);
}

TEST(SplitWords, WordHashIsTheHashOfTheUnitWiseLowerCase) {
  // Hashing lower-cases in place without a copy; it must agree with ansiLowerCase for every
  // unit, including those whose full mapping would change the length (U+0130).
  QString every;
  for (char32_t u = 0x80; u < 0x10000; ++u)
    if (!QChar::isSurrogate(u))
      every.append(QChar(char16_t(u)));
  for (qsizetype i = 0; i < every.size(); i += 100) {
    const QString word = every.mid(i, 100);
    tWordHashes h;
    addWordHash(word, h);
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0], strHash(ansiLowerCase(word))) << i;
  }
  tWordHashes dotted;
  splitWords(QString(QChar(0x130)) + QStringLiteral("STANBUL"), dotted);
  ASSERT_EQ(dotted.size(), 1);
  EXPECT_EQ(dotted[0], strHash(QStringLiteral("istanbul")));
}

TEST(SplitWords, ALetterOutsideTheBasicPlaneHashesAsItsLowerCase) {
  // One word in capitals and in small letters of a script written with surrogate pairs.
  const QString upper = QString::fromUtf8("\U00010400\U00010401\U00010402 x");
  const QString lower = QString::fromUtf8("\U00010428\U00010429\U0001042A x");
  tWordHashes a, b;
  splitWords(upper, a);
  splitWords(lower, b);
  ASSERT_EQ(a.size(), 1);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[0], strHash(ansiLowerCase(upper).left(6)));
}
