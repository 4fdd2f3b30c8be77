// Search and replace over one table: the scopes, the two methods under both case settings,
// the one-pass replacement and what a hit does to a string's status and the unsaved mark.
#include "core/Lexm_globals.h"
#include "core/Lexm_heap.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_textAnalysis.h"
#include "dictionary/Lexm_searchReplace.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_testEntries.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

const sStrParams validated{sStrParam::validated};
const sStrParams partial{sStrParam::incompleteTrans};
const sStrParams translated{sStrParam::translated};

rSearchData search(const QString &s1, const QString &s2, qint32 scope, qint32 method, bool caseSensitive) {
  rSearchData d;
  d.s1 = lowerIf(s1, !caseSensitive);
  d.s2 = s2;
  d.mode1 = scope;
  d.mode2 = method;
  d.caseSensitive = caseSensitive;
  return d;
}

class SearchReplace : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobals();
    resetUiTexts();
    currentMode = modeStrings;
  }
  void TearDown() override { resetGlobals(); }

  tSkyStr *add(int table, const QString &source, const QString &trans, sStrParams status = {},
               float ld = 99.0f, sStrInternalParams internal = {}) {
    tSkyStr *s = appendTestEntry(table, source, trans, status, internal);
    s->LDResult = ld;
    return s;
  }

  tFakeHost host;
};

TEST(SearchText, UsableOnlyWithSomethingBesideBlanksAndControls) {
  struct {
    QString s;
    bool usable;
  } cases[] = {{"", false}, {"   ", false},     {"\t\r\n ", false}, {QString(QChar(1)), false},
               {"a", true}, {"  sword ", true}, {"\x7f", true}};
  for (const auto &c : cases)
    EXPECT_EQ(isSearchTextUsable(c.s), c.usable) << c.s.toStdString();
}

TEST(SearchText, ReplacementIgnoresCaseInOnePass) {
  struct {
    QString text, find, by, expected;
  } cases[] = {
      {"Iron sword, IRON shield, iRoN", "iron", "steel", "steel sword, steel shield, steel"},
      {"Iron sword", "IRON", "Steel", "Steel sword"},
      // A replacement that holds the search text is never searched again.
      {"aAa", "a", "aa", "aaaaaa"},
      {"Sword", "sword", "Sword of swords", "Sword of swords"},
      // Left to right, no overlaps.
      {"aaa", "aa", "b", "ba"},
      {"Épée ÉPÉE épée", "épée", "lame", "lame lame lame"},
      {"no match here", "sword", "x", "no match here"},
      {"sword", "", "x", "sword"},
      {"sword", "sword", "", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(replaceIgnoringCase(c.text, c.find, c.by), c.expected) << c.text.toStdString();
}

TEST_F(SearchReplace, ScopesChooseTheStrings) {
  tSkyStr *untranslated = add(0, "Iron", "iron");
  tSkyStr *isPartial = add(0, "Iron", "iron", partial);
  tSkyStr *isTranslated = add(0, "Iron", "iron", translated, 0.0f);
  tSkyStr *isValidated = add(0, "Iron", "iron", validated, 0.0f);
  tSkyStr *heuristic = add(0, "Iron", "iron", {}, 12.0f);
  tSkyStr *nearNoMatch = add(0, "Iron", "iron", {}, 89.9f);
  tSkyStr *noMatch = add(0, "Iron", "iron", {}, 90.0f);
  // Script strings that may not be translated are not left out.
  tSkyStr *script = add(0, "Iron", "iron", {}, 99.0f, sStrInternalParams{sStrInternalParam::pexNoTrans});
  tSkyStr *otherTable = add(1, "Iron", "iron");
  const std::vector<tSkyStr *> all{untranslated, isPartial,   isTranslated, isValidated,
                                   heuristic,    nearNoMatch, noMatch,      script};
  host.selected = {isValidated, heuristic, otherTable};
  // A hit resets status and score: each case starts from the same strings.
  std::vector<std::pair<sStrParams, float>> before;
  for (tSkyStr *s : all)
    before.emplace_back(s->sparams, s->LDResult);

  struct {
    qint32 scope;
    std::vector<tSkyStr *> hit;
  } cases[] = {
      {scopeAll, all},
      {scopeNotValidated, {untranslated, isPartial, heuristic, nearNoMatch, noMatch, script}},
      {scopeNoMatch, {untranslated, isPartial, noMatch, script}},
      {scopeSelected, {isValidated, heuristic}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.scope);
    for (size_t i = 0; i < all.size(); ++i) {
      all[i]->setTrans(QStringLiteral("iron"));
      std::tie(all[i]->sparams, all[i]->LDResult) = before[i];
    }
    otherTable->setTrans(QStringLiteral("iron"));
    EXPECT_EQ(replaceInTable(0, search("iron", "fer", c.scope, methodReplaceInTrans, false)),
              int(c.hit.size()));
    for (tSkyStr *s : all) {
      const bool expected = std::find(c.hit.begin(), c.hit.end(), s) != c.hit.end();
      EXPECT_EQ(s->gTrans, expected ? "fer" : "iron") << s->id;
    }
    EXPECT_EQ(otherTable->gTrans, "iron");
  }
}

TEST_F(SearchReplace, MethodsUnderBothCaseSettings) {
  struct {
    const char *what;
    qint32 method;
    bool caseSensitive;
    QString typed;
    QString source, trans;
    QString expected; // empty: no hit
  } cases[] = {
      {"capital typed finds every case form", methodReplaceInTrans, false, "Sword", "x",
       "sword, SWORD, Sword", "lame, lame, lame"},
      {"case on: only the typed form selects", methodReplaceInTrans, true, "Sword", "x", "sword and SWORD",
       ""},
      {"case on: a selected string has every form replaced", methodReplaceInTrans, true, "Sword", "x",
       "Sword and SWORD", "lame and lame"},
      {"the source does not count for the translation method", methodReplaceInTrans, false, "iron", "Iron",
       "fer", ""},
      {"note when the source holds the text", methodNoteOnSource, false, "IRON", "Iron Sword", "Epee",
       "Epee [ lame ]"},
      {"case on: the note needs the typed form", methodNoteOnSource, true, "iron", "Iron Sword", "Epee", ""},
      {"the translation does not count for the note", methodNoteOnSource, false, "epee", "Iron Sword", "Epee",
       ""},
      {"an empty translation gets the note", methodNoteOnSource, true, "Iron", "Iron Sword", "", " [ lame ]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    stringLists[0].clear();
    tSkyStr *s = add(0, c.source, c.trans, validated);
    const int hits = replaceInTable(0, search(c.typed, "lame", scopeAll, c.method, c.caseSensitive));
    EXPECT_EQ(hits, c.expected.isEmpty() ? 0 : 1);
    EXPECT_EQ(s->gTrans, c.expected.isEmpty() ? c.trans : c.expected);
    EXPECT_EQ(s->sparams, c.expected.isEmpty() ? validated : partial);
  }
}

TEST_F(SearchReplace, EveryHitBecomesPartialEvenUnchanged) {
  tSkyStr *same = add(0, "Sword", "Lame", validated + translated, 0.0f);
  tSkyStr *twice = add(0, "Sword", "Lame");
  const rSearchData note = search("sword", "blade", scopeAll, methodNoteOnSource, false);
  EXPECT_EQ(replaceInTable(0, search("lame", "Lame", scopeAll, methodReplaceInTrans, false)), 2);
  EXPECT_EQ(same->gTrans, "Lame");
  // The automatic-match flag goes with the translator's change.
  EXPECT_EQ(same->sparams, partial);
  // setTrans ran: the translation hash follows the text.
  EXPECT_EQ(replaceInTable(0, note), 2);
  EXPECT_EQ(replaceInTable(0, note), 2);
  EXPECT_EQ(twice->gTrans, "Lame [ blade ] [ blade ]");
  EXPECT_EQ(twice->hashTrans, strHash(twice->gTrans));
}

TEST_F(SearchReplace, UnsavedMarkIsSetButNeverCleared) {
  struct {
    bool vocab, before, after;
  } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
  for (const auto &c : cases) {
    stringLists[0].clear();
    add(0, "Sword", "Lame");
    vocabLoaded = c.vocab;
    isModified = c.before;
    replaceInTable(0, search("lame", "epee", scopeAll, methodReplaceInTrans, false));
    EXPECT_EQ(isModified, c.after) << c.vocab << c.before;
  }
  // No hit, no mark.
  vocabLoaded = true;
  isModified = false;
  replaceInTable(0, search("absent", "epee", scopeAll, methodReplaceInTrans, false));
  EXPECT_FALSE(isModified);
}

// Its selection question runs out of memory at one entry; at that moment it notes the
// translations of the entries asked about before, to show they had already changed.
class tExhaustingHost : public tFakeHost {
public:
  bool isStringSelected(const tSkyStr *s) const override {
    if (s != exhaustAt)
      return true;
    for (const auto &sk : stringLists[0]) {
      if (sk.get() == s)
        break;
      transAtFailure << sk->gTrans;
    }
    throw std::bad_alloc();
  }
  const tSkyStr *exhaustAt = nullptr;
  mutable QStringList transAtFailure;
};

// Memory that runs out once several strings hold their new translation (here the selection
// question, as for thousands of entries copying one shared long text): every one of them is
// back as it was, holding the very text it held (shared, not a copy), with its hash, tag scan,
// status, flags and match score; the error goes on to the caller, and nothing is marked unsaved.
TEST_F(SearchReplace, MemoryRunningOutPartwayPutsEveryChangedStringBack) {
  struct rBefore {
    QString text;
    quint32 hashTrans;
    tSkyStr::tTagScan transTags;
    sStrParams status;
    sStrInternalParams internal;
    float ld;
    qint32 found;
  };
  const auto snapshot = [](const tSkyStr &s) {
    return rBefore{s.gTrans, s.hashTrans, s.transTags, s.sparams, s.sInternalparams, s.LDResult, s.LDFound};
  };
  const sStrInternalParams flagged{sStrInternalParam::aliasError, sStrInternalParam::Warning};
  for (const qint32 method : {methodReplaceInTrans, methodNoteOnSource}) {
    stringLists[0].clear();
    tSkyStr *sword = add(0, "Iron Sword", "Epee de fer", validated + translated, 0.0f);
    tSkyStr *mace = add(0, "Iron Mace", "Masse de fer <Alias=Player>", {}, 42.5f, flagged);
    mace->LDFound = 3;
    tSkyStr *axe = add(0, "Iron Axe", "Hache de fer", partial, 99.0f, {sStrInternalParam::nTrans});
    tSkyStr *twin = add(0, "Iron Axe", QString());
    twin->setTransOf(*axe); // one text shared by two entries
    tSkyStr *stop = add(0, "Iron Dagger", "Dague de fer");
    tSkyStr *after = add(0, "Iron Bow", "Arc de fer");
    const tSkyStr *entries[] = {sword, mace, axe, twin, stop, after};
    std::vector<rBefore> before;
    for (const tSkyStr *s : entries)
      before.push_back(snapshot(*s));

    tExhaustingHost exhausting;
    exhausting.exhaustAt = stop;
    vocabLoaded = true;
    isModified = false;
    // Every translation holds "fer", every source "iron": all six are hits of either method.
    const QString find = method == methodReplaceInTrans ? QStringLiteral("fer") : QStringLiteral("iron");
    EXPECT_THROW(replaceInTable(0, search(find, "acier", scopeSelected, method, false)), std::bad_alloc);

    ASSERT_EQ(exhausting.transAtFailure.size(), 4);
    for (int i = 0; i < 4; ++i)
      EXPECT_NE(exhausting.transAtFailure[i], before[size_t(i)].text) << "entry " << i << " had not changed";
    for (size_t i = 0; i < std::size(entries); ++i) {
      const tSkyStr &s = *entries[i];
      const rBefore &b = before[i];
      EXPECT_EQ(s.gTrans, b.text) << i;
      EXPECT_EQ(s.gTrans.constData(), b.text.constData()) << i << ": the text held before, not a copy";
      EXPECT_EQ(s.hashTrans, b.hashTrans) << i;
      EXPECT_EQ(s.transTags, b.transTags) << i;
      EXPECT_EQ(s.sparams, b.status) << i;
      EXPECT_EQ(s.sInternalparams, b.internal) << i;
      EXPECT_EQ(s.LDResult, b.ld) << i;
      EXPECT_EQ(s.LDFound, b.found) << i;
    }
    EXPECT_TRUE(axe->gTrans.isSharedWith(twin->gTrans));
    EXPECT_FALSE(isModified);
  }
}

// A replace over many translations frees as many old texts at once: like the other bulk frees
// it asks for the heap tidy the window runs once idle, which hands the memory back.
TEST_F(SearchReplace, ALargeReplaceAsksForTheIdleHeapTidy) {
  tidyFreedHeap();
  add(0, "Sword", "Lame");
  replaceInTable(0, search("lame", "epee", scopeAll, methodReplaceInTrans, false));
  EXPECT_FALSE(isHeapTidyPending()) << "one short text is no large free";

  stringLists[0].clear();
  for (int i = 0; i < 300; ++i)
    add(0, QStringLiteral("Book %1").arg(i), QString(4000, u'a'));
  EXPECT_EQ(replaceInTable(0, search("a", "b", scopeAll, methodReplaceInTrans, true)), 300);
  EXPECT_TRUE(isHeapTidyPending());
  tidyFreedHeap();
}

TEST_F(SearchReplace, NoTableNoSearchTextNothingChanges) {
  tSkyStr *s = add(0, "Sword", "Lame");
  EXPECT_EQ(replaceInTable(3, search("lame", "x", scopeAll, methodReplaceInTrans, false)), 0);
  EXPECT_EQ(replaceInTable(-1, search("lame", "x", scopeAll, methodReplaceInTrans, false)), 0);
  EXPECT_EQ(replaceInTable(0, search("", "x", scopeAll, methodNoteOnSource, false)), 0);
  EXPECT_EQ(s->gTrans, "Lame");
  EXPECT_TRUE(host.dialogs.isEmpty());
  EXPECT_TRUE(host.logLines.isEmpty());
}

} // namespace
