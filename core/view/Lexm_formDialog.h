#pragma once
// The program's message dialog: a centred, wrapped message with up to four buttons, or a
// notice without buttons that closes itself.
#include "core/Lexm_host.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTimer;

class TFormDialog : public QDialog {
  Q_OBJECT
public:
  explicit TFormDialog(QWidget *owner = nullptr);

  // Shows the buttons of flags (mbYes, mbNo, mbOk, mbCancel; mbNotice shows none by itself).
  void setButtons(int flags);
  // Sizes the dialog to sContent: client width max(text width + 40, 450), height
  // max(text height + 70, 85), the buttons kept at their edges.
  void getsize();

  QPushButton *ButtonYes;
  QPushButton *ButtonNo;
  QPushButton *ButtonOk;
  QPushButton *ButtonCancel;
  QTimer *Timer1;
  QString sContent;

  // The result a modal call gives when the dialog went away without a button (closed
  // from outside): Cancel where shown, else the most cautious button shown.
  int fallbackResult() const;

public slots:
  // Escape: Cancel where Cancel is shown, nothing otherwise. Never the result 0.
  void reject() override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void layoutButtons();
  int m_textFlags;
  bool m_notice = false;
};

// Shows text in a new dialog owned by owner and returns the button chosen: mrYes, mrNo,
// mrOk or mrCancel. With mbNotice it returns mrOk at once and the dialog closes itself
// after timeoutMs. Beeps first when the sound option is on. The main window's host
// implements tHost::showDialog with it (call it as ::showDialog there).
int showDialog(const QString &text, QWidget *owner, int flags, int timeoutMs);
