#pragma once
// Case rules of the program. Lower-casing works per UTF-16 unit and keeps the length
// (a cut comparison text and its hash depend on that); CompareText folds only a-z.
#include <QString>

// Full Unicode lower/upper case of each UTF-16 unit on its own; the length never changes.
QString ansiLowerCase(const QString &s);
// s := ansiLowerCase(s); a text that has nothing to lower is left as it is (not detached).
void ansiLowerInPlace(QString &s);
// The lower case of one unit, as ansiLowerCase maps it (hashing words without a copy).
char16_t ansiLowerUnit(char16_t u);
QString ansiUpperCase(const QString &s);

// Ordinal comparison of UTF-16 units with only 'a'..'z' folded to upper case. Returns the
// difference of the first differing (folded) units, else the difference of the lengths.
int compareText(const QString &a, const QString &b);
inline bool sameText(const QString &a, const QString &b) {
  return compareText(a, b) == 0;
}
