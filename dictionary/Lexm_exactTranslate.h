#pragma once
// Exact translation: a string without a ruling takes the translation of the dictionary entry
// whose source is the same text. The cheapest pass, run after every load.
#include "core/Lexm_typedef.h"
#include "dictionary/Lexm_dictJob.h"

#include <QString>
#include <functional>
#include <unordered_map>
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

// What the translations one pass gives to the loaded strings may make them stand for. A
// translation given is shared with its entry, so memory holds it once however many strings
// take it; but an export writes it out once per string and a replace makes each string a copy
// of its own, so one long translation of a source as common as "a" made the loaded file stand
// for gigabytes. The texts given are counted: the first floorChars characters freely, past
// them each origin (the dictionary file its entries came from, told by their pNode) at most
// originRatio times its own entries' text, sources and translations. A dictionary whose
// sources each meet one string gives less than its own text; the ratio leaves room for
// sources that meet many, and the floor for small dictionaries over large files.
class tTakeBudget {
public:
  static constexpr qint64 floorChars = 4 * 1024 * 1024;
  static constexpr qint64 originRatio = 16;

  explicit tTakeBudget(const tSkyStrList &dictionary) : dictionary(dictionary) {}
  // Whether entry e of the dictionary may give chars more characters; counts them when it may.
  bool charge(const tSkyStr &e, qsizetype chars);
  // Notes one string left without e's translation.
  void leaveOut(const tSkyStr &e);
  // "Fbk_TransTooMuchText" for each origin that lost strings, named by originName, shown.
  void report(const tOriginName &originName) const;

private:
  void measureOrigins();

  struct rCut {
    tTreeNode origin;
    int count;
  };
  const tSkyStrList &dictionary;
  qint64 floorLeft = floorChars;
  bool measured = false;
  std::unordered_map<tTreeNode, qint64> room; // what each origin may still give past the floor
  std::vector<rCut> leftOut;                  // in the order first met
};

// Translates strings (one table of the loaded file) from dictionary, a list of the same
// table sorted by source hash and source text first (vocabLists, or an applied user
// dictionary in tempLists). Returns how many strings were looked up and not found; those
// get their own source and LDResult 99. Moves the progress bar; starts no job.
// One translation given to many strings is shared by them; what they are given is bounded
// by a tTakeBudget. A string past the bound is left as one not found, and each origin that
// lost strings so is reported, named by originName.
int exactTranslateList(const tSkyStrList &dictionary, tSkyStrList &strings,
                       tSourceMatch match = tSourceMatch::exact, const tOriginName &originName = {});

// The file name of a loaded dictionary from an entry's origin (its row of the vocabulary
// tree): the user dictionary's or the cache's.
QString loadedDictionaryFile(tTreeNode origin);

// The job over the three tables from the loaded dictionaries: one "Fbk_TransResult" line
// per table and one for all of them. isModified is left alone.
void exactTranslateAll(tDictJobHooks &hooks);
