// The translatable-string rule: which literals of a script may be offered and which are
// compared, driven by where each value stands (initial value, assignment, call, comparison)
// and by the list of functions whose arguments must stay as they are.
#include "Lexm_pexTestSupport.h"

#include "core/Lexm_files.h"
#include "core/Lexm_text.h"
#include "support/Lexm_testPaths.h"

#include <algorithm>

namespace {

using V = tPexValueDef;

// Each function declares msg, other and ::temp0 as String locals, so the cases can assign to them.
tPexFuncDef fn(const QByteArray &name, std::vector<tPexInstrDef> code) {
  tPexFuncDef f;
  f.name = name;
  f.locals = {{"msg", "String"}, {"other", "String"}, {"::temp0", "String"}};
  f.code = std::move(code);
  return f;
}

// Each case's name list is handed over sorted by compareText.
QStringList sortedList(QStringList l) {
  std::sort(l.begin(), l.end(), [](const QString &a, const QString &b) { return compareText(a, b) < 0; });
  return l;
}

using PexRule = PexTest;

// Each case: the functions of one script, the name list, and the literals offered.
TEST_F(PexRule, WhichLiteralsAreOffered) {
  struct rCase {
    const char *what;
    std::vector<tPexFuncDef> funcs;
    QStringList procs;
    QStringList offered;
  };
  const QStringList trace{QStringLiteral("trace")};
  // Code 24 is a parent call with no object, so it is not checked against the list. Code 13 is an
  // assignment, 15 a comparison, 27 a concatenation, 26 a return. Case letter-case differences in
  // names are ignored.
  const std::vector<rCase> cases = {
      {"a literal passed to an unlisted call is offered",
       {fn("F", {methodCall("Show", "Debug", {V::str("Hello")})})},
       {},
       {"Hello"}},
      {"a literal among a call's fixed arguments is not",
       {fn("F", {{23, {V::id("Show"), V::id("self"), V::str("Fixed"), V::integer(0)}}})},
       {},
       {}},
      {"a listed method name in other letter case stops its literal",
       {fn("F", {methodCall("TRACE", "Debug", {V::str("Hello")})})},
       trace,
       {}},
      {"a listed object name stops the literal",
       {fn("F", {methodCall("Show", "Trace", {V::str("Hello")})})},
       trace,
       {}},
      {"a static call on a listed function stops the literal",
       {fn("F", {callOp(25, {V::id("Debug"), V::id("Trace"), V::id("::NoneVar")}, {V::str("Hello")})})},
       trace,
       {}},
      {"a parent call passes its literal as offered",
       {fn("F", {callOp(24, {V::id("Show"), V::id("::NoneVar")}, {V::str("Hello")})})},
       trace,
       {"Hello"}},
      {"a literal assigned to a local passed to a listed call is not offered",
       {fn("F", {{13, {V::id("msg"), V::str("Hello")}}, methodCall("Trace", "Debug", {V::id("msg")})})},
       trace,
       {}},
      {"the same literal passed to an unlisted call is offered",
       {fn("F", {{13, {V::id("msg"), V::str("Hello")}}, methodCall("Show", "Debug", {V::id("msg")})})},
       trace,
       {"Hello"}},
      {"one level deep only: through a second variable the literal stays offered",
       {fn("F", {{13, {V::id("msg"), V::str("Hello")}},
                 {13, {V::id("other"), V::id("msg")}},
                 methodCall("Trace", "Debug", {V::id("other")})})},
       trace,
       {"Hello"}},
      {"a variable name passed to a listed call in another function counts",
       {fn("F", {{13, {V::id("::temp0"), V::str("Hello")}}}),
        fn("G", {methodCall("trace", "Debug", {V::id("::TEMP0")})})},
       trace,
       {}},
      {"an assignment without an identifier destination clears its literal",
       {fn("F", {{13, {V::none(), V::str("Hello")}}})},
       {},
       {}},
      {"returned and concatenated literals are offered",
       {fn("F", {{27, {V::id("msg"), V::str("Left"), V::str("Right")}}, {26, {V::str("Back")}}})},
       trace,
       {"Left", "Right", "Back"}},
      {"any name use wins over a literal use",
       {fn("Hello", {methodCall("Show", "Debug", {V::str("Hello")})})},
       {},
       {}},
      {"a compared literal is offered",
       {fn("F", {{15, {V::id("::temp0"), V::id("msg"), V::str("Equal")}}})},
       {},
       {"Equal"}},
  };
  for (const rCase &c : cases) {
    tPexBuilder b = scriptWith(c.funcs);
    // procs is replaced before each parse, so no case inherits the previous case's list.
    procs = sortedList(c.procs);
    ASSERT_TRUE(parse(b.build())) << c.what;
    ASSERT_TRUE(sc.bodyComplete) << c.what;
    EXPECT_EQ(offeredTexts(), c.offered) << c.what;
  }
}

TEST_F(PexRule, InitialValuesFollowTheirVariableName) {
  // The pair pass runs once after the last object, so a call in an earlier object counts too.
  tPexBuilder b;
  tPexObjectDef first;
  first.states.push_back({"", {fn("F", {methodCall("Trace", "Debug", {V::id("::greeting_var")})})}});
  tPexObjectDef second;
  second.name = "Other";
  // The Trace call in the first object passes ::greeting_var, so with Trace listed its initial
  // value "Greeting" is held back. Kept is never passed, so it stays offered.
  second.vars.push_back({"::greeting_var", "String", 0, V::str("Greeting")});
  second.vars.push_back({"::kept_var", "String", 0, V::str("Kept")});
  b.objects = {first, second};
  procs = {QStringLiteral("Trace")};
  ASSERT_TRUE(parse(b.build()));
  EXPECT_EQ(offeredTexts(), QStringList{QStringLiteral("Kept")});
  procs.clear();
  ASSERT_TRUE(parse(b.build()));
  EXPECT_EQ(offeredTexts(), (QStringList{QStringLiteral("Greeting"), QStringLiteral("Kept")}));
}

TEST_F(PexRule, ComparedLiteralsAreMarkedOfferedOrNot) {
  // A compared literal is always marked warn. Whether it is offered depends separately on any
  // listed call it reaches: "Listed" is compared and passed to Trace, so it is warned but not
  // offered. The assigned literal is neither.
  tPexBuilder b = scriptWith({fn("F", {{15, {V::id("::temp0"), V::id("msg"), V::str("Equal")}},
                                       {17, {V::id("::temp0"), V::str("Less"), V::id("msg")}},
                                       {15, {V::id("::temp0"), V::id("msg"), V::str("Listed")}},
                                       methodCall("Trace", "Debug", {V::str("Listed")}),
                                       {13, {V::id("msg"), V::str("Assigned")}}})});
  procs = {QStringLiteral("Trace")};
  ASSERT_TRUE(parse(b.build()));
  EXPECT_TRUE(entry(QStringLiteral("Equal")).auth);
  EXPECT_TRUE(entry(QStringLiteral("Equal")).warn);
  EXPECT_TRUE(entry(QStringLiteral("Less")).warn);
  EXPECT_FALSE(entry(QStringLiteral("Listed")).auth);
  EXPECT_TRUE(entry(QStringLiteral("Listed")).warn);
  EXPECT_FALSE(entry(QStringLiteral("Assigned")).warn);
}

// The shipped list, against calls written the way scripts make them: a skill name, a help
// message's input event and context, a menu page's file path stay as they are, while the texts
// the player reads around them are still offered.
TEST_F(PexRule, TheShippedListKeepsSkillEventAndPathArguments) {
  // ::NoneVar is the discarded result of static calls.
  const V none = V::id("::NoneVar");
  tPexBuilder b = scriptWith(
      {fn("F", {callOp(25, {V::id("Game"), V::id("AdvanceSkill"), none}, {V::str("Smithing"), V::flt(10)}),
                methodCall("ShowAsHelpMessage", "HelpMsg",
                           {V::str("Activate"), V::flt(3), V::flt(1), V::integer(1), V::str("CampContext")}),
                methodCall("ResetHelpMessage", "HelpMsg", {V::str("Sneak")}),
                {13, {V::id("msg"), V::str("campfire/splash.swf")}},
                methodCall("LoadCustomContent", "self", {V::id("msg"), V::flt(120), V::flt(50)}),
                callOp(25, {V::id("Debug"), V::id("Notification"), none}, {V::str("Your tent is pitched.")}),
                methodCall("SetInfoText", "self", {V::str("Shown on the page")})})});
  // With the shipped list, the skill name, help-message event and context, and the path assigned
  // to msg and then passed on are all kept. Only the notification and the info text remain
  // offered.
  procs = loadTextList(sourceDir() + QStringLiteral("/data/pexNoTransProc.txt"), true, false);
  ASSERT_TRUE(parse(b.build()));
  ASSERT_TRUE(sc.bodyComplete);
  EXPECT_EQ(offeredTexts(),
            (QStringList{QStringLiteral("Your tent is pitched."), QStringLiteral("Shown on the page")}));
}

TEST_F(PexRule, ListedVariableNamesKeepTheirSpellingAndDoNotRepeat) {
  tPexBuilder b = scriptWith(
      {fn("F", {methodCall("Trace", "Debug", {V::id("Msg")}), methodCall("Trace", "Debug", {V::id("msg")}),
                methodCall("Trace", "Debug", {V::id("other")})})});
  procs = {QStringLiteral("Trace")};
  ASSERT_TRUE(parse(b.build()));
  // "Msg" and "msg" differ only in case and count once, under the first spelling met. Names are
  // listed in the order they first appear.
  EXPECT_EQ(sc.pexListedVarNames, (QStringList{QStringLiteral("Msg"), QStringLiteral("other")}));
}

} // namespace
