#include "dictionary/view/Lexm_mergeDialog.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/view/Lexm_translateForm.h"
#include "dictionary/Lexm_dictMerge.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TForm7::TForm7(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Form7"));
  setWindowTitle(QStringLiteral("MergeVkb"));
  // A fixed border without title-bar buttons: the dialog is answered with its own buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  // The question's sentence is longer than the dialog is wide; it must be read without
  // scrolling sideways.
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setStyleHint(QFont::TypeWriter); // wherever that face is missing
  fixed.setFixedPitch(true);
  Memo1->setFont(fixed);

  Label1 = new QLabel(QStringLiteral("inputMergeName"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  // No pasting through a context menu; typed refused characters are dropped by the filter.
  Edit1->setContextMenuPolicy(Qt::NoContextMenu);
  Edit1->installEventFilter(this);
  Label1->setBuddy(Edit1);

  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button1->setEnabled(false);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button2->setObjectName(QStringLiteral("Button2"));

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Memo1, 1);
  layout->addWidget(Label1);
  layout->addWidget(Edit1);
  layout->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Edit1, &QLineEdit::textChanged, this, &TForm7::Edit1Change);

  FormCreate();
  setFixedSize(460, 320);
}

void TForm7::FormCreate() {
  translateForm(this);
}

void TForm7::setNames(const QStringList &names) {
  QStringList lines{widgetText(QStringLiteral("confirmMerge")), QString(27, u'-')};
  lines << names;
  Memo1->setPlainText(lines.join(u'\n'));
  Edit1->setText(commonPrefixOfList(names));
  // setText announces no change when the text stays empty; the rule holds all the same.
  Edit1Change();
}

void TForm7::Edit1Change() {
  Button1->setEnabled(isAcceptableMergeName(Edit1->text()));
}

bool TForm7::Edit1KeyPress(const QKeyEvent *e) const {
  const QString typed = e->text();
  return !typed.isEmpty() &&
         std::any_of(typed.begin(), typed.end(), [](QChar c) { return badFileNameChars.contains(c); });
}

bool TForm7::eventFilter(QObject *watched, QEvent *e) {
  if (watched == Edit1 && e->type() == QEvent::KeyPress && Edit1KeyPress(static_cast<QKeyEvent *>(e)))
    return true;
  return QDialog::eventFilter(watched, e);
}
