#pragma once
// The desktop's trash, laid out as the freedesktop.org desktops share it: the home trash
// $XDG_DATA_HOME/Trash (XDG_DATA_HOME defaulting to ~/.local/share) with its files/ and info/
// folders. Qt's own move to the trash, when it finds no trash folder it can use, writes those
// two folders into the current folder (the program's) instead and reports success, and it
// writes the note that lets the file be put back without checking the write (a full disk
// leaves an empty note), so the program makes the home trash where it is missing and moves
// into it itself, the note first.
#include <QString>

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash, without a trailing separator.
QString homeTrashFolder();

// Makes the home trash, its files/ and info/ folders and the data folder above it where they
// are missing, each readable by its owner alone (0700) as the desktops expect of them; existing
// folders are left as they are. True when files/ and info/ are
// folders afterwards.
bool ensureHomeTrash();

// Moves the file path into the home trash as the desktops share it: first its note
// info/NAME.trashinfo (the original path and the time of deletion), written whole as a new file
// (its name not taken: that reserves NAME; a name taken gets " (2)", " (3)" ... before the
// extension), then the file itself to files/NAME (moveFileNoReplace: across file systems a
// checked copy, the original removed once the copy is whole). True only when both are there and
// the file has left path. On any failure what was done is undone, the file stays where it was,
// and why gets the cause naming the file it concerns.
bool moveToDesktopTrash(const QString &path, QString *why = nullptr);
