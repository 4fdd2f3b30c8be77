#include "dictionary/Lexm_exactTranslate.h"

#include "Lexm_dictTestSupport.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_textAnalysis.h"
#include "dictionary/Lexm_exactIndex.h"
#include "dictionary/Lexm_vocabCatalog.h"
#include "gamedata/Lexm_espRecord.h"

using namespace dicttest;

namespace {

using sp = sStrParam;
using si = sStrInternalParam;

class tTableRecorder : public tDictJobHooks {
public:
  QStringList events;
  void beginJob(const QString &text) override { events << "begin " + text; }
  void endJob() override { events << "end"; }
  void tableTranslated(int t) override { events << QStringLiteral("table %1").arg(t); }
};

class ExactTranslateTest : public DictTest {
protected:
  // The loaded dictionaries as the loader leaves them: sorted by source, then load order,
  // with the ambiguous sources marked.
  void addVocab(const QString &source, const QString &trans, quint32 id, sStrParams status = {}) {
    vocabLists[0].push_back(tSkyStr::init(source, trans, 0, id, 0, status, {si::isCache}, nullptr, false));
  }
  void finishVocab() {
    sortLists(vocabLists, cmpHashSourceId);
    markEqualHashes(vocabLists, si::nTrans);
  }
  tSkyStr *addString(const QString &source, const QString &trans = QString(), sStrParams status = {},
                     sStrInternalParams internal = {}, float ld = 99) {
    stringLists[0].push_back(tSkyStr::init(source, trans, 0, 0, 0, status, internal, nullptr, true));
    stringLists[0].back()->LDResult = ld;
    return stringLists[0].back().get();
  }
};

} // namespace

TEST_F(ExactTranslateTest, EachKindOfStringGetsWhatItShould) {
  addVocab("Door", "Portail", 1);
  addVocab("Door", "Porte", 0);
  addVocab("Sword", QStringLiteral("Épée"), 0);
  addVocab("Bow", "Arc", 0, {sp::incompleteTrans});
  addVocab(QStringLiteral("\u0420"), "Er", 0); // hashes like a blank
  finishVocab();

  struct rCase {
    const char *what;
    QString source;
    QString trans;
    sStrParams status;
    sStrInternalParams internal;
    float ld;
    // expected
    QString newTrans;
    sStrParams newStatus;
    sStrInternalParams newInternal;
    float newLd;
    bool counted;
  };
  const QString keep = QStringLiteral("<keep>");
  const rCase cases[] = {
      {"plain match", "Sword", "", {}, {}, 99, QStringLiteral("Épée"), {sp::translated}, {}, 0, false},
      {"ambiguous match takes the first in load order",
       "Door",
       "",
       {},
       {},
       99,
       "Porte",
       {sp::incompleteTrans},
       {si::nTrans},
       0,
       false},
      {"partial entry", "Bow", "", {}, {}, 99, "Arc", {sp::incompleteTrans}, {}, 0, false},
      {"earlier ambiguous match is looked up again",
       "Door",
       "Portail",
       {sp::incompleteTrans},
       {si::nTrans},
       0,
       "Porte",
       {sp::incompleteTrans},
       {si::nTrans},
       0,
       false},
      {"not found gets its own source", "Unknown", "", {}, {}, 99, "Unknown", {}, {}, 99, true},
      {"heuristic translation without exact match is lost",
       "Unknown",
       "Inconnu",
       {},
       {},
       3,
       "Unknown",
       {},
       {},
       99,
       true},
      {"validated stays", "Sword", "Lame", {sp::validated}, {}, 0, keep, {sp::validated}, {}, 0, false},
      {"translated stays", "Sword", "Lame", {sp::translated}, {}, 0, keep, {sp::translated}, {}, 0, false},
      {"partial stays",
       "Sword",
       "Lame",
       {sp::incompleteTrans},
       {},
       0,
       keep,
       {sp::incompleteTrans},
       {},
       0,
       false},
      {"script string never translated",
       "Sword",
       "",
       {},
       {si::pexNoTrans},
       99,
       keep,
       {},
       {si::pexNoTrans},
       99,
       false},
      {"one blank", " ", "", {}, {}, 99, " ", {sp::translated}, {}, 0, false},
      {"empty source", "", "x", {}, {}, 99, "", {sp::translated}, {}, 0, false},
      {"a letter whose low byte is a blank is looked up",
       QStringLiteral("\u0420"),
       "",
       {},
       {},
       99,
       "Er",
       {sp::translated},
       {},
       0,
       false},
      {"same low byte, not in the dictionary",
       QStringLiteral("\u2020"),
       "",
       {},
       {},
       99,
       QStringLiteral("\u2020"),
       {},
       {},
       99,
       true},
  };
  for (const rCase &c : cases)
    addString(c.source, c.trans, c.status, c.internal, c.ld)->LDFound = 5;
  EXPECT_EQ(exactTranslateList(vocabLists[0], stringLists[0]), 3);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const rCase &c = cases[i];
    const tSkyStr *sk = stringLists[0][i].get();
    EXPECT_EQ(sk->gTrans, c.newTrans == keep ? c.trans : c.newTrans) << c.what;
    EXPECT_EQ(sk->sparams, c.newStatus) << c.what;
    for (si flag : {si::nTrans, si::nTransUser, si::pexNoTrans})
      EXPECT_EQ(sk->has(flag), c.newInternal.contains(flag)) << c.what << " flag " << int(flag);
    EXPECT_EQ(sk->LDResult, c.newLd) << c.what;
    if (c.newTrans != keep && c.newLd == 0)
      EXPECT_EQ(sk->LDFound, 0) << c.what;
    if (c.newLd == 99)
      EXPECT_EQ(sk->LDFound, 5) << c.what;
    EXPECT_EQ(sk->hashTrans, strHash(sk->gTrans)) << c.what;
  }
}

TEST_F(ExactTranslateTest, UserDictionaryAmbiguityWinsOverTheLoadedOne) {
  tempLists[0].push_back(tSkyStr::init("Helm", "Heaume", 0, 0, 0, {}, {}, nullptr, false));
  tempLists[0].push_back(tSkyStr::init("Helm", "Casque", 0, 0, 0, {sp::translated}, {}, nullptr, false));
  sortLists(tempLists, cmpStringFull);
  markEqualHashes(tempLists, si::nTransUser);
  tSkyStr *sk = addString("Helm");
  EXPECT_EQ(exactTranslateList(tempLists[0], stringLists[0]), 0);
  EXPECT_TRUE(sk->has(si::nTransUser));
  EXPECT_FALSE(sk->has(si::nTrans));
  EXPECT_EQ(sk->sparams, sStrParams{sp::incompleteTrans});
  EXPECT_EQ(sk->gTrans, tempLists[0][0]->gTrans);
}

TEST_F(ExactTranslateTest, EqualLanguagesCopyEverySource) {
  destLang = QStringLiteral("English");
  addVocab("Sword", QStringLiteral("Épée"), 0);
  finishVocab();
  tSkyStr *open = addString("Sword");
  tSkyStr *validated = addString("Door", "Porte", {sp::validated});
  tSkyStr *script = addString("Bow", "", {}, {si::pexNoTrans});
  EXPECT_EQ(exactTranslateList(vocabLists[0], stringLists[0]), 0);
  EXPECT_EQ(open->gTrans, QStringLiteral("Sword"));
  EXPECT_EQ(open->sparams, sStrParams{sp::translated});
  EXPECT_EQ(validated->gTrans, QStringLiteral("Door"));
  EXPECT_EQ(validated->sparams, (sStrParams{sp::translated, sp::validated}));
  EXPECT_EQ(validated->LDResult, 0.0f);
  EXPECT_TRUE(script->gTrans.isEmpty());
  EXPECT_TRUE(script->sparams.empty());
}

TEST_F(ExactTranslateTest, TheJobLogsEachTableAndTheTotal) {
  addVocab("Sword", QStringLiteral("Épée"), 0);
  finishVocab();
  addString("Sword");
  addString("Shield");
  addString("Bow");
  addString("Sword", "Lame", {sp::validated});
  stringLists[2].push_back(tSkyStr::init("Iron", "", 2, 0, 99, {}, {}, nullptr, true));
  isModified = false;
  tTableRecorder hooks;
  exactTranslateAll(hooks);
  EXPECT_EQ(hooks.events, QStringList({"begin Exact translation", "table 0", "table 1", "table 2", "end"}));
  EXPECT_TRUE(fakeHost.logLines.contains(".strings: 2 not found of 4 (50.0%)"));
  EXPECT_TRUE(fakeHost.logLines.contains(".dlstrings: 0 not found of 0 (0.0%)"));
  EXPECT_TRUE(fakeHost.logLines.contains(".ilstrings: 1 not found of 1 (100.0%)"));
  EXPECT_EQ(fakeHost.logLines.last(), QStringLiteral("All: 3 not found of 5 (60.0%)"));
  EXPECT_FALSE(isModified);
}

TEST_F(ExactTranslateTest, WithoutDictionariesEveryOpenStringIsNotFound) {
  addString("a b");
  addString("c d", "e", {sp::validated});
  EXPECT_EQ(exactTranslateList(vocabLists[0], stringLists[0]), 1);
  EXPECT_EQ(stringLists[0][0]->gTrans, QStringLiteral("a b"));
}

// A large dictionary is searched through an index of its hashes; the answers must be those
// of the plain binary search, also among sources that share a hash (the hash takes the low
// byte of each unit, so "a" and "\u0161" collide) and sources of several entries.
TEST_F(ExactTranslateTest, LargeDictionaryGivesTheAnswersOfTheBinarySearch) {
  const QChar lowA(0x0161); // low byte 0x61, like "a"
  QStringList sources;
  for (int i = 0; i < 1500; ++i)
    sources << QStringLiteral("filler %1").arg(i);
  for (const QString &stem : {QStringLiteral("ab"), QStringLiteral("ba"), QStringLiteral("aa")}) {
    QString variant = stem;
    sources << variant;
    for (qsizetype k = 0; k < stem.size(); ++k) {
      if (stem[k] == u'a') {
        variant[k] = lowA;
        sources << variant;
      }
    }
  }
  quint32 id = 0;
  for (const QString &s : sources) {
    addVocab(s, s + QStringLiteral(" fr"), id % 3);
    if (id % 7 == 0)
      addVocab(s, s + QStringLiteral(" autre"), id % 3 + 1);
    ++id;
  }
  finishVocab();

  QStringList queries = sources.mid(1400);
  queries << QStringLiteral("a") + lowA << QStringLiteral("missing") << QStringLiteral("AB");
  for (int round = 0; round < 3; ++round)
    for (const QString &q : std::as_const(queries))
      addString(q);
  ASSERT_GE(stringLists[0].size(), 64u);

  tSkyStrList one;
  for (const auto &sk : stringLists[0])
    one.push_back(tSkyStr::init(sk->gS, QString(), 0, 0, 0, {}, {}, nullptr, true));
  const int notFound = exactTranslateList(vocabLists[0], stringLists[0]);
  int notFoundOneByOne = 0;
  for (size_t i = 0; i < one.size(); ++i) {
    tSkyStrList single;
    single.push_back(std::move(one[i]));
    notFoundOneByOne += exactTranslateList(vocabLists[0], single); // too few for an index
    one[i] = std::move(single[0]);
    EXPECT_EQ(stringLists[0][i]->gTrans, one[i]->gTrans) << one[i]->gS.toStdString();
    EXPECT_EQ(stringLists[0][i]->sparams, one[i]->sparams) << one[i]->gS.toStdString();
    EXPECT_EQ(stringLists[0][i]->has(si::nTrans), one[i]->has(si::nTrans)) << one[i]->gS.toStdString();
  }
  EXPECT_EQ(notFound, notFoundOneByOne);
  EXPECT_EQ(notFound, 9); // three rounds of three unknown sources (a collision, a miss, another case)
}

// The loaded dictionaries keep their index between passes. A list changed behind its back
// (here grown by one source) is searched without it, so the new entry is found.
TEST_F(ExactTranslateTest, KeptIndexServesOnlyTheListItWasBuiltFor) {
  for (int i = 0; i < 2000; ++i)
    addVocab(QStringLiteral("line %1").arg(i), QStringLiteral("ligne %1").arg(i), 0);
  finishVocab();
  buildExactIndexes();
  ASSERT_TRUE(exactIndexOf(vocabLists[0]));
  EXPECT_FALSE(exactIndexOf(tempLists[0])); // only the loaded dictionaries keep one

  for (int round = 0; round < 40; ++round) {
    addString(QStringLiteral("line 1999"));
    addString(QStringLiteral("line 2000"));
  }
  EXPECT_EQ(exactTranslateList(vocabLists[0], stringLists[0]), 40);
  EXPECT_EQ(stringLists[0][0]->gTrans, QStringLiteral("ligne 1999"));
  EXPECT_EQ(stringLists[0][1]->gTrans, QStringLiteral("line 2000"));

  addVocab(QStringLiteral("line 2000"), QStringLiteral("ligne 2000"), 0);
  finishVocab();
  EXPECT_FALSE(exactIndexOf(vocabLists[0]));
  for (const auto &sk : stringLists[0])
    sk->sparams.clear();
  EXPECT_EQ(exactTranslateList(vocabLists[0], stringLists[0]), 0);
  EXPECT_EQ(stringLists[0][1]->gTrans, QStringLiteral("ligne 2000"));

  dropExactIndexes();
  EXPECT_FALSE(exactIndexes[0]);
}

// A taken translation needs no new scan for tags, but its tags are still compared with the
// string's own, and a plugin string still has its field's limits checked; a string that
// keeps its own source as translation has no alias to get wrong.
TEST_F(ExactTranslateTest, TakenTranslationsAreStillChecked) {
  trecord rec;
  auto field = std::make_unique<tField>();
  field->maxStrSize = 8;
  tField *limited = field.get();
  rec.fList.push_back(std::move(field));

  addVocab(QStringLiteral("<Alias=Hero> wins"), QStringLiteral("<Alias=Foe> gagne"), 0);
  addVocab(QStringLiteral("<Alias=Hero> runs"), QStringLiteral("<Alias=Hero> court"), 0);
  addVocab(QStringLiteral("Long"), QStringLiteral("Bien trop long"), 0);
  finishVocab();
  buildExactIndexes();
  tSkyStr *wrongAlias = addString(QStringLiteral("<Alias=Hero> wins"));
  tSkyStr *rightAlias = addString(QStringLiteral("<Alias=Hero> runs"));
  tSkyStr *ownSource = addString(QStringLiteral("<Alias=Hero> sleeps"), QStringLiteral("<Alias=Foe> dort"));
  ownSource->setTrans(QStringLiteral("<Alias=Foe> dort"));
  ASSERT_TRUE(ownSource->has(si::aliasError));
  tSkyStr *tooLong = addString(QStringLiteral("Long"));
  tooLong->esp = {&rec, limited};

  EXPECT_EQ(exactTranslateList(vocabLists[0], stringLists[0]), 1);
  EXPECT_TRUE(wrongAlias->has(si::aliasError));
  EXPECT_FALSE(rightAlias->has(si::aliasError));
  EXPECT_EQ(ownSource->gTrans, ownSource->gS);
  EXPECT_FALSE(ownSource->has(si::aliasError));
  EXPECT_TRUE(tooLong->has(si::stringSizeError));

  // The string that got its own source is scanned when a tagged translation comes later.
  ownSource->setTransOf(*wrongAlias);
  EXPECT_TRUE(ownSource->has(si::aliasError));
}

// One long translation of a source that thousands of strings share: every string that takes
// it shares its text, and what the strings are given is bounded by the dictionary it came
// from. The first 4 Mi characters are free; past them the hostile dictionary may give 16
// times its own text (1 + 400,000 characters), so 10 + 16 strings take it and the rest are
// left as not found, named in one message. Another dictionary's short translations, met
// after the bound was reached, still apply. The same with the look-up index (padding).
TEST_F(ExactTranslateTest, OneLongTranslationGivenToManyStringsIsSharedAndBoundedByItsDictionary) {
  for (const int padding : {0, 1100}) {
    SCOPED_TRACE(padding);
    freeVocabLists();
    stringLists[0].clear();
    takenTexts.reset(); // a file loaded afresh
    fakeHost.dialogs.clear();
    tSkyFolder hostile(QStringLiteral("Hostile"), {sFdrParam::fdrUser});
    tSkyFolder game(QStringLiteral("game"), {});
    const QString longText(400'000, QLatin1Char('x'));
    vocabLists[0].push_back(tSkyStr::init("a", longText, 0, 0, 0, {}, {si::isCache}, &hostile, false));
    vocabLists[0].push_back(
        tSkyStr::init("Sword", QStringLiteral("Épée"), 0, 0, 0, {}, {si::isCache}, &game, false));
    for (int i = 0; i < padding; ++i)
      vocabLists[0].push_back(tSkyStr::init(QStringLiteral("entry %1").arg(i), "x", 0, 0, 0, {},
                                            {si::isCache}, &game, false));
    finishVocab();
    for (int i = 0; i < 2000; ++i)
      addString("a", "a");
    for (int i = 0; i < 3; ++i)
      addString("Sword", "Sword");

    tTableRecorder hooks;
    exactTranslateAll(hooks);

    const tSkyStr *given = nullptr;
    for (const auto &e : vocabLists[0])
      if (e->gS == QLatin1StringView("a"))
        given = e.get();
    ASSERT_TRUE(given);
    int took = 0, leftOut = 0;
    for (const auto &sk : stringLists[0]) {
      if (sk->gS == QLatin1StringView("Sword")) {
        EXPECT_EQ(sk->gTrans, QStringLiteral("Épée"));
      } else if (sk->has(sp::translated)) {
        ++took;
        EXPECT_EQ(sk->gTrans.constData(), given->gTrans.constData()) << "a shared text, not a copy";
      } else {
        ++leftOut;
        EXPECT_EQ(sk->gTrans, QStringLiteral("a"));
        EXPECT_EQ(sk->LDResult, 99.0f);
      }
    }
    EXPECT_EQ(took, 26);
    EXPECT_EQ(leftOut, 1974);
    EXPECT_TRUE(fakeHost.logLines.contains(".strings: 1974 not found of 2003 (98.6%)"));
    ASSERT_EQ(fakeHost.dialogs.size(), 1);
    EXPECT_EQ(fakeHost.dialogs[0].text, QStringLiteral("hostile_english_french.vkb: too much, 1974 left"));
  }
}

// The edges of the bound, each met exactly. Translations of 262,144 characters (a sixteenth of
// the free 4 Mi) from a dictionary whose room past the floor, sixteen times its text, is 17
// such translations only because its sources count with its translations: "a" and a source
// of 16,382 characters translated "b". Sixteen strings take the floor, the last one taking
// exactly what is left of it, and seventeen the room, the last one exactly what is left. One
// character the file already holds leaves the floor one short of the sixteenth; a source one
// shorter leaves the room short of the seventeenth.
TEST_F(ExactTranslateTest, TheFloorAndADictionarysRoomAreTakenToTheirLastCharacter) {
  constexpr qsizetype sixteenth = tTakeBudget::floorChars / 16;
  static_assert(tTakeBudget::originRatio * (1 + sixteenth + 16'382 + 1) == 17 * sixteenth);
  const struct {
    qsizetype longSource;
    bool fileHoldsOneCharacter;
    int took;
  } cases[] = {{16'382, false, 16 + 17}, {16'382, true, 15 + 17}, {16'381, false, 16 + 16}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.longSource << (c.fileHoldsOneCharacter ? " +1" : ""));
    freeVocabLists();
    stringLists[0].clear();
    takenTexts.reset(); // a file loaded afresh
    fakeHost.dialogs.clear();
    tSkyFolder hostile(QStringLiteral("Hostile"), {sFdrParam::fdrUser});
    vocabLists[0].push_back(
        tSkyStr::init("a", QString(sixteenth, u'x'), 0, 0, 0, {}, {si::isCache}, &hostile, false));
    vocabLists[0].push_back(
        tSkyStr::init(QString(c.longSource, u'y'), "b", 0, 0, 0, {}, {si::isCache}, &hostile, false));
    finishVocab();
    if (c.fileHoldsOneCharacter)
      addString("c", "d", {sp::validated});
    for (int i = 0; i < 40; ++i)
      addString("a", "a");
    tTableRecorder hooks;
    exactTranslateAll(hooks);
    int took = 0;
    for (const auto &sk : stringLists[0])
      took += sk->gS == QLatin1StringView("a") && sk->has(sp::translated);
    EXPECT_EQ(took, c.took);
    ASSERT_EQ(fakeHost.dialogs.size(), 1);
    EXPECT_EQ(fakeHost.dialogs[0].text,
              QStringLiteral("hostile_english_french.vkb: too much, %1 left").arg(40 - c.took));
  }
}

// The bound holds over the loaded file, not over one pass: "Translate from dictionary" run
// again and again gives the hostile dictionary's long translation to no more strings than the
// first pass did, though another loaded dictionary has room to spare (its room is its own),
// and the dictionary is named once. The text the strings hold stays within the bound: the free
// 4 Mi and 16 times the hostile dictionary's text.
TEST_F(ExactTranslateTest, RepeatedPassesGiveNoMoreThanTheFirst) {
  tSkyFolder hostile(QStringLiteral("Hostile"), {sFdrParam::fdrUser});
  tSkyFolder game(QStringLiteral("game"), {});
  const QString longText(400'000, QLatin1Char('x'));
  vocabLists[0].push_back(tSkyStr::init("a", longText, 0, 0, 0, {}, {si::isCache}, &hostile, false));
  vocabLists[0].push_back(
      tSkyStr::init("Sword", QStringLiteral("Épée"), 0, 0, 0, {}, {si::isCache}, &game, false));
  // Room enough in the game's dictionary for a hundred more of the hostile translation.
  vocabLists[0].push_back(
      tSkyStr::init("Lore", QString(2'600'000, u'l'), 0, 0, 0, {}, {si::isCache}, &game, false));
  finishVocab();
  for (int i = 0; i < 2000; ++i)
    addString("a", "a");
  tSkyStr *sword = addString("Sword", "Sword");
  for (int pass = 1; pass <= 10; ++pass) {
    SCOPED_TRACE(pass);
    if (pass == 5) {
      // The translator's own work between passes: a string opened anew.
      sword->resetTrans();
    }
    tTableRecorder hooks;
    exactTranslateAll(hooks);
    int took = 0;
    qint64 held = 0;
    for (const auto &sk : stringLists[0]) {
      took += sk->gS == QLatin1StringView("a") && sk->has(sp::translated);
      if (sk->gTrans != sk->gS)
        held += sk->gTrans.size();
    }
    EXPECT_EQ(took, 26);
    EXPECT_LE(held, tTakeBudget::floorChars + 16 * (1 + 400'000) + 4);
    EXPECT_EQ(sword->gTrans, QStringLiteral("Épée"));
    EXPECT_EQ(fakeHost.dialogs.size(), 1);
  }
}

// A string whose translation is replaced by one no longer does not grow the file, and is never
// refused: thirty strings hold a long text without a status, as the heuristic leaves them
// (12 M characters, three times the floor), and a dictionary whose room is far smaller gives
// each of them a translation of the same length.
TEST_F(ExactTranslateTest, ATranslationReplacedByOneNoLongerIsNeverRefused) {
  tSkyFolder small(QStringLiteral("Small"), {sFdrParam::fdrUser});
  vocabLists[0].push_back(
      tSkyStr::init("s", QString(400'000, u'z'), 0, 0, 0, {}, {si::isCache}, &small, false));
  finishVocab();
  for (int i = 0; i < 30; ++i)
    addString("s", QString(400'000, u'y'), {}, {}, 3.0f);
  tTableRecorder hooks;
  exactTranslateAll(hooks);
  for (const auto &sk : stringLists[0]) {
    EXPECT_TRUE(sk->has(sp::translated));
    EXPECT_EQ(sk->gTrans, vocabLists[0][0]->gTrans);
  }
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
}
