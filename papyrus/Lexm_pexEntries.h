#pragma once
// The string entries of a loaded script: one per table entry, in table order, in the STRINGS
// list. An entry the rule does not offer, or a locked one, is kept from translation
// (pexNoTrans) and written back unchanged; an offered entry the script compares is marked.
#include "core/Lexm_typedef.h"

struct tPexScript;

// True when locking is on (the lock tool button is down) and s begins with "$".
bool isLockedPexString(const QString &s, bool lockDollar);

// Appends one full entry per table entry to list (table 0, id = table index, LDResult 99).
void buildPexEntries(const tPexScript &script, bool lockDollar, tSkyStrList &list);
