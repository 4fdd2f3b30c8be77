#pragma once
// The editor's text rules, kept apart from the window so they can be checked on their own:
// the trim a commit applies, the line breaks a memo's text is read with, whether a commit
// has anything to do, and the case commands.
#include "core/Lexm_lineBreaks.h"
#include "core/Lexm_typedef.h"

#include <QString>

// The commit's trim: every character up to U+0020 off both ends, then the trailing run of
// blankChars (which holds the ideographic space U+3000 as well).
QString editorTrim(const QString &s);

// Whether a memo's text differs from the stored one other than by the kind of its line breaks
// (a memo may hold typed or pasted breaks of another kind than the stored text). A commit
// stores a memo's text with the breaks lineBreaksLike gives it.
bool memoDiffers(const QString &memo, const QString &stored);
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
