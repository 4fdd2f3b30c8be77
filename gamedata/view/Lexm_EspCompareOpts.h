#pragma once
// The overwrite options of the two compares (plugin and MCM): which loaded strings may take
// the compared file's text. The choice is remembered for the session in
// compareOverwriteIndex and turned into the string filter the compares apply.
#include "core/Lexm_sortedLists.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TForm6 : public QDialog {
  Q_OBJECT

public:
  explicit TForm6(QWidget *owner = nullptr);

  // The checked item of RadioGroup1 (0 to 3), or -1.
  int itemIndex() const;
  void setItemIndex(int index);

  QGroupBox *RadioGroup1 = nullptr;      // "OverWrite"
  std::array<QRadioButton *, 4> items{}; // "overwrite_All", "_NoTrans", "_NoValid", "_Selection"
  QPushButton *Button1 = nullptr;        // "Cancel"
  QPushButton *Button2 = nullptr;        // "Ok", the default

private:
  void FormCreate();
  QButtonGroup *group = nullptr;
};

// Shows TForm6 modally, preset to compareOverwriteIndex. On Ok the choice is stored there and
// filter becomes its string filter; anything else leaves both alone and gives false.
bool askCompareOverwrite(QWidget *owner, tStringFilter &filter);
