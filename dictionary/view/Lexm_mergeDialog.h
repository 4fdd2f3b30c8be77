#pragma once
// The merge dialog: what will be merged, in a read-only fixed-font box, and the name of the
// merged dictionary, which refuses the characters a file name cannot hold.
#include <QDialog>
#include <QStringList>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TForm7 : public QDialog {
  Q_OBJECT

public:
  explicit TForm7(QWidget *owner = nullptr);

  // Memo1: "confirmMerge", a line of 27 "-", one name per line; Edit1: the names' common
  // prefix (Ok follows it as it follows typing).
  void setNames(const QStringList &names);

  // Ok exactly when the name is acceptable (isAcceptableMergeName).
  void Edit1Change();
  // True when the key was a refused character, which is then dropped.
  bool Edit1KeyPress(const QKeyEvent *e) const;

  QPlainTextEdit *Memo1 = nullptr;
  QLabel *Label1 = nullptr; // "inputMergeName"
  QLineEdit *Edit1 = nullptr;
  QPushButton *Button1 = nullptr; // "Ok"
  QPushButton *Button2 = nullptr; // "Cancel"

protected:
  bool eventFilter(QObject *watched, QEvent *e) override;

private:
  void FormCreate();
};
