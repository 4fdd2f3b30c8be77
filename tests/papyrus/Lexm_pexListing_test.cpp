// The script listing as text: the instruction table, value texts, fold state and the line
// records that the view and its mouse handlers rely on.
#include "Lexm_pexTestSupport.h"

#include "papyrus/Lexm_pexListing.h"
#include "support/Lexm_testFiles.h"
#include "support/Lexm_testPaths.h"

#include <QDir>
#include <QLocale>

namespace {

using V = tPexValueDef;

// sc is the script parsed by the fixture's parse, and listing() builds its text through
// checkedListing.
class PexListing : public PexTest {
protected:
  QStringList listing() { return checkedListing(sc); }
  // The line index (from 0) of the first line equal to text, -1 when none.
  static int find(const QStringList &lines, const QString &text) { return int(lines.indexOf(text)); }
};

// Every code with identifiers named after their position, in a function with locals.
TEST_F(PexListing, EveryInstructionCodeHasItsText) {
  struct Case {
    tPexInstrDef op;
    const char *text;
  };
  // Identifiers are named after their role, so each expected text can be read straight off the
  // operand list.
  const auto id = [](const char *t) { return V::id(t); };
  // Some pairs of codes print the same operator: 3/4, 5/6, 7/8 and 11/12. A call whose destination
  // is ::NoneVar drops the "dest = " prefix. Code 14 appends the destination local's type, and
  // code 30 inserts its size only into a type containing "]". Code 32 keeps a trailing space.
  const std::vector<Case> cases = {
      {{0, {}}, "none"},
      {{1, {id("r"), id("a"), V::integer(-2)}}, "r = a + -2"},
      {{2, {id("r"), id("a"), V::flt(1.5f)}}, "r = a + 1.5000"},
      {{27, {id("r"), V::str("x"), V::str("y")}}, "r = \"x\" + \"y\""},
      {{3, {id("r"), id("a"), id("b")}}, "r = a - b"},
      {{4, {id("r"), id("a"), id("b")}}, "r = a - b"},
      {{5, {id("r"), id("a"), id("b")}}, "r = a * b"},
      {{6, {id("r"), id("a"), id("b")}}, "r = a * b"},
      {{7, {id("r"), id("a"), id("b")}}, "r = a / b"},
      {{8, {id("r"), id("a"), id("b")}}, "r = a / b"},
      {{9, {id("r"), id("a"), id("b")}}, "r = a mod b"},
      {{10, {id("r"), V::boolean(true)}}, "r = not True"},
      {{11, {id("r"), id("a")}}, "r = -a"},
      {{12, {id("r"), id("a")}}, "r = -a"},
      {{13, {id("r"), V::none()}}, "r = none"},
      {{14, {id("::temp1"), id("a")}}, "::temp1 = a as Actor"},
      {{14, {id("akParam"), id("a")}}, "akParam = a as "}, // a parameter's type is not looked up
      {{15, {id("r"), id("a"), V::boolean(false)}}, "r = a == False"},
      {{16, {id("r"), id("a"), id("b")}}, "r = a < b"},
      {{17, {id("r"), id("a"), id("b")}}, "r = a <= b"},
      {{18, {id("r"), id("a"), id("b")}}, "r = a > b"},
      {{19, {id("r"), id("a"), id("b")}}, "r = a >= b"},
      {{20, {V::integer(-3)}}, "jump -3"},
      {{21, {id("a"), V::integer(4)}}, "if a then jump 4"},
      {{22, {id("a"), V::integer(6)}}, "if not a then jump 6"},
      {callOp(23, {id("Show"), id("self"), id("::temp0")}, {V::str("x"), V::integer(2)}),
       "::temp0 = self.Show(\"x\", 2)"},
      {callOp(23, {id("Show"), id("self"), id("::NoneVar")}, {}), "self.Show()"},
      {callOp(24, {id("OnInit"), id("::NoneVar")}, {id("a")}), "parent.OnInit(a)"},
      {callOp(24, {id("GetIt"), id("r")}, {}), "r = parent.GetIt()"},
      {callOp(25, {id("Debug"), id("Trace"), id("::NoneVar")}, {V::str("hi"), V::integer(0)}),
       "Debug.Trace(\"hi\", 0)"},
      {{26, {V::none()}}, "return none"},
      {{28, {id("Prop"), id("obj"), id("r")}}, "r = obj.Prop"},
      {{29, {id("Prop"), id("obj"), V::integer(1)}}, "obj.Prop = 1"},
      {{30, {id("::temp2"), V::integer(5)}}, "::temp2 = new Int[5]"},
      {{30, {id("::temp1"), V::integer(5)}}, "::temp1 = new Actor"}, // no "]": unchanged
      {{31, {id("r"), id("arr")}}, "r = arr.length"},
      {{32, {id("r"), id("arr"), V::integer(0)}}, "r = arr[0] "},
      {{33, {id("arr"), V::integer(1), id("a")}}, "arr[1] = a"},
      {{34, {id("arr"), id("r"), V::str("k"), V::integer(0)}}, "r = arr.find(\"k\", 0)"},
      {{35, {id("arr"), id("r"), V::str("k"), V::integer(-1)}}, "r = arr.rfind(\"k\", -1)"},
  };
  tPexFuncDef f;
  f.name = "Run";
  f.params = {{"akParam", "Actor"}};
  // ::temp2 is declared twice, so "new" uses the first type, "Int[]", and prints "Int[5]". The
  // Float declaration is still listed.
  f.locals = {{"::temp1", "Actor"}, {"::temp2", "Int[]"}, {"::temp2", "Float"}};
  for (const Case &c : cases)
    f.code.push_back(c.op);
  ASSERT_TRUE(parse(scriptWith({f}).build()));
  const QStringList lines = listing();
  // Locals are listed in declaration order. The instruction lines start right after the last one,
  // so first is the index of the first instruction line.
  const int first = find(lines, QStringLiteral("\t\tlocal.Float ::temp2")) + 1;
  ASSERT_GT(first, 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(lines.value(first + int(i)), QStringLiteral("\t\t") + QString::fromUtf8(cases[i].text)) << i;
    // LineList runs parallel to the text lines. Each instruction line's record points at the very
    // instruction in the parsed function, which is how a clicked line is mapped back to its
    // instruction.
    const tpexObjLine &rec = sc.pexFeedback.LineList.at(size_t(first) + i);
    EXPECT_EQ(rec.datatype, pexLineInstruction);
    EXPECT_EQ(rec.pdata, &sc.pexObjects[0]->states[0].func[0].instructions[i]);
  }
  // A function's block ends with its endFunction line followed by one empty line.
  EXPECT_EQ(lines.value(first + int(cases.size())), QStringLiteral("\t endFunction"));
  EXPECT_EQ(lines.value(first + int(cases.size()) + 1), QString());

  // A code the reader would refuse can still only be shown, never crash the listing.
  const TpexFunc noArgs;
  // Hand-built instructions against a function without arguments test the text routine apart from
  // the reader.
  TpexOp unknown;
  unknown.opCode = 0xAB;
  // The unknown code is shown as upper-case hex: 0xAB gives "AB".
  EXPECT_EQ(pexInstructionText(sc, noArgs, unknown), QStringLiteral("unknown OpCode: AB)"));
  TpexOp short13;
  short13.opCode = 13;
  // Code 13 with no arguments shows both operands as empty texts, leaving only " = ".
  EXPECT_EQ(pexInstructionText(sc, noArgs, short13), QStringLiteral(" = "));
  // An argument range outside the function's arguments shows as none, never reads past them.
  TpexOp outside;
  outside.opCode = 13;
  outside.firstArg = 1;
  // quint32(-1) is the largest count, so a 32-bit sum with firstArg 1 would wrap around to 0.
  outside.argCount = quint32(-1);
  EXPECT_EQ(pexInstructionText(sc, noArgs, outside), QStringLiteral(" = "));
}

TEST_F(PexListing, ValueTextsByType) {
  // The value texts read identifiers and strings from this table by index: ident uses index 0, str
  // uses index 1.
  const std::vector<rPex> table = {{QStringLiteral("Name"), {}, true, false},
                                   {QStringLiteral("say \"hi\"\nnow"), {}, true, false}};
  struct Case {
    TpexVarData v;
    const char *plain;
    const char *withEqual;
  };
  TpexVarData none, ident, str, neg, flt, t, other;
  ident.ident = pexIdentifier;
  str.ident = pexString;
  str.index = 1;
  neg.ident = pexInteger;
  neg.intValue = -42;
  flt.ident = pexFloat;
  flt.floatValue = -0.125f;
  t.ident = pexBool;
  t.boolValue = true;
  // 7 is no known value type, so both forms give an empty text.
  other.ident = 7;
  const std::vector<Case> cases = {
      {none, "none", ""},
      {ident, "Name", "= Name"},
      {str, "\"say \"hi\"\nnow\"", "= \"say \"hi\"\nnow\""}, // no escaping
      {neg, "-42", "= -42"},
      {flt, "-0.1250", "= -0.1250"},
      {t, "True", "= True"},
      {other, "", ""},
  };
  const QLocale saved;
  // German formats decimals with a comma. Float texts must stay "-0.1250", with a point and four
  // decimals, whatever the default locale.
  QLocale::setDefault(QLocale(QLocale::German)); // a decimal comma must not leak in
  for (const Case &c : cases) {
    EXPECT_EQ(c.v.getStrValue(table, false), QString::fromUtf8(c.plain));
    EXPECT_EQ(c.v.getStrValue(table, true), QString::fromUtf8(c.withEqual));
  }
  // Restoring the saved locale keeps the change from leaking into later tests.
  QLocale::setDefault(saved);
}

TEST_F(PexListing, SmallRoutines) {
  // The prefix is dropped only for the exact name: "::nonevar" in lower case still gets " = ".
  EXPECT_EQ(pexDestPrefix(QStringLiteral("::NoneVar")), QString());
  EXPECT_EQ(pexDestPrefix(QStringLiteral("::nonevar")), QStringLiteral("::nonevar = "));
  EXPECT_EQ(pexArrayTypeText(QStringLiteral("Int[]"), QStringLiteral("5")), QStringLiteral("Int[5]"));
  // The count goes in front of the first "]": "a]b]" with "3" gives "a3]b]". Without a "]" the
  // type is returned unchanged.
  EXPECT_EQ(pexArrayTypeText(QStringLiteral("a]b]"), QStringLiteral("3")), QStringLiteral("a3]b]"));
  EXPECT_EQ(pexArrayTypeText(QStringLiteral("Int"), QStringLiteral("5")), QStringLiteral("Int"));
  EXPECT_EQ(pexDocText(QString()), QString());
  EXPECT_EQ(pexDocText(QStringLiteral("doc")), QStringLiteral("{doc}"));
  const std::vector<TpexVarType> locals = {{QStringLiteral("a"), QStringLiteral("Int")},
                                           {QStringLiteral("a"), QStringLiteral("Float")}};
  // typeOfName answers with the first local of a name and matches case-sensitively, so "A" finds
  // nothing.
  tPexLocalTypes types(locals);
  EXPECT_EQ(types.typeOfName(QStringLiteral("a")), QStringLiteral("Int"));
  EXPECT_EQ(types.typeOfName(QStringLiteral("A")), QString());
  // The length 6 is passed explicitly so the embedded NUL is kept. CR, LF and NUL become U+240D,
  // U+240A and U+2400.
  EXPECT_EQ(pexLineMarks(QString::fromUtf8("a\r\nb\0c", 6)), QString::fromUtf8("a\u240D\u240Ab\u2400c"));
}

// A script with every section, then the same with the sections folded.
tPexBuilder fullScript() {
  tPexBuilder b;
  tPexObjectDef o;
  o.name = "Obj";
  o.parent = "Quest";
  o.doc = "Object doc";
  o.userFlags = 0xAB;
  o.autoState = "Busy";
  o.vars = {{"::count_var", "Int", 0, V::integer(3)}, {"::name_var", "String", 0, V::none()}};
  // Plain has no auto variable and no handlers. autoProp names ::count_var, which the listing
  // shows as its autoVarName line. handled gets read and write functions, which are listed nested
  // under the property.
  tPexPropDef plain{"Plain", "Float", "", 0, 0, {}, {}, {}};
  tPexPropDef autoProp{"Count", "Int", "How many", 0, 4, "::count_var", {}, {}};
  tPexPropDef handled{"Name", "String", "", 0, 3, {}, {}, {}};
  handled.read.rtype = "String";
  handled.read.code = {{26, {V::id("::name_var")}}};
  handled.write.params = {{"value", "String"}};
  handled.write.code = {{13, {V::id("::name_var"), V::id("value")}}};
  o.props = {plain, autoProp, handled};
  tPexFuncDef f;
  f.name = "GetState";
  f.rtype = "String";
  f.doc = "Current";
  f.params = {{"a", "Int"}, {"b", "Bool"}};
  f.locals = {{"::temp0", "Bool"}};
  f.code = {{26, {V::str("x")}}};
  tPexFuncDef g;
  g.name = "Wait";
  // The empty-named state holds GetState and "Busy" holds Wait, so both state blocks appear in the
  // listing.
  o.states = {{"", {f}}, {"Busy", {g}}};
  b.objects.push_back(o);
  return b;
}

TEST_F(PexListing, WholeScriptOpenAndFolded) {
  ASSERT_TRUE(parse(fullScript().build()));
  // The header lines come first. Every index below is an offset from headerLines into the body.
  const int headerLines = int(sc.pexFeedback.header.size());
  const QString dash(41, u'-');
  const QStringList open = listing();
  const QStringList expected = {
      dash,
      QStringLiteral("objectName Obj extends Quest"),
      QStringLiteral("autoStateName: \"Busy\""),
      QStringLiteral("flags: 0x000000AB"),
      QStringLiteral("{Object doc}"),
      dash,
      QStringLiteral("[-]vars [count: 2]"),
      QStringLiteral("\t00 Int ::count_var = 3"),
      QStringLiteral("\t01 String ::name_var "),
      dash,
      QStringLiteral("[-]properties [count: 3]"),
      QStringLiteral("\t00 Float Plain "),
      QStringLiteral("\t01 Int Count {How many}"),
      QStringLiteral("\t   autoVarName ::count_var"),
      QStringLiteral("\t02 String Name "),
      QStringLiteral("[-]\t\t function String ()  "),
      QStringLiteral("\t\t\treturn ::name_var"),
      QStringLiteral("\t\t endFunction"),
      QString(),
      QStringLiteral("[-]\t\t function (String value)  "),
      QStringLiteral("\t\t\t::name_var = value"),
      QStringLiteral("\t\t endFunction"),
      QString(),
      dash,
      QStringLiteral("[-]state: \"\""),
      QStringLiteral("[-]\t function String GetState(Int a, Bool b)  {Current}"),
      QStringLiteral("\t\tlocal.Bool ::temp0"),
      QStringLiteral("\t\treturn \"x\""),
      QStringLiteral("\t endFunction"),
      QString(),
      QStringLiteral("   endState"),
      QStringLiteral("[-]state: \"Busy\""),
      QStringLiteral("[-]\t function Wait()  "),
      QStringLiteral("\t endFunction"),
      QString(),
      QStringLiteral("   endState"),
  };
  EXPECT_EQ(open.mid(0, headerLines), sc.pexFeedback.header);
  EXPECT_EQ(open.mid(headerLines), expected);

  // Kinds and objects of the foldable lines.
  const auto kindOf = [&](int index) { return sc.pexFeedback.LineList.at(size_t(index)).datatype; };
  const TpexObject &obj = *sc.pexObjects[0];
  EXPECT_EQ(kindOf(headerLines + 6), pexLineVarsHeader);
  EXPECT_EQ(kindOf(headerLines + 7), pexLineVariable);
  EXPECT_EQ(sc.pexFeedback.LineList[size_t(headerLines) + 7].pdata, &obj.variables[0]);
  EXPECT_EQ(kindOf(headerLines + 10), pexLinePropsHeader);
  EXPECT_EQ(kindOf(headerLines + 12), pexLineProperty);
  EXPECT_EQ(kindOf(headerLines + 13), pexLinePlain);
  EXPECT_EQ(kindOf(headerLines + 15), pexLineFunction);
  // A handler's function line points at the handler function object, not at the property.
  EXPECT_EQ(sc.pexFeedback.LineList[size_t(headerLines) + 15].pdata, obj.properties[2].readHandler.get());
  EXPECT_EQ(kindOf(headerLines + 24), pexLineState);
  EXPECT_EQ(kindOf(headerLines + 26), pexLineLocal);

  // Fold by the same clicks the window makes: lines from 1, column below 4.
  const int varsLine = headerLines + 7, propsLine = headerLines + 11, stateLine = headerLines + 25;
  EXPECT_TRUE(pexFoldSignAt(sc.pexFeedback, varsLine, 1));
  EXPECT_TRUE(pexFoldSignAt(sc.pexFeedback, varsLine, 3));
  EXPECT_FALSE(pexFoldSignAt(sc.pexFeedback, varsLine, 4));
  EXPECT_FALSE(pexFoldSignAt(sc.pexFeedback, varsLine + 1, 1)); // a variable line has no sign
  EXPECT_FALSE(pexFoldSignAt(sc.pexFeedback, 0, 1));
  EXPECT_FALSE(pexFoldSignAt(sc.pexFeedback, open.size() + 1, 1));
  const int getStateLine = headerLines + 26;
  // Folds are applied from the bottom up: GetState, then "Busy", then properties, then vars. Each
  // line number, taken from the open listing, is still valid when it is used. stateLine + 7 is
  // index headerLines + 31, the "Busy" state line.
  ASSERT_TRUE(pexToggleFold(sc.pexFeedback, getStateLine));
  ASSERT_TRUE(pexToggleFold(sc.pexFeedback, stateLine + 7)); // state "Busy"
  ASSERT_TRUE(pexToggleFold(sc.pexFeedback, propsLine));
  ASSERT_TRUE(pexToggleFold(sc.pexFeedback, varsLine));
  const QStringList folded = listing();
  const QStringList expectedFolded = {
      dash,
      QStringLiteral("objectName Obj extends Quest"),
      QStringLiteral("autoStateName: \"Busy\""),
      QStringLiteral("flags: 0x000000AB"),
      QStringLiteral("{Object doc}"),
      dash,
      QStringLiteral("[+]vars [count: 2]"),
      dash,
      QStringLiteral("[+]properties [count: 3]"),
      dash,
      QStringLiteral("[-]state: \"\""),
      QStringLiteral("[+]\t function String GetState(Int a, Bool b)  {Current}"),
      QString(),
      QStringLiteral("   endState"),
      QStringLiteral("[+]state: \"Busy\""),
  };
  // A folded function keeps its trailing empty line, while a folded state drops its endState line.
  EXPECT_EQ(folded.mid(headerLines), expectedFolded);
  EXPECT_FALSE(sc.pexFeedback.varOpen);
  // 1 is a header line, which has no fold, so nothing is toggled or rebuilt.
  EXPECT_FALSE(pexToggleFold(sc.pexFeedback, 1)); // a header line: nothing to rebuild
  EXPECT_FALSE(pexToggleFold(sc.pexFeedback, folded.size() + 1));

  // A new script starts with both sections open again.
  ASSERT_TRUE(parse(fullScript().build()));
  // Parsing a new script resets both section flags to open.
  EXPECT_TRUE(sc.pexFeedback.varOpen);
  EXPECT_TRUE(sc.pexFeedback.propOpen);
}

TEST_F(PexListing, LineBreaksInTextsStayOnTheirLine) {
  tPexBuilder b;
  tPexObjectDef o;
  // The explicit length of 12 keeps the NUL and the character after it in the doc text.
  o.doc = QByteArray("two\r\nlines\0x", 12);
  tPexFuncDef f;
  f.name = "F";
  f.code = {{13, {V::id("::temp0"), V::str("a\nb")}}, {20, {V::integer(-1)}}};
  o.states.push_back({"", {f}});
  b.objects.push_back(o);
  ASSERT_TRUE(parse(b.build()));
  const QStringList lines = listing();
  for (const QString &l : lines) {
    EXPECT_FALSE(l.contains(u'\n'));
    EXPECT_FALSE(l.contains(u'\r'));
    EXPECT_FALSE(l.contains(QChar(0)));
  }
  EXPECT_TRUE(lines.contains(QString::fromUtf8("{two\u240D\u240Alines\u2400x}")));
  // jumpLine is the 1-based number of the jump line. jump -1 therefore targets jumpLine - 1, the
  // string assignment, which holds because "a\nb" stayed on one line.
  const int jumpLine = find(lines, QStringLiteral("\t\tjump -1")) + 1;
  EXPECT_EQ(lines.value(jumpLine - 2), QString::fromUtf8("\t\t::temp0 = \"a\u240Ab\""));
  EXPECT_EQ(pexJumpTarget(lines.value(jumpLine - 1), jumpLine, int(lines.size())), jumpLine - 1);
}

TEST_F(PexListing, GutterJumpTargets) {
  struct Case {
    const char *text;
    int line, count, target;
  };
  // The target is the clicked line plus the number after the last "jump". For example 50 - 3 gives
  // 47. A result outside 1..count gives 0, so 10 + 4 = 14 fails with count 13 and 10 - 10 = 0 also
  // fails. A missing number gives the clicked line itself.
  const Case cases[] = {
      {"\t\tif ::temp0 then jump -3", 50, 60, 47},
      {"\t\tjump 4", 10, 14, 14},
      {"\t\tjump 4", 10, 13, 0},    // beyond the last line
      {"\t\tjump -10", 10, 20, 0},  // before the first
      {"\t\tjump ::x", 10, 20, 10}, // no number: the clicked line
      {"\t\tjump", 10, 20, 10},
      {"\t\tif not jumpReady then jump 4", 10, 20, 14}, // the last "jump" counts
      {"\t\tr = a + b", 10, 20, 0},
      {"\t\tJUMP 4", 10, 20, 0}, // case-sensitive
  };
  for (const Case &c : cases)
    EXPECT_EQ(pexJumpTarget(QString::fromUtf8(c.text), c.line, c.count), c.target) << c.text;
}

QString campfire(const char *name) {
  return testDataDir() + QStringLiteral("/pex/campfire/") + QLatin1String(name);
}

TEST_F(PexListing, RealScriptGolden) {
  REQUIRE_TEST_DATA();
  ASSERT_TRUE(parse(readTestFile(campfire("_Frost_FallbackReceiverMain.pex"))));
  const QStringList lines = listing();
  ASSERT_EQ(lines.size(), 52);
  EXPECT_EQ(lines[19],
            QStringLiteral("[-]\t function String GetState()  {Function that returns the current state}"));
  EXPECT_EQ(lines[30], QStringLiteral("\t\tif not ::temp0 then jump 6"));
  EXPECT_EQ(pexJumpTarget(lines[30], 31, int(lines.size())), 37);
  EXPECT_TRUE(lines[36].startsWith(QStringLiteral("\t\t::temp3 = asEventName == \"")));
  // The whole listing, every fold open; joined with LF, none after the last line.
  const QByteArray golden =
      readTestFile(sourceDir() + QStringLiteral("/tests/papyrus/golden/_Frost_FallbackReceiverMain.listing"));
  // The golden file holds the listing with every fold open, joined by LF with none after the last
  // line.
  EXPECT_EQ(lines.join(u'\n'), QString::fromUtf8(golden));
}

TEST_F(PexListing, EveryRealScriptListsOneLinePerRecord) {
  REQUIRE_TEST_DATA();
  const QStringList files =
      QDir(testDataDir() + QStringLiteral("/pex/campfire")).entryList({QStringLiteral("*.pex")}, QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  // Every sample script must parse and list with no CR left in it. Two of them also have their
  // line counts pinned.
  for (const QString &name : files) {
    ASSERT_TRUE(parse(readTestFile(campfire(name.toUtf8().constData())))) << name.toStdString();
    const QStringList lines = listing();
    EXPECT_FALSE(lines.join(u'\n').contains(u'\r')) << name.toStdString();
    if (name == QLatin1String("CampTent.pex"))
      EXPECT_EQ(lines.size(), 3877);
    if (name == QLatin1String("_Frost_InspectEquipment.pex"))
      EXPECT_EQ(lines.size(), 807);
  }
}

} // namespace
