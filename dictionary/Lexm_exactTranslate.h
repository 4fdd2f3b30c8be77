#pragma once
// Exact translation: a string without a ruling takes the translation of the dictionary entry
// whose source is the same text. The cheapest pass, run after every load.
#include "core/Lexm_typedef.h"
#include "dictionary/Lexm_dictJob.h"

// How a string's source meets a dictionary entry's.
enum class tSourceMatch {
  // Text for text, as the game's files and the dictionaries hold them.
  exact,
  // The entries hold every line break as CR LF (an imported XML file, which cannot keep the
  // kind): a source is met with its breaks as CR LF, and a translation taken gets the breaks
  // the string uses (lineBreaksLike: its translation's, else its source's).
  breaksAsCrLf,
};

// Translates strings (one table of the loaded file) from dictionary, a list of the same
// table sorted by source hash and source text first (vocabLists, or an applied user
// dictionary in tempLists). Returns how many strings were looked up and not found; those
// get their own source and LDResult 99. Moves the progress bar; starts no job.
int exactTranslateList(const tSkyStrList &dictionary, tSkyStrList &strings,
                       tSourceMatch match = tSourceMatch::exact);

// The job over the three tables from the loaded dictionaries: one "Fbk_TransResult" line
// per table and one for all of them. isModified is left alone.
void exactTranslateAll(tDictJobHooks &hooks);
