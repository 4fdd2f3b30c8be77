#pragma once
// The character compare of the diff view: the shortest edit script between two texts
// (dtl's O(ND) difference), with the deleted and added characters of each changed region
// paired from its start into modify records.
#include <QString>
#include <vector>

enum class TChangeKind : quint8 { ckNone, ckAdd, ckDelete, ckModify };

struct rCharChange {
  TChangeKind kind = TChangeKind::ckNone;
  QChar c1; // the character of text 1 (none for an add)
  QChar c2; // the character of text 2 (none for a delete)
};

struct rCharDiff {
  std::vector<rCharChange> changes; // in text order
  int matches = 0;
  int adds = 0;
  int deletes = 0;
  int modifies = 0;
};

// Exact (case-sensitive) compare over UTF-16 units. In each region between matches, the
// first min(deletes, adds) deletes and adds pair up as modifies, then the leftover deletes or
// adds follow. So matches + modifies + deletes is the length of text 1, matches + modifies +
// adds that of text 2.
//
// dtl's time grows with the texts' length times the number of differences, and its edit
// script holds a record per character. Two texts longer together than charDiffRoom are
// compared past their common start and end only; when what lies between is longer together
// than charDiffRoom as well, its lines are matched first and the characters of each changed
// run of lines after, within the cost of one compare of charDiffRoom characters, past which a
// run is one changed region. A real text against its dictionary source compares exactly; a
// flood of characters, lines or differences costs a few passes.
inline constexpr qsizetype charDiffRoom = 40 * 1000;
rCharDiff charDiff(const QString &text1, const QString &text2);
