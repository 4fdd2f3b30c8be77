// The Papyrus highlighter's scanner: the keyword table and its perfect hash, the token rules
// and the ranges carried over line ends.
#include "papyrus/Lexm_papyrusScanner.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Maps a token kind to the short label used in the expected strings. The array is indexed by the
// enum value, so its order must follow TtkTokenKind and k must be below 12.
const char *kindName(TtkTokenKind k) {
  static const char *names[] = {"C2", "C3", "Id", "Key", "Null", "Pap", "Sp", "Str", "Unk", "w0", "w2", "w3"};
  return names[k];
}

// "kind'text'" per token, blank-separated, then "->" and the range at the end.
std::string scan(const QString &line, TRangeState range = rsUnKnown) {
  std::vector<tPexToken> tokens;
  // The range passed in is the state the previous line ended in. The returned state is what the
  // next line must start with.
  const TRangeState out = pexScanLine(line.constData(), int(line.size()), range, tokens);
  std::string r;
  int covered = 0;
  for (const tPexToken &t : tokens) {
    // Tokens must tile the line with no gap or overlap. For "ty None" that is 0..2, 2..3 and 3..7,
    // so covered ends at 7, the line's size, as checked after the loop.
    EXPECT_EQ(t.start, covered);
    covered += t.length;
    r += std::string(kindName(t.kind)) + "'" + line.mid(t.start, t.length).toStdString() + "' ";
  }
  EXPECT_EQ(covered, line.size());
  return r + "->" + std::to_string(int(out));
}

TEST(PapyrusScanner, KeywordTable) {
  // Adding or removing a keyword changes this count and the length of the joined list checked
  // below.
  ASSERT_EQ(keyWordCount(), 816);
  QSet<QString> seen;
  QSet<unsigned> hashes;
  for (int i = 0; i < keyWordCount(); ++i) {
    const tPexKeyword &kw = KeyWords()[i];
    const QString lower = QString::fromLatin1(kw.lower);
    EXPECT_EQ(lower, QString::fromLatin1(kw.display).toLower());
    // A strictly ascending order by the lower-case form also rules out duplicates; the set check
    // below reports the offending word by name.
    if (i > 0)
      EXPECT_LT(QString::fromLatin1(KeyWords()[i - 1].lower), lower);
    EXPECT_FALSE(seen.contains(lower)) << kw.lower;
    seen.insert(lower);
    int n = 0;
    // The out-count n must equal the word's length, so digits, underscores and letters inside a
    // keyword are all consumed by the hash.
    const unsigned h = HashIdent(lower.constData(), 0, int(lower.size()), n);
    EXPECT_EQ(n, lower.size());
    EXPECT_FALSE(hashes.contains(h)) << kw.lower;
    hashes.insert(h);
    // No two keywords share a hash and KeyIndices maps each hash back to its table index, so a
    // look-up needs one probe.
    EXPECT_EQ(KeyIndices()[h], i);
  }
  // The list is comma-joined in table order and in display case, as the expected prefix shows.
  const QString list = GetKeyWords(3);
  EXPECT_EQ(list.size(), 11668);
  EXPECT_TRUE(list.startsWith(QStringLiteral("abs,acos,Action,Activate,Activator,")));
}

TEST(PapyrusScanner, HashIsTheDocumentedOne) {
  // h = h * 527 + unit over the lower-cased units, 32-bit wrapping, mod 31751.
  const QString word = QStringLiteral("OnInit_2x");
  // quint32 makes the reference computation wrap exactly as the scanner's 32-bit hash does.
  quint32 h = 0;
  for (QChar c : word.toLower())
    h = h * 527u + c.unicode();
  int n = 0;
  EXPECT_EQ(HashIdent(word.constData(), 0, int(word.size()), n), h % 31751u);
  EXPECT_EQ(n, word.size());
  // "ty" hashes like "None" but is no keyword.
  const QString ty = QStringLiteral("ty"), none = QStringLiteral("none");
  EXPECT_EQ(HashIdent(ty.constData(), 0, 2, n), HashIdent(none.constData(), 0, 4, n));
  // Because hashes collide, a keyword match needs more than the hash: "ty" lands on the slot of
  // "none" yet stays an identifier.
  EXPECT_EQ(IdentTokenKind(ty.constData(), 0, 2, n), tkIdentifier);
  EXPECT_EQ(IdentTokenKind(none.constData(), 0, 4, n), tkKey);
}

TEST(PapyrusScanner, Tokens) {
  struct Case {
    const char *line;
    TRangeState range;
    const char *tokens;
  };
  // A digit cannot start an identifier, so "2x" yields Unk'2' then Id'x'. "{" opens a comment
  // carried to the next line as state 1, while "[" comments close at the first "]" on the same
  // line. An escaped quote does not end a string, and an empty line inside a string keeps state 3.
  const Case cases[] = {
      {"OnInit oninit ONINIT OnInitX", rsUnKnown,
       "w3'OnInit' Sp' ' w3'oninit' Sp' ' w3'ONINIT' Sp' ' Id'OnInitX' ->0"},
      {"IsStartin IsStarting", rsUnKnown, "Pap'IsStartin' Sp' ' Pap'IsStarting' ->0"},
      {"ty None", rsUnKnown, "Id'ty' Sp' ' Key'None' ->0"},
      {"x2 2x _a", rsUnKnown, "Id'x2' Sp' ' Unk'2' Id'x' Sp' ' Id'_a' ->0"},
      {"a {doc", rsUnKnown, "Id'a' Sp' ' C2'{' C2'doc' ->1"},
      {"more} b", rsBracket2Comment, "C2'more}' Sp' ' Id'b' ->0"},
      {"x[y] ]", rsUnKnown, "Id'x' C3'[' C3'y]' Sp' ' Unk']' ->0"},
      {"\"a\\\" b", rsUnKnown, "Str'\"' Str'a\\\"' Sp' ' Id'b' ->0"},
      {"\"open", rsUnKnown, "Str'\"' Str'open' ->3"},
      {"still\" x", rsString, "Str'still\"' Sp' ' Id'x' ->0"},
      {"", rsString, "->3"},
      {"\t\t::temp0 = 1.5", rsUnKnown,
       "Sp'\t\t' Unk':' Unk':' Id'temp0' Sp' ' Unk'=' Sp' ' Unk'1' Unk'.' Unk'5' ->0"},
      {"[-]vars", rsUnKnown, "C3'[' C3'-]' Key'vars' ->0"},
      {"\u00e9t\u00e9", rsUnKnown, "Unk'\u00e9' Id't' Unk'\u00e9' ->0"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(scan(QString::fromUtf8(c.line), c.range), c.tokens) << c.line;
}

TEST(PapyrusScanner, LineEndsAndNulInsideARange) {
  // The CR LF pair inside the brace comment becomes one Sp token and the comment goes on after it.
  // The NUL gets its own Null token, and the closing "}" ends the range before "c".
  const QString withBreaks = QStringLiteral("{a\r\nb}\nc") + QChar(0) + QStringLiteral("d");
  EXPECT_EQ(scan(withBreaks),
            "C2'{' C2'a' Sp'\r\n' C2'b}' Sp'\n' Id'c' Null'" + std::string(1, '\0') + "' Id'd' ->0");
}

TEST(PapyrusScanner, AttributesAndQueries) {
  const tPexAttribute *a = pexAttributes();
  EXPECT_STREQ(a[3].displayName, "Reserved Word");
  EXPECT_EQ(a[3].colorBgr, 0x800000);
  EXPECT_TRUE(a[9].bold);
  // Unknown tokens share the identifier attribute, while Null has none (-1).
  EXPECT_EQ(GetTokenAttribute(tkUnknown), GetTokenAttribute(tkIdentifier));
  EXPECT_EQ(GetTokenAttribute(tkNull), -1);
  EXPECT_STREQ(a[GetTokenAttribute(tkword3)].storageName, "word3");
  EXPECT_STREQ(a[GetDefaultAttribute(1)].storageName, "Identifier");
  EXPECT_STREQ(a[GetDefaultAttribute(2)].storageName, "ReservedWord");
  EXPECT_STREQ(a[GetDefaultAttribute(3)].storageName, "String");
  EXPECT_STREQ(a[GetDefaultAttribute(4)].storageName, "Space");
  // Only default kinds 1 to 4 have an attribute; 0 and 5 answer -1.
  EXPECT_EQ(GetDefaultAttribute(0), -1);
  EXPECT_EQ(GetDefaultAttribute(5), -1);
  EXPECT_EQ(pexLanguageName(), QStringLiteral("pex"));
  EXPECT_EQ(pexSampleSource(), QStringLiteral("{highlighter}"));
  // The default filter does not count as stored, while an explicit pex filter text does.
  EXPECT_FALSE(pexIsFilterStored(pexDefaultFilter()));
  EXPECT_TRUE(pexIsFilterStored(QStringLiteral("Scripts (*.pex)|*.pex")));
}

} // namespace
