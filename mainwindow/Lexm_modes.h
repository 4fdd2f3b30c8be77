#pragma once
// How the window looks in each mode: the string lists' columns, the EDID filter button, the
// DLSTRINGS and ILSTRINGS tabs and the editor's auto-trim button.
#include "core/Lexm_globals.h"

// Column indexes of the string lists.
enum : int { colId = 0, colOriginal = 1, colTranslated = 2, colLD = 3, colEdid = 4 };

struct tModeLayout {
  bool idShown;
  bool ldShown;
  bool edidShown;
  int mainColumn; // the column that carries the tree lines
  int idWidth;    // 0: unchanged
  bool edidButton;
  bool tableTabs; // DLSTRINGS and ILSTRINGS
  bool autoTrim;  // the editor's auto-trim button down and enabled (else up and disabled)
};

// The row of a mode. Mode 0 (nothing loaded, after close-all) looks as after a fresh start:
// every table tab, no EDID column, no EDID filter button.
const tModeLayout &modeLayout(tMainMode mode);
// The EDID column's width in every mode.
constexpr int edidColumnWidth = 150;
