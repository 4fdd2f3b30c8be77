// Language presets: the sorted list, the generated items of the submenu, and what a click
// on one does with a scripted question host.
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "mainwindow/Lexm_langPref.h"
#include "mainwindow/Lexm_presets.h"
#include "support/Lexm_fakeHost.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Logs each hook call in order. closeAll and refreshVocabTree also log the global pair as it
// stands at the call, so the log shows whether the languages changed between them. saveAnswer is
// what askSaveIfModified returns; false plays the part of Cancel.
class tSwitchHooks : public tLangSwitchHooks {
public:
  QStringList calls;
  bool saveAnswer = true;
  static QString pair() { return sourceLang + u'_' + destLang; }
  bool askSaveIfModified() override {
    calls << QStringLiteral("askSave");
    return saveAnswer;
  }
  void closeAll() override { calls << QStringLiteral("closeAll:") + pair(); }
  void rebuildCaches() override { calls << QStringLiteral("rebuild"); }
  void refreshVocabTree() override { calls << QStringLiteral("tree:") + pair(); }
  void updateStatusLanguages() override { calls << QStringLiteral("status"); }
  int execDialog(TForm3 &) override {
    calls << QStringLiteral("dialog");
    return 0;
  }
};

// Globals and UI texts are reset on both SetUp and TearDown, so the pair, mode, vocabulary flag
// and isIdle do not carry over between tests. The two resource lines give the menu item text
// format and the exact question the fake host expects.
class Presets : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobals();
    resetUiTexts();
    resList().setLines({"Menu_preset=%s to %s", "Ask_LangUnload=Unload everything?"});
    sourceLang = QStringLiteral("english");
    destLang = QStringLiteral("french");
    // The fixed items as the command table makes them.
    menu.addSeparator()->setObjectName(QStringLiteral("N2"));
    // The fixed items get a separator plus the add and clear actions, named as the command table
    // names them, so the tests can check that preset items go above them and leave them alone.
    menu.addAction(QStringLiteral("addPreset"))->setObjectName(QStringLiteral("addPreset1"));
    menu.addAction(QStringLiteral("clearPreset"))->setObjectName(QStringLiteral("clearPreset1"));
  }
  void TearDown() override {
    resetUiTexts();
    resetGlobals();
  }

  QStringList itemNames() const {
    QStringList out;
    for (const QAction *a : menu.actions())
      out << a->objectName();
    return out;
  }

  // tFakeHost records each dialog and answers scripted questions; dialogs stays empty when no
  // question is asked.
  tFakeHost fakeHost;
  tSwitchHooks hooks;
  QMenu menu;
};

// addPreset returns true only when it inserts. The list stays sorted (czech before french before
// german), and a pair differing only in letter case counts as already present.
TEST_F(Presets, AddKeepsOneSortedEntryPerPair) {
  QStringList list;
  EXPECT_TRUE(addPreset(list, QStringLiteral("english"), QStringLiteral("french")));
  EXPECT_FALSE(addPreset(list, QStringLiteral("english"), QStringLiteral("french")));
  EXPECT_TRUE(addPreset(list, QStringLiteral("german"), QStringLiteral("polish")));
  EXPECT_TRUE(addPreset(list, QStringLiteral("english"), QStringLiteral("czech")));
  // The settings list ignores letter case when it looks for an entry.
  EXPECT_FALSE(addPreset(list, QStringLiteral("English"), QStringLiteral("French")));
  EXPECT_EQ(list, (QStringList{"preset_english_czech", "preset_english_french", "preset_german_polish"}));
}

// Items are named mPreset<i>, tagged i, and given the preset image index and icon; text comes from
// "%s to %s". The fixed items keep tag -1.
TEST_F(Presets, MenuListsThePresetsInOrderAboveTheFixedItems) {
  const QStringList list{"preset_english_czech", "preset_english_french", "preset_german_polish"};
  buildPresetMenu(&menu, list, {});
  EXPECT_EQ(itemNames(),
            (QStringList{"mPreset0", "mPreset1", "mPreset2", "N2", "addPreset1", "clearPreset1"}));
  const QList<QAction *> items = menu.actions();
  EXPECT_EQ(items[0]->text(), QStringLiteral("english to czech"));
  EXPECT_EQ(items[2]->text(), QStringLiteral("german to polish"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(menuItemTag(items[i]), i);
    EXPECT_EQ(items[i]->property("ImageIndex").toInt(), presetImageIndex);
    EXPECT_FALSE(items[i]->icon().isNull());
  }
  for (int i = 3; i < 6; ++i)
    EXPECT_EQ(menuItemTag(items[i]), -1);

  // Built again after an add: no item twice.
  buildPresetMenu(&menu, list.mid(0, 2), {});
  EXPECT_EQ(itemNames(), (QStringList{"mPreset0", "mPreset1", "N2", "addPreset1", "clearPreset1"}));

  clearPresetMenuItems(&menu);
  EXPECT_EQ(itemNames(), (QStringList{"N2", "addPreset1", "clearPreset1"}));
}

// The click made while isIdle is false never reaches the callback, so only tags 1 and 0 are
// recorded.
TEST_F(Presets, ClickReportsTheTagOnlyWhileIdle) {
  QList<int> clicked;
  buildPresetMenu(&menu, {"preset_english_czech", "preset_german_polish"}, [&](int tag) { clicked << tag; });
  menu.actions()[1]->trigger();
  isIdle = false;
  menu.actions()[0]->trigger();
  isIdle = true;
  menu.actions()[0]->trigger();
  EXPECT_EQ(clicked, (QList<int>{1, 0}));
}

// -1, 3 and 100 are outside the three-entry list. Tag 0 names the current pair english_french.
// "preset_x", with a single part, is ignored too. None of them calls a hook, asks a question or
// changes destLang.
TEST_F(Presets, ClickOutsideTheListOrOnTheCurrentPairDoesNothing) {
  const QStringList list{"preset_english_french", "preset_x", "preset_english_german"};
  currentMode = modeEsp; // a question would be asked if anything were to happen
  for (int tag : {-1, 3, 100, 0, 1}) {
    EXPECT_EQ(PresetOnClick(tag, list, hooks), tPresetOutcome::ignored) << tag;
  }
  EXPECT_TRUE(hooks.calls.isEmpty());
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
  EXPECT_EQ(destLang, QStringLiteral("french"));
}

// With nothing loaded there is no question, yet askSaveIfModified still runs. closeAll sees the
// old pair and the tree sees the new one, so the switch happens between them. rebuildCaches and
// updateStatusLanguages are not called on this path.
TEST_F(Presets, NothingLoadedSwitchesWithoutAQuestion) {
  const QStringList list{"preset_english_german"};
  EXPECT_EQ(PresetOnClick(0, list, hooks), tPresetOutcome::switched);
  EXPECT_EQ(hooks.calls, (QStringList{"askSave", "closeAll:english_french", "tree:english_german"}));
  EXPECT_TRUE(fakeHost.dialogs.isEmpty());
}

// The comparison with the current pair respects case, so "English_french" differs from the preset
// and the switch installs the preset's lower-case source.
TEST_F(Presets, PairDifferingOnlyInCaseIsAChange) {
  sourceLang = QStringLiteral("English");
  EXPECT_EQ(PresetOnClick(0, {"preset_english_french"}, hooks), tPresetOutcome::switched);
  EXPECT_EQ(sourceLang, QStringLiteral("english"));
}

// One row per case: the loaded mode, whether a vocabulary is loaded, the answer to the unload
// question, the answer of the save hook, and the expected result.
struct rLoaded {
  tMainMode mode;
  bool vocab;
  int answer;
  bool save;
  tPresetOutcome outcome;
};

// A loaded vocabulary asks the question even with modeNone. Answering No declines; Yes then a
// cancelled save also declines and keeps english_french. The pair is reset on each pass because a
// switched case changes it.
TEST_F(Presets, SomethingLoadedAsksFirst) {
  const rLoaded cases[] = {
      {modeStrings, false, mrNo, true, tPresetOutcome::declined},
      {modeEsp, false, mrYes, true, tPresetOutcome::switched},
      {modeNone, true, mrNo, true, tPresetOutcome::declined},
      {modeNone, true, mrYes, true, tPresetOutcome::switched},
      // Yes to the unload, then Cancel to saving the unsaved work: nothing is lost.
      {modeScriptPex, true, mrYes, false, tPresetOutcome::declined},
  };
  for (const rLoaded &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << c.vocab << c.answer << c.save);
    sourceLang = QStringLiteral("english");
    destLang = QStringLiteral("french");
    currentMode = c.mode;
    vocabLoaded = c.vocab;
    hooks.calls.clear();
    hooks.saveAnswer = c.save;
    fakeHost.expectQuestion(QStringLiteral("Unload everything?"), c.answer);
    EXPECT_EQ(PresetOnClick(0, {"preset_polish_russian"}, hooks), c.outcome);
    EXPECT_TRUE(fakeHost.allQuestionsAsked());
    if (c.outcome == tPresetOutcome::switched) {
      EXPECT_EQ(hooks.calls, (QStringList{"askSave", "closeAll:english_french", "tree:polish_russian"}));
    } else {
      EXPECT_FALSE(hooks.calls.contains(QStringLiteral("closeAll:english_french")));
      EXPECT_EQ(sourceLang + u'_' + destLang, QStringLiteral("english_french"));
    }
  }
  // The unload question offers only Yes and No.
  EXPECT_EQ(fakeHost.dialogs.last().flags, mbYes | mbNo);
}

} // namespace
