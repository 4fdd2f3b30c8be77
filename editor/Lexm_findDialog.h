#pragma once
// The find dialog of the editor window: a text with a history of earlier texts, and the memo
// to search (0 source, 1 translation, 2 search result).
#include <QDialog>

class QComboBox;
class QRadioButton;
class QPushButton;

class TFormsText : public QDialog {
  Q_OBJECT

public:
  explicit TFormsText(QWidget *owner);

  // The list's entries, one per line (CR LF between them).
  QString getSearchHistory() const;
  void setSearchHistory(const QString &history);
  QString text() const;
  void setText(const QString &text);
  // The chosen memo's number, -1 when none is chosen.
  int memoIndex() const;
  void setMemoIndex(int index);

  // Closing, by whatever button, puts a non-empty text at the top of the list.
  void done(int r) override;

  QComboBox *cbSearchText = nullptr;
  QRadioButton *memoButtons[3] = {};
  QPushButton *Button1 = nullptr;
};
