#pragma once
// What the compare tests share: scripted questions whose selection question goes to the
// window's real lists, and the answer a test gives the overwrite options.
#include "gamedata/view/Lexm_EspCompareOpts.h"
#include "mainwindow/Lexm_main.h"
#include "mainwindow/Lexm_stringFilter.h"
#include "support/Lexm_fakeHost.h"

#include <QPushButton>
#include <QRadioButton>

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

  bool answer(QDialog *d) {
    auto *options = qobject_cast<TForm6 *>(d);
    if (!options || !d->isVisible())
      return !d->isVisible();
    ++shown;
    presetIndex = options->itemIndex();
    if (chooseItem < 0) {
      options->Button1->click(); // "Cancel"
    } else {
      options->items[size_t(chooseItem)]->setChecked(true);
      options->Button2->click(); // "Ok"
    }
    return true;
  }
};
