// The editor window's keys and text commands: the key preview, the memos' own case keys,
// the case buttons and the gutter clicks.
#include "editor/Lexm_editor.h"

#include "core/Lexm_globals.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>

namespace {

constexpr Qt::KeyboardModifiers heldModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The memo a widget belongs to (a memo, or its viewport).
QsciScintilla *memoOf(QWidget *w) {
  for (; w; w = w->parentWidget())
    if (auto *m = qobject_cast<QsciScintilla *>(w))
      return m;
  return nullptr;
}

} // namespace

bool TForm2::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto *me = static_cast<QMouseEvent *>(event);
    if (watched == Memo1->viewport())
      memoMouseUp(Memo1);
    else if (watched == Memo2->viewport())
      memoMouseUp(Memo2);
    else if (watched == AliasTree->viewport())
      aliasMouseUp(me->position().toPoint(), me->button());
    return false;
  }
  if (event->type() == QEvent::KeyRelease)
    m_keyInFlight = nullptr;
  if (event->type() != QEvent::KeyPress)
    return false;
  auto *w = qobject_cast<QWidget *>(watched);
  if (!w || w->window() != this)
    return false;
  // A key goes to the focus widget first and then up its parents; the window sees it once,
  // where it lands first. The key's own action may have moved the focus (a question, the
  // replace-all list), so the key already acted on is known by itself.
  if (event == m_keyInFlight && m_keyLanding && m_keyLanding != w && w->isAncestorOf(m_keyLanding))
    return false;
  QWidget *focus = QApplication::focusWidget();
  const bool first = focus && focus->window() == this ? w == focus : w == this;
  // While a job runs every command waits for it.
  if (!first || !isIdle)
    return false;
  m_keyInFlight = event;
  m_keyLanding = w;

  auto *k = static_cast<QKeyEvent *>(event);
  const Qt::KeyboardModifiers mods = k->modifiers() & heldModifiers;
  QsciScintilla *memo = memoOf(w);
  if (mods == Qt::NoModifier && (memo == Memo2 || memo == Memo3)) {
    switch (k->key()) {
    case Qt::Key_F5:
      sendCaseCommand(memo, ecUpperCaseBlock);
      break;
    case Qt::Key_F6:
      sendCaseCommand(memo, ecLowerCaseBlock);
      break;
    case Qt::Key_F7:
      sendCaseCommand(memo, ecTitleCase);
      break;
    default:
      break;
    }
  }
  return FormKeyDown(k->key(), k->modifiers());
}

bool TForm2::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers mods = modifiers & heldModifiers;
  const bool ctrl = mods.testFlag(Qt::ControlModifier);
  const bool alone = mods == Qt::NoModifier;
  const sStrParams validated{sStrParam::validated};
  const sStrParams partial{sStrParam::incompleteTrans};

  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (ctrl)
      Button1Click();
    else if (esprecordTree->hasFocus())
      chooseEntryRow(esprecordTree); // as a double click on its focused row
    break;
  case Qt::Key_Escape:
    close();
    break;
  case Qt::Key_F1:
    if (alone) {
      valideStringChange(true, false, true, validated, partial);
      gotoNextString(true);
    }
    break;
  case Qt::Key_F2:
    if (alone) {
      valideStringChange(true, false, true, partial, validated);
      gotoNextString(true);
    }
    break;
  case Qt::Key_F3:
    valideStringChange(false, ConfirmChange->isChecked(), false, validated, partial);
    if (alone)
      gotoNextString(true);
    else if (mods == Qt::ControlModifier)
      gotoNextString(false);
    break;
  case Qt::Key_1:
  case Qt::Key_2:
  case Qt::Key_3:
  case Qt::Key_4:
  case Qt::Key_5:
    // The main keyboard's digits and the keypad's give the same key. The text component
    // would type the digit over the suggestion it just received, so the key stops here,
    // also when no suggestion has that number.
    if (ctrl) {
      ListBoxKeyClick(key - Qt::Key_0);
      return true;
    }
    break;
  default:
    break;
  }
  return false;
}

// ---- case commands ---------------------------------------------------------------------

void TForm2::sendCaseCommand(QsciScintilla *memo, tCaseCommand cmd) {
  if (!memo || memo->isReadOnly())
    return;
  long start = memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
  long end = memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
  if (start == end) {
    // Title case works on the word at the caret when nothing is selected.
    if (cmd != ecTitleCase)
      return;
    start =
        memo->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(start), 1L);
    end = memo->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, static_cast<unsigned long>(end), 1L);
    if (start == end)
      return;
    memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), end);
  }
  const QString text = memo->selectedText();
  const QString changed = caseCommandText(text, cmd);
  if (changed == text)
    return;
  memo->replaceSelectedText(changed);
  // The changed text stays selected, as the commands on a block leave it.
  const long newEnd = start + long(changed.toUtf8().size());
  memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), newEnd);
}

void TForm2::ToolButton5Click() {
  sendCaseCommand(Memo2, ecUpperCaseBlock);
}
void TForm2::ToolButton6Click() {
  sendCaseCommand(Memo2, ecLowerCaseBlock);
}
void TForm2::ToolButton7Click() {
  sendCaseCommand(Memo2, ecTitleCase);
}

// ---- gutter clicks ---------------------------------------------------------------------

void centerMemoLine(QsciScintilla *memo, int line) {
  if (!memo || line < 0)
    return;
  const long shown =
      memo->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
  const long onScreen = memo->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
  memo->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                      static_cast<unsigned long>(qMax(0L, shown - onScreen / 2)));
}

void TForm2::memoMarginClicked(QsciScintilla *from, int line) {
  // The source and the translation are read line against line.
  centerMemoLine(from == Memo1 ? Memo2 : Memo1, line);
}
