#pragma once
// Search and replace over the translations of one table: replace a text inside the
// translations, or note a replacement after the translations of the strings whose source
// holds a text. Nothing here repaints or asks: the window does that around it.
#include "core/Lexm_typedef.h"

// The scopes (mode1) and methods (mode2) of rSearchData.
enum tSearchScope : qint32 { scopeAll = 0, scopeNotValidated = 1, scopeNoMatch = 2, scopeSelected = 3 };
enum tSearchMethod : qint32 { methodNoteOnSource = 0, methodReplaceInTrans = 1 };

// A search text worth running: something left after blanks and control characters are
// trimmed from both ends.
bool isSearchTextUsable(const QString &s1);

// text with every occurrence of find replaced by by, ignoring case as ansiLowerCase folds
// it, in one left-to-right pass: a replacement that holds find is never searched again.
QString replaceIgnoringCase(const QString &text, const QString &find, const QString &by);

// Applies data to every string of stringLists[table] in list order (the host answers the
// selection question of scope 3). s1 is taken as it stands: lower-cased by the caller when
// case is off. Every string whose tested text holds s1 takes its new translation through
// setTrans, becomes partial and marks the translator's change. Returns the number of hits.
// All or nothing: when memory runs out (std::bad_alloc, which goes on to the caller) every
// string changed before is put back as it was, its old text included. A replace that frees
// many old translations asks for the idle heap tidy (noteLargeFree).
int replaceInTable(int table, const rSearchData &data);
