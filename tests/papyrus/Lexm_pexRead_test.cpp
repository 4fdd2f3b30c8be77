// The compiled-script reader: the format as read (byte orders, optional blocks, property
// forms, call arguments, odd value types), the header lines, the head and tail kept for the
// writer, and damaged scripts, which never crash and never leave a name offered.
#include "Lexm_pexTestSupport.h"

#include "support/Lexm_testPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

using V = tPexValueDef;

// One small script written by hand: table "a", "None", "Hi"; one object "a" whose function
// "a" returns the literal "Hi".
const char *handWrittenHex = "FA57C0DE 0302 0100 0000000000000000"
                             " 0005 612E707363 0000 0000"
                             " 0003 0001 61 0004 4E6F6E65 0002 4869"
                             " 00 0000"
                             " 0001 0000 0000002D 0001 0001 00000000 0001 0000 0000"
                             " 0001 0001 0001 0000 0001 0001 00000000 00 0000 0000"
                             " 0001 1A 02 0002";

tPexBuilder handWrittenByBuilder() {
  tPexBuilder b;
  b.time = 0;
  b.source = "a.psc";
  b.user = b.machine = "";
  b.addString("a");
  b.addString("None");
  b.addString("Hi");
  tPexObjectDef o;
  o.name = "a";
  o.parent = o.doc = o.autoState = "None";
  tPexFuncDef f;
  f.name = "a";
  f.doc = "None";
  f.code = {{26, {V::str("Hi")}}};
  o.states.push_back({"None", {f}});
  b.objects.push_back(o);
  return b;
}

// A script with every block: debug information, user flags, a variable with a literal, a
// property with both handlers, a function with parameters, locals, a call, an assignment, a
// comparison and a value of an undefined type.
tPexBuilder everyBlockScript() {
  tPexBuilder b;
  b.debugFlag = 1;
  b.debugEntries.push_back({"MyScript", "", "OnInit", 0, {7, 8}});
  b.userFlags = {{"hidden", 0}, {"conditional", 1}};
  tPexObjectDef o;
  o.vars.push_back({"::msg_var", "String", 0, V::str("Greeting")});
  tPexPropDef p;
  p.name = "Gold";
  p.flags = 3;
  p.read.code = {{26, {V::integer(5)}}};
  p.write.code = {{0, {}}};
  o.props.push_back(p);
  tPexFuncDef f;
  f.name = "OnInit";
  f.params = {{"akActor", "Actor"}};
  f.locals = {{"::temp0", "Float"}};
  f.code = {methodCall("Trace", "Debug", {V::str("quiet"), V::id("::msg_var")}),
            methodCall("Show", "self", {V::str("Hello"), V::flt(2.5f)}),
            {13, {V::id("::msg_var"), V::str("Assigned")}},
            {15, {V::id("::temp0"), V::str("a"), V::boolean(true)}},
            {26, {V::raw(9)}}};
  o.states.push_back({"", {f}});
  b.objects.push_back(o);
  return b;
}

using PexRead = PexTest;

// Comparing the builder's output with the hand-written bytes first, as spaced hex so a mismatch
// shows its position, lets every later test trust tPexBuilder to write the format this reader
// expects.
TEST_F(PexRead, HandWrittenScriptMatchesTheBuilderAndReads) {
  const QByteArray golden = tPexBuilder::fromHex(handWrittenHex);
  tPexBuilder b = handWrittenByBuilder();
  ASSERT_EQ(b.build().toHex(' '), golden.toHex(' '));

  ASSERT_TRUE(parse(golden));
  ASSERT_EQ(sc.pexStringTable.size(), 3u);
  EXPECT_EQ(sc.pexHead, golden.left(29)); // up to and including the count 0003
  // The tail starts after the three strings: "a", "None" and "Hi" take 3, 6 and 4 bytes, each
  // being a two-byte length followed by its bytes, so the tail is everything from the body on.
  EXPECT_EQ(sc.pexTail, golden.mid(29 + 3 + 6 + 4));
  // Only "Hi" is offered: it is the returned literal, while "a" and "None" are used as names.
  EXPECT_EQ(offeredTexts(), QStringList{QStringLiteral("Hi")});
  EXPECT_TRUE(sc.bodyComplete);
  // The first three header lines are the version line with the game id and time data, the source
  // name, and the string count.
  EXPECT_EQ(sc.pexFeedback.header.mid(0, 3),
            (QStringList{QStringLiteral("PapyrusVersion: 3.2 - 0001 - (TimeData: 0000000000000000)"),
                         QStringLiteral("Script: a.psc"), QStringLiteral("StringTableCount: 3")}));
  ASSERT_EQ(sc.pexObjects.size(), 1u);
  const TpexFunc &fn = sc.pexObjects[0]->states.at(0).func.at(0);
  EXPECT_EQ(fn.name, QStringLiteral("a"));
  EXPECT_EQ(fn.getReturnType(), QString());
  ASSERT_EQ(fn.instructions.size(), 1u);
  EXPECT_EQ(fn.instructions[0].opCode, 26);
  ASSERT_EQ(fn.argsOf(fn.instructions[0]).size(), 1u);
  EXPECT_EQ(fn.argsOf(fn.instructions[0])[0].text(sc.pexStringTable), QStringLiteral("Hi"));
  // A whole script reads without any dialog.
  EXPECT_TRUE(host.dialogs.isEmpty());
}

// The header prints the values the builder was given (0x0100 as 0100) and userFlags reads back as
// 0x01000000, although the stored bytes are 00 01 and 00 00 00 01. The byte check below pins the
// on-disk order so the reader cannot hide a swap.
TEST_F(PexRead, StoredFieldsAreNotSwappedAndHeaderLinesFollowTheBlocks) {
  tPexBuilder b;
  b.gameId = 0x0100; // bytes 00 01
  b.time = 0x00000000580D1D09ull;
  b.debugFlag = 1;
  b.debugEntries.push_back({"MyScript", "", "OnInit", 0, {3, 4, 5}});
  b.userFlags = {{"hidden", 0}, {"conditional", 1}};
  tPexObjectDef o;
  o.userFlags = 0x01000000; // bytes 00 00 00 01
  o.autoState = "Waiting";
  o.vars.push_back({"::count_var", "Int", 0x00000002, V::integer(-7)});
  o.vars.push_back({"::ratio_var", "Float", 0, V::flt(1.5f)});
  o.vars.push_back({"::on_var", "Bool", 0, V::boolean(true)});
  o.vars.push_back({"::none_var", "Form", 0, V::none()});
  b.objects.push_back(o);
  const QByteArray bytes = b.build();
  ASSERT_EQ(bytes.mid(6, 2), QByteArray("\x00\x01", 2));

  ASSERT_TRUE(parse(bytes));
  EXPECT_TRUE(sc.bodyComplete);
  // The header lines run: version, script, string count, a 41-dash line, debug count, a 41-dash
  // line, user-flag count, then one tab-indented "name value" line per flag.
  const QString dashes(41, u'-');
  EXPECT_EQ(sc.pexFeedback.header,
            (QStringList{QStringLiteral("PapyrusVersion: 3.2 - 0100 - (TimeData: 00000000580D1D09)"),
                         QStringLiteral("Script: MyScript.psc"),
                         QStringLiteral("StringTableCount: %1").arg(sc.pexStringTable.size()), dashes,
                         QStringLiteral("debugTableCount: 1"), dashes, QStringLiteral("userFlagsCount: 2"),
                         QStringLiteral("\thidden 0"), QStringLiteral("\tconditional 1")}));
  const TpexObject &ob = *sc.pexObjects.at(0);
  EXPECT_EQ(ob.userFlags, 0x01000000u);
  EXPECT_EQ(ob.autoStateName, QStringLiteral("Waiting"));
  ASSERT_EQ(ob.variables.size(), 4u);
  EXPECT_EQ(ob.variables[0].flag, 2u);
  EXPECT_EQ(ob.variables[0].data.intValue, -7);
  EXPECT_EQ(ob.variables[1].data.floatValue, 1.5f);
  EXPECT_TRUE(ob.variables[2].data.boolValue);
  EXPECT_EQ(ob.variables[3].data.ident, pexNone);
  EXPECT_TRUE(offered().empty()) << "names only";
}

TEST_F(PexRead, DebugFlagOtherThanOneReadsNoDebugBlock) {
  // With flag 2 the next two bytes are the user-flag count: a debug block would eat them.
  tPexBuilder b;
  b.debugFlag = 2;
  b.userFlags = {{"conditional", 1}};
  b.objects.push_back({});
  ASSERT_TRUE(parse(b.build()));
  EXPECT_TRUE(sc.bodyComplete);
  // No debug count line, yet the flag line is present: the two bytes after the flag were read as
  // the user-flag count.
  EXPECT_FALSE(sc.pexFeedback.header.join(u'\n').contains(QStringLiteral("debugTableCount")));
  EXPECT_TRUE(sc.pexFeedback.header.contains(QStringLiteral("\tconditional 1")));
  EXPECT_EQ(sc.pexObjects.size(), 1u);
}

TEST_F(PexRead, PropertyFlagsDecideAutoVariableAndHandlers) {
  struct rCase {
    quint8 flags;
    bool autoVar, read, write;
  };
  // The expected outcomes in these cases: with bit 4 set (7 and 5) only the auto variable is kept
  // and neither handler; without it, bit 1 gives a read handler and bit 2 a write handler; 0 gives
  // nothing.
  for (const rCase c :
       {rCase{7, true, false, false}, rCase{3, false, true, true}, rCase{1, false, true, false},
        rCase{2, false, false, true}, rCase{5, true, false, false}, rCase{0, false, false, false}}) {
    tPexBuilder b;
    tPexObjectDef o;
    tPexPropDef p;
    p.name = "Gold";
    p.flags = c.flags;
    // Every case defines the auto variable and both handlers, and the cases differ only in flags,
    // so only the flags can decide what the reader keeps.
    p.autoVar = "::Gold_var";
    p.read.code = {{26, {V::id("::Gold_var")}}};
    p.write.params = {{"value", "Int"}};
    p.write.code = {{13, {V::id("::Gold_var"), V::id("value")}}};
    o.props.push_back(p);
    o.vars.push_back({"::Gold_var", "Int", 0, V::integer(5)});
    b.objects.push_back(o);
    ASSERT_TRUE(parse(b.build())) << int(c.flags);
    ASSERT_TRUE(sc.bodyComplete) << int(c.flags);
    const TpexProp &prop = sc.pexObjects.at(0)->properties.at(0);
    EXPECT_EQ(prop.autoVarName == QStringLiteral("::Gold_var"), c.autoVar) << int(c.flags);
    EXPECT_EQ(bool(prop.readHandler), c.read) << int(c.flags);
    EXPECT_EQ(bool(prop.writeHandler), c.write) << int(c.flags);
    if (prop.writeHandler)
      EXPECT_EQ(prop.writeHandler->params.at(0).name, QStringLiteral("value"));
  }
}

TEST_F(PexRead, EveryCodeReadsItsFixedArgumentsAndCallsTheirFurtherOnes) {
  // This is the number of fixed arguments for each code from 0 to 35. For the call codes 23, 24
  // and 25 (4, 3 and 4), the last fixed argument is the integer count of further arguments.
  const int fixed[36] = {0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 3, 3, 3,
                         3, 3, 1, 2, 2, 4, 3, 4, 1, 3, 3, 3, 2, 2, 3, 3, 4, 4};
  tPexFuncDef f;
  std::vector<size_t> expectedArgs;
  for (quint8 code = 0; code < 36; ++code) {
    tPexInstrDef op{code, {}};
    for (int a = 0; a < fixed[code]; ++a)
      op.args.push_back(V::integer(0)); // a zero count: no further arguments
    f.code.push_back(op);
    expectedArgs.push_back(op.args.size());
  }
  // Further arguments: an integer count of 2 gives two, a count of another type or below 1 none.
  f.code.push_back(callOp(23, {V::id("Show"), V::id("self"), V::id("::temp0")}, {V::str("x"), V::raw(9)}));
  expectedArgs.push_back(6);
  // Code 24 whose count is None: the count is not an integer, so there are no further arguments
  // and 3 in all.
  f.code.push_back({24, {V::id("Show"), V::id("::temp0"), V::none()}});
  expectedArgs.push_back(3);
  // A count of -3 is below 1, and a string "2" is not an integer; each gives no further arguments,
  // leaving the 4 fixed ones.
  f.code.push_back({25, {V::id("Debug"), V::id("Trace"), V::id("::temp0"), V::integer(-3)}});
  expectedArgs.push_back(4);
  f.code.push_back({25, {V::id("Debug"), V::id("Trace"), V::id("::temp0"), V::str("2")}});
  expectedArgs.push_back(4);
  f.code.push_back({26, {V::raw(9)}}); // a value of type 9 is its type byte only
  expectedArgs.push_back(1);
  f.name = "OnInit";
  tPexBuilder b = scriptWith({f});
  ASSERT_TRUE(parse(b.build()));
  ASSERT_TRUE(sc.bodyComplete);
  const TpexFunc &fn = sc.pexObjects.at(0)->states.at(0).func.at(0);
  const auto &ops = fn.instructions;
  ASSERT_EQ(ops.size(), expectedArgs.size());
  for (size_t i = 0; i < ops.size(); ++i)
    EXPECT_EQ(fn.argsOf(ops[i]).size(), expectedArgs[i]) << "instruction " << i;
  // ops[36] is the first added call, because codes 0 to 35 fill indexes 0 to 35.
  ASSERT_EQ(fn.argsOf(ops[36]).size(), 6u);
  EXPECT_EQ(fn.argsOf(ops[36])[5].ident, 9);
}

TEST_F(PexRead, ArgumentsKeepTheirValuesWhenACallOutgrowsTheRoomOfItsFunction) {
  // One instruction reserves room for four arguments: a call of 4 + 40 must grow the function's
  // arguments while it reads, and every value read before must survive the move.
  std::vector<V> further;
  // Integers, floats, booleans and identifiers in turn, so each storage field is checked after the
  // arguments are moved to a larger buffer.
  for (int i = 0; i < 40; ++i) {
    switch (i % 4) {
    case 0:
      further.push_back(V::integer(-1000 * i));
      break;
    case 1:
      further.push_back(V::flt(0.5f * float(i)));
      break;
    case 2:
      further.push_back(V::boolean(i % 8 == 2));
      break;
    default:
      further.push_back(V::id("arg" + QByteArray::number(i)));
      break;
    }
  }
  tPexFuncDef big;
  big.name = "Big";
  // The four fixed arguments, with 40 as the count, plus 40 further ones make 44 arguments on a
  // single instruction.
  big.code = {callOp(25, {V::id("Debug"), V::id("Trace"), V::id("::temp0")}, further)};
  tPexFuncDef small;
  small.name = "Small";
  // A second function shows the argument buffer starts over per function rather than continuing
  // after Big's 44.
  small.code = {{13, {V::id("::temp0"), V::integer(7)}}, {26, {V::str("done")}}};
  ASSERT_TRUE(parse(scriptWith({big, small}).build()));
  ASSERT_TRUE(sc.bodyComplete);

  const TpexFunc &fn = sc.pexObjects.at(0)->states.at(0).func.at(0);
  ASSERT_EQ(fn.instructions.size(), 1u);
  const std::span<const TpexVarData> args = fn.argsOf(fn.instructions[0]);
  ASSERT_EQ(args.size(), 44u);
  EXPECT_EQ(args[0].text(sc.pexStringTable), QStringLiteral("Debug"));
  EXPECT_EQ(args[2].text(sc.pexStringTable), QStringLiteral("::temp0"));
  // args[3] is the count of further arguments.
  EXPECT_EQ(args[3].intValue, 40);
  for (int i = 0; i < 40; ++i) {
    const TpexVarData &d = args[size_t(4 + i)];
    ASSERT_EQ(d.ident, further[size_t(i)].type) << i;
    switch (d.ident) {
    case pexInteger:
      EXPECT_EQ(d.intValue, -1000 * i) << i;
      break;
    case pexFloat:
      EXPECT_EQ(d.floatValue, 0.5f * float(i)) << i;
      break;
    case pexBool:
      EXPECT_EQ(d.boolValue, i % 8 == 2) << i;
      break;
    default:
      EXPECT_EQ(d.text(sc.pexStringTable), QStringLiteral("arg%1").arg(i)) << i;
    }
  }

  // The next function's instructions index its own arguments from 0.
  const TpexFunc &next = sc.pexObjects.at(0)->states.at(0).func.at(1);
  ASSERT_EQ(next.instructions.size(), 2u);
  // Three arguments: two from the assignment and one from the return. None is left over from Big.
  EXPECT_EQ(next.args.size(), 3u);
  ASSERT_EQ(next.argsOf(next.instructions[1]).size(), 1u);
  EXPECT_EQ(next.argsOf(next.instructions[1])[0].text(sc.pexStringTable), QStringLiteral("done"));
  EXPECT_EQ(next.argsOf(next.instructions[0])[1].intValue, 7);
}

TEST_F(PexRead, InstructionsWithoutArgumentsHoldNoRoomForThem) {
  // Room for four arguments an instruction is handed out while reading; a file of bare
  // instructions must not keep eight times its size of it.
  tPexFuncDef f;
  f.name = "Idle";
  // There are 5000 instructions of code 0, which has no fixed arguments.
  f.code.assign(5000, tPexInstrDef{0, {}});
  ASSERT_TRUE(parse(scriptWith({f}).build()));
  ASSERT_TRUE(sc.bodyComplete);
  const TpexFunc &fn = sc.pexObjects.at(0)->states.at(0).func.at(0);
  EXPECT_EQ(fn.instructions.size(), 5000u);
  EXPECT_EQ(fn.args.size(), 0u);
  // A capacity of 0, not merely a size of 0, shows that the room handed out during the read was
  // given back.
  EXPECT_EQ(fn.args.capacity(), 0u);
}

TEST_F(PexRead, WrongMagicIsRefusedSilently) {
  tPexBuilder b;
  QByteArray bytes = b.build();
  // The first magic is the expected magic with its bytes reversed; the second differs only in its
  // last byte.
  for (const QByteArray &magic : {QByteArray("\xDE\xC0\x57\xFA", 4), QByteArray("\xFA\x57\xC0\xDF", 4)}) {
    bytes.replace(0, 4, magic);
    EXPECT_FALSE(parse(bytes));
  }
  // Two bytes and an empty array are too short to hold the magic.
  EXPECT_FALSE(parse(QByteArray("\xFA\x57", 2)));
  EXPECT_FALSE(parse(QByteArray()));
  // Refusal writes no log line and shows no dialog.
  EXPECT_TRUE(host.logLines.isEmpty());
  EXPECT_TRUE(host.dialogs.isEmpty());
}

// The count claims 5 strings but the file ends after 2. The parse still succeeds with the 2
// strings read, and the body read fails at the end.
TEST_F(PexRead, FewerStringsThanCountedStopAtTheEnd) {
  tPexBuilder b;
  b.addString("one");
  b.addString("two");
  b.countOverride = 5;
  b.objects.clear();
  QByteArray bytes = b.build();
  bytes.truncate(b.bodyStart()); // no body at all
  ASSERT_TRUE(parse(bytes));
  EXPECT_EQ(sc.pexStringTable.size(), 2u);
  EXPECT_TRUE(sc.pexTail.isEmpty());
  // The head keeps the count as stored (5), not the number of strings actually read.
  EXPECT_EQ(sc.pexHead.right(2), QByteArray("\x00\x05", 2));
  // The body is missing: a read error, logged with the dialog and the position line.
  EXPECT_FALSE(sc.bodyComplete);
  // The logged position equals the file size: the first body field did not fit.
  EXPECT_TRUE(host.logged(QStringLiteral("**Error** fStream.pos=%1").arg(bytes.size())));
  EXPECT_TRUE(offered().empty());
}

TEST_F(PexRead, DamagedBodyLoadsEveryStringAndOffersNone) {
  // 0xFFFF stands for "the number of strings", patched in once the table is known.
  constexpr quint16 tableSize = 0xFFFF;
  struct rCase {
    const char *what;
    tPexInstrDef op;
    const char *message;
  };
  // Each case puts its bad instruction between two good returns, so there is a literal both before
  // and after the fault.
  const std::vector<rCase> cases = {
      {"identifier index equal to the count", {26, {V::at(1, tableSize)}}, "Damaged: bad index"},
      {"string index equal to the count", {26, {V::at(2, tableSize)}}, "Damaged: bad index"},
      {"string index far past the table", {26, {V::at(2, 0x7FFE)}}, "Damaged: bad index"},
      {"code 36", {36, {}}, "Damaged: bad code"},
      {"code 255", {255, {}}, "Damaged: bad code"},
  };
  for (rCase c : cases) {
    tPexFuncDef f;
    f.name = "OnInit";
    f.code = {{26, {V::str("Offered before")}}, c.op, {26, {V::str("After")}}};
    tPexBuilder b = scriptWith({f});
    b.addString("Offered before");
    // The first build learns the final string count. Patching the placeholder to that count gives
    // the first index past the table, and the second build writes it.
    b.build();
    const quint16 count = quint16(b.stringCount());
    for (V &v : b.objects[0].states[0].funcs[0].code[1].args)
      if (v.index == tableSize)
        v.index = count;
    const QByteArray bytes = b.build();
    host.logLines.clear();
    host.dialogs.clear();
    ASSERT_TRUE(parse(bytes)) << c.what;
    // The table is still loaded in full, but nothing is offered, not even "Offered before", which
    // had been read before the fault.
    EXPECT_FALSE(sc.bodyComplete) << c.what;
    EXPECT_EQ(sc.pexStringTable.size(), size_t(count)) << c.what;
    EXPECT_TRUE(offered().empty()) << c.what << ": a name after the fault would stay offered";
    // Each fault gives exactly one dialog with its message, and the last log line holds the
    // position.
    ASSERT_EQ(host.dialogs.size(), 1) << c.what;
    EXPECT_EQ(host.dialogs[0].text, QLatin1String(c.message)) << c.what;
    EXPECT_TRUE(host.logLines.last().startsWith(QStringLiteral("**Error** fStream.pos="))) << c.what;
  }
}

TEST_F(PexRead, ACutAtAnyByteNeverCrashesAndNeverOffersAName) {
  tPexBuilder b = everyBlockScript();
  const QByteArray whole = b.build();
  // bodyStart is the offset just after the string table. Cuts before it and cuts after it must
  // behave differently.
  const qsizetype tableEnd = b.bodyStart();
  ASSERT_TRUE(parse(whole));
  ASSERT_TRUE(sc.bodyComplete);
  const size_t strings = sc.pexStringTable.size();

  // Every prefix is tried, from empty up to one byte short of the whole file.
  for (qsizetype n = 0; n < whole.size(); ++n) {
    host.logLines.clear();
    const bool ok = parse(whole.left(n));
    // Fewer than 4 bytes cannot hold the magic, so the parse is refused.
    if (n < 4) {
      EXPECT_FALSE(ok) << n;
    } else if (n < tableEnd) {
      // Inside the head or a string: the read error; a cut between strings reads fewer.
      if (ok) {
        EXPECT_LT(sc.pexStringTable.size(), strings) << n;
      } else {
        EXPECT_TRUE(host.logged(QStringLiteral("Read error"))) << n;
      }
      EXPECT_TRUE(offered().empty()) << n;
    } else {
      EXPECT_TRUE(ok) << n;
      EXPECT_EQ(sc.pexStringTable.size(), strings) << n;
      EXPECT_FALSE(sc.bodyComplete) << n;
      EXPECT_TRUE(offered().empty()) << n;
      // The position of the field that did not fit: at most the end.
      ASSERT_FALSE(host.logLines.isEmpty()) << n;
      const QString last = host.logLines.last();
      ASSERT_TRUE(last.startsWith(QStringLiteral("**Error** fStream.pos="))) << n;
      EXPECT_LE(last.mid(last.indexOf(u'=') + 1).toLongLong(), n) << n;
    }
  }
}

TEST_F(PexRead, InvalidUtf8DecodesToReplacementAndKeepsItsBytes) {
  tPexBuilder b;
  // The length 10 keeps the bytes exact. 0xC3 is a UTF-8 lead byte followed by a space instead of
  // a continuation, and 0xFF is never valid UTF-8, so two U+FFFD replacements result.
  const QByteArray bad("ok \xC3 \xFF end", 10);
  b.addString(bad);
  ASSERT_TRUE(parse(b.build()));
  ASSERT_FALSE(sc.pexStringTable.empty());
  const rPex &e = sc.pexStringTable[0];
  // raw keeps the original bytes, so writing back does not depend on the lossy decoded text.
  EXPECT_EQ(e.raw, bad);
  EXPECT_TRUE(e.s.startsWith(QStringLiteral("ok ")));
  EXPECT_TRUE(e.s.endsWith(QStringLiteral(" end")));
  EXPECT_EQ(e.s.count(QChar(0xFFFD)), 2);
}

TEST_F(PexRead, ResetGivesAFreshScript) {
  tPexBuilder b = handWrittenByBuilder();
  ASSERT_TRUE(parse(b.build()));
  // Adding a listed name by hand shows that reset also clears the list the rule pass fills.
  sc.pexListedVarNames << QStringLiteral("x");
  pexReset(sc);
  EXPECT_TRUE(sc.pexStringTable.empty());
  EXPECT_TRUE(sc.pexObjects.empty());
  EXPECT_TRUE(sc.pexHead.isEmpty());
  EXPECT_TRUE(sc.pexTail.isEmpty());
  EXPECT_TRUE(sc.pexFeedback.header.isEmpty());
  EXPECT_TRUE(sc.pexListedVarNames.isEmpty());
  EXPECT_FALSE(sc.bodyComplete);
}

// Not there is no damage: the message names the file and the system's why.
TEST_F(PexRead, MissingFileIsLoggedAndFalse) {
  // The expected dialog is built from strerror(ENOENT), so it matches the system's own wording for
  // a missing file.
  const QString path = QDir::temp().filePath(QStringLiteral("no-such-script-here.pex"));
  EXPECT_FALSE(pexLoadFile(sc, path, procs));
  ASSERT_EQ(host.dialogs.size(), 1);
  EXPECT_EQ(host.dialogs[0].text,
            QStringLiteral("Could not read %1: %2.").arg(path, QString::fromLocal8Bit(strerror(ENOENT))));
}

// ---- seeds of the fuzz target ------------------------------------------------------------

TEST_F(PexRead, WriteFuzzSeeds) {
  // The seeds are the hand-written script, a script with every block plus a broken UTF-8 string,
  // and a head claiming 9 strings that holds one string and no body. Truncate replaces seeds left
  // from an earlier run.
  const QString dir = binaryDir() + QStringLiteral("/fuzz-seeds/fuzz_pex");
  ASSERT_TRUE(QDir().mkpath(dir));
  QList<QByteArray> seeds{tPexBuilder::fromHex(handWrittenHex)};

  tPexBuilder full = everyBlockScript();
  full.addString(QByteArray("bad \xC3 utf8"));
  seeds << full.build();

  tPexBuilder lying;
  lying.addString("one");
  lying.countOverride = 9;
  seeds << lying.build().left(lying.bodyStart());

  for (int i = 0; i < seeds.size(); ++i) {
    QFile out(QDir(dir).filePath(QStringLiteral("seed%1.pex").arg(i)));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(seeds[i]);
  }
}

} // namespace
