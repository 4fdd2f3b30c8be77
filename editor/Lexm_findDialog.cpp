// The find dialog and the editor window's three find commands.
#include "editor/Lexm_findDialog.h"

#include "core/Lexm_host.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "editor/Lexm_editor.h"

#include <Qsci/qsciscintilla.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The editor keeps at most this many history entries; the dialog itself does not cap its list.
constexpr int searchHistoryLength = 10;
// Separates the history entries in the single string stored in ssearchHistory.
const QString lineBreak = QStringLiteral("\r\n");
} // namespace

// The flags give a title bar without the usual window buttons.
TFormsText::TFormsText(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("FormsText"));
  setWindowTitle(getRes(QStringLiteral("textSearch")));
  cbSearchText = new QComboBox(this);
  cbSearchText->setObjectName(QStringLiteral("cbSearchText"));
  cbSearchText->setEditable(true);
  // Entering text does not add it to the list; done() alone orders the history.
  cbSearchText->setInsertPolicy(QComboBox::NoInsert);
  cbSearchText->setMinimumWidth(300);
  auto *group = new QGroupBox(getRes(QStringLiteral("SearchIn")), this);
  group->setObjectName(QStringLiteral("RadioGroup1"));
  auto *groupLayout = new QVBoxLayout(group);
  auto *buttons = new QButtonGroup(group);
  const char *items[3] = {"Source", "Destination", "SearchResult"};
  for (int i = 0; i < 3; ++i) {
    memoButtons[i] = new QRadioButton(getRes(QLatin1String(items[i])), group);
    // The button ids 0 to 2 match the numbers memoIndex and setMemoIndex use.
    buttons->addButton(memoButtons[i], i);
    groupLayout->addWidget(memoButtons[i]);
  }
  memoButtons[1]->setChecked(true);
  Button1 = new QPushButton(getRes(QStringLiteral("Ok")), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  auto *l = new QVBoxLayout(this);
  l->addWidget(cbSearchText);
  l->addWidget(group);
  l->addWidget(Button1, 0, Qt::AlignRight);
}

QString TFormsText::getSearchHistory() const {
  QStringList items;
  for (int i = 0; i < cbSearchText->count(); ++i)
    items << cbSearchText->itemText(i);
  return items.join(lineBreak);
}

void TFormsText::setSearchHistory(const QString &history) {
  cbSearchText->clear();
  // Splitting an empty string would give one empty entry, so an empty history leaves the list
  // empty.
  if (!history.isEmpty())
    cbSearchText->addItems(history.split(lineBreak));
}

QString TFormsText::text() const {
  return cbSearchText->currentText();
}

void TFormsText::setText(const QString &text) {
  cbSearchText->setEditText(text);
}

int TFormsText::memoIndex() const {
  for (int i = 0; i < 3; ++i)
    if (memoButtons[i]->isChecked())
      return i;
  return -1;
}

void TFormsText::setMemoIndex(int index) {
  if (index >= 0 && index < 3)
    memoButtons[index]->setChecked(true);
}

void TFormsText::done(int r) {
  const QString t = text();
  if (!t.isEmpty()) {
    // An entry equal to it ignoring case leaves its old place; the box keeps the text as typed.
    for (int i = cbSearchText->count() - 1; i >= 0; --i)
      if (ansiLowerCase(cbSearchText->itemText(i)) == ansiLowerCase(t))
        cbSearchText->removeItem(i);
    cbSearchText->insertItem(0, t);
    cbSearchText->setCurrentIndex(0);
    // Setting the current index replaces the edit text with the item's text, so the typed text is
    // set again.
    cbSearchText->setEditText(t);
  }
  QDialog::done(r);
}

// ---- the editor window's find commands -------------------------------------------------

void TForm2::ToolButton1Click() {
  QsciScintilla *memos[3] = {Memo1, Memo2, Memo3};
  QString history;
  QString text;
  int chosen = -1;
  {
    // The dialog lives only in this block, so it is gone before the search selects text or shows a
    // notice.
    TFormsText dialog(this);
    dialog.setSearchHistory(ssearchHistory);
    dialog.setText(ssearchText);
    for (int i = 0; i < 3; ++i)
      if (memos[i] == ssearchMemo)
        dialog.setMemoIndex(i);
    // The dialog's result is not read.
    dialog.exec();
    history = dialog.getSearchHistory();
    text = dialog.text();
    chosen = dialog.memoIndex();
  }
  // The newest entries come first, so cutting the list to ten drops the oldest; eleven entries
  // keep the first ten.
  ssearchHistory = history.split(lineBreak).mid(0, searchHistoryLength).join(lineBreak);
  ssearchText = text;
  // With no button checked, the memo searched before stays chosen.
  if (chosen >= 0)
    ssearchMemo = memos[chosen];
  ToolButton2->setEnabled(!ssearchText.isEmpty());
  ToolButton4->setEnabled(!ssearchText.isEmpty());
  // Whatever closed the dialog, the search runs.
  findInMemo(tFindFrom::entireScope);
}

void TForm2::ToolButton2Click() {
  findInMemo(tFindFrom::caret);
}

void TForm2::ToolButton4Click() {
  findInMemo(tFindFrom::backwards);
}

void TForm2::findInMemo(tFindFrom from) {
  QsciScintilla *memo = ssearchMemo;
  if (!memo || ssearchText.isEmpty())
    return;
  using S = QsciScintillaBase;
  // Scintilla positions and lengths count bytes, not characters.
  const long selStart = memo->SendScintilla(S::SCI_GETSELECTIONSTART);
  const long selEnd = memo->SendScintilla(S::SCI_GETSELECTIONEND);
  const long length = memo->SendScintilla(S::SCI_GETLENGTH);
  const bool backwards = from == tFindFrom::backwards;
  // Case ignored, any part of a word, no wrapping.
  memo->SendScintilla(S::SCI_SETSEARCHFLAGS, 0UL);
  if (from == tFindFrom::entireScope)
    memo->SendScintilla(S::SCI_SETTARGETRANGE, 0UL, length);
  else if (backwards)
    memo->SendScintilla(S::SCI_SETTARGETRANGE, static_cast<unsigned long>(selStart), 0L);
  else
    memo->SendScintilla(S::SCI_SETTARGETRANGE, static_cast<unsigned long>(selEnd), length);
  const QByteArray needle = ssearchText.toUtf8();
  // The needle goes to Scintilla as its UTF-8 bytes, with its length in bytes.
  const long found = memo->SendScintilla(S::SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()),
                                         needle.constData());
  if (found >= 0) {
    const long end = memo->SendScintilla(S::SCI_GETTARGETEND);
    // The anchor goes first and the caret second: backwards, the caret sits at the match's start,
    // so the next backward search begins before it; forwards, the caret sits at its end.
    if (backwards)
      memo->SendScintilla(S::SCI_SETSEL, static_cast<unsigned long>(end), found);
    else
      memo->SendScintilla(S::SCI_SETSEL, static_cast<unsigned long>(found), end);
    return;
  }
  // With no match, the selection shrinks to the point the search started from.
  memo->SendScintilla(S::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(backwards ? selStart : selEnd));
  host().showDialog(getRes(QStringLiteral("NoResult")), mbNotice, 500);
}
