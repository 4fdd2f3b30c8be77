#pragma once
// The main window's commands in one table: every menu, menu item, popup item and tool button
// with its object name, caption or hint key, shortcut, kind, start state and handler. The
// window is built from it, and tests walk the same table.
#include <span>

class TForm1;

enum class tCmdKind {
  menu,      // a top-level menu or a submenu; its items name it as parent
  popup,     // a popup menu of a view (not shown in the menu bar)
  toolBar,   // a tool bar; its buttons name it as parent
  item,      // a plain menu item
  checkItem, // a menu item with a check mark of its own
  separator, // in a menu or a tool bar
  push,      // a tool button
  check,     // a tool button that stays down until clicked again
  radio,     // one of the tool buttons of a group of which exactly one is down
};

using tCmdHandler = void (TForm1::*)();

struct tCommandDef {
  const char *name;     // object name
  const char *parent;   // "MainMenu1", a menu, a popup menu or a tool bar; none for a popup or tool bar
  const char *key;      // caption key (menus) or hint key (tool buttons)
  const char *shortcut; // portable QKeySequence text, or ""
  tCmdKind kind;
  bool enabled; // start state
  bool down;    // check and radio buttons: down at start
  bool visible;
  tCmdHandler handler; // nullptr: nothing runs (submenus, separators, ToolButton40)
};

std::span<const tCommandDef> commandTable();
const tCommandDef *findCommand(const char *name);

// The tabs of the two page controls, in tab order.
struct tTabDef {
  const char *pageControl;
  const char *sheet;
  const char *key;
};
std::span<const tTabDef> tabTable();

// The three timers, all created stopped.
struct tTimerDef {
  const char *name;
  int intervalMs;
};
std::span<const tTimerDef> timerTable();
