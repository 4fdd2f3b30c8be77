// The string lists: cell texts, scores and colours, row heights, sorting, the filter with
// its stripes and blank-source rule, tab captions, shared-ID child rows, hints and painting.
#include "core/Lexm_globals.h"
#include "core/Lexm_text.h"
#include "core/Lexm_typedef.h"
#include "core/view/Lexm_hintWindow.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "core/view/Lexm_treeProcs.h"
#include "gamedata/Lexm_espRecord.h"
#include "editor/Lexm_editorLink.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

using P = sStrInternalParam;

std::unique_ptr<tSkyStr> entry(const QString &src, const QString &trans = QString(), quint32 id = 1,
                               float ld = 0.0f, sStrParams sp = {}, sStrInternalParams spi = {}) {
  auto e = tSkyStr::init(src, trans, 0, id, 0, sp, spi, nullptr, false);
  e->LDResult = ld;
  return e;
}

// The platform's tool tip fades out after a moment.
void waitMs(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

QStringList column(const tStringTreeModel &m, int col) {
  QStringList r;
  for (int row = 0; row < m.rowCount(); ++row)
    r << m.index(row, col).data().toString();
  return r;
}

class StringListsTest : public ::testing::Test {
protected:
  void SetUp() override { resetGlobals(); }
  void TearDown() override { resetGlobals(); }
  tFakeHost fakeHost;
};

// ---- cell texts, IDs, scores, colours, heights --------------------------------------------

TEST_F(StringListsTest, CellTexts) {
  struct tCase {
    QString s;
    bool oneLine;
    bool shared;
    QString expected;
  } cases[] = {
      {QString(), true, false, "[NULL]"},
      {" ", true, false, "[SPACECHAR]"},
      {"\r\n", true, false, "[CR LF]"},
      {"\r\n", false, false, "[CR LF]"},
      {QString(QChar(0)) + "\t ", true, false, "[NUL HT SPACECHAR]"},
      {"a\r\nb\r\nc", true, false, "a b c"},
      {"a\r\nb", false, false, "a\r\nb"},
      {"a\nb", true, false, "a\nb"}, // only the CR LF pair becomes a blank
      {" x ", true, false, " x "},
      {"text", true, true, "[shared String]"},
      {QString(), true, true, "[shared String]"},
      {QString(QChar(0x3000)), true, false, QString(QChar(0x3000))}, // not a control character
  };
  for (const tCase &c : cases)
    EXPECT_EQ(vtCellText(c.s, c.oneLine, c.shared), c.expected) << c.s.toStdString();
}

TEST_F(StringListsTest, IdTextsByModeAndOrigin) {
  struct tHex {
    quint32 id;
    const char *text;
  } hex[] = {
      {0, "00000"}, {0xabc, "00ABC"}, {0xFFFFF, "FFFFF"}, {0x1234567, "1234567"}, {0xFFFFFFFF, "FFFFFFFF"}};
  for (const tHex &h : hex)
    EXPECT_EQ(vtHexId(h.id), QLatin1String(h.text));

  trecord rec;
  rec.header.name = {'B', 'O', 'O', 'K'};
  tField field;
  field.header.name = {'F', 'U', 'L', 'L'};
  auto plugin = entry("Book", QString(), 0x2a);
  plugin->esp = {&rec, &field};
  auto orphan = entry("Orphan", QString(), 0x10);
  orphan->esp.rec = &rec; // a record without a field is no plugin link

  currentMode = modeStrings;
  EXPECT_EQ(vtIdText(*plugin), "0002A");
  for (tMainMode m : {modeEsp, modeStringsEspLayout}) {
    currentMode = m;
    EXPECT_EQ(vtIdText(*plugin), "BOOK FULL");
    EXPECT_EQ(vtIdText(*orphan), "00010");
  }

  currentMode = modeMCMTranslate;
  mcmKeys = {"$first", "$second"};
  EXPECT_EQ(vtIdText(*entry("x", QString(), 1)), "$second");
  EXPECT_EQ(vtIdText(*entry("x", QString(), 7)), "00007"); // beyond the keys: no crash, the number

  auto dict = entry("x", QString(), 3, 0, {}, {P::isCache});
  EXPECT_EQ(vtIdText(*dict), "-");
  tSkyFolder folder("Skyrim_English_French", sFdrParams{});
  dict->pNode = &folder;
  EXPECT_EQ(vtIdText(*dict), "skyrim_english_french");
}

TEST_F(StringListsTest, ScoreTextsAndBackgrounds) {
  struct tCase {
    float ld;
    int found;
    const char *text;
    quint32 normal;
    quint32 stripe;
  } cases[] = {
      {99.0f, 0, "-", 0xEABBBB, 0xEAAAAA},  // no candidate
      {0.0f, 0, "", 0xFFFFFF, 0xEDEDED},    // exact match: plain row
      {0.6f, 1, "0", 0xBBDDBB, 0xAACCAA},   // a heuristic distance of 0
      {1.0f, 2, "1+", 0xBBDDBB, 0xAACCAA},  // band 1
      {1.5f, 1, "1", 0xBBCCBB, 0xAABBAA},   // band 2
      {3.0f, 1, "3", 0xBBBBBB, 0xAAAAAA},   // band 3
      {3.2f, 3, "3+", 0xBBBBBB, 0xBBAAAA},  // band 4
      {5.0f, 1, "5", 0xCABBBB, 0xCAAAAA},   // band 5
      {6.0f, 1, "6", 0xDABBBB, 0xDAAAAA},   // band 6
      {7.0f, 1, "7", 0xDDBBBB, 0xDDAAAA},   // band 7
      {7.1f, 1, "7", 0xEABBBB, 0xEAAAAA},   // band 8: any other value
      {90.0f, 1, "90", 0xEABBBB, 0xEAAAAA}, // at most 90 still shows its number
      {90.5f, 5, "-", 0xEABBBB, 0xEAAAAA},
  };
  for (const tCase &c : cases) {
    auto e = entry("s", "t", 1, c.ld);
    e->LDFound = c.found;
    EXPECT_EQ(vtScoreText(c.found, c.ld), QLatin1String(c.text)) << c.ld;
    EXPECT_EQ(vtGetText(*e, vtColScore, true, false), QLatin1String(c.text)) << c.ld;
    EXPECT_EQ(vtCellBackground(*e, false, false, true), vtColorRgb(c.normal)) << c.ld;
    EXPECT_EQ(vtCellBackground(*e, false, true, true), vtColorRgb(c.stripe)) << c.ld;
    // Without score bands only the stripe shows.
    EXPECT_EQ(vtCellBackground(*e, false, true, false), vtColorRgb(0xEDEDED)) << c.ld;
  }

  // Partial wins over validated, and both over the bands; child rows are one colour.
  auto v = entry("s", "t", 1, 99.0f, {sStrParam::validated});
  EXPECT_EQ(vtCellBackground(*v, false, false, true), vtColorRgb(0xAAAADC));
  EXPECT_EQ(vtCellBackground(*v, false, true, true), vtColorRgb(0xBBBBDC));
  auto vp = entry("s", "t", 1, 2.0f, {sStrParam::validated, sStrParam::incompleteTrans});
  EXPECT_EQ(vtCellBackground(*vp, false, false, true), vtColorRgb(0xDCAADC));
  EXPECT_EQ(vtCellBackground(*vp, false, true, true), vtColorRgb(0xDCBBDC));
  EXPECT_EQ(vtCellBackground(*vp, true, true, true), vtColorRgb(0xEEEEFF));
  EXPECT_EQ(vtCellBackground(*vp, true, false, false), vtColorRgb(0xDCAADC));
}

TEST_F(StringListsTest, ColourOrdersFontsAndTextColours) {
  EXPECT_EQ(vtColorBgr(0x000080), QColor(0x80, 0, 0)); // $000080 is maroon
  EXPECT_EQ(vtColorBgr(0xAAAAFF), QColor(0xFF, 0xAA, 0xAA));
  EXPECT_EQ(vtColorRgb(0x6666CC), QColor(0x66, 0x66, 0xCC));

  const QColor text(Qt::black);
  auto e = entry(" \r\n", "ok");
  EXPECT_EQ(vtCellTextColor(*e, vtColSource, false, text), vtColorRgb(0x6666CC));
  EXPECT_EQ(vtCellTextColor(*e, vtColTrans, false, text), text);
  EXPECT_EQ(vtCellTextColor(*e, vtColId, false, text), text);
  EXPECT_EQ(vtCellTextColor(*e, vtColTrans, true, text), vtColorRgb(0x6666CC)); // child rows

  QFont tree(QStringLiteral("Tahoma"));
  tree.setBold(true);
  const QFont fixed = vtFixedFont();
  auto deleted = entry("a", "b", 1, 0, {}, {P::isDeleted, P::isOrphean});
  QFont f = vtCellFont(*deleted, vtColId, tree, fixed);
  EXPECT_TRUE(f.strikeOut());
  EXPECT_FALSE(f.bold());
  EXPECT_EQ(f.family(), fixed.family());
  f = vtCellFont(*deleted, vtColSource, tree, fixed);
  EXPECT_TRUE(f.italic()); // an orphan's texts: italic instead of struck through
  EXPECT_FALSE(f.strikeOut());
  EXPECT_EQ(f.family(), tree.family());
  f = vtCellFont(*entry("a"), vtColTrans, tree, fixed);
  EXPECT_FALSE(f.italic() || f.strikeOut() || f.bold());
}

TEST_F(StringListsTest, RowHeightsByLength) {
  struct tCase {
    int length;
    int k;
    int height;
  } cases[] = {{0, 1, 18},   {99, 1, 18},  {100, 1, 34}, {199, 1, 34}, {200, 1, 50}, {299, 1, 50},
               {300, 1, 66}, {399, 1, 66}, {400, 1, 82}, {499, 1, 82}, {500, 1, 98}, {5000, 1, 98},
               {150, 2, 18}, {200, 2, 34}, {999, 2, 82}, {1000, 2, 98}};
  for (const tCase &c : cases)
    EXPECT_EQ(vtHeightForText(QString(c.length, QLatin1Char('x')), c.k), c.height) << c.length;

  tSkyStrList list;
  list.push_back(entry(QString(99, 'x')));
  list.push_back(entry(QString(250, 'x')));
  list.push_back(entry(QString(700, 'x')));
  tStringTreeModel m;
  m.fill(list, nullptr);
  EXPECT_EQ(m.rowHeight(m.index(0, 1)), 18);
  EXPECT_EQ(m.rowHeight(m.index(1, 1)), 50);
  EXPECT_EQ(m.rowHeight(m.index(2, 3)), 98);
  EXPECT_EQ(m.index(2, 0).data(Qt::SizeHintRole).toSize().height(), 98);
}

TEST_F(StringListsTest, Images) {
  struct tCase {
    sStrInternalParams flags;
    int column;
    int image;
  } cases[] = {
      {{P::pexWarn, P::pexNoTrans, P::nTrans}, vtColSource, vtImgWarning},
      {{P::pexNoTrans, P::nTrans}, vtColSource, vtImgPexNoTrans},
      {{P::nTrans}, vtColSource, vtImgDupli},
      {{P::pexWarn, P::nTransUser}, vtColSource, vtImgDupliUser}, // overrides the others
      {{P::Warning, P::bigWarning}, vtColScore, vtImgBigWarning},
      {{P::Warning}, vtColScore, vtImgWarning},
      {{}, vtColScore, vtImgNone},
      {{P::isOrphean}, vtColEdid, vtImgOrphan},
      {{P::isOrphean, P::Warning}, vtColTrans, vtImgNone},
  };
  const tFieldWarnSource none;
  for (const tCase &c : cases) {
    auto e = entry("s", "t", 1, 0, {}, c.flags);
    EXPECT_EQ(vtGetImageIndex(*e, c.column, none), c.image) << c.flags.bits();
    if (c.image != vtImgNone)
      EXPECT_FALSE(vtImage(c.image).isNull());
  }
  EXPECT_TRUE(vtImage(7).isNull());

  // The field warning: a compared plugin loaded, a partial plugin string of a "Warn:" field.
  trecord rec;
  rec.header.name = {'N', 'P', 'C', '_'};
  tField field;
  field.header.name = {'F', 'U', 'L', 'L'};
  auto e = entry("s", "t", 1, 0, {sStrParam::incompleteTrans});
  e->esp = {&rec, &field};
  bool compareLoaded = false;
  tFieldWarnSource warn;
  warn.compareLoaded = [&] { return compareLoaded; };
  warn.isWarnField = [](const sHeaderSig &r, const sHeaderSig &f) {
    return sigToString(r) == "NPC_" && sigToString(f) == "FULL";
  };
  EXPECT_EQ(vtGetImageIndex(*e, vtColScore, warn), vtImgNone); // no compared plugin
  compareLoaded = true;
  EXPECT_EQ(vtGetImageIndex(*e, vtColScore, warn), vtImgFieldWarn);
  e->sparams = {sStrParam::validated};
  EXPECT_EQ(vtGetImageIndex(*e, vtColScore, warn), vtImgNone);
  e->sparams = {sStrParam::incompleteTrans};
  rec.header.name = {'B', 'O', 'O', 'K'};
  EXPECT_EQ(vtGetImageIndex(*e, vtColScore, warn), vtImgNone);
}

// ---- sorting ---------------------------------------------------------------------------------

TEST_F(StringListsTest, SortOrdersAndHeaderClicks) {
  tSkyStrList list;
  list.push_back(entry("beta", "z", 0x10, 5.0f));
  list.push_back(entry("Alpha", "y", 0xFFFFFFFF, 1.0f, {}, {P::Warning}));
  list.push_back(entry("gamma", "x", 0x9, 99.0f));
  list.push_back(entry("alpha", "w", 0x100000, 1.0f));
  tStringTreeModel m;
  m.fill(list, nullptr);
  EXPECT_EQ(column(m, 1), QStringList({"beta", "Alpha", "gamma", "alpha"})); // list order

  // Unsigned numbers: 0xFFFFFFFF is the largest ID, not a negative one.
  m.sortBy(vtColId, Qt::AscendingOrder, false);
  EXPECT_EQ(column(m, 0), QStringList({"00009", "00010", "100000", "FFFFFFFF"}));
  // As texts "100000" sorts before "FFFFFFFF" and after "00010" too; 9 < 10 < 100000 holds.
  m.sortBy(vtColId, Qt::DescendingOrder, true);
  EXPECT_EQ(column(m, 0), QStringList({"FFFFFFFF", "100000", "00010", "00009"}));

  // Sources by CompareText: case folded, equal ones keep their order.
  m.sortBy(vtColSource, Qt::AscendingOrder, false);
  EXPECT_EQ(column(m, 1), QStringList({"Alpha", "alpha", "beta", "gamma"}));
  m.sortBy(vtColTrans, Qt::AscendingOrder, false);
  EXPECT_EQ(column(m, 2), QStringList({"w", "x", "y", "z"}));

  // Score: ascending puts the highest score first; Warning weighs less than a whole point.
  m.sortBy(vtColScore, Qt::AscendingOrder, false);
  EXPECT_EQ(column(m, 1), QStringList({"gamma", "beta", "Alpha", "alpha"}));

  // Header clicks: a new column sorts ascending, the same column again toggles; only the
  // left button sorts.
  EXPECT_FALSE(m.headerClick(Qt::RightButton, vtColSource, false));
  EXPECT_EQ(m.sortColumn(), vtColScore);
  EXPECT_TRUE(m.headerClick(Qt::LeftButton, vtColSource, false));
  EXPECT_EQ(m.sortOrder(), Qt::AscendingOrder);
  EXPECT_EQ(column(m, 1).first(), "Alpha");
  EXPECT_TRUE(m.headerClick(Qt::LeftButton, vtColSource, false));
  EXPECT_EQ(m.sortOrder(), Qt::DescendingOrder);
  EXPECT_EQ(column(m, 1), QStringList({"gamma", "beta", "Alpha", "alpha"})); // equal ones stay in order
  EXPECT_TRUE(m.headerClick(Qt::LeftButton, vtColSource, false));
  EXPECT_EQ(m.sortOrder(), Qt::AscendingOrder);

  // A refill keeps the chosen sort column, as the automatic sorting of the lists does.
  m.fill(list, nullptr);
  EXPECT_EQ(column(m, 1), QStringList({"Alpha", "alpha", "beta", "gamma"}));
}

TEST_F(StringListsTest, IdColumnAsTextInMcmMode) {
  currentMode = modeMCMTranslate;
  mcmKeys = {"$b", "$A", "$c"};
  tSkyStrList list;
  for (quint32 id : {2u, 0u, 1u})
    list.push_back(entry("s", QString(), id));
  tStringTreeModel m;
  m.fill(list, nullptr);
  m.sort(vtColId, Qt::AscendingOrder); // the mode says: as text
  EXPECT_EQ(column(m, 0), QStringList({"$A", "$b", "$c"}));
  currentMode = modeStrings;
  m.sort(vtColId, Qt::AscendingOrder); // numbers
  EXPECT_EQ(column(m, 0), QStringList({"00000", "00001", "00002"}));
}

TEST_F(StringListsTest, EdidSortWithOrphansEndsInAPermutation) {
  currentMode = modeEsp;
  std::vector<std::unique_ptr<trecord>> recs;
  tSkyStrList list;
  for (int i = 0; i < 200; ++i) {
    auto e = entry(QString::number(i));
    if (i % 3 != 0) { // every third one has no record: equal to all others
      auto r = std::make_unique<trecord>();
      r->edidNameString = QStringLiteral("Edid%1").arg((i * 37) % 101);
      e->esp.rec = r.get();
      recs.push_back(std::move(r));
    }
    list.push_back(std::move(e));
  }
  tStringTreeModel m;
  m.fill(list, nullptr);
  m.sortBy(vtColEdid, Qt::AscendingOrder, true);
  QStringList sources = column(m, 1);
  EXPECT_EQ(sources.size(), 200);
  sources.sort();
  sources.removeDuplicates();
  EXPECT_EQ(sources.size(), 200);
}

TEST_F(StringListsTest, SortRestripesTheShownRows) {
  tSkyStrList list;
  for (const char *s : {"d", "c", "b", "a", "e"})
    list.push_back(entry(s, QString(), 1, 0, {sStrParam::translated}));
  list[1]->sparams = {}; // "c": no status, hidden below
  list[1]->LDFound = 1;
  tStringTreeModel m;
  m.fill(list, nullptr);
  tFilterButtons b;
  b.categories.fill(false);
  b.categories[fcTranslated] = true;
  EXPECT_EQ(filterTable(m, QString(), b), 4);
  m.sortBy(vtColSource, Qt::AscendingOrder, false);
  EXPECT_EQ(column(m, 1), QStringList({"a", "b", "d", "e"}));
  // In the new order a, b, [c hidden], d, e: shown counts 1, 2, 2, 3, 4.
  const std::vector<bool> stripes = {true, false, false, true, false};
  for (qsizetype k = 0; k < m.entryCount(); ++k)
    EXPECT_EQ(m.entryInOrder(k)->has(P::altColor), stripes[size_t(k)]) << k;
}

// ---- the filter ------------------------------------------------------------------------------

TEST_F(StringListsTest, CategoriesAndTheBlankSourceRule) {
  using S = sStrParam;
  struct tCase {
    const char *name;
    QString source;
    sStrParams sp;
    sStrInternalParams spi;
    int found;
    std::array<bool, fcCount> matches; // Trans NoTrans Val Part LD Alias Dupli Warn
  } cases[] = {
      {"nothing", "s", {}, {}, 0, {false, true, false, false, false, false, false, false}},
      {"candidates", "s", {}, {}, 2, {false, false, false, false, true, false, false, false}},
      {"translated", "s", {S::translated}, {}, 0, {true, false, false, false, false, false, false, false}},
      {"validated", "s", {S::validated}, {}, 0, {false, false, true, false, false, false, false, false}},
      {"partial", "s", {S::incompleteTrans}, {}, 0, {false, false, false, true, false, false, false, false}},
      {"partial warned",
       "s",
       {S::incompleteTrans},
       {P::Warning},
       0,
       {false, false, false, false, false, false, false, true}},
      {"big warning", "s", {}, {P::bigWarning}, 0, {false, true, false, false, false, false, false, true}},
      {"size error",
       "s",
       {S::validated},
       {P::stringSizeError},
       0,
       {false, false, true, false, false, true, false, false}},
      {"line break error",
       "s",
       {},
       {P::stringCRError},
       1,
       {false, false, false, false, true, true, false, false}},
      {"alias",
       "s",
       {},
       {P::aliasError, P::nTransUser},
       0,
       {false, true, false, false, false, true, true, false}},
      {"duplicate",
       "s",
       {S::sstrparam2},
       {P::nTrans},
       0,
       {false, false, false, false, false, false, true, false}},
  };
  for (const tCase &c : cases) {
    auto e = entry(c.source, QString(), 1, 0, c.sp, c.spi);
    e->LDFound = c.found;
    for (int k = 0; k < fcCount; ++k)
      EXPECT_EQ(matchesCategory(*e, tFilterCategory(k)), c.matches[size_t(k)]) << c.name << " category " << k;
  }

  // A blank source follows the blank-source button only, whatever the categories say.
  tFilterButtons all;
  tFilterButtons none;
  none.categories.fill(false);
  for (const QString &blank : {QString(), QString(" "), QString("\r\n\t ")}) {
    auto e = entry(blank, QString(), 1, 0, {sStrParam::translated});
    all.showNull = none.showNull = true;
    EXPECT_TRUE(isRowShown(*e, QString(), none));
    all.showNull = none.showNull = false;
    EXPECT_FALSE(isRowShown(*e, QString(), all));
  }
  // U+3000 is not blank for the filter: the categories decide.
  auto ideographic = entry(QString(QChar(0x3000)));
  none.showNull = true;
  EXPECT_FALSE(isRowShown(*ideographic, QString(), none));
  EXPECT_TRUE(isRowShown(*ideographic, QString(), all));
  // With a text on the source target a blank row must hold the text as well.
  all.showNull = true;
  EXPECT_TRUE(isRowShown(*entry(" "), QString(" "), all));
  EXPECT_FALSE(isRowShown(*entry(" "), QString("x"), all));
}

TEST_F(StringListsTest, TextTargets) {
  trecord rec;
  rec.edidNameString = QStringLiteral("WeapIronSword");
  auto plugin = entry("Iron Sword", QString::fromUtf8("Épée de fer"));
  plugin->esp.rec = &rec;
  auto plain = entry("Hello World", "Bonjour");

  tFilterButtons b; // source target, all categories down
  EXPECT_TRUE(isRowShown(*plain, "world", b));
  EXPECT_FALSE(isRowShown(*plain, "World", b)); // the text comes lower-cased; so must the match
  EXPECT_FALSE(isRowShown(*plain, "bonjour", b));
  b.searchSource = false;
  b.searchTrans = true;
  EXPECT_TRUE(isRowShown(*plain, "bonj", b));
  EXPECT_TRUE(isRowShown(*plugin, ansiLowerCase(QString::fromUtf8("ÉPÉE")), b));
  b.searchTrans = false;
  b.searchEdid = true;
  EXPECT_TRUE(isRowShown(*plugin, "ironsw", b));
  // Without a record the EDID name is empty: every row goes (the button outside plugin modes).
  EXPECT_FALSE(isRowShown(*plain, "h", b));
  EXPECT_TRUE(isRowShown(*plain, QString(), b));
  // No target down: the text is not applied.
  b.searchEdid = false;
  EXPECT_TRUE(isRowShown(*plain, "nothing like it", b));
}

TEST_F(StringListsTest, MatchWithoutCopyingAgreesWithLowerCaseAndSearch) {
  const char16_t alphabet[] = u"aAbBzZ éÉİıßẞΣσς\r\n\t?\xD83D\xDE00";
  const int letters = int(std::size(alphabet)) - 1;
  QRandomGenerator rng(6);
  for (int round = 0; round < 4000; ++round) {
    QString hay;
    const int n = int(rng.bounded(12));
    for (int i = 0; i < n; ++i)
      hay += QChar(alphabet[rng.bounded(letters)]);
    QString needle;
    const int m = int(rng.bounded(4));
    for (int i = 0; i < m; ++i)
      needle += QChar(alphabet[rng.bounded(letters)]);
    needle = ansiLowerCase(needle);
    ASSERT_EQ(containsLowered(hay, needle), ansiLowerCase(hay).contains(needle))
        << hay.toStdString() << " / " << needle.toStdString();
  }
}

TEST_F(StringListsTest, StripesCountOnlyShownRows) {
  tSkyStrList list;
  // shown, hidden, shown, shown, hidden, shown
  for (bool shown : {true, false, true, true, false, true})
    list.push_back(entry("s", QString(), 1, 0, shown ? sStrParams{sStrParam::validated} : sStrParams{}, {}));
  for (auto &e : list)
    e->LDFound = 1; // keeps the status-less rows out of the "no translation" category
  tStringTreeModel m;
  m.fill(list, nullptr);
  tFilterButtons b;
  b.categories.fill(false);
  b.categories[fcValidated] = true;
  EXPECT_EQ(filterTable(m, QString(), b), 4);
  EXPECT_EQ(m.rowCount(), 4);
  // Counts after each row: 1, 1, 2, 3, 3, 4 -> odd, odd, even, odd, odd, even.
  const bool expected[] = {true, true, false, true, true, false};
  for (size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(list[i]->has(P::altColor), expected[i]) << i;

  // Releasing every category leaves only blank sources; none here.
  b.categories.fill(false);
  EXPECT_EQ(filterTable(m, QString(), b), 0);
  EXPECT_EQ(m.rowCount(), 0);
  for (auto &e : list)
    EXPECT_FALSE(e->has(P::altColor));
}

TEST_F(StringListsTest, SharedIdChildRowsAndNodeHandles) {
  tSkyStrList list;
  list.push_back(entry("one", QString(), 1));
  list.push_back(entry("two", QString(), 2, 0, {}, {P::toLocalizedSharedID}));
  list.push_back(entry("three", QString(), 3)); // shares nothing: no children
  tSkyStrList shared;
  shared.push_back(entry("x1", QString(), 1));
  shared.push_back(entry("x2a", "t", 2));
  shared.push_back(entry("x2b", "t", 2));
  shared.push_back(entry("x3", QString(), 3));

  tStringTreeModel m;
  m.fill(list, &shared);
  ASSERT_EQ(m.rowCount(), 3);
  EXPECT_EQ(m.rowCount(m.index(0, 0)), 0);
  const QModelIndex two = m.index(1, 0);
  ASSERT_EQ(m.rowCount(two), 2);
  EXPECT_EQ(m.rowCount(m.index(2, 0)), 0);
  EXPECT_EQ(m.childRowCount(), 2);

  const QModelIndex child = m.index(1, 1, two);
  EXPECT_EQ(m.entry(child), shared[2].get());
  EXPECT_EQ(child.data().toString(), "[shared String]");
  EXPECT_EQ(m.index(0, 0, two).data().toString(), "00002");
  EXPECT_EQ(m.parent(child), two);
  EXPECT_EQ(m.recordNode(child), two);
  EXPECT_EQ(m.entry(m.recordNode(child)), list[1].get());

  // Each entry's pNode is its own row, and maps back.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(m.indexOfNode(list[size_t(i)]->pNode), m.index(i, 0));
  EXPECT_EQ(m.indexOfNode(shared[1]->pNode, 2), m.index(0, 2, two));
  EXPECT_EQ(m.indexOfNode(shared[2]->pNode), m.index(1, 0, two));
  EXPECT_EQ(shared[0]->pNode, nullptr); // not a child of anything
  int foreign = 0;
  EXPECT_FALSE(m.indexOfNode(&foreign).isValid());

  // A hidden parent hides its children; its handle then has no shown row.
  tFilterButtons b;
  b.searchSource = true;
  EXPECT_EQ(filterTable(m, "t", b), 2); // "two", "three"
  EXPECT_EQ(m.indexOfNode(list[0]->pNode), QModelIndex());
  EXPECT_EQ(m.indexOfNode(list[1]->pNode), m.index(0, 0));
  EXPECT_EQ(m.indexOfNode(shared[2]->pNode), m.index(1, 0, m.index(0, 0)));
  EXPECT_TRUE(m.ownsNode(list[0]->pNode));

  // The candidate list and the like show entries without taking their pNode.
  tStringTreeModel other(tVtListOptions{true, false, true, true});
  other.setEntries({list[0].get(), shared[3].get()});
  EXPECT_EQ(other.rowCount(), 2);
  EXPECT_EQ(m.indexOfNode(list[0]->pNode).isValid(), false);
  EXPECT_TRUE(m.ownsNode(list[0]->pNode));

  // A cleared model forgets the hint row it held.
  hintNode = list[1]->pNode;
  m.clear();
  EXPECT_EQ(hintNode, nullptr);
  EXPECT_EQ(m.rowCount(), 0);
}

// ---- the controller with the window's widgets --------------------------------------------

class FakeEditor : public tEditorLink {
public:
  void closeEditor() override {}
  void setSourceReadOnly(bool) override {}
  void setAutoTrim(bool, bool) override {}
  void setPluginPages(bool) override {}
  void commitPendingEdit() override { ++commits; }
  void editNewString(const QString &o) override {
    opened = focusedNode.fstring;
    override = o;
  }
  int commits = 0;
  tSkyStr *opened = nullptr;
  QString override;
};

class StringListsWindowTest : public StringListsTest {
protected:
  void SetUp() override {
    StringListsTest::SetUp();
    pages = std::make_unique<QTabWidget>();
    for (int t = 0; t < 3; ++t) {
      auto *tree = new QTreeView;
      pages->addTab(tree, QStringLiteral("T%1").arg(t));
      parts.trees[size_t(t)] = tree;
    }
    parts.pages = pages.get();
    box = new QLineEdit(pages.get());
    timer = new QTimer(pages.get());
    timer->setInterval(250);
    parts.filterBox = box;
    parts.timerSearch = timer;
    auto check = [this](bool down) {
      auto *a = new QAction(pages.get());
      a->setCheckable(true);
      a->setChecked(down);
      return a;
    };
    parts.targetEdid = check(false);
    parts.targetSource = check(true);
    parts.targetTrans = check(false);
    for (QAction *&a : parts.categories)
      a = check(true);
    parts.showNull = check(true);
    // As the window does it: the lists first, the tool-bar buttons and timers later.
    tStringListParts listsOnly;
    listsOnly.pages = parts.pages;
    listsOnly.trees = parts.trees;
    lists = std::make_unique<tStringListsController>(listsOnly);
    lists->attachControls(parts);
  }
  void TearDown() override {
    lists.reset();
    pages.reset();
    StringListsTest::TearDown();
  }

  void load(const QList<QStringList> &sources) {
    for (int t = 0; t < 3; ++t) {
      stringLists[size_t(t)].clear();
      quint32 id = 1;
      for (const QString &s : sources.value(t)) {
        auto e = entry(s, QString(), id++);
        e->listIndex = quint8(t);
        stringLists[size_t(t)].push_back(std::move(e));
      }
    }
    lists->fillStringTrees(stringLists, sharedIdList);
  }

  std::unique_ptr<QTabWidget> pages;
  QLineEdit *box = nullptr;
  QTimer *timer = nullptr;
  tStringListParts parts;
  tSkyStrList sharedIdList;
  std::unique_ptr<tStringListsController> lists;
};

TEST_F(StringListsWindowTest, CaptionsAndTheActiveTableFirst) {
  load({{"Hello there", "Say hello", " "}, {"hello"}, {}});
  pages->setCurrentIndex(1);
  QStringList captionsAtFirstPump;
  fakeHost.onProcessEvents = [&] {
    if (captionsAtFirstPump.isEmpty())
      for (int t = 0; t < 3; ++t)
        captionsAtFirstPump << pages->tabText(t);
  };
  lists->setFilterButtons(true);
  EXPECT_EQ(captionsAtFirstPump, QStringList({"T0", "DLSTRINGS [1/1]", "T2"}));
  EXPECT_EQ(pages->tabText(0), "STRINGS [3/3]");
  EXPECT_EQ(pages->tabText(2), "ILSTRINGS [0/0]");
  EXPECT_EQ(fakeHost.processEventsCalls, 3);

  // Every category up: only the blank source stays, and the caption counts it alone.
  lists->setFilterButtons(false);
  EXPECT_EQ(pages->tabText(0), "STRINGS [1/3]");
  EXPECT_EQ(pages->tabText(1), "DLSTRINGS [0/1]");
  for (QAction *a : parts.categories)
    EXPECT_FALSE(a->isChecked());
  parts.showNull->setChecked(false);
  lists->ToolButton1Click();
  EXPECT_EQ(pages->tabText(0), "STRINGS [0/3]");

  lists->clearStringTrees();
  EXPECT_EQ(pages->tabText(0), "STRINGS [0/0]");
  EXPECT_EQ(lists->model(0)->rowCount(), 0);
}

TEST_F(StringListsWindowTest, TimerPathKeepsTheBlanksAndTheButtonsTrim) {
  load({{"Hello there", "Say hello"}, {}, {}});
  box->setText(QStringLiteral(" HELLO"));
  lists->TimerSearchTimer();
  EXPECT_EQ(pages->tabText(0), "STRINGS [1/2]"); // " hello" only in "Say hello"
  lists->setFilterButtons(true);
  EXPECT_EQ(pages->tabText(0), "STRINGS [2/2]");
  lists->ToolButton1Click();
  EXPECT_EQ(pages->tabText(0), "STRINGS [1/2]");

  // A box change restarts the timer; a filter pass stops it; the clear button empties the box.
  lists->ButtonedEdit1Change();
  EXPECT_TRUE(timer->isActive());
  lists->ButtonedEdit1RightButtonClick();
  EXPECT_FALSE(timer->isActive());
  EXPECT_TRUE(box->text().isEmpty());
  EXPECT_EQ(pages->tabText(0), "STRINGS [2/2]");
}

TEST_F(StringListsWindowTest, AFilterStartedWhileEventsRunComesAfterThePass) {
  load({{"apple", "pear"}, {"apple"}, {"pear", "apple pie"}});
  bool once = true;
  fakeHost.onProcessEvents = [&] {
    if (once) {
      once = false;
      lists->applyFilter(QStringLiteral("pear"));
    }
  };
  lists->applyFilter(QStringLiteral("apple"));
  // The later text wins in every table, not only in the first.
  EXPECT_EQ(pages->tabText(0), "STRINGS [1/2]");
  EXPECT_EQ(pages->tabText(1), "DLSTRINGS [0/1]");
  EXPECT_EQ(pages->tabText(2), "ILSTRINGS [1/2]");
  EXPECT_EQ(lists->model(2)->index(0, 1).data().toString(), "pear");
}

TEST_F(StringListsWindowTest, FocusSelectionAndEditing) {
  load({{"alpha", "beta", "gamma", "delta"}, {}, {}});
  QTreeView *tree = parts.trees[0];
  tStringTreeModel *m = lists->model(0);
  EXPECT_EQ(lists->getFocusedString(), nullptr);
  tree->selectionModel()->setCurrentIndex(m->index(2, 1),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tree->selectionModel()->select(m->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  tSkyStr *gamma = stringLists[0][2].get();
  EXPECT_EQ(lists->getFocusedString(), gamma);
  EXPECT_EQ(focusedNode.LDfstring, gamma); // the focus change
  EXPECT_TRUE(lists->isStringSelected(gamma));
  EXPECT_TRUE(lists->isStringSelected(stringLists[0][3].get()));
  EXPECT_FALSE(lists->isStringSelected(stringLists[0][0].get()));

  // A filter pass keeps the focus and the selection of the rows it still shows.
  lists->applyFilter(QStringLiteral("a"));
  lists->applyFilter(QStringLiteral("mm"));
  EXPECT_EQ(lists->getFocusedString(), gamma);
  EXPECT_TRUE(lists->isStringSelected(gamma));
  EXPECT_FALSE(lists->isStringSelected(stringLists[0][3].get())); // hidden now
  lists->applyFilter(QString());
  EXPECT_EQ(lists->getFocusedString(), gamma);

  // Sorting by a header click keeps them too, and re-stripes.
  lists->SkyTreeHeaderClick(0, Qt::LeftButton, vtColSource);
  EXPECT_EQ(m->index(0, 1).data().toString(), "alpha");
  EXPECT_EQ(tree->header()->sortIndicatorSection(), vtColSource);
  EXPECT_EQ(lists->getFocusedString(), gamma);
  EXPECT_EQ(tree->currentIndex().row(), 3); // alpha, beta, delta, gamma
  lists->SkyTreeHeaderClick(0, Qt::RightButton, vtColTrans);
  EXPECT_EQ(m->sortColumn(), vtColSource);

  FakeEditor editor;
  lists->editString(true, nullptr, QStringLiteral("o"), &editor);
  EXPECT_EQ(editor.commits, 0); // nothing was being edited
  EXPECT_EQ(editor.opened, gamma);
  EXPECT_EQ(editor.override, "o");
  tSkyStr *beta = stringLists[0][1].get();
  lists->editString(true, beta, QString(), &editor);
  EXPECT_EQ(editor.commits, 1);
  EXPECT_EQ(focusedNode.fstring, beta);
  tree->selectionModel()->clearCurrentIndex();
  EXPECT_EQ(focusedNode.LDfstring, nullptr);
}

TEST_F(StringListsWindowTest, ChildRowsOpenTheirParentAndScriptFocusSearches) {
  stringLists[0].clear();
  auto parent = entry("parent", QString(), 7, 0, {}, {P::toLocalizedSharedID});
  tSkyStr *parentPtr = parent.get();
  stringLists[0].push_back(std::move(parent));
  sharedIdList.push_back(entry("child", QString(), 7));
  lists->fillStringTrees(stringLists, sharedIdList);
  tStringTreeModel *m = lists->model(0);
  QTreeView *tree = parts.trees[0];
  EXPECT_TRUE(tree->rootIsDecorated());
  tree->expand(m->index(0, 0));
  tree->setCurrentIndex(m->index(0, 1, m->index(0, 0)));
  EXPECT_EQ(lists->getFocusedString(), parentPtr);
  EXPECT_EQ(focusedNode.LDfstring, parentPtr);
  lists->applyFilter(QStringLiteral("par"));
  EXPECT_TRUE(tree->isExpanded(m->index(0, 0))); // the open row stays open
  EXPECT_EQ(tree->currentIndex(), m->index(0, 1, m->index(0, 0)));

  // Script mode: the focused source goes into the script search box; with the listing shown
  // it is searched at once and the deferred search does not follow.
  QTabWidget lower;
  for (int i = 0; i < 5; ++i)
    lower.addTab(new QWidget, QString::number(i));
  QLineEdit scriptBox;
  QTimer pexTimer;
  QTimer ldTimer;
  pexTimer.setInterval(300);
  QObject::connect(&scriptBox, &QLineEdit::textChanged, &pexTimer, qOverload<>(&QTimer::start));
  tStringListParts p = parts;
  p.lowerPages = &lower;
  p.scriptSearchBox = &scriptBox;
  p.timerSearchPex = &pexTimer;
  p.timerLD = &ldTimer;
  lists.reset();
  lists = std::make_unique<tStringListsController>(p);
  lists->fillStringTrees(stringLists, sharedIdList);
  QStringList searched;
  lists->searchScriptListing = [&](const QString &s) { searched << s; };
  currentMode = modeScriptPex;
  lower.setCurrentIndex(lowerPageScript);
  tree->setCurrentIndex(lists->model(0)->index(0, 1));
  EXPECT_EQ(scriptBox.text(), "parent");
  EXPECT_EQ(searched, QStringList({"parent"}));
  EXPECT_FALSE(pexTimer.isActive());
  EXPECT_FALSE(ldTimer.isActive());
  // The candidate page starts the candidate timer.
  lower.setCurrentIndex(lowerPageAutoTranslation);
  tree->setCurrentIndex(QModelIndex());
  tree->setCurrentIndex(lists->model(0)->index(0, 2));
  EXPECT_TRUE(ldTimer.isActive());
  ldLookupEnabled = false;
  tree->setCurrentIndex(QModelIndex());
  tree->setCurrentIndex(lists->model(0)->index(0, 2));
  EXPECT_FALSE(ldTimer.isActive());
}

// ---- hints and painting ----------------------------------------------------------------------

class StringListsViewTest : public StringListsTest {
protected:
  void SetUp() override {
    StringListsTest::SetUp();
    model = std::make_unique<tStringTreeModel>();
    view = std::make_unique<QTreeView>();
    view->setModel(model.get());
    view->setItemDelegate(&delegate);
    view->setRootIsDecorated(false);
    view->setFocusPolicy(Qt::NoFocus); // no focused row unless a test sets one
    view->setUniformRowHeights(false);
    view->header()->setStretchLastSection(false);
    view->header()->setMinimumSectionSize(10);
    const int widths[] = {40, 120, 120, 60, 80};
    for (int c = 0; c < vtColumnCount; ++c)
      view->header()->resizeSection(c, widths[c]);
    vtInstallHints(view.get());
    view->resize(500, 200);
    view->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    hideLexmHint();
    view.reset();
    model.reset();
    StringListsTest::TearDown();
  }
  QPoint at(int row, int x) const {
    const QRect r = view->visualRect(model->index(row, 0));
    return QPoint(x, r.center().y());
  }

  tSkyStrDelegate delegate;
  std::unique_ptr<tStringTreeModel> model;
  std::unique_ptr<QTreeView> view;
};

TEST_F(StringListsViewTest, HintZones) {
  const QHeaderView *h = view->header();
  struct tCase {
    int x;
    int column;
  } cases[] = {{0, -1}, {1, 0}, {39, 0}, {40, -1}, {41, 1}, {89, 1}, {90, -1}, {159, -1}, {161, 2}};
  for (const tCase &c : cases)
    EXPECT_EQ(vtHintColumnAt(h, c.x), c.column) << c.x;
  view->header()->hideSection(0);
  EXPECT_EQ(vtHintColumnAt(h, 5), 1); // the hidden column left no zone behind
}

TEST_F(StringListsViewTest, HintOncePerRow) {
  tSkyStrList list;
  list.push_back(entry("first line\r\nsecond line \t ", "x", 0x42));
  list.push_back(entry("other", "y", 0x43));
  model->fill(list, nullptr);
  QApplication::processEvents();
  const QPoint g(100, 100);

  vtMouseMoveHint(view.get(), at(0, 10), g); // ID zone
  EXPECT_EQ(hintNode, list[0]->pNode);
  EXPECT_TRUE(lexmHint()->text().contains("00042"));
  vtMouseMoveHint(view.get(), at(0, 60), g); // source zone, same row: nothing new
  EXPECT_TRUE(lexmHint()->text().contains("00042"));
  vtMouseMoveHint(view.get(), at(0, 120), g); // past the first 50 pixels: the hint goes
  EXPECT_EQ(hintNode, nullptr);
  waitMs(400);
  EXPECT_FALSE(lexmHint()->isVisible());
  vtMouseMoveHint(view.get(), at(0, 60), g); // the full source, line break kept, blanks trimmed
  const QString shown = lexmHint()->text();
  EXPECT_TRUE(shown.contains("first line")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("second line")) << shown.toStdString();
  EXPECT_FALSE(shown.contains("first line second")) << shown.toStdString();
  EXPECT_FALSE(shown.contains("\t"));
  vtMouseMoveHint(view.get(), at(1, 60), g); // another row
  EXPECT_EQ(hintNode, list[1]->pNode);
  EXPECT_TRUE(lexmHint()->text().contains("other"));

  // Through the viewport's mouse events, and gone when the mouse leaves.
  QMouseEvent move(QEvent::MouseMove, at(0, 170), view->viewport()->mapToGlobal(at(0, 170)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &move);
  EXPECT_EQ(hintNode, list[0]->pNode);
  EXPECT_TRUE(lexmHint()->text().contains("x"));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view->viewport(), &leave);
  EXPECT_EQ(hintNode, nullptr);
}

// Texts of millions of characters under the mouse: the hint shows their beginning with "…",
// a few thousand characters, as it does for a long text of any length; a blank one is named
// as a short blank one is.
TEST_F(StringListsViewTest, HintOfAHugeTextShowsItsBeginning) {
  const QString huge = QStringLiteral("Once upon a time ") + QString(3'000'000, u'z');
  const QString blank(3'000'000, u' ');
  tSkyStrList list;
  list.push_back(entry(blank, huge, 0x42));
  model->fill(list, nullptr);
  QApplication::processEvents();
  const struct {
    int x;
    QString begins;
  } zones[] = {{170, QStringLiteral("Once upon a time zzz")}, {60, QStringLiteral("[")}};
  for (const auto &zone : zones) {
    hintNode = nullptr;
    hideLexmHint();
    QMouseEvent move(QEvent::MouseMove, at(0, zone.x), view->viewport()->mapToGlobal(at(0, zone.x)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    const QString shown = lexmHint()->text();
    EXPECT_TRUE(lexmHint()->isVisible()) << zone.x;
    EXPECT_TRUE(shown.startsWith(zone.begins)) << shown.left(40).toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << zone.x;
    EXPECT_LE(shown.size(), 4000) << zone.x;
  }
}

// A tall row wraps its texts into whole lines; the EDID, one long word, stays on the first
// line cut with an ellipsis rather than broken into two pieces.
TEST_F(StringListsViewTest, ATallRowKeepsItsEdidOnOneLine) {
  currentMode = modeEsp;
  trecord record;
  record.edidNameString = QStringLiteral("_Camp_SurvivalVisionEffect");
  tSkyStrList list;
  list.push_back(entry(QStringLiteral("The fire burns low and the night grows cold. ").repeated(5), "t", 1));
  list.front()->esp.rec = &record;
  model->fill(list, nullptr);
  view->setCurrentIndex(QModelIndex());
  QApplication::processEvents();
  const QRect cell = view->visualRect(model->index(0, vtColEdid));
  const int lineHeight = QFontMetrics(vtFixedFont()).lineSpacing();
  ASSERT_GE(cell.height(), 2 * lineHeight + 2);
  ASSERT_GT(QFontMetrics(vtFixedFont()).horizontalAdvance(record.edidNameString), cell.width());
  const QImage img = view->viewport()->grab().toImage();
  const qreal dpr = img.devicePixelRatio();
  // Dark pixels in a band of lines of the cell's text area.
  const auto inkIn = [&](int fromLine, int toLine) {
    int ink = 0;
    for (int y = cell.top() + 1 + fromLine * lineHeight; y < cell.top() + 1 + toLine * lineHeight; ++y)
      for (int x = cell.left() + vtEdgeWidth; x < cell.right() - vtEdgeWidth; ++x)
        ink += qGray(img.pixel(int(x * dpr), int(y * dpr))) < 128;
    return ink;
  };
  EXPECT_GT(inkIn(0, 1), 0);
  EXPECT_EQ(inkIn(1, 2), 0);
  // The source beside it does wrap.
  const QRect source = view->visualRect(model->index(0, vtColSource));
  int sourceInk = 0;
  for (int x = source.left() + 2; x < source.right() - vtEdgeWidth; ++x)
    sourceInk +=
        qGray(img.pixel(int(x * dpr), int((source.top() + 1 + lineHeight + lineHeight / 2) * dpr))) < 128;
  EXPECT_GT(sourceInk, 0);
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(img.save(dir + QStringLiteral("/list_tall_row_edid.png")));
}

TEST_F(StringListsViewTest, PaintingBandsAndIndicators) {
  tSkyStrList list;
  list.push_back(entry("source", QString(), 1, 99.0f, {}, {P::aliasError, P::stringCRError}));
  list.push_back(entry("source", "t", 2, 0.6f, {sStrParam::validated, sStrParam::incompleteTrans}));
  model->fill(list, nullptr);
  view->setCurrentIndex(QModelIndex());
  view->clearSelection();
  QApplication::processEvents();
  const QImage img = view->viewport()->grab().toImage();
  const qreal dpr = img.devicePixelRatio();
  auto pixel = [&](int x, int y) { return QColor(img.pixel(int(x * dpr), int(y * dpr))); };

  // Row 0: no candidate, so the last band's colour; its last column carries two 5-pixel
  // indicators ending 5 pixels before the row's right edge.
  const QRect last = view->visualRect(model->index(0, vtColEdid));
  const int right = last.left() + last.width(); // exclusive
  const int y = last.center().y();
  EXPECT_EQ(pixel(right - 14, y), vtColorRgb(0xFFFF88)); // aliasError
  EXPECT_EQ(pixel(right - 8, y), vtColorRgb(0xFF4444));  // stringCRError
  EXPECT_EQ(pixel(right - 2, y), view->palette().color(QPalette::Base));
  EXPECT_EQ(pixel(right - 25, y), vtColorRgb(0xEABBBB));
  const QRect first = view->visualRect(model->index(0, vtColId));
  EXPECT_EQ(pixel(first.left(), y), vtColorRgb(0xEABBBB)); // no margin before the first column
  // Row 1: partial over validated over the band; stripes come from altColor (not set: normal).
  const QRect score = view->visualRect(model->index(1, vtColScore));
  EXPECT_EQ(pixel(score.right() - 4, score.center().y()), vtColorRgb(0xDCAADC));

  // Selected: bars of the highlight colour at the outer ends.
  view->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QApplication::processEvents();
  const QImage sel = view->viewport()->grab().toImage();
  const QColor bar(sel.pixel(int((first.left() + 1) * dpr), int((first.top() + 2) * dpr)));
  EXPECT_TRUE(bar == view->palette().color(QPalette::Active, QPalette::Highlight) ||
              bar == view->palette().color(QPalette::Inactive, QPalette::Highlight))
      << bar.name().toStdString();
}

} // namespace
