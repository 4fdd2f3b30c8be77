#pragma once
// Checks on the messages of a failed save or backup: the file and the cause in one text. The
// system's word for a cause differs between platforms and Qt versions; the message's form and
// the file it names do not.
#include "core/Lexm_resText.h"
#include "support/Lexm_fakeHost.h"

#include <gtest/gtest.h>

#include <QString>

// True when text is the UI text key (a file, then a cause) formatted with file and a cause
// that is not empty.
inline bool namesFileAndCause(const QString &text, const QString &key, const QString &file) {
  const QString marker(QChar(0x1));
  const QString form = getResFmt(key, {file, marker});
  const qsizetype at = form.indexOf(marker);
  if (at < 0)
    return false;
  const QString before = form.left(at);
  const QString after = form.mid(at + 1);
  return text.size() > before.size() + after.size() && text.startsWith(before) && text.endsWith(after);
}

// The messages (Ok dialogs) a failed command showed; a success notice among its dialogs fails
// the test, since a failure never reads as a success.
inline QList<tAskedQuestion> failureMessages(const tFakeHost &fake) {
  QList<tAskedQuestion> messages;
  for (const tAskedQuestion &d : fake.dialogs) {
    EXPECT_NE(d.flags, mbNotice) << "no success notice: " << d.text.toStdString();
    if (d.flags == mbOk)
      messages << d;
  }
  return messages;
}
