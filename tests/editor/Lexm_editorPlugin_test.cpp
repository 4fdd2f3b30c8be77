// The plugin pages: record view, dialogue view, compare results and the walk through the
// plugin tree, over records built here.
#include "Lexm_editorFixture.h"

#include "gamedata/Lexm_espRecord.h"
#include "support/Lexm_testPaths.h"

#include <QDir>

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <cstring>

namespace {

// Builds a plugin tree by hand in pluginTree and links string entries of table 0 to its fields;
// optAutoSelectField is turned on for every test, and clearEsp runs before the base fixture tears
// down.
class EditorPlugin : public EditorTest {
protected:
  void SetUp() override {
    EditorTest::SetUp();
    optAutoSelectField = true;
  }
  void TearDown() override {
    clearEsp();
    EditorTest::TearDown();
  }

  // Copies exactly four bytes, so s must have at least four characters.
  static sHeaderSig sig(const char *s) {
    sHeaderSig g;
    std::memcpy(g.data(), s, 4);
    return g;
  }
  // With type 0 the group's ident is label's four characters; otherwise it holds id's four bytes
  // (e.g. topic 0x100 for type 7) and label is never read, so it may be null.
  tEspNode *group(tEspNode *parent, const char *label, quint32 type = 0, quint32 id = 0) {
    auto g = std::make_unique<tGrup>(rGenericHeader{sig("GRUP"), 0});
    rGrupheader h;
    if (type == 0)
      h.sIdent = sig(label);
    else
      std::memcpy(h.sIdent.data(), &id, 4);
    h.sType = type;
    g->headerData = h;
    return pluginTree.add(parent, std::move(g));
  }
  // The tree takes ownership of the record; the returned pointer stays usable because only the
  // unique_ptr moves, not the record.
  trecord *record(tEspNode *parent, const char *s, quint32 formId, const char *edid) {
    auto r = std::make_unique<trecord>(rGenericHeader{sig(s), 0});
    r->headerData.formID = formId;
    r->edidNameString = QLatin1String(edid);
    trecord *p = r.get();
    pluginTree.add(parent, std::move(r));
    return p;
  }
  // A string field of r; with text, an entry of table 0 that points back at it.
  tSkyStr *field(trecord *r, const char *s, const char *text, int maxSize = 0, tSkyStr *shared = nullptr) {
    auto f = std::make_unique<tField>();
    f->header.name = sig(s);
    f->params.include(sfieldParam::isString);
    f->maxStrSize = maxSize;
    // With shared, the field reuses that entry and no new one is made, so the entry's esp keeps
    // pointing at the first field. With neither shared nor text, sk stays null and the field has
    // no table entry.
    tSkyStr *sk = shared;
    if (!sk && text) {
      sk = add(0, QLatin1String(text), QLatin1String(text));
      sk->esp = {r, f.get()};
    }
    f->sk = sk;
    r->fList.push_back(std::move(f));
    return sk;
  }
  // Entries in the view's model row order; the model must be a tStringTreeModel.
  QList<tSkyStr *> rows(QTreeView *t) const {
    auto *m = qobject_cast<tStringTreeModel *>(t->model());
    QList<tSkyStr *> out;
    for (int r = 0; r < m->rowCount(); ++r)
      out << m->entry(m->index(r, 0));
    return out;
  }
  // A double click as the user gives it: the press first, as the view expects.
  static void doubleClick(QTreeView *t, const QModelIndex &index) {
    // Aims at the centre of the row's visual rectangle, so the row must already be laid out;
    // callers process events after switching pages.
    const QPoint at = t->visualRect(index).center();
    QTest::mousePress(t->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
  }
  // A page counts as flagged when its tab icon, drawn at 16 pixels, matches the flagged page icon.
  bool flagged(int page) const {
    return form->PageControl1->tabIcon(page).pixmap(16).toImage() ==
           TForm2::pageIcon(true).pixmap(16).toImage();
  }

  // A topic with two responses, and a book whose two fields share one string ID, with a field
  // whose ID has no entry in the tables.
  void buildPlugin(bool withTopic = true) {
    // Builds a DIAL group holding topic 0x100 and a type-7 group tied to 0x100, with INFO 0x201
    // (two fields) and INFO 0x202. A BOOK group holds raw record 0x2FF and then Book1 0x300 with
    // FULL (limit 40), CNAM, ENAM and DESC; only FULL and DESC get entries of their own.
    tEspNode *dial = group(&pluginTree.root, "DIAL");
    if (withTopic) {
      trecord *topic = record(dial, "DIAL", 0x100, "TopicA");
      skTopic = field(topic, "FULL", "What news?");
    }
    tEspNode *responses = group(dial, nullptr, 7, 0x100);
    trecord *info1 = record(responses, "INFO", 0x201, "");
    skInfo1 = field(info1, "NAM1", "Nothing.");
    skInfo1b = field(info1, "RNAM", "Tell me");
    trecord *info2 = record(responses, "INFO", 0x202, "");
    skInfo2 = field(info2, "NAM1", "War.");
    tEspNode *books = group(&pluginTree.root, "BOOK");
    trecord *raw = record(books, "BOOK", 0x2FF, "Raw");
    raw->rawRec = true;
    book = record(books, "BOOK", 0x300, "Book1");
    skA = field(book, "FULL", "Title", 40);
    field(book, "CNAM", nullptr, 0, skA); // the same string ID again
    field(book, "ENAM", nullptr);         // an ID without a table entry
    skB = field(book, "DESC", "Text");
    // Fills the lists only after every entry has been added.
    link.fill();
  }

  tSkyStr *skTopic = nullptr, *skInfo1 = nullptr, *skInfo1b = nullptr, *skInfo2 = nullptr;
  tSkyStr *skA = nullptr, *skB = nullptr;
  trecord *book = nullptr;
};

TEST_F(EditorPlugin, RecordViewByMode) {
  buildPlugin();
  const struct {
    tMainMode mode;
    int rowCount;
  } cases[] = {{modeStringsEspLayout, 2}, {modeEsp, 3}};
  for (const auto &c : cases) {
    currentMode = c.mode;
    // Closing between cases makes each open rebuild the record view for the new mode.
    form->closeEditor();
    open(skA);
    EXPECT_EQ(rows(form->esprecordTree).size(), c.rowCount) << int(c.mode);
    EXPECT_EQ(rows(form->esprecordTree).front(), skA);
    EXPECT_EQ(rows(form->esprecordTree).back(), skB);
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("Record: BOOK - Book1[00000300] - Field: FULL "));
    EXPECT_EQ(form->esprecordTree->model()->index(0, 0).data().toString(), QStringLiteral("FULL"));
    EXPECT_EQ(form->CurrentMaxStringLength, 40);
    EXPECT_TRUE(rows(form->DialogTree).isEmpty());
    EXPECT_FALSE(flagged(pageDialogs));
  }
  // Another string of the same record keeps the rows and takes its own field's limits.
  open(skB);
  // The DESC field was built with maxSize 0, so no length limit carries over from FULL.
  EXPECT_EQ(form->CurrentMaxStringLength, 0);
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("Record: BOOK - Book1[00000300] - Field: FULL "));
  // Outside the plugin modes the header says so.
  currentMode = modeStrings;
  open(skA);
  // Outside the plugin modes the header shows this text key as it stands.
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("Fbk_ModeEdit"));
}

TEST_F(EditorPlugin, DialogueView) {
  currentMode = modeEsp;
  buildPlugin();
  open(skInfo2);
  // For a response, the view lists the topic's row first and then every response field in tree
  // order, info1's two fields before info2's.
  EXPECT_EQ(rows(form->DialogTree), (QList<tSkyStr *>{skTopic, skInfo1, skInfo1b, skInfo2}));
  EXPECT_EQ(form->Edit3->text(), QStringLiteral("DIAL: TopicA[00000100]"));
  EXPECT_EQ(
      qobject_cast<tStringTreeModel *>(form->DialogTree->model())->entry(form->DialogTree->currentIndex()),
      skInfo2);
  EXPECT_TRUE(flagged(pageDialogs));

  // Choosing a row opens its string.
  form->PageControl1->setCurrentIndex(pageDialogs);
  // Lets the page lay out so the view's rectangles are valid before clicking.
  QCoreApplication::processEvents();
  form->DialogTree->setCurrentIndex(form->DialogTree->model()->index(0, 1));
  doubleClick(form->DialogTree, form->DialogTree->currentIndex());
  EXPECT_EQ(focusedNode.fstring, skTopic);
  EXPECT_EQ(form->Memo1->text(), skTopic->gS);
}

TEST_F(EditorPlugin, RecordAndDialogueColumns) {
  currentMode = modeEsp;
  buildPlugin();
  form->setPluginPages(true);
  form->resize(916, 616);
  open(skInfo1);
  const struct {
    QTreeView *tree;
    QList<int> columns;
  } cases[] = {
      {form->esprecordTree, {vtColId, vtColSource, vtColTrans, vtColScore}},
      {form->DialogTree, {vtColEdid, vtColId, vtColSource, vtColTrans, vtColScore}},
  };
  for (const auto &c : cases) {
    // The record view shows no editor ID column, while the dialogue view adds one in front; widths
    // of the three shared columns are the same in both views.
    EXPECT_EQ(shownColumns(c.tree), c.columns) << qPrintable(c.tree->objectName());
    EXPECT_EQ(c.tree->columnWidth(vtColId), 85) << qPrintable(c.tree->objectName());
    EXPECT_EQ(c.tree->columnWidth(vtColSource), 300) << qPrintable(c.tree->objectName());
    EXPECT_EQ(c.tree->columnWidth(vtColTrans), 484) << qPrintable(c.tree->objectName());
  }
  EXPECT_EQ(form->DialogTree->columnWidth(vtColEdid), 150);
  // The topic's row stands first, its editor ID in the first column.
  form->PageControl1->setCurrentIndex(pageDialogs);
  QCoreApplication::processEvents();
  const QModelIndex topicEdid = form->DialogTree->model()->index(0, vtColEdid);
  EXPECT_EQ(topicEdid.data().toString(), QStringLiteral("TopicA"));
  // A left edge of 0 means the view is not scrolled sideways.
  EXPECT_EQ(form->DialogTree->visualRect(topicEdid).left(), 0);
}

TEST_F(EditorPlugin, DialogueViewWithoutTopicRecord) {
  currentMode = modeEsp;
  buildPlugin(false);
  open(skInfo1);
  // With no topic record, the header keeps only the form ID taken from the response group's ident,
  // and the rows are the responses alone.
  EXPECT_EQ(form->Edit3->text(), QStringLiteral("DIAL: [00000100]"));
  EXPECT_EQ(rows(form->DialogTree), (QList<tSkyStr *>{skInfo1, skInfo1b, skInfo2}));
}

TEST_F(EditorPlugin, WalkThroughThePluginTree) {
  for (tMainMode mode : {modeEsp, modeStringsEspLayout}) {
    // Each mode starts from fresh globals and a rebuilt tree, so no focus or list state carries
    // over from the previous pass.
    resetGlobals();
    clearEsp();
    currentMode = mode;
    optAutoSelectField = true;
    buildPlugin();
    form->closeEditor();
    open(skB);
    // Past the record's last row the walk wraps round to the topic.
    form->gotoNextString(true);
    EXPECT_EQ(focusedNode.fstring, skTopic) << int(mode);
    form->gotoNextString(true);
    EXPECT_EQ(focusedNode.fstring, skInfo1) << int(mode);
    // Backward from the topic: round the end, past the raw record, to the book.
    focusedNode.editedEspNode = nullptr;
    open(skTopic);
    form->gotoNextString(false);
    EXPECT_EQ(focusedNode.fstring, skA) << int(mode);
  }
}

TEST_F(EditorPlugin, CompareResults) {
  currentMode = modeEsp;
  buildPlugin();
  auto other = std::make_unique<trecord>(rGenericHeader{sig("BOOK"), 0});
  // Same signature and form ID as Book1, which is how its fields become compare rows for skA's
  // record.
  other->headerData.formID = 0x300;
  // Explicit lengths keep the embedded NULs in the buffers; the rows show only the text before the
  // first NUL.
  for (const QByteArray &bytes : {QByteArray("Alpha\0junk", 10), QByteArray("Beta\0\0", 6)}) {
    auto f = std::make_unique<tField>();
    f->header.name = sig("FULL");
    f->params.include(sfieldParam::isString);
    f->buffer = bytes;
    other->fList.push_back(std::move(f));
  }
  espCompareList.push_back(std::move(other));
  // skA carries a warning before it is opened, and the compare page is then expected to be
  // flagged.
  skA->sInternalparams.include(sStrInternalParam::Warning);
  open(skA);
  const QAbstractItemModel *m = form->espCompareTree->model();
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("Alpha"));
  EXPECT_EQ(m->index(1, 0).data(Qt::UserRole).toString(), QStringLiteral("Beta"));
  EXPECT_TRUE(flagged(pageEspCompare));
  // A double click takes the text as the translation, committing nothing.
  form->PageControl1->setCurrentIndex(pageEspCompare);
  QCoreApplication::processEvents();
  doubleClick(form->espCompareTree, m->index(1, 0));
  EXPECT_EQ(translationShown(), QStringLiteral("Beta"));
  EXPECT_EQ(skA->gTrans, QStringLiteral("Title"));
  // A string of a record the compared plugin lacks: no rows.
  open(skTopic);
  // The topic's record 0x100 has no counterpart in espCompareList.
  EXPECT_EQ(form->espCompareTree->model()->rowCount(), 0);
}

TEST_F(EditorPlugin, Screenshot) {
  currentMode = modeEsp;
  buildPlugin();
  form->setPluginPages(true);
  form->resize(916, 640);
  open(skInfo1);
  form->PageControl1->setCurrentIndex(pageEspRecord);
  QCoreApplication::processEvents();
  // Images go to a screenshots folder under the build directory, created first if it is missing;
  // events are processed after each page switch so the grab shows the laid-out page.
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/editor-record.png")));
  form->PageControl1->setCurrentIndex(pageDialogs);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/editor-dialogs.png")));
}

} // namespace
