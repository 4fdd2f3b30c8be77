#pragma once
// What the compare tests share: scripted questions whose selection question goes to the
// window's real lists, and the answer a test gives the overwrite options.
#include "gamedata/view/Lexm_EspCompareOpts.h"
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_fakeHost.h"

#include "Lexm_windowFixture.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

class tListsHost : public tFakeHost {
public:
  explicit tListsHost(const TForm1 *form) : form(form) {}
  bool isStringSelected(const tSkyStr *s) const override { return form->lists->isStringSelected(s); }

private:
  const TForm1 *form;
};

// Answers the overwrite options with chooseItem (-1: Cancel) and counts them; true when the
// dialog was the options (or is gone), for tRoadTest::answerDialog.
struct tOptionsAnswer {
  int chooseItem = 0;
  int shown = 0;
  int presetIndex = -2; // the item checked when the dialog showed
  QStringList texts;    // the caption, the group's title and the items, as shown

  bool answer(QDialog *d) {
    auto *options = qobject_cast<TForm6 *>(d);
    if (!options || !d->isVisible())
      return !d->isVisible();
    ++shown;
    presetIndex = options->itemIndex();
    texts = QStringList{options->windowTitle(), options->RadioGroup1->title()};
    for (const QRadioButton *b : options->items)
      texts << b->text();
    texts << options->Button1->text() << options->Button2->text();
    if (chooseItem < 0) {
      options->Button1->click(); // "Cancel"
    } else {
      options->items[size_t(chooseItem)]->setChecked(true);
      options->Button2->click(); // "Ok"
    }
    return true;
  }
};

// The real main window with a recording editor, the scripted questions and the options
// answered by the test (any other modal dialog is reported); English to French, expert mode
// (no export warning).
class tCompareRoadTest : public tRoadTest {
protected:
  void SetUp() override {
    tRoadTest::SetUp();
    if (HasFatalFailure())
      return;
    startExpertRoad(20);
  }
  bool answerDialog(QDialog *d) override { return options.answer(d); }
  void closeWindows() override {
    questions.reset();
    if (form) {
      isModified = false;
      form->setEditor(nullptr);
    }
    form.reset();
  }
  void start() {
    form.reset(); // a window holds its program folder until it is gone
    form = std::make_unique<TForm1>(program.path());
    form->setEditor(&editor);
    questions = std::make_unique<tListsHost>(form.get());
  }

  tRecordingEditor editor;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<tListsHost> questions;
  tOptionsAnswer options;
};
