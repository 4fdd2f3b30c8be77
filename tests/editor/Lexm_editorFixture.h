#pragma once
// The editor window on its own: a stand-in for the main window's side (three string lists
// over the loaded tables, and a replace-all that either runs the real dialog flow or only
// records its calls), fresh program-wide state and a scripted question host.
#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "editor/Lexm_editor.h"
#include "editor/Lexm_editorHost.h"
#include "mainwindow/Lexm_replaceAllDialog.h"
#include "support/Lexm_fakeHost.h"
#include "support/Lexm_testEntries.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

struct tReplaceCall {
  tSkyStr *sk;
  sStrParams v1;
  sStrParams v2;
  bool autoAccept;
};

class tTestMainLink : public tEditorMainLink {
public:
  tTestMainLink() {
    for (int t = 0; t < 3; ++t) {
      auto *v = new QTreeView;
      auto *m = new tStringTreeModel(tVtListOptions(), v);
      v->setModel(m);
      v->setSelectionMode(QAbstractItemView::ExtendedSelection);
      v->setSelectionBehavior(QAbstractItemView::SelectRows);
      views[size_t(t)].reset(v);
      models[size_t(t)] = m;
    }
  }
  // The lists show the loaded tables.
  void fill() {
    for (int t = 0; t < 3; ++t)
      models[size_t(t)]->fill(stringLists[size_t(t)], nullptr);
  }
  QTreeView *stringList(int table) const override { return views[size_t(table)].get(); }
  int activeListTable() const override { return activeTable; }
  void ReplaceAllStrings(tSkyStr *sourceSk, sStrParams v1, sStrParams v2, bool autoAccept) override {
    calls.push_back({sourceSk, v1, v2, autoAccept});
    if (runDialog)
      replaceAllStrings(nullptr, sourceSk, v1, v2, autoAccept);
  }

  std::array<std::unique_ptr<QTreeView>, 3> views;
  std::array<tStringTreeModel *, 3> models{};
  std::vector<tReplaceCall> calls;
  bool runDialog = false;
  int activeTable = 0;
};

// Acts on the next modal dialog once it holds the keyboard focus, the state its keys and
// focus checks need; the action must close it. A dialog is shown at once but activated later,
// through the platform's event queue, and under load many timer ticks can fall between the
// two: the helper waits on the focus, not on a number of ticks, and asks for the activation
// again now and then in case the platform's request was lost. A dialog that never gets the
// keyboard is reported and acted on after half a minute, one still open after the action is
// rejected, so a test never hangs on it.
inline void onNextModal(std::function<void(QDialog *)> action) {
  auto *timer = new QTimer;
  auto since = std::make_shared<QElapsedTimer>();
  since->start();
  auto waits = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, since, waits, action] {
    auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    const bool shown = d && d->isVisible();
    const QWidget *focus = QApplication::focusWidget();
    const bool hasKeyboard = shown && d->isActiveWindow() && focus && focus->window() == d;
    const bool givenUp = since->hasExpired(30000);
    if (hasKeyboard || (shown && givenUp)) {
      timer->stop();
      timer->deleteLater();
      if (!hasKeyboard)
        ADD_FAILURE() << "the dialog never got the keyboard focus";
      action(d);
      if (d->isVisible()) {
        ADD_FAILURE() << "the dialog was left open";
        d->reject();
      }
      return;
    }
    if (shown && !d->isActiveWindow() && ++*waits % 100 == 0)
      d->activateWindow();
    if (givenUp) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal dialog showed";
    }
  });
  timer->start(10);
}

// A right click on target at `at` as the window system delivers it (the context-menu event
// that follows the button), then a click on the item of the menu that opened.
inline void chooseFromPopup(QWidget *target, const QPoint &at, QAction *item) {
  auto *menu = qobject_cast<QMenu *>(item->parent());
  ASSERT_NE(menu, nullptr);
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
  QApplication::sendEvent(target, &request);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << qPrintable(menu->objectName());
  const QPoint on = menu->actionGeometry(item).center();
  QTest::mouseClick(menu, Qt::LeftButton, {}, on);
  EXPECT_FALSE(menu->isVisible());
}

// The logical columns a list shows, in the order they stand.
inline QList<int> shownColumns(const QTreeView *t) {
  const QHeaderView *header = t->header();
  QList<int> shown;
  for (int v = 0; v < header->count(); ++v)
    if (!header->isSectionHidden(header->logicalIndex(v)))
      shown << header->logicalIndex(v);
  return shown;
}

class EditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobals();
    resetUiTexts();
    currentMode = modeStrings;
    form = std::make_unique<TForm2>(&link);
  }
  void TearDown() override {
    form.reset();
    resetGlobals();
  }

  tSkyStr *add(int table, const QString &source, const QString &trans, sStrParams status = {},
               sStrInternalParams internal = {}) {
    return appendTestEntry(table, source, trans, status, internal);
  }

  // Opens sk in the editor and waits until the window has the keyboard.
  void open(tSkyStr *sk, const QString &override = QString()) {
    focusedNode.fstring = sk;
    form->editNewString(override);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QCoreApplication::processEvents();
  }

  // A key as the user types it: to the widget that has the focus.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, k, mods);
  }

  void typeTranslation(const QString &text) { form->Memo2->setText(text); }
  QString translationShown() const { return form->Memo2->text(); }

  tFakeHost host;
  tTestMainLink link;
  std::unique_ptr<TForm2> form;
};
