// What the script's strings may cost in the header and the listing: a long name or string is
// shown shortened, a long list of call arguments or parameters stops within one line, the
// header and the listing stop within a room proportional to the file with a line saying so,
// and the look-up of a local's type answers as the search of the locals did. The script's own
// texts and its write-back stay whole.
#include "Lexm_pexTestSupport.h"

#include "papyrus/Lexm_pexListing.h"
#include "papyrus/Lexm_pexWrite.h"
#include "support/Lexm_testFiles.h"
#include "support/Lexm_testPaths.h"

#include <QDir>

namespace {

using V = tPexValueDef;

const QString ellipsis = QString(QChar(0x2026));
const QString cutLine = QStringLiteral("(cut here)");

class PexListingRoom : public PexTest {
protected:
  QStringList listing() { return checkedListing(sc); }
  static qsizetype chars(const QStringList &lines) {
    qsizetype n = 0;
    for (const QString &l : lines)
      n += l.size();
    return n;
  }
  // The room the listing's documentation promises for a file of size bytes, in characters.
  static qsizetype room(qsizetype size) { return 1000 * 1000 + 16 * size; }
};

// A text of n characters from a repeating alphabet.
QByteArray longText(int n) {
  QByteArray t;
  for (int i = 0; i < n; ++i)
    t += char('a' + i % 26);
  return t;
}

TEST_F(PexListingRoom, ShownTextIsCutPastItsLength) {
  const QString at = QString::fromUtf8(longText(int(pexShownTextMax)));
  struct Case {
    QString text, shown;
  };
  const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
  const QString beforePair = at.left(pexShownTextMax - 1);
  const std::vector<Case> cases = {
      {QString(), QString()},
      {at, at},                                   // at the length: whole
      {at + u'x', at + ellipsis},                 // one past: cut
      {beforePair + pair, beforePair + ellipsis}, // the pair would be split: it goes whole
      {beforePair + u'x' + pair, at.left(pexShownTextMax - 1) + u'x' + ellipsis},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(pexShownText(cases[i].text), cases[i].shown) << i;
}

// Every place a string of the table reaches a line shows it shortened; the table keeps it
// whole and an untouched script still writes back byte for byte.
TEST_F(PexListingRoom, LongNamesAndStringsAreShownShortened) {
  const QByteArray lng = longText(3000);
  const QString shown = pexShownText(QString::fromLatin1(lng));
  ASSERT_EQ(shown.size(), pexShownTextMax + 1);
  tPexBuilder b;
  b.source = lng;
  b.userFlags = {{lng, 1}};
  tPexObjectDef o;
  o.name = lng;
  o.doc = lng;
  o.vars = {{lng, "String", 0, V::str(lng)}};
  tPexFuncDef f;
  f.name = "F";
  f.locals = {{"::temp0", lng}};
  f.code = {{15, {V::id("::temp0"), V::str(lng), V::id(lng)}}, {14, {V::id("::temp0"), V::id("a")}}};
  o.states.push_back({"", {f}});
  b.objects.push_back(o);
  const QByteArray file = b.build();
  ASSERT_TRUE(parse(file));
  ASSERT_TRUE(sc.bodyComplete);
  EXPECT_TRUE(sc.pexFeedback.header.contains(QStringLiteral("Script: ") + shown));
  EXPECT_TRUE(sc.pexFeedback.header.contains(QStringLiteral("\t") + shown + QStringLiteral(" 1")));
  const QStringList lines = listing();
  for (const QString &line : {QStringLiteral("objectName %1 extends Quest").arg(shown), u'{' + shown + u'}',
                              QStringLiteral("\t00 String ") + shown + QStringLiteral(" = \"") + shown + u'"',
                              QStringLiteral("\t\tlocal.") + shown + QStringLiteral(" ::temp0"),
                              QStringLiteral("\t\t::temp0 = \"") + shown + QStringLiteral("\" == ") + shown,
                              QStringLiteral("\t\t::temp0 = a as ") + shown})
    EXPECT_TRUE(lines.contains(line)) << line.left(80).toStdString();
  for (const QString &line : lines)
    EXPECT_LE(line.size(), 3 * (pexShownTextMax + 1) + 20);

  EXPECT_TRUE(entry(QString::fromLatin1(lng)).s.size() == lng.size());
  EXPECT_EQ(pexBuildFile(sc, tPexTexts(sc.pexStringTable.size()), nullptr), file);
}

// One call of many arguments and one function of many parameters stay one line each, whose
// list stops with "…" near the length of a line.
TEST_F(PexListingRoom, LongListsStopWithinALine) {
  const QByteArray lng = longText(2000);
  tPexFuncDef f;
  f.name = "F";
  for (int i = 0; i < 2000; ++i)
    f.params.push_back({"p", lng});
  f.code = {methodCall("Trace", "Debug", std::vector<V>(2000, V::str(lng)))};
  ASSERT_TRUE(parse(scriptWith({f}).build()));
  const QStringList lines = listing();
  int checked = 0;
  for (const QString &line : lines) {
    if (!line.contains(QStringLiteral(" function F(")) && !line.contains(QStringLiteral("Debug.Trace(")))
      continue;
    ++checked;
    EXPECT_TRUE(line.contains(ellipsis + u')')) << line.left(80).toStdString();
    EXPECT_LE(line.size(), pexShownLineMax + pexShownTextMax + 40);
  }
  EXPECT_EQ(checked, 2);
}

// Flags naming one long string: the header stops with the cut line within its room, and the
// body is read on as before.
TEST_F(PexListingRoom, HeaderStopsWithinItsRoom) {
  tPexBuilder b;
  const QByteArray lng = longText(600);
  for (int i = 0; i < 65535; ++i)
    b.userFlags.push_back({lng, 1});
  b.objects.push_back(tPexObjectDef());
  const QByteArray file = b.build();
  ASSERT_TRUE(parse(file));
  EXPECT_TRUE(sc.bodyComplete);
  const QStringList &header = sc.pexFeedback.header;
  EXPECT_EQ(header.count(cutLine), 1);
  EXPECT_EQ(header.last(), cutLine);
  EXPECT_LE(chars(header), room(file.size()) / 4);
  const QStringList lines = listing();
  EXPECT_EQ(lines.count(cutLine), 1);
  EXPECT_TRUE(lines.contains(QStringLiteral("objectName MyScript extends Quest")));
}

// Compares of one long string, more than the listing's room holds: the listing stops with the
// cut line, a plain line of no object, and holds no more than its room.
TEST_F(PexListingRoom, ListingStopsWithinItsRoom) {
  const QByteArray lng = longText(4000);
  tPexFuncDef f;
  f.name = "F";
  for (int i = 0; i < 10000; ++i)
    f.code.push_back({15, {V::id("::temp0"), V::str(lng), V::id("a")}});
  tPexObjectDef second;
  second.name = "Second";
  tPexBuilder b = scriptWith({f});
  b.objects.push_back(second);
  const QByteArray file = b.build();
  ASSERT_TRUE(parse(file));
  const QStringList lines = listing();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.last(), cutLine);
  EXPECT_EQ(lines.count(cutLine), 1);
  EXPECT_EQ(sc.pexFeedback.LineList.back().datatype, pexLinePlain);
  EXPECT_EQ(sc.pexFeedback.LineList.back().pdata, nullptr);
  EXPECT_FALSE(lines.contains(QStringLiteral("objectName Second extends Quest")));
  EXPECT_LE(chars(lines), room(file.size()));
  // Folding the function away leaves room for the rest: nothing is cut then.
  sc.pexObjects[0]->states[0].func[0].open = false;
  const QStringList folded = listing();
  EXPECT_FALSE(folded.contains(cutLine));
  EXPECT_TRUE(folded.contains(QStringLiteral("objectName Second extends Quest")));
}

// The type of a cast's or array's target, looked up once per function, answers as the search
// of the locals in order did: the first local of a name, whatever the operand's kind.
TEST_F(PexListingRoom, LocalTypesAnswerAsTheSearchDid) {
  tPexFuncDef f;
  f.name = "F";
  f.params = {{"akParam", "Actor"}};
  f.locals = {{"x", "First"},      {"x", "Second"},      {"5", "IntName"},
              {"\"s\"", "Quoted"}, {"none", "NoneName"}, {"", "Empty"}};
  struct Case {
    tPexInstrDef op;
    const char *text;
  };
  const std::vector<Case> cases = {
      {{14, {V::id("x"), V::id("a")}}, "x = a as First"},
      {{14, {V::id("x"), V::id("b")}}, "x = b as First"}, // the second use of the name
      {{14, {V::integer(5), V::id("a")}}, "5 = a as IntName"},
      {{14, {V::str("s"), V::id("a")}}, "\"s\" = a as Quoted"},
      {{14, {V::str("a long string that no local is named"), V::id("a")}},
       "\"a long string that no local is named\" = a as "},
      {{14, {V::none(), V::id("a")}}, "none = a as NoneName"},
      {{14, {V::id("akParam"), V::id("a")}}, "akParam = a as "},
      {{30, {V::id("x"), V::integer(3)}}, "x = new First"},
  };
  for (const Case &c : cases)
    f.code.push_back(c.op);
  ASSERT_TRUE(parse(scriptWith({f}).build()));
  const QStringList lines = listing();
  const int first = int(lines.indexOf(QStringLiteral("\t\tlocal.Empty "))) + 1;
  ASSERT_GT(first, 0);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(lines.value(first + int(i)), QStringLiteral("\t\t") + QString::fromUtf8(cases[i].text)) << i;

  // Missing arguments read as empty texts: the local of the empty name answers.
  const TpexFunc &fn = sc.pexObjects[0]->states[0].func[0];
  TpexOp bare;
  bare.opCode = 14;
  bare.firstArg = quint32(fn.args.size());
  EXPECT_EQ(pexInstructionText(sc, fn, bare), QStringLiteral(" =  as Empty"));
}

// Small scripts of the long-text shapes for the fuzz target, which also builds the listing.
TEST_F(PexListingRoom, WritesFuzzSeeds) {
  const QString dir = binaryDir() + QStringLiteral("/fuzz-seeds/fuzz_pex");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QByteArray lng = longText(700);
  QList<QByteArray> seeds;
  tPexBuilder flags;
  for (int i = 0; i < 40; ++i)
    flags.userFlags.push_back({lng, 1});
  seeds << flags.build();

  tPexFuncDef f;
  f.name = "F";
  f.params = {{"p", lng}, {"q", lng}};
  f.locals = {{"::temp0", lng}, {"::temp0", "Int[]"}};
  for (int i = 0; i < 20; ++i) {
    f.code.push_back({15, {V::id("::temp0"), V::str(lng), V::id("::temp0")}});
    f.code.push_back({14, {V::id("::temp0"), V::id(lng)}});
    f.code.push_back({30, {V::id("::temp0"), V::integer(i)}});
  }
  f.code.push_back(methodCall("Trace", "Debug", std::vector<V>(40, V::str(lng))));
  seeds << scriptWith({f}).build();

  for (int i = 0; i < seeds.size(); ++i)
    writeTestFile(QDir(dir).filePath(QStringLiteral("longtext%1.pex").arg(i)), seeds[i]);
}

} // namespace
