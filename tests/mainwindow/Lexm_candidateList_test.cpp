// The candidate list of the main window and its two commands: what it lists and in which
// order, that its rows never outlive the string they were listed for, that the walk cannot
// be cut into by a command or a timer, and the heuristic command itself.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "dictionary/Lexm_vocabCatalog.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_testPaths.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

class CandidateList : public tWindowTest {
protected:
  void SetUp() override {
    tWindowTest::SetUp();
    start();
    fake = std::make_unique<tFakeHost>(); // after the window, which installs its own
    vocabLoaded = true;
    currentMode = modeStrings;
    s0 = appendTestEntry(0, QStringLiteral("The dragon burns the northern city"), QStringLiteral("own 0"));
    s1 = appendTestEntry(0, QStringLiteral("Bring me the iron sword"), QStringLiteral("own 1"));
    dl = appendTestEntry(1, QStringLiteral("A letter from the jarl"), QStringLiteral("own dl"));
    south = addEntry(QStringLiteral("The dragon burns the southern city"), QStringLiteral("tr south"));
    for (int i = 0; i < 40; ++i)
      addEntry(QStringLiteral("Nothing alike %1").arg(i), QStringLiteral("filler"));
    cit = addEntry(QStringLiteral("The dragon burns the northern cit"), QStringLiteral("tr cit"));
    // Same text, another table: never a candidate.
    vocabLists[0].push_back(
        tSkyStr::init(s0->gS, QStringLiteral("tr other table"), 1, 0, 99, {}, {}, nullptr, false));
    form->lists->fillStringTrees(stringLists, form->sharedIdList);
    form->pagecontrol2->setCurrentIndex(lowerPageAutoTranslation);
  }

  void TearDown() override {
    fake.reset();
    tWindowTest::TearDown();
  }

  static tSkyStr *addEntry(const QString &source, const QString &trans) {
    vocabLists[0].push_back(tSkyStr::init(source, trans, 0, 0, 99, {}, {}, nullptr, false));
    return vocabLists[0].back().get();
  }
  void focus(int table, int row) {
    form->skyTree(table)->setCurrentIndex(form->lists->model(table)->index(row, 1));
  }
  tStringTreeModel *candidates() const { return qobject_cast<tStringTreeModel *>(form->LDtree->model()); }
  QList<tSkyStr *> rows() const {
    QList<tSkyStr *> out;
    for (int r = 0; r < candidates()->rowCount(); ++r)
      out << candidates()->entry(candidates()->index(r, 0));
    return out;
  }
  // s0 listed, the first row focused.
  void listFirstString() {
    focus(0, 0);
    form->TimerLDTimer();
    ASSERT_EQ(rows(), (QList<tSkyStr *>{cit, south}));
    form->LDtree->setCurrentIndex(candidates()->index(0, 1));
  }

  std::unique_ptr<tFakeHost> fake;
  tSkyStr *s0 = nullptr;
  tSkyStr *s1 = nullptr;
  tSkyStr *dl = nullptr;
  tSkyStr *south = nullptr;
  tSkyStr *cit = nullptr;
};

} // namespace

TEST_F(CandidateList, ListsTheCandidatesClosestFirstWithTheirDistances) {
  EXPECT_EQ(candidates()->rowCount(), 0) << "nothing focused yet";
  EXPECT_FALSE(form->LDtree->isColumnHidden(vtColScore));
  EXPECT_TRUE(form->LDtree->isColumnHidden(vtColEdid));
  cancelRequested = true; // the list is no job: the request is left alone
  fake->progressPositions.clear();
  focus(0, 0);
  EXPECT_TRUE(form->TimerLD->isActive()) << "a focus change on the candidate page starts the timer";
  form->TimerLDTimer();
  EXPECT_FALSE(form->TimerLD->isActive());
  EXPECT_EQ(rows(), (QList<tSkyStr *>{cit, south}));
  EXPECT_EQ(cit->LDResult, 1.0f);
  EXPECT_EQ(south->LDResult, 2.0f);
  EXPECT_EQ(s0->gTrans, QStringLiteral("own 0")) << "listing changes nothing of the string";
  EXPECT_TRUE(cancelRequested);
  EXPECT_TRUE(isIdle);
  EXPECT_EQ(fake->progressMax, int(vocabLists[0].size()));
  EXPECT_EQ(fake->progressPositions.size(), (qsizetype(vocabLists[0].size()) + 14) / 15);
}

// With the window's own host: the walk moved the status bar's progress bar, so once the list
// is filled the bar is full again, as at the end of every job; and the rows, coloured by their
// distance, reach the list's left edge with no strip of the list's own background.
TEST_F(CandidateList, TheBarEndsFullAndTheRowsReachTheLeftEdge) {
  fake.reset();
  form->resize(1000, 700);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  listFirstString();
  EXPECT_EQ(form->progressBar->maximum(), 100);
  EXPECT_EQ(form->progressBar->value(), 100);

  QApplication::processEvents();
  QTreeView *tree = form->LDtree;
  const QImage img = tree->viewport()->grab().toImage();
  expectRowReachesLeftEdge(tree, img, candidates()->index(1, vtColSource)); // not the focused one
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(form->progressBar->parentWidget()->grab().save(
      dir + QStringLiteral("/statusbar_after_candidates.png")));
  EXPECT_TRUE(img.save(dir + QStringLiteral("/list_candidates.png")));
}

TEST_F(CandidateList, RowsGoAsSoonAsTheListedStringChanges) {
  listFirstString();
  focus(0, 1);
  EXPECT_EQ(candidates()->rowCount(), 0) << "no rows of s0 while s1 waits for the timer";
  focus(0, 0);
  form->TimerLDTimer();
  ASSERT_EQ(candidates()->rowCount(), 2);
  {
    // The editor stepping on lists nothing: the rows go all the same.
    const bool was = ldLookupEnabled;
    ldLookupEnabled = false;
    focus(0, 1);
    ldLookupEnabled = was;
  }
  EXPECT_FALSE(form->TimerLD->isActive());
  EXPECT_EQ(candidates()->rowCount(), 0);
  EXPECT_EQ(focusedNode.LDfstring, s1);
}

TEST_F(CandidateList, SwitchingToTheCandidatePageListsAtOnce) {
  form->pagecontrol2->setCurrentIndex(0);
  focus(0, 0);
  EXPECT_FALSE(form->TimerLD->isActive());
  form->pagecontrol2->setCurrentIndex(lowerPageAutoTranslation);
  EXPECT_EQ(rows(), (QList<tSkyStr *>{cit, south}));
}

TEST_F(CandidateList, TakingACandidateOpensTheListedString) {
  focus(1, 0);
  listFirstString();
  // Another table's tab in front: its focused string is not the one the rows belong to.
  form->PageControl1->setCurrentIndex(1);
  ASSERT_EQ(form->getFocusedString(), dl);
  form->translate2Click();
  EXPECT_EQ(editor.opened, 1);
  EXPECT_EQ(editor.commits, 0) << "the pending edit is not committed first";
  EXPECT_EQ(focusedNode.fstring, s0);
  EXPECT_EQ(focusedNode.bestLDString, cit->gS);
  EXPECT_EQ(s0->gTrans, QStringLiteral("own 0"));
  // Again with the same string in the editor.
  form->translate2Click();
  EXPECT_EQ(editor.opened, 2);
  EXPECT_TRUE(fake->dialogs.isEmpty());
}

TEST_F(CandidateList, AcceptingACandidateValidatesIt) {
  listFirstString();
  s0->sInternalparams.include(sStrInternalParam::nTrans);
  s0->sInternalparams.include(sStrInternalParam::nTransUser);
  for (tSkyStr *inEditor : {static_cast<tSkyStr *>(nullptr), s0}) {
    focusedNode.fstring = inEditor;
    isModified = false;
    form->translate1Click();
    EXPECT_EQ(s0->gTrans, QStringLiteral("tr cit"));
    EXPECT_TRUE(s0->has(sStrParam::validated));
    EXPECT_FALSE(s0->has(sStrInternalParam::nTrans));
    EXPECT_FALSE(s0->has(sStrInternalParam::nTransUser));
    EXPECT_TRUE(isModified);
  }
  EXPECT_TRUE(focusedNode.bestLDString.isEmpty());
  EXPECT_TRUE(fake->dialogs.isEmpty());
  // An earlier unsaved change is never forgotten.
  vocabLoaded = false;
  isModified = true;
  form->translate1Click();
  EXPECT_TRUE(isModified);
}

TEST_F(CandidateList, NeitherCommandActsWhileTheEditorHoldsAnotherString) {
  listFirstString();
  focusedNode.fstring = s1;
  form->translate1Click();
  form->translate2Click();
  ASSERT_EQ(fake->dialogs.size(), 2);
  for (const tAskedQuestion &d : fake->dialogs) {
    EXPECT_EQ(d.text, getRes(QStringLiteral("FbK_LDNodeerror")));
    EXPECT_EQ(d.flags, mbOk);
  }
  EXPECT_EQ(s0->gTrans, QStringLiteral("own 0"));
  EXPECT_TRUE(s0->sparams.empty());
  EXPECT_EQ(editor.opened, 0);
  EXPECT_EQ(focusedNode.fstring, s1);
  EXPECT_EQ(focusedNode.bestLDString, cit->gS) << "taking sets it before the test";
}

TEST_F(CandidateList, CommandsDoNothingWithoutAListedStringOrRow) {
  listFirstString();
  focus(0, 1); // the listed string moved on: its rows are gone
  form->translate1Click();
  form->translate2Click();
  EXPECT_EQ(s1->gTrans, QStringLiteral("own 1"));
  EXPECT_EQ(s0->gTrans, QStringLiteral("own 0"));
  EXPECT_EQ(editor.opened, 0);
  EXPECT_TRUE(fake->dialogs.isEmpty());
}

TEST_F(CandidateList, NothingCutsIntoTheWalk) {
  focus(0, 0);
  form->TimerLD->stop();
  int pumps = 0;
  QStringList ran;
  QObject::connect(form.get(), &TForm1::commandRun, form.get(), [&](const QString &name) { ran << name; });
  fake->onProcessEvents = [&] {
    ++pumps;
    form->action(QStringLiteral("MenuCloseALL1"))->trigger();
    form->TimerLD->start(0);
    QTest::qWait(2);
  };
  form->TimerLDTimer();
  form->TimerLD->stop();
  EXPECT_GT(pumps, 1);
  EXPECT_TRUE(ran.isEmpty());
  EXPECT_EQ(stringLists[0].size(), 2u);
  EXPECT_EQ(rows(), (QList<tSkyStr *>{cit, south}));
  EXPECT_TRUE(isIdle);
}

TEST_F(CandidateList, AWalkWhoseEntriesAreFreedListsNothing) {
  focus(0, 0);
  fake->onProcessEvents = [&] {
    if (!fake->progressPositions.isEmpty() && fake->progressPositions.last() == 15)
      form->dictJobHooks().dictionariesUnloading();
  };
  form->TimerLDTimer();
  EXPECT_EQ(candidates()->rowCount(), 0);
  EXPECT_TRUE(isIdle);
}

TEST_F(CandidateList, UnloadingTheDictionariesEmptiesTheList) {
  listFirstString();
  unloadDictionaries(form->vocab(), form->dictJobHooks());
  EXPECT_EQ(candidates()->rowCount(), 0);
  EXPECT_TRUE(vocabLists[0].empty());
}

TEST_F(CandidateList, TheHeuristicCommandTranslatesTheActiveTable) {
  form->PageControl1->setCurrentIndex(0);
  form->HeuristicMenu1Click();
  EXPECT_EQ(s0->gTrans, QStringLiteral("tr cit"));
  EXPECT_EQ(s0->LDResult, 1.0f);
  EXPECT_EQ(s0->LDFound, 2);
  EXPECT_TRUE(s0->sparams.empty());
  EXPECT_EQ(s1->LDResult, 99.0f);
  EXPECT_EQ(dl->gTrans, QStringLiteral("own dl")) << "the other tables wait for the full pass";
  EXPECT_FALSE(isModified);
  EXPECT_TRUE(isIdle);
  EXPECT_EQ(ldPairs[0].A.size(), 1u);
  // Sorted on the LD column, highest first: the string without candidate on top.
  EXPECT_EQ(form->lists->model(0)->entryInOrder(0), s1);
}
