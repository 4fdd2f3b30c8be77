// The translator's commands on chosen strings and the choice of the strings a validated
// translation is offered to.
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_textAnalysis.h"
#include "dictionary/Lexm_validation.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_testEntries.h"

#include <gtest/gtest.h>

namespace {

// Status sets shared by the tests; a sum such as translated + partial is one set holding both
// flags.
const sStrParams validated{sStrParam::validated};
const sStrParams partial{sStrParam::incompleteTrans};
const sStrParams translated{sStrParam::translated};

// Every test starts from reset globals and UI texts in string mode, and globals are reset again
// afterwards, so a vocabLoaded, isModified or currentMode set by one test cannot reach the next.
class ValidationTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobals();
    resetUiTexts();
    // In modeStrings a change marks unsaved work only while vocabLoaded is set, so tests that
    // expect isModified set vocabLoaded themselves.
    currentMode = modeStrings;
  }
  void TearDown() override { resetGlobals(); }

  // Appends an analysed entry to a table of the loaded file.
  tSkyStr *add(int table, const QString &source, const QString &trans, sStrParams status = {},
               sStrInternalParams internal = {}) {
    // The entry is analysed as it is appended, so flags such as aliasOneWordError or aliasError
    // are already present when a test reads them, as the ASSERTs in the alias tests check.
    return appendTestEntry(table, source, trans, status, internal);
  }

  // The host supplies the selection that selectedStrings reads, and answers the questions queued
  // with expectQuestion.
  tFakeHost host;
};

// selectedStrings(table) keeps only the selected entries of that table, in the table's list order
// rather than selection order: the selection {c, a, other} gives {a, c} for table 0 and {other}
// for table 1, while a table index holding nothing and a negative one both give an empty list.
TEST_F(ValidationTest, SelectedStringsFollowListOrderOfTheTable) {
  tSkyStr *a = add(0, "a", "a");
  add(0, "b", "b");
  tSkyStr *c = add(0, "c", "c");
  tSkyStr *other = add(1, "a", "a");
  host.selected = {c, a, other};
  EXPECT_EQ(selectedStrings(0), (tSkyStrRefs{a, c}));
  EXPECT_EQ(selectedStrings(1), (tSkyStrRefs{other}));
  EXPECT_TRUE(selectedStrings(3).empty());
  EXPECT_TRUE(selectedStrings(-1).empty());
}

TEST_F(ValidationTest, ValidateAndPartialChangeOnlyTheStatus) {
  tSkyStr *s = add(0, "Iron Sword", "Epee de fer", validated);
  s->LDResult = 3.0f;
  s->LDFound = 2;
  // The return value counts the strings changed; the translation text is left as it was and only
  // the status moves.
  EXPECT_EQ(validateSelection({s}, partial, validated), 1);
  EXPECT_EQ(s->sparams, partial);
  EXPECT_EQ(s->gTrans, "Epee de fer");

  tSkyStr *t = add(0, "Shield", "Bouclier", translated + partial);
  EXPECT_EQ(validateSelection({t}, validated, partial), 1);
  // The automatic-match flag goes with any status the translator gives.
  EXPECT_EQ(t->sparams, validated);
  // Giving a status also brings the distance result down to 0.
  EXPECT_EQ(t->LDResult, 0.0f);
  EXPECT_EQ(t->gTrans, "Bouclier");
}

// Cancelling reverts a string: the translation becomes the source text with the source's hash, the
// status empties, LDResult becomes 99 as after a reset-all, and the ambiguity flag nTrans goes.
TEST_F(ValidationTest, CancelMakesTheStringUntranslated) {
  tSkyStr *s = add(0, "Iron Sword", "Epee de fer", validated, {sStrInternalParam::nTrans});
  EXPECT_EQ(cancelSelection({s}), 1);
  EXPECT_EQ(s->gTrans, "Iron Sword");
  EXPECT_EQ(s->hashTrans, s->hash);
  EXPECT_TRUE(s->sparams.empty());
  EXPECT_EQ(s->LDResult, 99.0f);
  EXPECT_FALSE(s->has(sStrInternalParam::nTrans));
}

// With an empty selection all three commands return 0 and isModified stays false even though
// vocabLoaded is set, because no string changed.
TEST_F(ValidationTest, EmptySelectionChangesNothing) {
  add(0, "a", "b", validated);
  vocabLoaded = true;
  EXPECT_EQ(validateSelection({}, partial, validated), 0);
  EXPECT_EQ(cancelSelection({}), 0);
  EXPECT_EQ(fixAliasSelection({}), 0);
  EXPECT_FALSE(isModified);
}

// A change in the main window marks unsaved work only while dictionaries are loaded or one
// is edited; and never takes away a mark an editor commit set.
TEST_F(ValidationTest, UnsavedWorkIsMarkedAndNeverForgotten) {
  // Each case gives the loaded flag, the mode and the mark before, and the mark expected after: in
  // modeStrings only vocab true marks, both editing modes mark without it, and a mark already set
  // stays set.
  struct {
    bool vocab;
    tMainMode mode;
    bool before;
    bool after;
  } cases[] = {
      {false, modeStrings, false, false},    {true, modeStrings, false, true},
      {false, modeVkbViewEdit, false, true}, {false, modeVkbEditCustom, false, true},
      {false, modeStrings, true, true},
  };
  for (const auto &c : cases) {
    vocabLoaded = c.vocab;
    currentMode = c.mode;
    isModified = c.before;
    // A fresh entry in each case, so every case changes a string that has no status yet.
    tSkyStr *s = add(0, "x", "y");
    validateSelection({s}, validated, partial);
    // The message names the failing case.
    EXPECT_EQ(isModified, c.after) << "vocab " << c.vocab << " mode " << int(c.mode) << " before "
                                   << c.before;
  }
}

// Only the flagged string is changed, so the count is 1 for {s, ok}: the source's alias tag goes
// back into the translation, hashTrans is recomputed from the new text, both alias flags clear,
// the status becomes partial and, with vocabLoaded set, the work is marked unsaved.
TEST_F(ValidationTest, AliasFixPutsTheSourceTagBack) {
  tSkyStr *s = add(0, "Bring <Alias=Target> to me.", "Amenez <Alias=Cible> a moi.");
  ASSERT_TRUE(s->has(sStrInternalParam::aliasOneWordError)) << "the fixture must carry the flag";
  tSkyStr *ok = add(0, "Bring <Alias=Target> to me.", "Amenez <Alias=Target> a moi.", validated);
  ASSERT_FALSE(ok->has(sStrInternalParam::aliasOneWordError));

  vocabLoaded = true;
  EXPECT_EQ(fixAliasSelection({s, ok}), 1);
  EXPECT_EQ(s->gTrans, "Amenez <Alias=Target> a moi.");
  EXPECT_EQ(s->hashTrans, strHash(s->gTrans));
  EXPECT_FALSE(s->has(sStrInternalParam::aliasOneWordError));
  EXPECT_FALSE(s->has(sStrInternalParam::aliasError));
  EXPECT_EQ(s->sparams, partial);
  EXPECT_TRUE(isModified);
  // The string without the flag is left as it was.
  EXPECT_EQ(ok->gTrans, "Amenez <Alias=Target> a moi.");
  EXPECT_EQ(ok->sparams, validated);
}

// Answering mrNo to the ResetALL question returns false and leaves every string alone;
// allQuestionsAsked confirms the question was put.
TEST_F(ValidationTest, ResetAllAnsweredNoChangesNothing) {
  tSkyStr *s = add(0, "a", "b", validated);
  host.expectQuestion("ResetALL", mrNo);
  EXPECT_FALSE(askResetAllTranslations());
  EXPECT_EQ(s->gTrans, "b");
  EXPECT_EQ(s->sparams, validated);
  EXPECT_TRUE(host.allQuestionsAsked());
}

// Answering mrYes resets the entries of tables 0, 1 and 2, including the pexNoTrans one, to their
// source text, empty status and LDResult 99, yet isModified stays false; the ldPairs entry whose
// partner is null is still there afterwards.
TEST_F(ValidationTest, ResetAllTouchesEveryTableButNotTheUnsavedMark) {
  tSkyStr *a = add(0, "a", "A", validated);
  tSkyStr *b = add(1, "b", "B", partial);
  tSkyStr *c = add(2, "c", "C", {}, {sStrInternalParam::pexNoTrans});
  ldPairs[0].A.push_back(a);
  ldPairs[0].B.push_back(nullptr);
  isModified = false;
  host.expectQuestion("ResetALL", mrYes);
  EXPECT_TRUE(askResetAllTranslations());
  for (tSkyStr *s : {a, b, c}) {
    EXPECT_EQ(s->gTrans, s->gS);
    EXPECT_TRUE(s->sparams.empty());
    EXPECT_EQ(s->LDResult, 99.0f);
  }
  EXPECT_EQ(ldPairs[0].A.size(), 1u);
  EXPECT_FALSE(isModified);
}

// ---- replace-all candidates ------------------------------------------------------------

TEST_F(ValidationTest, CandidatesShareTableAndSourceHash) {
  // Candidates are the other strings of src's table whose source hash equals src's, returned in
  // list order; src itself is never among them.
  tSkyStr *src = add(0, "Iron Sword", "Epee de fer", validated);
  tSkyStr *same = add(0, "Iron Sword", "Iron Sword");
  add(0, "Steel Sword", "Steel Sword");
  tSkyStr *later = add(0, "Iron Sword", "Glaive", partial);
  add(1, "Iron Sword", "Iron Sword"); // another table: never offered
  EXPECT_EQ(replaceAllCandidates(src, validated), (tSkyStrRefs{same, later}));
}

// A string is left out only when its translation and its status both equal the ones given: with
// validated, doneValid goes; with partial, samePartial goes; sameNone and otherValid are offered
// in both calls.
TEST_F(ValidationTest, CandidatesLeaveOutOnlyThoseAlreadyHoldingTranslationAndStatus) {
  tSkyStr *src = add(0, "Iron Sword", "Epee de fer", validated);
  tSkyStr *doneValid = add(0, "Iron Sword", "Epee de fer", validated);
  tSkyStr *samePartial = add(0, "Iron Sword", "Epee de fer", partial);
  tSkyStr *sameNone = add(0, "Iron Sword", "Epee de fer");
  tSkyStr *otherValid = add(0, "Iron Sword", "Glaive de fer", validated);
  (void)doneValid;
  EXPECT_EQ(replaceAllCandidates(src, validated), (tSkyStrRefs{samePartial, sameNone, otherValid}));
  // Partial given: the partial string with the same translation is the one left out.
  EXPECT_EQ(replaceAllCandidates(src, partial), (tSkyStrRefs{doneValid, sameNone, otherValid}));
}

TEST_F(ValidationTest, CandidatesCompareHashesNotTexts) {
  // The hash takes the low byte of each UTF-16 unit, so "A" and U+0141 hash alike.
  tSkyStr *src = add(0, "A", "Un", validated);
  tSkyStr *twin = add(0, QString(QChar(0x0141)), QString(QChar(0x0141)));
  // The test means something only if the two hashes really match.
  ASSERT_EQ(src->hash, twin->hash);
  EXPECT_EQ(replaceAllCandidates(src, validated), (tSkyStrRefs{twin}));
}

// A null source, a string built by init outside every table, and a string alone in its table all
// give no candidates.
TEST_F(ValidationTest, CandidatesOfNothing) {
  EXPECT_TRUE(replaceAllCandidates(nullptr, validated).empty());
  auto loose = tSkyStr::init("a", "b", 5, 0, 99, {}, {}, nullptr, false);
  EXPECT_TRUE(replaceAllCandidates(loose.get(), validated).empty());
  tSkyStr *alone = add(2, "only", "seul");
  EXPECT_TRUE(replaceAllCandidates(alone, validated).empty());
}

// Each target gets src's gTrans and hashTrans and the given status; because setTrans runs its
// checks again, b's aliasError clears, and with vocabLoaded set the work is marked unsaved.
TEST_F(ValidationTest, ApplyGivesTranslationAndStatus) {
  tSkyStr *src = add(0, "Bring <Alias=Target>", "Amenez <Alias=Target>", validated);
  tSkyStr *a = add(0, "Bring <Alias=Target>", "Bring <Alias=Target>", partial + translated);
  tSkyStr *b = add(0, "Bring <Alias=Target>", "Amenez <Alias=Autre>");
  ASSERT_TRUE(b->has(sStrInternalParam::aliasError));
  vocabLoaded = true;
  applyReplaceAll(src, {a, b}, validated, partial);
  for (tSkyStr *s : {a, b}) {
    EXPECT_EQ(s->gTrans, src->gTrans);
    EXPECT_EQ(s->hashTrans, src->hashTrans);
    EXPECT_EQ(s->sparams, validated);
    // setTrans ran its checks again.
    EXPECT_FALSE(s->has(sStrInternalParam::aliasError));
  }
  EXPECT_TRUE(isModified);
}

// Texts the translator chose, even partial ones, are no dictionary results: the next exact
// pass must leave them alone.
TEST_F(ValidationTest, ChosenTextsLeaveTheDictionarysAmbiguity) {
  // nTrans and nTransUser are two kinds of ambiguity; the replace-all path and the alias path must
  // each clear both while keeping the partial status.
  const sStrInternalParams ambiguous{sStrInternalParam::nTrans};
  const sStrInternalParams ambiguousUser{sStrInternalParam::nTransUser};
  tSkyStr *src = add(0, "Shield", "Ecu", partial);
  tSkyStr *a = add(0, "Shield", "Bouclier", partial, ambiguous);
  tSkyStr *b = add(0, "Shield", "Bouclier", partial, ambiguousUser);
  applyReplaceAll(src, {a, b}, partial, validated);
  // c goes through the alias command rather than replace-all, so the loop covers both paths.
  tSkyStr *c = add(0, "Bring <Alias=Target> here.", "Amenez <Alias=Cible> ici.", partial, ambiguous);
  ASSERT_TRUE(c->has(sStrInternalParam::aliasOneWordError));
  fixAliasSelection({c});
  for (tSkyStr *s : {a, b, c}) {
    EXPECT_EQ(s->sparams, partial);
    EXPECT_FALSE(s->has(sStrInternalParam::nTrans) || s->has(sStrInternalParam::nTransUser))
        << s->gTrans.toStdString();
  }
}

} // namespace
