#pragma once
// Where the editor window first appears when no place of its own is stored: beside the row
// of the string it shows, so that the translator still sees that row in the list.
#include <QRect>
#include <QSize>

struct rwindowpos;

// True while the editor's stored place is the start value of the settings: a settings file
// written before the editor was ever shown holds exactly that.
bool isDefaultEditorPos(const rwindowpos &pos);

// The editor's rectangle on the screen area avail for a row at row (both in global
// coordinates): below the row, else above it, at the wanted size or, where that does not
// fit, at the height the larger side leaves when that is at least the minimum; else at the
// right of the row's first 300 pixels; else below the row at the minimum height, as far
// down as the screen lets it.
QRect editorRectBesideRow(const QRect &avail, const QRect &row, QSize wanted, QSize minimum);
