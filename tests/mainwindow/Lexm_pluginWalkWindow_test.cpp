// F3 and Ctrl+F3 of the editor through the records of a plain plugin, in the real main window
// and editor: the walk goes on from the record of the string shown, also when that string was
// opened from the main window's list after an earlier walk had stopped elsewhere.
#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/view/Lexm_stringTreeModel.h"
#include "editor/Lexm_editor.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_pluginBuilder.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <string>

namespace {

using P = tPluginBuilder;

// One group of weapons, one text each: the walk meets them in this order.
const char *const weapons[] = {"Sword", "Axe", "Bow", "Mace"};

QByteArray weaponsPlugin() {
  std::vector<rPluginNode> records;
  quint32 id = 0x800;
  for (const char *name : weapons)
    records.push_back(P::record("WEAP", id++, {P::text("EDID", name), P::text("FULL", name)}));
  P b;
  b.add(P::group("WEAP", 0, std::move(records)));
  return b.build();
}

class PluginWalkWindow : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    startExpertRoad(10);
  }
  void closeWindows() override { closeMainWithEditor(form, editor); }

  // The plugin loaded in the main window and the editor as the program entry makes them.
  void start() {
    const QString file = mods.filePath(QStringLiteral("Data/Weapons.esp"));
    writeTestFile(file, weaponsPlugin());
    editor.reset(); // it points at the window
    form.reset(); // a window holds its program folder until it is gone
    form = std::make_unique<TForm1>(program.path());
    editor = std::make_unique<TForm2>(form.get());
    form->setEditor(editor.get());
    form->show();
    form->loadEsp(file, false);
    ASSERT_EQ(currentMode, modeEsp);
    ASSERT_EQ(stringLists[0].size(), std::size(weapons));
  }
  tSkyStr *entry(const char *source) const {
    for (const auto &sk : stringLists[0])
      if (sk->gS == QLatin1String(source))
        return sk.get();
    return nullptr;
  }
  // A click on the string's row in the main window's list, then Enter, as the translator
  // opens a string; the editor has the keyboard afterwards.
  void openFromList(const char *source) {
    const tSkyStr *sk = entry(source);
    ASSERT_NE(sk, nullptr) << source;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->PageControl1->setCurrentIndex(0);
    QTreeView *tree = form->skyTree(0);
    const QModelIndex row = form->lists->model(0)->indexOfNode(sk->pNode, 1);
    tree->scrollTo(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    ASSERT_EQ(QApplication::focusWidget(), tree);
    QTest::keyClick(tree, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QCoreApplication::processEvents();
    ASSERT_EQ(focusedNode.fstring, sk) << source;
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->window(), editor.get());
    QTest::keyClick(target, k, mods);
  }
  std::string shown() const { return focusedNode.fstring ? focusedNode.fstring->gS.toStdString() : ""; }

  std::unique_ptr<TForm1> form;
  std::unique_ptr<TForm2> editor;
};

} // namespace

TEST_F(PluginWalkWindow, F3GoesOnFromTheRecordOfAStringOpenedFromTheList) {
  start();
  if (HasFatalFailure())
    return;
  // A walk that stops at the third record.
  openFromList("Sword");
  key(Qt::Key_F3);
  EXPECT_EQ(shown(), "Axe");
  key(Qt::Key_F3);
  EXPECT_EQ(shown(), "Bow");

  // The first record again from the list: F3 reaches the record after it, not the one after
  // where the walk stopped.
  openFromList("Sword");
  key(Qt::Key_F3);
  EXPECT_EQ(shown(), "Axe");
  EXPECT_EQ(editor->Memo1->text().toStdString(), "Axe");

  // Backward the same: Ctrl+F3 from the last record opened from the list reaches the one
  // before it.
  openFromList("Mace");
  key(Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(shown(), "Bow");
  // And a walk goes on from where it stands.
  key(Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(shown(), "Axe");
  key(Qt::Key_F3);
  EXPECT_EQ(shown(), "Bow");
}
