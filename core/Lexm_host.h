#pragma once
// The logic layer never shows a window. It reports through this host, which the main
// window installs at start-up and tests replace with a recording fake.
#include <QString>

class tSkyStr;

// Button bits of the message dialog, and its results.
enum : int {
  mbYes = 1,
  mbNo = 2,
  mbOk = 4,
  mbCancel = 8,
  mbNotice = 16, // self-closing notice without modality
};
enum : int {
  mrOk = 1,
  mrCancel = 2,
  mrYes = 6,
  mrNo = 7,
};

class tHost {
public:
  virtual ~tHost() = default;

  // One line in the log view.
  virtual void appendLog(const QString &line) = 0;
  // The message dialog: returns mrYes, mrNo, mrOk or mrCancel; a notice (mbNotice)
  // returns mrOk at once and closes itself after timeoutMs.
  virtual int showDialog(const QString &text, int flags, int timeoutMs) = 0;
  virtual void setProgressMax(int max) = 0;
  virtual void setProgressPos(int pos) = 0;
  // Lets pending window events run; the host decides how often that really happens.
  virtual void processEvents() = 0;
  // Escape during a job; the window's filter raises it, loops poll it.
  virtual bool isCancelRequested() const = 0;
  // Whether the row of this entry is selected in the string list of its table.
  virtual bool isStringSelected(const tSkyStr *s) const = 0;
};

// A host that shows nothing, answers Cancel where Cancel is offered (else the first
// offered button) and selects nothing; installed until a window installs its own.
class tNullHost : public tHost {
public:
  void appendLog(const QString &) override {}
  int showDialog(const QString &text, int flags, int timeoutMs) override;
  void setProgressMax(int) override {}
  void setProgressPos(int) override {}
  void processEvents() override {}
  bool isCancelRequested() const override { return false; }
  bool isStringSelected(const tSkyStr *) const override { return false; }
};

tHost &host();
// Installs h (not owned) as the host until it is removed; the null host when none is.
void installHost(tHost *h);
// Takes h out wherever it stands among the installed hosts: the latest one left is the host.
// Hosts may go in any order, so none is left pointing at one that is gone.
void removeHost(tHost *h);

// Milliseconds from a monotonic clock; the job frame's timing line uses it.
quint32 getTickCount();
