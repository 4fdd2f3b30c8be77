#pragma once
// The desktop's trash, laid out as the freedesktop.org desktops share it: the home trash
// $XDG_DATA_HOME/Trash (XDG_DATA_HOME defaulting to ~/.local/share) with its files/ and info/
// folders. Qt's own move to the trash, when it finds no trash folder it can use, writes those
// two folders into the current folder (the program's) instead and reports success, so the
// program makes sure the home trash is there and checks where the file went.
#include <QString>

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash, without a trailing separator.
QString homeTrashFolder();

// Makes the home trash, its files/ and info/ folders and the data folder above it where they
// are missing, each readable by its owner alone (0700) as the desktops expect of them; existing
// folders are left as they are. True when files/ and info/ are
// folders afterwards.
bool ensureHomeTrash();

// Moves the file path into the desktop's trash (the home trash, or the trash of the disk the
// file is on). True only when the file has left path for the files/ folder of a trash; a
// move that lands anywhere else is undone, so that on failure the file is where it was.
bool moveToDesktopTrash(const QString &path);
