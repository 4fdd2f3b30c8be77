#pragma once
// The editor's text rules, kept apart from the window so they can be checked on their own:
// the trim a commit applies, the line breaks a memo's text is read with, whether a commit
// has anything to do, and the case commands.
#include "core/Lexm_typedef.h"

#include <QString>

// The commit's trim: every character up to U+0020 off both ends, then the trailing run of
// blankChars (which holds the ideographic space U+3000 as well).
QString editorTrim(const QString &s);

// Every line break (CR LF, a lone LF, a lone CR) as CR LF: the form two texts are compared in,
// since a memo may hold typed or pasted breaks of another kind than the stored text.
QString withCrLf(const QString &s);
// Every line break of s as lineBreak.
QString withLineBreaks(const QString &s, QStringView lineBreak);
// The first line break of s ("\r\n", "\n" or "\r"); empty when s has none.
QString lineBreakOf(const QString &s);
// Whether a memo's text differs from the stored one other than by the kind of its line breaks.
bool memoDiffers(const QString &memo, const QString &stored);
// The text a commit stores from a memo: its line breaks those of the stored text; when that
// has none, those of the other text of the entry (the source for a translation); when neither
// has any, CR LF, as the game writes them.
QString committedText(const QString &memo, const QString &stored, const QString &other);

// Whether a commit of these memo texts ends before it asks or changes anything:
// - the entry already holds every status of statusIn, or is an automatic exact match
//   (translated), and nothing was edited;
// - or the commit is not forced and nothing was edited.
// "Edited" is the translation differing from the stored one (case-sensitive, line breaks of
// any kind alike: memoDiffers) or, where the source memo can be edited (a custom dictionary),
// the source differing from the stored one.
bool commitHasNoEffect(const tSkyStr &sk, const QString &source, const QString &trans, bool sourceEditable,
                       bool forceValid, sStrParams statusIn);

enum tCaseCommand : int { ecUpperCaseBlock, ecLowerCaseBlock, ecTitleCase };

// The text a case command makes of a selected text. Title case lowers the text and raises
// the first letter of each word (letters, digits and apostrophes make up a word).
QString caseCommandText(const QString &s, tCaseCommand cmd);
