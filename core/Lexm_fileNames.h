#pragma once
// Name rules for game files and dictionaries.
#include <QString>

// The name without its last extension only ("a.b.esp" gives "a.b"); a dot inside a folder
// name is not an extension.
QString stripExtension(const QString &name);
