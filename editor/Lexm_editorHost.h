#pragma once
// What the string editor window asks of the main window. The editor holds only this
// interface, so the two windows never include each other; the main window implements it
// and hands itself to the editor when both exist.
#include "core/Lexm_typedef.h"

// The lists handed out here are always walked, repainted or selected by the caller: the
// full type comes with the interface rather than with each caller.
#include <QTreeView>

class tEditorMainLink {
public:
  virtual ~tEditorMainLink() = default;

  // The string list of a table (0 STRINGS, 1 DLSTRINGS, 2 ILSTRINGS), a view over a
  // tStringTreeModel; nullptr when the window has none. The editor walks its rows in their
  // current order to find the next string, repaints it after a commit and makes a row the
  // focused one (never changing the selection).
  virtual QTreeView *stringList(int table) const = 0;

  // The table of the active page of the string lists (0 to 2).
  virtual int activeListTable() const { return 0; }

  // TForm1.ReplaceAllStrings: offers sourceSk's translation and status change to the other
  // strings of its table with the same source.
  virtual void ReplaceAllStrings(tSkyStr *sourceSk, sStrParams v1, sStrParams v2, bool autoAccept) = 0;

  // The editor window has closed: the keyboard goes back to the main window. Without a window
  // manager nobody else hands it over, and the main window's keys would reach no window.
  virtual void editorClosed() {}
};
