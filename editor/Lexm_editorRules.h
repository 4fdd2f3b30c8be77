#pragma once
// The editor's text rules, kept apart from the window so they can be checked on their own:
// the trim a commit applies, the line breaks a memo's text is read with, whether a commit
// has anything to do, and the case commands.
#include "core/Lexm_typedef.h"

#include <QString>

// The commit's trim: every character up to U+0020 off both ends, then the trailing run of
// blankChars (which holds the ideographic space U+3000 as well).
QString editorTrim(const QString &s);

// Every line break (CR LF, a lone LF, a lone CR) as CR LF: the texts of the game and of the
// dictionaries break their lines that way, and a memo may hold pasted lone breaks.
QString withCrLf(const QString &s);

// Whether a commit of these memo texts ends before it asks or changes anything:
// - the entry already holds every status of statusIn, or is an automatic exact match
//   (translated), and nothing was edited;
// - or the commit is not forced and nothing was edited.
// "Edited" is the translation differing from the stored one (case-sensitive) or, where the
// source memo can be edited (a custom dictionary), the source differing from the stored one.
bool commitHasNoEffect(const tSkyStr &sk, const QString &source, const QString &trans, bool sourceEditable,
                       bool forceValid, sStrParams statusIn);

enum tCaseCommand : int { ecUpperCaseBlock, ecLowerCaseBlock, ecTitleCase };

// The text a case command makes of a selected text. Title case lowers the text and raises
// the first letter of each word (letters, digits and apostrophes make up a word).
QString caseCommandText(const QString &s, tCaseCommand cmd);
