/*
 * Stands in for the application host: it registers itself on construction and removes itself on
 * destruction, records every dialog, and answers dialogs first from a queue of expected questions,
 * then from a default answer.
 */
#include "support/Lexm_fakeHost.h"

#include <gtest/gtest.h>

tFakeHost::tFakeHost() {
  installHost(this);
}

tFakeHost::~tFakeHost() {
  removeHost(this);
}

void tFakeHost::expectQuestion(const QString &containing, int answer) { script.push_back({containing, answer}); }

void tFakeHost::answerAllWith(int answer) { defaultAnswer = answer; }

// Notices get Ok without taking from the queue. A queued answer with an empty text matches any
// question. With nothing queued and no default, a question fails the test and gets Cancel when
// Cancel is offered, otherwise No.
int tFakeHost::showDialog(const QString &text, int flags, int)
{
  dialogs << tAskedQuestion{text, flags};
  if (flags & mbNotice)
    return mrOk;
  if (!script.empty()) {
    tAnswer next = script.front();
    script.pop_front();
    EXPECT_TRUE(next.containing.isEmpty() || text.contains(next.containing))
        << "question \"" << text.toStdString() << "\" where \"" << next.containing.toStdString()
        << "\" was expected";
    return next.answer;
  }
  if (flags == mbOk)
    return mrOk; // a message with only Ok is information, not a question
  if (defaultAnswer != 0)
    return defaultAnswer;
  ADD_FAILURE() << "unexpected question: " << text.toStdString() << " (flags " << flags << ")";
  return (flags & mbCancel) ? mrCancel : mrNo;
}

void tFakeHost::processEvents()
{
  ++processEventsCalls;
  if (onProcessEvents)
    onProcessEvents();
}

bool tFakeHost::logged(const QString &text) const
{
  for (const QString &line : logLines)
    if (line.contains(text))
      return true;
  return false;
}
