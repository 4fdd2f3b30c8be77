#pragma once
// The images of the commands, drawn here rather than shipped: a coloured tile with a glyph
// per command, so each tool button stays recognisable in any icon theme.
#include <QIcon>

// The icon of a command of the table by its object name; a null icon for names without one.
QIcon commandIcon(const char *name);
// The magnifier at the left of the filter boxes.
QIcon searchIcon();
// The clear button at the right of the filter boxes.
QIcon clearIcon();
