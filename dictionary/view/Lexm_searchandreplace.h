#pragma once
// The search-and-replace dialog: the search text (offered the words of the focused string's
// source), the replacement (offered translations of the search text from the word
// statistics), the scope, the method and the case option. It only collects the settings;
// the main window applies them.
#include "core/Lexm_typedef.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TForm4 : public QDialog {
  Q_OBJECT

public:
  explicit TForm4(QWidget *owner = nullptr);

  // The string focused in the active list when the dialog opens, or null.
  tSkyStr *skSource = nullptr;

  // Shows data's scope, method, texts and case option.
  void setSearchData(const rSearchData &data);
  // data as the dialog shows it: s1 the search text lower-cased when case is off.
  rSearchData searchData() const;

  // The replacement's list: at most 5 translations of the search text.
  void ComboBox1Change();

  QLabel *Label1 = nullptr;         // "Search"
  QComboBox *ComboBox1 = nullptr;   // the search text
  QLabel *Label2 = nullptr;         // "Replace"
  QComboBox *ComboBox2 = nullptr;   // the replacement
  QGroupBox *RadioGroup1 = nullptr; // "searchRepIn": the scope
  std::array<QRadioButton *, 4> scopeItems{};
  QGroupBox *RadioGroup2 = nullptr; // "search_Method"
  std::array<QRadioButton *, 2> methodItems{};
  QCheckBox *CheckBox1 = nullptr; // "Case_sensitive"
  QPushButton *Button1 = nullptr; // "Ok", the default
  QPushButton *Button2 = nullptr; // "Cancel"

protected:
  void showEvent(QShowEvent *e) override;

private:
  void FormCreate();
  // The search box's list: the words of skSource's source.
  void FormShow();
  QButtonGroup *scopeGroup = nullptr;
  QButtonGroup *methodGroup = nullptr;
};
