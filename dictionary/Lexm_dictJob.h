#pragma once
// What a dictionary job needs from the window around it. The job frame (busy state, locked
// menus, progress, timing line), the status bar and the views that point at entries belong
// to the main window; the jobs of this folder call these hooks at the documented moments so
// that their logic runs the same in the program and in tests.
#include <QString>

class tDictJobHooks {
public:
  virtual ~tDictJobHooks() = default;

  virtual void beginJob(const QString &text) { (void)text; }
  virtual void endJob() {}
  // A text in the status bar while the job runs.
  virtual void showStatus(const QString &text) { (void)text; }
  // Unload the loaded file before the cache build (the window's clearLoadedData).
  virtual void clearLoadedData() {}
  // The entries of the dictionaries are about to be freed: empty every view of them (the
  // heuristic candidate list).
  virtual void dictionariesUnloading() {}
  // One table of the loaded file has been translated: sort its string list on the LD column.
  virtual void tableTranslated(int listIndex) { (void)listIndex; }
};

// Hooks that do nothing, for callers without a window.
tDictJobHooks &noDictJobHooks();

// Opens the job on construction and closes it on destruction, also when the work throws.
class tDictJobGuard {
public:
  tDictJobGuard(tDictJobHooks &hooks, const QString &text) : hooks(hooks) { hooks.beginJob(text); }
  ~tDictJobGuard() { hooks.endJob(); }
  tDictJobGuard(const tDictJobGuard &) = delete;
  tDictJobGuard &operator=(const tDictJobGuard &) = delete;

private:
  tDictJobHooks &hooks;
};
