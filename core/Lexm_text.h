#pragma once
// Case rules of the program. Lower-casing keeps the length (a cut comparison text and its
// hash depend on that); CompareText folds only a-z.
#include <QString>
#include <QStringView>

// Simple Unicode lower case by code point: a letter of the basic plane maps to one unit, a
// surrogate pair to a pair ("\U00010400" gives "\U00010428"), so the length never changes; a
// letter whose lower case would take another number of units, and a lone surrogate, stay as
// they are.
QString ansiLowerCase(const QString &s);
// s := ansiLowerCase(s); a text that has nothing to lower is left as it is (not detached).
void ansiLowerInPlace(QString &s);
// Unit i of ansiLowerCase(s), without the lower-cased copy (hashing and searching words in
// place); a surrogate is lowered together with its partner.
char16_t lowerUnitAt(QStringView s, qsizetype i);
// Upper case of each unit of the basic plane on its own.
QString ansiUpperCase(const QString &s);

// Ordinal comparison of UTF-16 units with only 'a'..'z' folded to upper case. Returns the
// difference of the first differing (folded) units, else the difference of the lengths.
int compareText(const QString &a, const QString &b);
inline bool sameText(const QString &a, const QString &b) {
  return compareText(a, b) == 0;
}
