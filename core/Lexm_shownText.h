#pragma once
// What a text may take where it is shown rather than edited: a window title, a status line, a
// menu item, a one-line box, a hint, a message box. Texts reach those places from files
// anyone can write (a translation of millions of characters, a path, a record's name); shown
// whole, a title of that size ends the X11 connection (a request past the server's limit) and
// a hint or message is laid out whole before a screenful of it shows. Only the shown copy is
// cut; the text itself, and the log line that quotes it, stay whole.
#include <QString>
#include <QStringView>

// A title, a status line, a menu item, a one-line box: about two screen widths of a small
// font, more than any name or caption the program shows, and the place elides the rest.
constexpr qsizetype shownLineChars = 200;
// A hint draws at most 400 pixels of 500-pixel lines, some 30 lines of 60 to 100 characters;
// the rest leaves room for the markup tags of a book's text, which take characters but no
// room.
constexpr qsizetype shownHintChars = 4000;
// A message dialog grows with its text up to the screen's height: at 90% of a screen's width
// some 70 lines of 150 characters, a screenful and some. A message quoting a long string still
// tells what happened.
constexpr qsizetype shownMessageChars = 8000;

// text when it has at most maxChars UTF-16 units; otherwise its beginning and "…", maxChars
// units in all, cut between whole characters (never inside a surrogate pair). Costs maxChars,
// whatever the length of text. maxChars below 1 gives "…" for any non-empty text.
QString shownLine(QStringView text, qsizetype maxChars);
