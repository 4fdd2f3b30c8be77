#pragma once
// Line breaks of the game's texts. The game writes CR LF, but a text may come with lone LF or
// lone CR breaks (a typed or pasted memo, a file another tool wrote, an XML file, whose parser
// keeps only LF). Two texts are compared with every break as CR LF, and a text given to an
// entry takes the kind of break the entry already uses.
#include <QString>

// Every line break (CR LF, a lone LF, a lone CR) as CR LF.
QString withCrLf(const QString &s);
// Every line break of s as lineBreak.
QString withLineBreaks(const QString &s, QStringView lineBreak);
// The first line break of s ("\r\n", "\n" or "\r"); empty when s has none.
QString lineBreakOf(const QString &s);
// text with the line breaks of stored (the text it replaces); when that has none, those of other
// (the entry's other text: the source for a translation); when neither has any, CR LF, as the
// game writes them.
QString lineBreaksLike(const QString &text, const QString &stored, const QString &other);
