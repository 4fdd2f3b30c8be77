#pragma once
// What the script tests share: the message texts the reader formats, and a parse that
// records the log.
#include "core/Lexm_resText.h"
#include "papyrus/Lexm_pexListing.h"
#include "papyrus/Lexm_scriptPex.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_pexBuilder.h"

#include <QStringList>
#include <gtest/gtest.h>

class PexTest : public ::testing::Test {
protected:
  void SetUp() override {
    resList().setLines(
        {QStringLiteral("fbk_pexError=Damaged: %s"), QStringLiteral("fbk_pexErrorDetail1=bad code"),
         QStringLiteral("fbk_pexErrorDetail2=bad index"), QStringLiteral("Fbk_ReadError=Read error"),
         QStringLiteral("Fbk_ReadFailed=Could not read %s: %s."), QStringLiteral("Fbk_EspNoMemory=no memory"),
         QStringLiteral("Fbk_SavedError=Could not save %s."),
         QStringLiteral("Fbk_PexStringCut=String %d cut at %d bytes"),
         QStringLiteral("Fbk_PexListingCut=(cut here)")});
  }
  void TearDown() override { resList().clear(); }

  bool parse(const QByteArray &bytes) {
    pexReset(sc);
    return pexParse(sc, bytes, procs);
  }
  // The indexes of the offered entries.
  std::vector<int> offered() const {
    std::vector<int> r;
    for (size_t i = 0; i < sc.pexStringTable.size(); ++i)
      if (sc.pexStringTable[i].auth)
        r.push_back(int(i));
    return r;
  }
  // The texts of the offered entries, in table order.
  QStringList offeredTexts() const {
    QStringList r;
    for (const rPex &e : sc.pexStringTable)
      if (e.auth)
        r << e.s;
    return r;
  }
  const rPex &entry(const QString &text) const {
    for (const rPex &e : sc.pexStringTable)
      if (e.s == text)
        return e;
    static const rPex missing;
    ADD_FAILURE() << "no entry " << text.toStdString();
    return missing;
  }

  tFakeHost host;
  tPexScript sc;
  QStringList procs; // sorted
};

// The listing of script, which must hold one line record per line.
inline QStringList checkedListing(tPexScript &script) {
  QStringList lines;
  pexGenerateListing(script, lines);
  EXPECT_EQ(size_t(lines.size()), script.pexFeedback.LineList.size());
  return lines;
}

// A call instruction: code, the fixed arguments, then the further ones with their count.
// The arguments go into a vector sized once: growing the one built from a brace list makes
// GCC 12 at -O3 report a write past its end that cannot happen.
inline tPexInstrDef callOp(quint8 code, const std::vector<tPexValueDef> &fixed,
                           const std::vector<tPexValueDef> &further) {
  tPexInstrDef op{code, {}};
  op.args.reserve(fixed.size() + 1 + further.size());
  op.args.insert(op.args.end(), fixed.begin(), fixed.end());
  op.args.push_back(tPexValueDef::integer(qint32(further.size())));
  op.args.insert(op.args.end(), further.begin(), further.end());
  return op;
}

// A method call: name, object, result, then the arguments.
inline tPexInstrDef methodCall(const QByteArray &method, const QByteArray &object,
                               const std::vector<tPexValueDef> &args) {
  return callOp(23, {tPexValueDef::id(method), tPexValueDef::id(object), tPexValueDef::id("::NoneVar")},
                args);
}

// A script of one object whose one state holds the given functions.
inline tPexBuilder scriptWith(std::vector<tPexFuncDef> funcs) {
  tPexBuilder b;
  tPexObjectDef o;
  o.states.push_back({"", std::move(funcs)});
  b.objects.push_back(o);
  return b;
}
