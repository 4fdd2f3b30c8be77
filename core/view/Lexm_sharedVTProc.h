#pragma once
// Procedures every list of string entries shares, so that an entry looks and sorts the same
// in each window.
class QTreeView;

// The start-up set-up of a string list: the ID column 85 wide and the lists' font.
void vtInitTree(QTreeView *tree);
