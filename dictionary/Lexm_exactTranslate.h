#pragma once
// Exact translation: a string without a ruling takes the translation of the dictionary entry
// whose source is the same text. The cheapest pass, run after every load.
#include "core/Lexm_typedef.h"
#include "dictionary/Lexm_dictJob.h"

// Translates strings (one table of the loaded file) from dictionary, a list of the same
// table sorted by source hash and source text first (vocabLists, or an applied user
// dictionary in tempLists). Returns how many strings were looked up and not found; those
// get their own source and LDResult 99. Moves the progress bar; starts no job.
int exactTranslateList(const tSkyStrList &dictionary, tSkyStrList &strings);

// The job over the three tables from the loaded dictionaries: one "Fbk_TransResult" line
// per table and one for all of them. isModified is left alone.
void exactTranslateAll(tDictJobHooks &hooks);
