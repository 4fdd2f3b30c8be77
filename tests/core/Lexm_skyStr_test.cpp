#include "core/Lexm_globals.h"
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_transScan.h"
#include "core/Lexm_typedef.h"
#include "gamedata/Lexm_espRecord.h"

#include <gtest/gtest.h>

using SP = sStrParam;
using SI = sStrInternalParam;

namespace {
const QString nul(1, QChar(0));

std::unique_ptr<tSkyStr> full(const QString &src, const QString &trans, int table = 0) {
  return tSkyStr::init(src, trans, table, 7, 99, {}, {}, nullptr, true);
}
std::unique_ptr<tSkyStr> light(const QString &src, const QString &trans, int table = 0) {
  return tSkyStr::init(src, trans, table, 7, 0, {}, {}, nullptr, false);
}

// A plugin field with its record, as the plugin reader would link them to an entry.
struct tLinkedField {
  trecord rec;
  tField *field;
  tLinkedField(bool hasCR, int maxSize) {
    rec.header.name = {'B', 'O', 'O', 'K'};
    rec.headerData.formID = 0x0001A2B3;
    auto f = std::make_unique<tField>();
    f->header.name = {'F', 'U', 'L', 'L'};
    f->hasCR = hasCR;
    f->maxStrSize = maxSize;
    field = f.get();
    rec.fList.push_back(std::move(f));
  }
  void link(tSkyStr &sk) {
    sk.esp = {&rec, field};
    field->sk = &sk;
  }
};
} // namespace

TEST(SkyStr, TrailingNulsAreCutBeforeHashing) {
  auto sk = full(QStringLiteral("abc") + nul + nul, QStringLiteral("a") + nul + QStringLiteral("b") + nul);
  EXPECT_EQ(sk->gS, QStringLiteral("abc"));
  EXPECT_EQ(sk->hash, 0x1A47E90Bu);
  // Only the trailing run goes; a NUL inside the text stays.
  EXPECT_EQ(sk->gTrans, QStringLiteral("a") + nul + QStringLiteral("b"));
  EXPECT_EQ(sk->hashTrans, strHash(QStringLiteral("a") + nul + QStringLiteral("b")));

  auto onlyNuls = light(nul + nul + nul, nul);
  EXPECT_TRUE(onlyNuls->gS.isEmpty());
  EXPECT_EQ(onlyNuls->hash, 0x811C9DC5u);
  EXPECT_EQ(onlyNuls->hashTrans, 0x811C9DC5u);
}

TEST(SkyStr, InitDropsOnlyTheDeprecatedStatusBit) {
  auto sk = tSkyStr::init(QStringLiteral("x"), QString(), 1, 42, 17, sStrParams::fromBits(0xFF),
                          {SI::isCache, SI::pexWarn}, reinterpret_cast<tTreeNode>(0x10), false);
  EXPECT_EQ(sk->sparams.bits(), 0xEF);
  EXPECT_FALSE(sk->sparams.contains(SP::deprecatedParam1));
  EXPECT_TRUE(sk->sparams.contains(SP::sstrparam2));
  EXPECT_TRUE(sk->sparams.contains(SP::sstrparam5));
  EXPECT_EQ(sk->sInternalparams, (sStrInternalParams{SI::isCache, SI::pexWarn}));
  EXPECT_EQ(sk->sInternalparams.bits(), (1u << 7) | (1u << 21));
  EXPECT_EQ(sk->id, 42u);
  EXPECT_EQ(sk->listIndex, 1);
  EXPECT_FLOAT_EQ(sk->LDResult, 17.0f);
  EXPECT_EQ(sk->LDFound, 0);
  EXPECT_EQ(sk->SearchLDResult, 0);
  EXPECT_EQ(sk->pNode, reinterpret_cast<tTreeNode>(0x10));
  EXPECT_EQ(sk->esp.rec, nullptr);
}

TEST(SkyStr, LightConstructionHashesButAnalysesNothingUntilInitStrings) {
  auto sk = light(QStringLiteral("The <Alias=Hero> draws a Sword"), QStringLiteral("<alias=Hero> tire"));
  EXPECT_EQ(sk->hash, strHash(sk->gS));
  EXPECT_EQ(sk->hashTrans, strHash(sk->gTrans));
  EXPECT_TRUE(sk->sLD().isEmpty());
  EXPECT_TRUE(sk->aWords().isEmpty());
  EXPECT_EQ(sk->sTagHash, 0u);
  EXPECT_EQ(sk->sTagCount, 0);
  EXPECT_FALSE(sk->has(SI::isSourceInitialized));
  EXPECT_FALSE(sk->has(SI::isTransInitialized));

  sk->initStrings();
  EXPECT_EQ(sk->sLD(), QStringLiteral("the <a> draws a sword"));
  EXPECT_EQ(sk->sTagCount, 1);
  EXPECT_EQ(sk->aWords().size(), 3); // the, draws, sword
  EXPECT_TRUE(sk->has(SI::isSourceInitialized));
  EXPECT_TRUE(sk->has(SI::isTransInitialized));
  EXPECT_FALSE(sk->has(SI::aliasError));
}

// Texts handed over already cut and hashed (a string table's entries sharing one offset) stay
// one text with the caller's copy: nothing in the construction, its checks included, copies
// them.
TEST(SkyStr, HashedConstructionKeepsTheTextsShared) {
  const QString source = QStringLiteral("The sword");
  const QString trans = QStringLiteral("L'epee");
  tSkyStr sk(rHashedText{source, strHash(source)}, rHashedText{trans, strHash(trans)}, 0, 7, 0, {}, {},
             nullptr);
  EXPECT_EQ(sk.gS.constData(), source.constData());
  EXPECT_EQ(sk.gTrans.constData(), trans.constData());
  EXPECT_EQ(sk.gS, QStringLiteral("The sword"));
  EXPECT_EQ(sk.gTrans, QStringLiteral("L'epee"));
}

TEST(SkyStr, SourceAnalysisShortensTagsAndCutsByTable) {
  auto sk = full(QStringLiteral("Give it to <Alias=Player>"), QString());
  EXPECT_EQ(sk->sLD(), QStringLiteral("give it to <a>"));
  EXPECT_EQ(sk->sTagCount, 1);
  EXPECT_EQ(sk->sTagHash, strHash(QStringLiteral("<alias=player>")));

  // The cut length depends on the table.
  const QString s151(151, QLatin1Char('x'));
  const QString s201(201, QLatin1Char('y'));
  EXPECT_EQ(full(s151, QString(), 0)->sLD().size(), 150);
  EXPECT_EQ(full(s151, QString(), 2)->sLD().size(), 150);
  EXPECT_EQ(full(s201.left(200), QString(), 1)->sLD().size(), 200);
  EXPECT_EQ(full(s201, QString(), 1)->sLD().size(), 200);
}

TEST(SkyStr, WordHashesComeFromTheUncutText) {
  // The last word lies beyond the 150-unit cut, yet it is one of the entry's words.
  const QString src = QString(148, QLatin1Char('a')) + QStringLiteral(" lastword");
  auto sk = full(src, QString());
  EXPECT_EQ(sk->sLD().size(), 150);
  EXPECT_TRUE(sk->aWords().contains(strHash(QStringLiteral("lastword"))));
}

TEST(SkyStr, DlstringsDropPageBreaksAndLineBreaksFromTheComparisonText) {
  const QString src = QStringLiteral("A[pagebreak]B");
  EXPECT_EQ(full(src, QString(), 1)->sLD(), QStringLiteral("ab"));
  EXPECT_EQ(full(src, QString(), 0)->sLD(), QStringLiteral("a[pagebreak]b"));
  EXPECT_EQ(full(src, QString(), 2)->sLD(), QStringLiteral("a[pagebreak]b"));

  auto dl = full(QStringLiteral("First line\r\nsecond line\nthird"), QString(), 1);
  EXPECT_EQ(dl->sLD(), QStringLiteral("first linesecond linethird"));
  // Words are split after the removal, so the joined word is one hash.
  EXPECT_TRUE(dl->aWords().contains(strHash(QStringLiteral("linesecond"))));
  EXPECT_FALSE(dl->aWords().contains(strHash(QStringLiteral("second"))));
}

TEST(SkyStr, OneWordSourceHasExactlyTheHashOfThatWord) {
  auto sk = full(QStringLiteral("Dragonborn"), QString());
  EXPECT_TRUE(sk->has(SI::isOneWord));
  ASSERT_EQ(sk->aWords().size(), 1);
  EXPECT_EQ(sk->aWords()[0], strHash(QStringLiteral("dragonborn")));

  // Two letters are one word for the one-word test, though the splitter ignores them.
  auto two = full(QStringLiteral("Ok"), QString());
  EXPECT_TRUE(two->has(SI::isOneWord));
  EXPECT_EQ(two->aWords().size(), 1);
}

TEST(SkyStr, AnalysingAChangedSourceForgetsTheEarlierWords) {
  auto sk = full(QStringLiteral("Dragonborn"), QString());
  sk->setSource(QStringLiteral("The iron sword"));
  EXPECT_FALSE(sk->has(SI::isOneWord));
  EXPECT_FALSE(sk->aWords().contains(strHash(QStringLiteral("dragonborn"))));
  EXPECT_EQ(sk->aWords().size(), 3);
  EXPECT_EQ(sk->hash, strHash(QStringLiteral("The iron sword")));

  sk->setSource(QStringLiteral("Shield"));
  EXPECT_TRUE(sk->has(SI::isOneWord));
  EXPECT_EQ(sk->aWords().size(), 1);
}

TEST(SkyStr, AliasChecks) {
  struct tCase {
    const char *src;
    const char *trans;
    bool aliasError;
    bool oneWordError;
  };
  const tCase cases[] = {
      // Same tags in another order and case: the hashes differ, the check runs and finds them all.
      {"<Alias=A> meets <Alias=B>", "<alias=b> rencontre <alias=a>", false, false},
      {"Hello <Alias=Hero>", "Salut <Alias=Hreo>", true, true},
      {"<Alias=A> and <Alias=B>", "<Alias=A> et <Alias=C>", true, false},
      // A source tag the translation lacks raises nothing: the check is one-way.
      {"<Alias=A> and <Alias=B>", "<Alias=A> seul", false, false},
      // No "<" in the translation: never checked.
      {"<Alias=A> and <Alias=B>", "rien", false, false},
      {"Plain", "Avec <Alias=X>", true, false}, // the source holds no tag at all
      {"<Global=Gold> coins", "<global=gold> pieces", false, false},
      // Letters beyond ASCII fold too; a tag matches only one of its own length.
      {"<Alias=Élan> arrive", "<alias=élan> arrive", false, false},
      {"<Alias=Elan>", "<Alias=Elan >", true, true},
  };
  for (const tCase &c : cases) {
    auto sk = full(QString::fromUtf8(c.src), QString::fromUtf8(c.trans));
    EXPECT_EQ(sk->has(SI::aliasError), c.aliasError) << c.src << " / " << c.trans;
    EXPECT_EQ(sk->has(SI::aliasOneWordError), c.oneWordError) << c.src << " / " << c.trans;
  }
}

// A source of 40,000 distinct tags with a translation repeating the last one: the check once
// compared every pair and took most of a minute; the result must be the pairwise one.
TEST(SkyStr, AliasCheckOfManyDistinctTags) {
  constexpr int count = 40000;
  QString source;
  for (int i = 0; i < count; ++i)
    source += QStringLiteral("<Alias=Tag%1>").arg(i);
  const QString last = QStringLiteral("<alias=TAG%1>").arg(count - 1);
  QString trans = last.repeated(count);
  auto sk = full(source, trans);
  EXPECT_FALSE(sk->has(SI::aliasError));
  sk->setTrans(trans + QStringLiteral("<Alias=Tag%1>").arg(count));
  EXPECT_TRUE(sk->has(SI::aliasError));
  EXPECT_FALSE(sk->has(SI::aliasOneWordError));
}

TEST(SkyStr, NewTranslationClearsAnEarlierAliasError) {
  auto sk = full(QStringLiteral("Hello <Alias=Hero>"), QStringLiteral("Salut <Alias=Hreo>"));
  ASSERT_TRUE(sk->has(SI::aliasError));
  sk->setTrans(QStringLiteral("Salut <Alias=Hero>"));
  EXPECT_FALSE(sk->has(SI::aliasError));
  EXPECT_FALSE(sk->has(SI::aliasOneWordError));
}

TEST(SkyStr, IntegrityChecksFollowThePluginField) {
  tLinkedField noBreaks(false, 10);
  auto sk = full(QStringLiteral("src"), QString());
  noBreaks.link(*sk);

  sk->setTrans(QStringLiteral("ab\r\ncd"));
  EXPECT_TRUE(sk->has(SI::stringCRError));
  sk->setTrans(QStringLiteral("ab\ncd"));
  EXPECT_FALSE(sk->has(SI::stringCRError)); // a lone LF is not tested
  sk->setTrans(QString(11, QLatin1Char('x')));
  EXPECT_TRUE(sk->has(SI::stringSizeError));
  sk->setTrans(QString(10, QLatin1Char('x')));
  EXPECT_FALSE(sk->has(SI::stringSizeError));
  // UTF-16 units count: one character outside the BMP is two units.
  sk->setTrans(QString(9, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F600"));
  EXPECT_TRUE(sk->has(SI::stringSizeError));

  tLinkedField open(true, 0);
  auto other = full(QStringLiteral("src"), QString());
  open.link(*other);
  other->setTrans(QString(500, QLatin1Char('x')) + QStringLiteral("\r\n"));
  EXPECT_FALSE(other->has(SI::stringCRError));
  EXPECT_FALSE(other->has(SI::stringSizeError));

  // Without a plugin link nothing is tested.
  auto unlinked = full(QStringLiteral("src"), QStringLiteral("a\r\nb"));
  EXPECT_FALSE(unlinked->has(SI::stringCRError));
}

// A text given to many strings is checked once, through one scan, and every string that
// takes it must end with the flags setTrans gives it: the text's own checks (tags, CR LF) are
// the scan's, the size and the aliases are each string's own.
TEST(SkyStr, ATextGivenThroughOneScanGetsTheFlagsOfItsOwnCheck) {
  const QString longTags = QStringLiteral("<Alias=Foe> ") + QString(600, QLatin1Char('x'));
  struct rText {
    const char *what;
    QString trans;
  };
  const rText texts[] = {
      {"plain", QStringLiteral("Salut")},
      {"a CR LF", QStringLiteral("ab\r\ncd")},
      {"a lone LF", QStringLiteral("ab\ncd")},
      {"the source's tags", QStringLiteral("Salut <Alias=Hero>")},
      {"another tag", QStringLiteral("Salut <Alias=Hreo>")},
      {"long, a tag and a CR LF", longTags + QStringLiteral("\r\n")},
      {"empty", QString()},
  };
  // Each text goes to these strings in turn: sources with and without its tags, the same
  // source again after another, and plugin fields with and without breaks and a limit.
  struct rTaker {
    QString source;
    bool linked;
    bool hasCR;
    int maxSize;
  };
  const rTaker takers[] = {
      {QStringLiteral("Hello <Alias=Hero>"), true, false, 10},
      {QStringLiteral("Hello <Alias=Hero>"), true, true, 0},
      {QStringLiteral("<Alias=Foe>"), false, false, 0},
      {QStringLiteral("Hello <Alias=Hero>"), true, false, 1000},
      {QStringLiteral("<Alias=Foe>"), true, false, 5},
      {QStringLiteral("plain"), true, false, 0},
  };
  for (const rText &text : texts) {
    rTransScan scan;
    for (size_t k = 0; k < std::size(takers); ++k) {
      const rTaker &t = takers[k];
      SCOPED_TRACE(std::string(text.what) + ", taker " + std::to_string(k));
      tLinkedField fieldOfChecked(t.hasCR, t.maxSize), fieldOfShared(t.hasCR, t.maxSize);
      auto checked = full(t.source, QStringLiteral("before"));
      auto shared = full(t.source, QStringLiteral("<before>"));
      if (t.linked) {
        fieldOfChecked.link(*checked);
        fieldOfShared.link(*shared);
      }
      checked->setTrans(text.trans);
      setTransShared(*shared, text.trans, strHash(text.trans), scan);
      EXPECT_EQ(shared->gTrans, text.trans);
      EXPECT_EQ(shared->hashTrans, checked->hashTrans);
      EXPECT_EQ(shared->transTags, checked->transTags);
      EXPECT_EQ(shared->sInternalparams.bits(), checked->sInternalparams.bits());
    }
  }
}

TEST(SkyStr, ResetStatusValidateAndPartial) {
  const sStrInternalParams flags{SI::Warning, SI::bigWarning, SI::nTrans, SI::nTransUser, SI::isCache};
  auto make = [&] {
    auto sk = full(QStringLiteral("a"), QStringLiteral("b"));
    sk->sparams = {SP::translated, SP::incompleteTrans};
    sk->sInternalparams += flags;
    sk->LDResult = 12.5f;
    sk->LDFound = 4;
    return sk;
  };

  auto v = make();
  v->resetStatus({SP::validated}, {SP::incompleteTrans});
  EXPECT_EQ(v->sparams, sStrParams{SP::validated});
  EXPECT_FLOAT_EQ(v->LDResult, 0.0f);
  EXPECT_EQ(v->LDFound, 0);
  EXPECT_FALSE(v->has(SI::Warning));
  EXPECT_FALSE(v->has(SI::bigWarning));
  EXPECT_FALSE(v->has(SI::nTrans));
  EXPECT_FALSE(v->has(SI::nTransUser));
  EXPECT_TRUE(v->has(SI::isCache));

  auto p = make();
  p->resetStatus({SP::incompleteTrans}, {SP::validated});
  EXPECT_EQ(p->sparams, sStrParams{SP::incompleteTrans});
  EXPECT_EQ(p->sInternalparams * flags, flags);

  // translated goes whatever the pair says.
  auto t = make();
  t->resetStatus({SP::translated}, {});
  EXPECT_FALSE(t->has(SP::translated));
}

TEST(SkyStr, ResetTransCopiesTheSourceAndKeepsTheBigWarning) {
  auto sk = full(QStringLiteral("Hello <Alias=Hero>"), QStringLiteral("Salut <Alias=Hreo>"));
  sk->sparams = {SP::validated, SP::sstrparam3};
  sk->sInternalparams += {SI::Warning, SI::bigWarning, SI::nTrans, SI::nTransUser};
  sk->LDResult = 3;
  sk->LDFound = 2;
  sk->resetTrans();
  EXPECT_EQ(sk->gTrans, sk->gS);
  EXPECT_EQ(sk->hashTrans, sk->hash);
  EXPECT_TRUE(sk->sparams.empty());
  EXPECT_FLOAT_EQ(sk->LDResult, 99.0f);
  EXPECT_EQ(sk->LDFound, 0);
  EXPECT_FALSE(sk->has(SI::aliasError)); // rechecked through setTrans
  EXPECT_FALSE(sk->has(SI::Warning));
  EXPECT_FALSE(sk->has(SI::nTrans));
  EXPECT_FALSE(sk->has(SI::nTransUser));
  EXPECT_TRUE(sk->has(SI::bigWarning));
}

TEST(SkyStr, PluginReference) {
  auto sk = full(QStringLiteral("x"), QString());
  EXPECT_EQ(sk->getEspRef(), QStringLiteral("EDID [Null]"));
  EXPECT_TRUE(sk->getEdidName().isEmpty());
  EXPECT_FALSE(sk->isEspAssigned());

  tLinkedField f(true, 0);
  f.link(*sk);
  EXPECT_TRUE(sk->isEspAssigned());
  // No EDID field: the form ID stands in, in upper-case hexadecimal.
  EXPECT_EQ(sk->getEdidName(), QStringLiteral("[0001A2B3]"));
  EXPECT_EQ(sk->getEspRef(), QStringLiteral("EDID [[0001A2B3]] BOOK [0001A2B3] [1|0|0] [Field: FULL]"));

  auto edid = std::make_unique<tField>();
  edid->header.name = {'E', 'D', 'I', 'D'};
  edid->buffer = QByteArray("IronSword\0", 10);
  f.rec.nameField = edid.get();
  f.rec.fList.push_back(std::move(edid));
  EXPECT_EQ(sk->getEdidName(), QStringLiteral("IronSword"));
  EXPECT_EQ(sk->getEspRef(), QStringLiteral("EDID [IronSword] BOOK [0001A2B3] [2|0|0] [Field: FULL]"));
}

TEST(SkyFolder, NameIsLowerCasedAndUserDictionariesGetThePrefix) {
  tSkyFolder user(QStringLiteral("MyMod_English_French"), {sFdrParam::fdrUser});
  EXPECT_EQ(user.s, QStringLiteral("mymod_english_french"));
  EXPECT_EQ(user.getAuthName(), QStringLiteral("vkb_mymod_english_french"));
  EXPECT_EQ(user.id, 0);
  EXPECT_EQ(user.count, 0);

  tSkyFolder cache(QStringLiteral("Skyrim_ÉN_FR"), {sFdrParam::fdrLoaded});
  EXPECT_EQ(cache.s, QStringLiteral("skyrim_én_fr"));
  EXPECT_EQ(cache.getAuthName(), cache.s);
  EXPECT_EQ(cache.fparams.bits(), 0x02);
}
