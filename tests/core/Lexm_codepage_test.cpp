#include "core/Lexm_codepage.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <random>

namespace {

const QStringList table = {
    QStringLiteral("english=1252"), QStringLiteral("polish=1250"),   QStringLiteral("russian=1251"),
    QStringLiteral("greek=1253"),   QStringLiteral("turkish=1254"),  QStringLiteral("japanese=932"),
    QStringLiteral("chinese=936"),  QStringLiteral("thai=  utf8  "), QStringLiteral("korean=abc"),
};

QByteArray hex(const char *h) {
  return QByteArray::fromHex(h);
}

} // namespace

TEST(Codepage, ChoiceByLanguageInTheName) {
  struct tCase {
    const char *name;
    quint16 c;
    const char *s;
    bool utf8;
  };
  const tCase cases[] = {
      {"_russian", 1251, "1251", false},
      {"/games/Data/Strings/Skyrim_Russian.STRINGS", 1251, "1251", false},
      {"Dawnguard_Polish.dlstrings", 1250, "1250", false},
      {"_japanese", 932, "932", false},
      {"_greek", 1253, "1253", false},
      {"_turkish", 1254, "1254", false},
      {"_klingon", 1252, "1252", false},        // not in the table
      {"_chinese", 1252, "1252", false},        // 936 is not supported
      {"_korean", 1252, "1252", false},         // not a number
      {"_thai", 0, "Utf8", true},               // blanks around "utf8"
      {"russian.strings", 1252, "1252", false}, // no "_" before the language
  };
  for (const tCase &k : cases) {
    const rCodepage c = getCodepage(QString::fromUtf8(k.name), table, false);
    EXPECT_EQ(c.c, k.c) << k.name;
    EXPECT_EQ(c.s, QString::fromUtf8(k.s)) << k.name;
    EXPECT_EQ(c.isUtf8, k.utf8) << k.name;
  }
  EXPECT_EQ(getCodepage(QStringLiteral("_japanese"), table, false).f, &writeString932);
  EXPECT_EQ(getCodepage(QStringLiteral("_japanese"), table, false).fb, &writeBuffer932);
}

TEST(Codepage, ForceUtf8AndNumericUtf8) {
  const rCodepage forced = getCodepage(QStringLiteral("_russian"), table, true);
  EXPECT_TRUE(forced.isUtf8);
  EXPECT_EQ(forced.c, 0);
  EXPECT_EQ(forced.f, &writeStringUtf8);
  EXPECT_TRUE(codepageByNumber(65001).isUtf8);
  EXPECT_EQ(getCodepage(QStringLiteral("_x"), {QStringLiteral("x=65001")}, false).s, QStringLiteral("Utf8"));
}

TEST(Codepage, TheLanguageAfterTheLastUnderscoreIsMatchedWhole) {
  // "_po" occurs in "_polish", but only a whole language name matches, wherever its line is.
  const QStringList shortFirst = {QStringLiteral("po=1251"), QStringLiteral("polish=1250")};
  struct tCase {
    const QStringList *langs;
    const char *name;
    quint16 c;
  };
  const tCase cases[] = {
      {&shortFirst, "_polish", 1250},
      {&shortFirst, "Mod_PO.strings", 1251},
      // The language is the last part, where the program writes it, whatever the add-on says.
      {&table, "MyMod_english_russian.STRINGS", 1251},
      {&table, "Voices_German_russian.dlstrings", 1251},
      {&table, "Mod_Polish_Fix_greek.strings", 1253},
      {&table, "Mod_Polish_Fix.strings", 1252},        // "fix" is no language
      {&table, "Lanterns of Hale v8.1_Russian", 1251}, // a dot in the add-on's name
      {&table, "mymod_russian.v2.strings", 1251},
      {&table, "mymod_russianx.strings", 1252}, // no partial match
      // A folder named after another language does not decide the file's code page.
      {&table, "/home/u/mods_polish/Addon_Russian.strings", 1251},
      {&table, "C:\\mods_polish\\Addon_english.strings", 1252},
      {&table, "/x_russian/readme", 1252},
  };
  for (const tCase &k : cases)
    EXPECT_EQ(getCodepage(QString::fromUtf8(k.name), *k.langs, false).c, k.c) << k.name;
  EXPECT_EQ(languageOfName(QStringLiteral("/a_b/Lanterns v8.1_English.STRINGS")), QStringLiteral("english"));
  EXPECT_EQ(languageOfName(QStringLiteral("noLanguage.strings")), QString());

  // A line without "=" or with an empty key matches nothing.
  const QStringList broken = {QStringLiteral("garbage"), QStringLiteral("=1251"), QStringLiteral("de=1250")};
  EXPECT_EQ(getCodepage(QStringLiteral("a_de"), broken, false).c, 1250);
  EXPECT_EQ(getCodepage(QStringLiteral("a_fr"), broken, false).c, 1252);
  EXPECT_EQ(getCodepage(QStringLiteral("a_"), broken, false).c, 1252);
  EXPECT_EQ(getCodepage(QStringLiteral("a_fr"), {}, false).c, 1252);
}

TEST(Codepage, CharactersThePageCannotHoldAreCounted) {
  const rCodepage cyrillic = codepageByNumber(1251);
  const quint64 before = unmappedCharacters(cyrillic);
  QByteArray out;
  // Three characters 1251 lacks (one of them outside the BMP) and two it has.
  writeString1251(QStringLiteral("Меч €") + QString::fromUtf16(u"\u00e9\u4e2d") +
                      QString::fromUcs4(U"\U0001F600"),
                  out, false);
  EXPECT_EQ(unmappedCharacters(cyrillic) - before, 3u);
  EXPECT_EQ(out, QByteArray("\xcc\xe5\xf7 \x88??") + QByteArray("?", 1) + QByteArray(1, '\0'));
  // Another page's converter keeps its own count; UTF-8 holds everything.
  const quint64 western = unmappedCharacters(codepageByNumber(1252));
  writeString1252(QStringLiteral("Меч"), out, false);
  EXPECT_EQ(unmappedCharacters(codepageByNumber(1252)) - western, 3u);
  EXPECT_EQ(unmappedCharacters(cyrillic) - before, 3u);
  writeStringUtf8(QStringLiteral("Меч"), out, false);
  EXPECT_EQ(unmappedCharacters(codepageByNumber(65001)), 0u);
}

// The notice of replaced characters counts the "?" the file holds. Default-ignorable
// characters (zero-width space, word joiner, BOM, variation selectors) are dropped by the
// encoder, as in every file written so far: they are neither written nor counted. A field cut
// to its limit counts only the "?" it keeps, though its text is encoded twice to find the cut.
TEST(Codepage, TheReplacedCountIsTheNumberOfQuestionMarksWritten) {
  struct tCase {
    const char *what;
    int page;
    QString text;
    QByteArray bytes;
    quint64 replaced;
  };
  const QString zwsp = QString(QChar(0x200B));
  const QString joiner = QString(QChar(0x2060));
  const QString longLatin(70000, u'a');
  const tCase cases[] = {
      {"cyrillic and a zero-width space into 1252", 1252, QStringLiteral("Привет") + zwsp, "??????", 6},
      {"a word joiner between latin letters", 1252, u'a' + joiner + u'b', "ab", 0},
      {"a zero-width space the page would drop anyway", 1251, QStringLiteral("Ж") + zwsp, hex("C6"), 0},
      {"a BOM and a variation selector", 1250, QChar(0xFEFF) + QStringLiteral("x") + QChar(0xFE0F), "x", 0},
      {"a source question mark is no substitute", 1252, QStringLiteral("?Ж?"), "???", 1},
      {"a character outside the BMP is one", 1253, QString::fromUcs4(U"\U0001F600") + zwsp, "?", 1},
      {"a lone surrogate is one", 1254, QString(QChar(0xD800)) + u'x', "?x", 1},
      {"932: zero-width space and a letter it lacks", 932, zwsp + QStringLiteral("Ж€"), hex("8447") + "?", 1},
      {"a soft hyphen the page holds", 1252, QString(QChar(0x00AD)), hex("AD"), 0},
  };
  for (const tCase &k : cases) {
    const rCodepage c = codepageByNumber(k.page);
    for (const bool field : {false, true}) {
      const quint64 before = unmappedCharacters(c);
      QByteArray out;
      if (field)
        c.fb(k.text, out);
      else
        c.f(k.text, out, false);
      EXPECT_EQ(out, k.bytes + QByteArray(1, '\0')) << k.what << (field ? " (field)" : "");
      EXPECT_EQ(unmappedCharacters(c) - before, k.replaced) << k.what << (field ? " (field)" : "");
      EXPECT_EQ(quint64(out.count('?')) - quint64(k.text.count(u'?')), k.replaced) << k.what;
    }
  }

  // A field over its limit: the substitute kept counts once, the one cut off not at all.
  const rCodepage western = codepageByNumber(1252);
  for (const auto &[text, replaced] :
       {std::pair{QStringLiteral("Ж") + longLatin, 1u}, std::pair{longLatin + QStringLiteral("Ж"), 0u},
        std::pair{QStringLiteral("Ж") + zwsp + longLatin + QStringLiteral("ЖЖ"), 1u}}) {
    const quint64 before = unmappedCharacters(western);
    QByteArray field;
    ASSERT_EQ(western.fb(text, field), qint32(maxFieldBytes));
    EXPECT_EQ(unmappedCharacters(western) - before, quint64(replaced)) << text.left(3).toStdString();
    EXPECT_EQ(quint64(field.count('?')), quint64(replaced));
  }
}

TEST(Codepage, KnownEncodings) {
  struct tCase {
    int page;
    const char16_t *text;
    const char *bytes;
  };
  const tCase cases[] = {
      {1251, u"Ж", "C6"},
      {932, u"日本", "93FA967B"},
      {1250, u"ő", "F5"},
      {1253, u"Ω", "D9"},
      {1254, u"ş", "FE"},
      {1252, u"€é", "80E9"},
      {65001, u"é日", "C3A9E697A5"},
      {932, u"ｱA", "B141"}, // half-width katakana is one byte
  };
  for (const tCase &k : cases) {
    const rCodepage c = codepageByNumber(k.page);
    const QString text = QString::fromUtf16(k.text);
    EXPECT_EQ(encodeText(text, c), hex(k.bytes)) << k.page;
    QString back;
    decodeBytes(hex(k.bytes), c, back);
    EXPECT_EQ(back, text) << k.page;
  }
}

TEST(Codepage, EverySingleBytePageRoundTripsEveryDefinedByte) {
  for (int page : {1250, 1251, 1252, 1253, 1254}) {
    const rCodepage c = codepageByNumber(page);
    QByteArray all;
    for (int b = 1; b < 256; ++b)
      all.append(char(b));
    const QString decoded = decodeBytes(all.constData(), all.size(), c);
    ASSERT_EQ(decoded.size(), all.size()) << page;
    for (int i = 0; i < all.size(); ++i) {
      const QChar u = decoded.at(i);
      if (u.unicode() == 0xFFFD) {
        // ICU's 1253 leaves 0xD2 and 0xFF undefined; every other page defines every byte.
        EXPECT_EQ(page, 1253) << i + 1;
        continue;
      }
      EXPECT_EQ(encodeText(QString(u), c), all.mid(i, 1)) << page << " byte " << i + 1;
    }
  }
}

TEST(Codepage, SingleBytePagesDecodeAsIcuAtEveryLengthAndAlignment) {
  // Long texts are decoded sixteen bytes at a time where a block has no byte above 127, and
  // through the table where it has; every length around the block edges, with high bytes
  // everywhere, nowhere or in a few blocks only, must still give exactly what ICU gives.
  std::mt19937 rng(5);
  for (int page : {1250, 1251, 1252, 1253, 1254}) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter *icu = ucnv_open(("windows-" + QByteArray::number(page)).constData(), &err);
    ASSERT_TRUE(U_SUCCESS(err)) << page;
    const rCodepage c = codepageByNumber(page);
    const tTextDecoder decoder(c);
    for (int len = 0; len <= 70; ++len) {
      for (int round = 0; round < 5; ++round) {
        QByteArray bytes(len, '\0');
        // Round 4: accented letters (160-255) beside quotes and dashes (128-159), several in
        // one block, which a Western page patches after widening.
        for (char &b : bytes)
          b = char(round == 0                      ? 32 + rng() % 95
                   : round == 1 && rng() % 24 != 0 ? 32 + rng() % 95
                   : round == 4                    ? (rng() % 3 == 0 ? 128 + rng() % 32 : 32 + rng() % 224)
                                                   : 1 + rng() % 255);
        std::vector<UChar> expected(size_t(len) + 1);
        err = U_ZERO_ERROR;
        const int32_t n =
            ucnv_toUChars(icu, expected.data(), int32_t(expected.size()), bytes.constData(), len, &err);
        ASSERT_TRUE(U_SUCCESS(err));
        const QString want = QString::fromUtf16(reinterpret_cast<const char16_t *>(expected.data()), n);
        EXPECT_EQ(decoder.decode(bytes.constData(), len), want) << page << " length " << len;
        EXPECT_EQ(decodeBytes(bytes.constData(), len, c), want) << page << " length " << len;
        std::vector<char16_t> into(size_t(len) + 1, u'#');
        ASSERT_TRUE(decoder.decodeSingleByteInto(bytes.constData(), len, into.data()));
        EXPECT_EQ(QStringView(into.data(), len), want) << page << " length " << len;
        EXPECT_EQ(into[size_t(len)], u'#') << page << " length " << len;
      }
    }
    ucnv_close(icu);
  }
}

TEST(Codepage, Page932RoundTripsMixedText) {
  const rCodepage c = codepageByNumber(932);
  const QString text = QStringLiteral("ドラゴンボーン: Dovahkiin ｶﾀｶﾅ ～ №");
  const QByteArray bytes = encodeText(text, c);
  EXPECT_FALSE(bytes.contains('?'));
  EXPECT_EQ(decodeBytes(bytes.constData(), bytes.size(), c), text);
}

TEST(Codepage, UnmappableCharactersBecomeQuestionMarks) {
  const QString text = QString::fromUtf16(u"aЖ日😀b");
  EXPECT_EQ(encodeText(text, codepageByNumber(1252)), QByteArray("a???b"));
  EXPECT_EQ(encodeText(QString::fromUtf16(u"aé"), codepageByNumber(932)), QByteArray("a?"));
  EXPECT_EQ(encodeText(QString::fromUtf16(u"ü😀"), codepageByNumber(932)), QByteArray("??"));
  // A lone surrogate must not leak a control byte either.
  QString lone = QStringLiteral("x");
  lone.append(QChar(0xD800));
  EXPECT_EQ(encodeText(lone, codepageByNumber(1251)), QByteArray("x?"));
  EXPECT_EQ(encodeText(lone, codepageByNumber(65001)), QByteArray("x?"));
}

TEST(Codepage, DecodingIsRepeatableOnOneCachedConverter) {
  // A converter left in a half-read state by a truncated double-byte text must not leak
  // into the next text.
  const rCodepage c = codepageByNumber(932);
  EXPECT_EQ(decodeBytes("\x93", 1, c).size(), 1);
  EXPECT_EQ(decodeBytes("\x93\xFA", 2, c), QString::fromUtf16(u"日"));
  EXPECT_EQ(decodeBytes("", 0, c), QString());
  EXPECT_EQ(decodeBytes("\xD2", 1, codepageByNumber(1253)), QString(QChar(0xFFFD)));
}

TEST(CodepageWriters, StreamWriterBytes) {
  struct tCase {
    tWriteStringCodepage f;
    const char16_t *text;
    bool header;
    const char *bytes;
  };
  const tCase cases[] = {
      {writeString1252, u"", true, "0100000000"},
      {writeString1252, u"", false, "00"},
      {writeString1252, u"abc", false, "61626300"},
      {writeString1251, u"Жа", true, "03000000C6E000"},
      {writeString932, u"日本", true, "0500000093FA967B00"},
      {writeStringUtf8, u"é", true, "03000000C3A900"},
      {writeString1250, u"ő", false, "F500"},
      {writeString1253, u"Ω", false, "D900"},
      {writeString1254, u"ş", false, "FE00"},
  };
  for (const tCase &k : cases) {
    QByteArray stream("pre");
    const qint32 n = k.f(QString::fromUtf16(k.text), stream, k.header);
    const QByteArray expected = hex(k.bytes);
    EXPECT_EQ(stream, QByteArray("pre") + expected) << k.bytes;
    EXPECT_EQ(n, expected.size()) << k.bytes;
  }
}

TEST(CodepageWriters, StreamWriterNeverCutsALongText) {
  const QString text(70000, u'x');
  QByteArray stream;
  EXPECT_EQ(writeString1252(text, stream, true), 4 + 70001);
  ASSERT_EQ(stream.size(), 4 + 70001);
  EXPECT_EQ(stream.left(4), hex("71110100")); // 70001 little-endian
  EXPECT_EQ(stream.back(), '\0');
}

TEST(CodepageWriters, BufferWriterBytes) {
  for (tWriteBufferCodepage fb : {writeBuffer932, writeBuffer1250, writeBuffer1251, writeBuffer1252,
                                  writeBuffer1253, writeBuffer1254, writeBufferUtf8}) {
    QByteArray b("old content");
    EXPECT_EQ(fb(QStringLiteral("abc"), b), 4);
    EXPECT_EQ(b, hex("61626300"));
  }
  QByteArray b;
  EXPECT_EQ(writeBuffer932(QString::fromUtf16(u"日本"), b), 5);
  EXPECT_EQ(b, hex("93FA967B00"));
  EXPECT_EQ(writeBuffer1252(QString(), b), 1);
  EXPECT_EQ(b, hex("00"));
}

TEST(CodepageWriters, BufferWriterCutKeepsWholeCharactersAndTheNul) {
  struct tCase {
    tWriteBufferCodepage fb;
    QString text;
    qsizetype expectedSize; // bytes including the NUL
  };
  // 32767 two-byte characters are 65534 bytes: they fit with the NUL; one more does not.
  const tCase cases[] = {
      {writeBuffer1252, QString(70000, u'a'), 65535},
      {writeBuffer1252, QString(65534, u'a'), 65535},
      {writeBufferUtf8, QString(40000, QChar(0xE9)), 32767 * 2 + 1},
      {writeBufferUtf8, QStringLiteral("a") + QString(40000, QChar(0xE9)), 1 + 32766 * 2 + 1},
      {writeBuffer932, QStringLiteral("a") + QString(40000, QChar(0x65E5)), 1 + 32766 * 2 + 1},
      {writeBuffer932, QString(40000, QChar(0x65E5)), 32767 * 2 + 1},
  };
  for (const tCase &k : cases) {
    QByteArray b;
    const qint32 n = k.fb(k.text, b);
    EXPECT_EQ(n, k.expectedSize);
    ASSERT_EQ(b.size(), k.expectedSize);
    EXPECT_LE(b.size(), maxFieldBytes);
    EXPECT_EQ(b.back(), '\0');
    // What is left decodes without a broken character at the end.
    const rCodepage c = codepageByNumber(k.fb == writeBuffer932    ? 932
                                         : k.fb == writeBufferUtf8 ? 65001
                                                                   : 1252);
    const QString back = decodeBytes(b.constData(), b.size() - 1, c);
    EXPECT_TRUE(k.text.startsWith(back));
    EXPECT_FALSE(back.contains(QChar(0xFFFD)));
  }
}
