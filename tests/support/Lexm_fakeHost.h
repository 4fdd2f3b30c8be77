#pragma once
// A host for tests: records log lines, dialogs and progress, answers questions from a
// script and fails the running test on a question it was not told to expect.
#include "core/Lexm_host.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

struct tAskedQuestion {
  QString text;
  int flags;
};

class tFakeHost : public tHost {
public:
  tFakeHost();  // installs itself
  ~tFakeHost(); // the host before it is the host again, or the latest installed after it

  // The next modal question must contain `containing` (empty: any text) and gets `answer`.
  void expectQuestion(const QString &containing, int answer);
  // Answers every modal question with `answer` (no failure on unexpected ones).
  void answerAllWith(int answer);
  bool allQuestionsAsked() const { return script.empty(); }

  QStringList logLines;
  QList<tAskedQuestion> dialogs; // every dialog shown, notices included
  QList<int> progressPositions;
  int progressMax = 0;
  int processEventsCalls = 0;
  bool cancel = false;
  QSet<const tSkyStr *> selected;
  std::function<void()> onProcessEvents; // lets a test act "while events run"

  void appendLog(const QString &line) override { logLines << line; }
  int showDialog(const QString &text, int flags, int timeoutMs) override;
  void setProgressMax(int max) override { progressMax = max; }
  void setProgressPos(int pos) override { progressPositions << pos; }
  void processEvents() override;
  bool isCancelRequested() const override { return cancel; }
  bool isStringSelected(const tSkyStr *s) const override { return selected.contains(s); }

  // True when some log line contains text.
  bool logged(const QString &text) const;

private:
  struct tAnswer {
    QString containing;
    int answer;
  };
  std::deque<tAnswer> script;
  int defaultAnswer = 0;
};
