#pragma once
// The Papyrus highlighter's scanner: splits one listing line into tokens of ten display
// kinds, with a range (an open comment or string) carried from one line to the next.
// Keywords match without regard to ASCII case through a perfect hash over the keyword table.
#include <QChar>
#include <QString>
#include <vector>

// The token kinds; a kind's position here is its style number in the view.
enum TtkTokenKind : quint8 {
  tkComment2,
  tkComment3,
  tkIdentifier,
  tkKey,
  tkNull,
  tkPapyrus,
  tkSpace,
  tkString,
  tkUnknown,
  tkword0,
  tkword2,
  tkword3,
};
constexpr int pexTokenKindCount = tkword3 + 1;

enum TRangeState : quint8 {
  rsUnKnown,
  rsBracket2Comment, // inside "{" ... "}"
  rsBracketComment,  // inside "[" ... "]"
  rsString,          // inside a double-quoted string
};

struct tPexKeyword {
  const char *lower;   // the table form
  const char *display; // the form GetKeyWords shows
  TtkTokenKind kind;
};

// The table, ascending by its lower-case form (Lexm_papyrusKeywords.cpp).
const tPexKeyword *KeyWords();
int keyWordCount();
constexpr int pexHashSize = 31751;
// Per hash value the index of the one keyword with that hash, or -1.
const std::vector<int> &KeyIndices();

// "0"-"9", "A"-"Z", "_", "a"-"z".
inline bool IsIdentChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == '_' || (u >= 'a' && u <= 'z');
}

// The hash of the identifier starting at text[from] over its ASCII-lower-cased units; length
// gets the number of units read.
unsigned HashIdent(const QChar *text, int from, int end, int &length);
// The kind of the identifier starting at text[from]; length as for HashIdent.
TtkTokenKind IdentTokenKind(const QChar *text, int from, int end, int &length);

// All keywords in their display form, comma-separated, whatever kind is asked.
QString GetKeyWords(int kind = 0);

struct tPexToken {
  int start;  // in UTF-16 units
  int length; // in UTF-16 units
  TtkTokenKind kind;
};

// Scans one line starting in range; tokens (cleared first) cover the whole line. Returns the
// range at the line's end.
TRangeState pexScanLine(const QChar *text, int length, TRangeState range, std::vector<tPexToken> &tokens);

// The ten display attributes, in creation order.
struct tPexAttribute {
  const char *storageName;
  const char *displayName;
  bool bold, italic;
  qint64 colorBgr; // -1: the view's default
};
const tPexAttribute *pexAttributes(); // ten
// The attribute of a token kind (index into pexAttributes), -1 for tkNull.
int GetTokenAttribute(TtkTokenKind kind);
// 1 identifier, 2 keyword, 3 string, 4 white space; -1 for any other index.
int GetDefaultAttribute(int index);

// The small queries of the highlighter.
QString pexLanguageName();                     // "pex", also the friendly name
QString pexSampleSource();                     // "{highlighter}"
QString pexDefaultFilter();                    // "All files (*.*)|*.*"
bool pexIsFilterStored(const QString &filter); // the filter differs from the default
