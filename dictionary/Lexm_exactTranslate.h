#pragma once
// Exact translation: a string without a ruling takes the translation of the dictionary entry
// whose source is the same text. The cheapest pass, run after every load.
#include "core/Lexm_typedef.h"
#include "dictionary/Lexm_dictJob.h"

#include <QString>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

// How a string's source meets a dictionary entry's.
enum class tSourceMatch {
  // Text for text, as the game's files and the dictionaries hold them.
  exact,
  // The entries hold every line break as CR LF (an imported XML file, which cannot keep the
  // kind): a source is met with its breaks as CR LF, and a translation taken gets the breaks
  // the string uses (lineBreaksLike: its translation's, else its source's).
  breaksAsCrLf,
};

// The file a dictionary entry came from, named by the entry's pNode (its origin), for the
// message of the strings left without its translation.
using tOriginName = std::function<QString(tTreeNode origin)>;

// What the translations brought in may make the loaded file stand for. A translation given is
// shared with its entry, so memory holds it once however many strings take it; but an export
// writes it out once per string and a replace makes each string a copy of its own, so one
// long translation of a source as common as "a" made the loaded file stand for gigabytes.
// The text the file's strings hold as translations other than their own source (givenText,
// once per string) is what is bounded: up to floorChars characters freely; past them each
// source (the dictionary file its entries came from, told by their pNode and named by
// originName) may have given at most originRatio times its own entries' text, sources and
// translations. A dictionary whose sources each meet one string gives less than its own text;
// the ratio leaves room for sources that meet many, and the floor for small dictionaries over
// large files.
// The bound holds over the loaded file, whatever the number of passes: a pass starts from the
// text the file already holds, and what each source gave past the floor is kept with the file
// (takenTexts) for the later passes, so a repeated import or translation gives nothing more.
// A take that replaces a string's text by one no longer never grows the file and is never
// refused.
class tTakeBudget {
public:
  static constexpr qint64 floorChars = 4 * 1024 * 1024;
  static constexpr qint64 originRatio = 16;

  // strings: the list the pass translates; the loaded file is stringLists, and strings when
  // it is none of them.
  tTakeBudget(const tSkyStrList &dictionary, tOriginName originName, const tSkyStrList &strings)
      : dictionary(dictionary), originName(std::move(originName)), strings(strings) {}
  // Whether entry e of the dictionary may give chars characters to a string whose given text
  // of replaced characters the take replaces; counts them when it may.
  bool charge(const tSkyStr &e, qsizetype chars, qsizetype replaced = 0);
  // A string dropped a given text of chars characters (it took its own source back).
  void drop(qsizetype chars);
  // Notes one string left without e's translation.
  void leaveOut(const tSkyStr &e);
  // "Fbk_TransTooMuchText" for each source that lost strings, shown, once for each source
  // while the file stays loaded.
  void report() const;
  // The text sk holds as a translation given to it: none when it is its own source.
  static qsizetype givenText(const tSkyStr &sk);

private:
  void measureHeld();
  void measureOrigins();

  struct rRoom {
    qint64 chars = 0;            // originRatio times the origin's text
    qint64 *pastFloor = nullptr; // what its source gave past the floor, in takenTexts
  };
  struct rCut {
    tTreeNode origin;
    int count;
  };
  const tSkyStrList &dictionary;
  const tOriginName originName;
  const tSkyStrList &strings;
  qint64 held = 0; // the given text the loaded file holds, once measured
  bool heldMeasured = false;
  bool measured = false;
  std::unordered_map<tTreeNode, rRoom> room;
  std::vector<rCut> leftOut; // in the order first met
};

// Translates strings (one table of the loaded file) from dictionary, a list of the same
// table sorted by source hash and source text first (vocabLists, or an applied user
// dictionary in tempLists). Returns how many strings were looked up and not found; those
// get their own source and LDResult 99. Moves the progress bar; starts no job.
// One translation given to many strings is shared by them; what they are given is bounded
// by a tTakeBudget. A string past the bound is left as one not found, and each origin that
// lost strings so is reported, named by originName (which also tells the sources apart for
// the bound: a source met again in a later pass is known by its name).
int exactTranslateList(const tSkyStrList &dictionary, tSkyStrList &strings,
                       tSourceMatch match = tSourceMatch::exact, const tOriginName &originName = {});

// The file name of a loaded dictionary from an entry's origin (its row of the vocabulary
// tree): the user dictionary's or the cache's.
QString loadedDictionaryFile(tTreeNode origin);

// The job over the three tables from the loaded dictionaries: one "Fbk_TransResult" line
// per table and one for all of them. isModified is left alone.
void exactTranslateAll(tDictJobHooks &hooks);
