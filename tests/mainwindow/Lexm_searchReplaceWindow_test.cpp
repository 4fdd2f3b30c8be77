// The search-and-replace command in the real main window: the dialog's first and remembered
// settings, its word lists, Ok, Enter and Cancel, the active table and the selected rows, and
// memory that runs out in the middle of it.
#include "core/Lexm_resText.h"
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_wordStats.h"
#include "dictionary/view/Lexm_searchandreplace.h"

#include "Lexm_compareFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <new>

namespace {

const sStrParams validated{sStrParam::validated};
const sStrParams partial{sStrParam::incompleteTrans};

QStringList items(const QComboBox *c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i)
    out << c->itemText(i);
  return out;
}

class SearchReplaceWindow : public tCompareRoadTest {
protected:
  void SetUp() override {
    tCompareRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    start();
  }
  bool answerDialog(QDialog *d) override {
    auto *f = qobject_cast<TForm4 *>(d);
    if (!f || !answer)
      return false;
    if (f->isVisible()) {
      const auto act = std::exchange(answer, nullptr);
      act(*f);
    }
    return true;
  }
  // Shows the loaded tables in the lists, table `active` in front.
  void showTables(int active) {
    currentMode = modeStrings;
    form->beginJob(QStringLiteral("load"), false, true);
    form->setModeUI(true);
    form->lists->fillStringTrees(stringLists, form->sharedIdList);
    form->endJob(false);
    form->PageControl1->setCurrentIndex(active);
  }
  void select(tSkyStr *sk, QItemSelectionModel::SelectionFlags how = QItemSelectionModel::Select) {
    const int t = int(sk->listIndex);
    form->skyTree(t)->selectionModel()->select(form->lists->model(t)->indexOfNode(sk->pNode, 0),
                                               how | QItemSelectionModel::Rows);
  }
  void focus(tSkyStr *sk) {
    const int t = int(sk->listIndex);
    form->skyTree(t)->setCurrentIndex(form->lists->model(t)->indexOfNode(sk->pNode, 0));
  }
  // Runs the command through its menu item, the dialog answered by act.
  void run(std::function<void(TForm4 &)> act) {
    answer = std::move(act);
    QAction *item = form->action(QStringLiteral("SearchandReplace1"));
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_FALSE(answer) << "the dialog did not show";
    answer = nullptr;
  }
  static void type(TForm4 &f, const QString &search, const QString &replacement) {
    f.ComboBox1->setEditText(search);
    f.ComboBox2->setEditText(replacement);
  }

  std::function<void(TForm4 &)> answer;
};

TEST_F(SearchReplaceWindow, FirstOpenThenRememberedSettingsCancelKeepsThem) {
  tSkyStr *strings = appendTestEntry(0, "Iron Sword", "Iron Sword");
  tSkyStr *front = appendTestEntry(1, "An IRON helmet", "Un casque IRON, iron");
  tSkyStr *done = appendTestEntry(1, "Iron", "Iron", validated);
  showTables(1);

  run([](TForm4 &f) {
    EXPECT_TRUE(f.scopeItems[1]->isChecked());  // "StringNoVal"
    EXPECT_TRUE(f.methodItems[1]->isChecked()); // "searchindest"
    EXPECT_FALSE(f.CheckBox1->isChecked());
    EXPECT_EQ(f.ComboBox1->currentText(), "");
    EXPECT_EQ(f.windowTitle(), "Search and replace");
    EXPECT_EQ(f.scopeItems[1]->text(), "Strings not yet translated or validated");
    type(f, "Iron", "fer");
    f.Button1->click();
  });
  EXPECT_EQ(searchData.s1, "iron");
  EXPECT_EQ(searchData.s2, "fer");
  EXPECT_EQ(searchData.mode1, 1);
  EXPECT_EQ(searchData.mode2, 1);
  EXPECT_EQ(front->gTrans, "Un casque fer, fer");
  EXPECT_EQ(front->sparams, partial);
  EXPECT_EQ(done->gTrans, "Iron");          // validated: out of scope
  EXPECT_EQ(strings->gTrans, "Iron Sword"); // not the table shown

  run([](TForm4 &f) {
    EXPECT_EQ(f.ComboBox1->currentText(), "iron");
    EXPECT_EQ(f.ComboBox2->currentText(), "fer");
    EXPECT_TRUE(f.scopeItems[1]->isChecked());
    f.scopeItems[0]->setChecked(true);
    f.CheckBox1->setChecked(true);
    type(f, "Iron", "acier");
    f.Button2->click(); // "Cancel"
  });
  EXPECT_EQ(searchData.s1, "iron");
  EXPECT_EQ(searchData.mode1, 1);
  EXPECT_FALSE(searchData.caseSensitive);
  EXPECT_EQ(done->gTrans, "Iron");
}

TEST_F(SearchReplaceWindow, BlankSearchKeepsOnlyTheSettings) {
  tSkyStr *s = appendTestEntry(0, "Iron", "   ");
  showTables(0);
  vocabLoaded = true;
  run([](TForm4 &f) {
    type(f, " \t ", "x");
    f.scopeItems[0]->setChecked(true);
    f.methodItems[0]->setChecked(true);
    f.Button1->click();
  });
  EXPECT_EQ(searchData.mode1, 0);
  EXPECT_EQ(searchData.mode2, 0);
  EXPECT_EQ(searchData.s1, " \t ");
  EXPECT_EQ(s->gTrans, "   ");
  EXPECT_TRUE(s->sparams.empty());
  EXPECT_FALSE(isModified);
}

TEST_F(SearchReplaceWindow, EnterInTheSearchBoxIsOk) {
  tSkyStr *s = appendTestEntry(0, "Sword", "Lame");
  showTables(0);
  run([](TForm4 &f) {
    type(f, "lame", "epee");
    QTest::keyClick(f.ComboBox1->lineEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(s->gTrans, "epee");
}

TEST_F(SearchReplaceWindow, SelectedRowsKeepAnEarlierEditorCommitUnsaved) {
  tSkyStr *a = appendTestEntry(0, "Iron Sword", "Epee de fer", validated);
  tSkyStr *b = appendTestEntry(0, "Iron Mace", "Masse de fer");
  tSkyStr *c = appendTestEntry(0, "Iron Axe", "Hache de fer");
  showTables(0);
  select(a, QItemSelectionModel::ClearAndSelect);
  select(c);
  // An editor commit marks unsaved work even with no dictionary loaded.
  vocabLoaded = false;
  isModified = true;
  run([](TForm4 &f) {
    f.scopeItems[3]->setChecked(true);  // "StringSel"
    f.methodItems[0]->setChecked(true); // "searchinSource"
    type(f, "IRON", "metal");
    f.Button1->click();
  });
  EXPECT_EQ(a->gTrans, "Epee de fer [ metal ]");
  EXPECT_EQ(a->sparams, partial);
  EXPECT_EQ(b->gTrans, "Masse de fer");
  EXPECT_EQ(c->gTrans, "Hache de fer [ metal ]");
  EXPECT_TRUE(isModified);
}

TEST_F(SearchReplaceWindow, WordListsFollowTheFocusedStringAndTheSearchText) {
  // Word statistics behind the replacement's offers.
  for (const auto &[src, trans] :
       {std::pair{"dragon", "dragon"}, {"dragon", "drake"}, {"dragon", "dragon"}}) {
    auto e = tSkyStr::init(src, trans, 0, quint32(vocabLists[0].size() + 1), 99, {}, {}, nullptr, true);
    oneWordVocab.push_back(e.get());
    vocabLists[0].push_back(std::move(e));
  }
  tSkyStr *focused = appendTestEntry(0, "The Dragon flies over the dragon bridge", "x");
  showTables(0);
  searchData.s2 = QStringLiteral("typed before");

  QStringList expectedWords;
  listWords(expectedWords, focused->gS, 12);
  QStringList expectedOffers;
  suggestWords(expectedOffers, QStringLiteral("Dragon"), 5);
  ASSERT_FALSE(expectedOffers.isEmpty());

  run([](TForm4 &f) {
    EXPECT_TRUE(items(f.ComboBox1).isEmpty()); // no string focused
    f.Button2->click();
  });
  focus(focused);
  run([&](TForm4 &f) {
    EXPECT_EQ(f.skSource, focused);
    EXPECT_EQ(items(f.ComboBox1), expectedWords);
    EXPECT_EQ(f.ComboBox1->currentText(), ""); // the list does not choose the text
    f.ComboBox1->setEditText(QStringLiteral("Dragon"));
    EXPECT_EQ(items(f.ComboBox2), expectedOffers);
    EXPECT_EQ(f.ComboBox2->currentText(), "typed before");
    // Too short to look up: the offers stay.
    f.ComboBox1->setEditText(QStringLiteral("Dr"));
    EXPECT_EQ(items(f.ComboBox2), expectedOffers);
    f.Button2->click();
  });
}

// Its selection question runs out of memory at one entry, as copying the translations of
// thousands of entries that share one long text may.
class tExhaustingHost : public tListsHost {
public:
  using tListsHost::tListsHost;
  bool isStringSelected(const tSkyStr *s) const override {
    if (s == exhaustAt)
      throw std::bad_alloc();
    return tListsHost::isStringSelected(s);
  }
  const tSkyStr *exhaustAt = nullptr;
};

// Memory that runs out once the first strings have their new translation made: the command
// stops with a message naming it, no string is left half done, and the program goes on, so
// the same command runs to its end once there is room.
TEST_F(SearchReplaceWindow, MemoryRunningOutChangesNothingAndTheProgramGoesOn) {
  tSkyStr *a = appendTestEntry(0, "Iron Sword", "Epee de fer", validated);
  tSkyStr *b = appendTestEntry(0, "Iron Mace", "Masse de fer");
  tSkyStr *c = appendTestEntry(0, "Iron Axe", "Hache de fer");
  showTables(0);
  for (tSkyStr *sk : {a, b, c})
    select(sk);
  auto *host = new tExhaustingHost(form.get());
  questions.reset(host);
  host->exhaustAt = c;
  vocabLoaded = true; // a change would mark unsaved work
  isModified = false;
  const auto replaceFer = [](TForm4 &f) {
    f.scopeItems[3]->setChecked(true);  // "StringSel"
    f.methodItems[1]->setChecked(true); // "searchindest"
    type(f, "fer", "acier");
    f.Button1->click();
  };

  run(replaceFer);
  EXPECT_TRUE(isIdle);
  EXPECT_EQ(a->gTrans, "Epee de fer");
  EXPECT_EQ(a->sparams, validated);
  EXPECT_EQ(a->hashTrans, strHash(a->gTrans));
  EXPECT_EQ(b->gTrans, "Masse de fer");
  EXPECT_TRUE(b->sparams.empty());
  EXPECT_FALSE(isModified);
  ASSERT_EQ(host->dialogs.size(), 1);
  EXPECT_EQ(host->dialogs[0].text,
            getResFmt(QStringLiteral("Fbk_JobNoMemory"), {QStringLiteral("Search and replace")}));
  EXPECT_TRUE(host->dialogs[0].text.startsWith(textOf("Fbk_JobNoMemory")));
  EXPECT_TRUE(form->action(QStringLiteral("SearchandReplace1"))->isEnabled());

  host->exhaustAt = nullptr;
  run(replaceFer);
  EXPECT_EQ(a->gTrans, "Epee de acier");
  EXPECT_EQ(b->gTrans, "Masse de acier");
  EXPECT_EQ(c->gTrans, "Hache de acier");
  EXPECT_EQ(c->sparams, partial);
  EXPECT_TRUE(isModified);
}

} // namespace
