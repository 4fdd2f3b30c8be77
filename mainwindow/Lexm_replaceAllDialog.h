#pragma once
// The offer of a just-validated translation to the other strings of the same table with the
// same source: the dialog listing them (every row selected at first) and the routine behind
// TForm1.ReplaceAllStrings.
#include "core/Lexm_typedef.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeView;
class tSkyStrDelegate;
class tStringTreeModel;

class TForm5 : public QDialog {
  Q_OBJECT

public:
  explicit TForm5(QWidget *owner = nullptr);

  // One row per entry, in the given order; every row selected.
  void setCandidates(const tSkyStrRefs &candidates);
  // The entries whose rows are selected, in row order.
  tSkyStrRefs selectedCandidates() const;

  void Button2Click(); // "SelectAll"
  void Button3Click(); // "DeselectAll"

  QTreeView *replaceTree = nullptr;
  tStringTreeModel *replaceModel = nullptr;
  QLabel *Label1 = nullptr;       // "ctrl_select"
  QPushButton *Button1 = nullptr; // "Ok"
  QPushButton *Button2 = nullptr; // "SelectAll"
  QPushButton *Button3 = nullptr; // "DeselectAll"
  QPushButton *Button4 = nullptr; // "No"

protected:
  void showEvent(QShowEvent *e) override;

private:
  void FormCreate();
  tSkyStrDelegate *m_delegate = nullptr;
};

// Offers sourceSk's translation and the status change (v1 in, v2 out) to the other strings
// of its table with the same source hash. With autoAccept every candidate takes it at once;
// otherwise the dialog (owned by owner) lists them, all selected, and "Ok" gives it to the
// rows still selected. Returns the number of strings changed. Nothing is repainted here.
int replaceAllStrings(QWidget *owner, tSkyStr *sourceSk, sStrParams v1, sStrParams v2, bool autoAccept);
