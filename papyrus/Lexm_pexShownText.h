#pragma once
// What a script's strings may cost where a person reads them: the reader's header lines and
// the listing. One string of the table may be used by tens of thousands of values, and copied
// whole into each line a 64 KB string used 65,535 times builds gigabytes from a file of a few
// hundred KB. So a shown text is cut past pexShownTextMax characters, a list of texts joined
// into one line past pexShownLineMax, and the header and the listing stop within a room
// proportional to the file, with a line that says so. The table's own texts, its entries and
// what is written back are never cut.
#include <QString>

constexpr qsizetype pexShownTextMax = 500;
constexpr qsizetype pexShownLineMax = 4 * pexShownTextMax;

// text itself, or its first pexShownTextMax characters (never half a surrogate pair) and "…".
QString pexShownText(const QString &text);
// Whether a list joined into text so far must stop before its next item; then "…" ends it.
inline bool pexLineFull(const QString &text) {
  return text.size() >= pexShownLineMax;
}

// The room left for the lines of one header or listing, counted in characters; each line also
// takes what keeping it costs beside its text, so that a flood of short lines is bounded too.
class tPexTextRoom {
public:
  // The room of a listing of a file of fileSize bytes: some times what a real script's
  // listing takes, and a fixed part so that a small script is never cut.
  static tPexTextRoom forListing(qsizetype fileSize);
  // The reader's header lines take a part of the listing's room, so that they always fit in it.
  static tPexTextRoom forHeader(qsizetype fileSize);

  // Takes the room of a line of length characters; false, and nothing taken, when it no
  // longer fits: from then on the room is spent.
  bool take(qsizetype length);
  bool spent() const { return isSpent; }

private:
  explicit tPexTextRoom(qsizetype chars) : left(chars) {}
  qsizetype left;
  bool isSpent = false;
};

// The line that ends a header or a listing that ran out of room.
QString pexCutLine();
