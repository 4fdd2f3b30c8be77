/*
 * Polls the active modal widget every 250 ms, and only a widget left unchanged across polls for
 * longer than the limit fails the test and is closed. The constructor makes the newest guard the
 * one instance() returns.
 */
#include "support/Lexm_modalGuard.h"

#include "core/view/Lexm_formDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
tModalGuard *current = nullptr;
constexpr int pollMs = 250;
} // namespace

tModalGuard::tModalGuard(int limitMs) : limitMs(limitMs) {
  current = this;
  poll.setInterval(pollMs);
  connect(&poll, &QTimer::timeout, this, &tModalGuard::check);
  poll.start();
}

tModalGuard::~tModalGuard() {
  if (current == this)
    current = nullptr;
}

tModalGuard *tModalGuard::instance() {
  return current;
}

void tModalGuard::check() {
  QWidget *modal = QApplication::activeModalWidget();
  // A change of modal window, or its disappearance, restarts the clock, so the limit counts from
  // the first poll that saw the window.
  if (modal != seen) {
    seen = modal;
    since.start();
    return;
  }
  if (!modal || !since.hasExpired(limitMs))
    return;
  ADD_FAILURE() << "a modal window nobody answered was closed after " << limitMs
                << " ms: " << modalWindowTexts(modal).toStdString();
  closeUnansweredModal(modal);
  // Cleared so that the next poll treats whatever is modal then as new.
  seen = nullptr;
}

QString modalWindowTexts(QWidget *w) {
  QStringList texts{w->windowTitle()};
  if (const auto *message = qobject_cast<TFormDialog *>(w))
    texts << message->sContent;
  for (const QLabel *l : w->findChildren<QLabel *>())
    texts << l->text();
  return texts.join(u' ');
}

void closeUnansweredModal(QWidget *w) {
  if (auto *d = qobject_cast<QDialog *>(w))
    d->done(0);
  else
    w->close();
}
