#pragma once
// The translator's commands on chosen strings: validate, mark partial, cancel, the alias
// fix, the reset of every translation, and the choice of the strings a validated
// translation is offered to. Nothing here repaints: the windows do that afterwards.
#include "core/Lexm_typedef.h"

// The entries of a table (0..2) whose rows are selected in its string list, in list order;
// the host answers the selection question.
tSkyStrRefs selectedStrings(int table);

// A change the translator made in a window marks unsaved work when dictionaries are loaded
// or a dictionary is being edited. It never clears the mark: earlier work still unsaved
// (an editor commit counts in every mode) must not be forgotten by a later command.
void markTranslatorChange();

// status := status + statusIn - statusOut on each entry (translation untouched). Returns
// the number of entries changed.
int validateSelection(const tSkyStrRefs &selection, sStrParams statusIn, sStrParams statusOut);
// Each entry back to untranslated: its translation becomes its source.
int cancelSelection(const tSkyStrRefs &selection);

// The translation of sk with its one tag put back to the source's tag; sk's translation
// itself when sk does not carry aliasOneWordError.
QString fixedAliasText(const tSkyStr &sk);
// The alias fix on the entries that carry aliasOneWordError; they become partial.
int fixAliasSelection(const tSkyStrRefs &selection);

// Every string of the three tables back to untranslated (script strings that may not be
// translated included). Neither the pair lists nor the unsaved-work mark change.
void resetAllTranslations();
// Asks "ResetALL" (Yes, No); on Yes resets every translation and answers true.
bool askResetAllTranslations();

// The strings a translation validated on sourceSk is offered to: the other strings of its
// table whose source hash equals its own (texts not compared), in list order, leaving out
// those that already have the same translation hash and at least one status of v1.
tSkyStrRefs replaceAllCandidates(const tSkyStr *sourceSk, sStrParams v1);
// Gives each target sourceSk's translation and the status change (v1 in, v2 out); the
// targets are no dictionary results any more (nTrans and nTransUser cleared).
void applyReplaceAll(const tSkyStr *sourceSk, const tSkyStrRefs &targets, sStrParams v1, sStrParams v2);
