#pragma once
// The measures the automatic translation compares texts by: the string hash, game tags and
// the one-word test, word hashes, the word-overlap gate and the edit distance.
#include "core/Lexm_typedef.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// 32-bit FNV-1a over the low byte of each UTF-16 unit; dictionary file names and record
// order depend on it bit for bit.
constexpr quint32 fnvOffsetBasis = 0x811C9DC5u;
constexpr quint32 fnvPrime = 16777619u;
quint32 strHash(const QString &s);
quint32 strHash(const QChar *s, qsizetype n);
// hashes[i] := strHash(texts[i]) for n texts. One FNV chain waits on its multiply at every
// unit; hashing four texts side by side keeps the multiplier busy, for readers of whole tables.
void strHashes(const QStringView *texts, quint32 *hashes, qsizetype n);
// hashes[i] := strHash of texts[i] decoded in a single-byte page, from its stored bytes;
// lowByte is that page's tTextDecoder::hashBytes.
void strHashesOfBytes(const QByteArrayView *texts, const uchar *lowByte, quint32 *hashes, qsizetype n);
// One FNV-1a step on a whole value; a running value of 0 restarts from the offset basis.
quint32 fnv1aStep(quint32 h, quint32 v);

// Codes 33-63 except the hyphen.
constexpr bool isPunctChar(char16_t c) {
  return c >= 33 && c <= 63 && c != 45;
}

// Long game tags become their short forms in r.sLD; when tagList is given it receives each
// long tag as written.
void parseTags(const QString &s, QStringList *tagList, rParse &r);
inline rParse parseTags(const QString &s, QStringList *tagList = nullptr) {
  rParse r;
  parseTags(s, tagList, r);
  return r;
}

QString replacePunct(const QString &s);
void addWordHash(QStringView word, tWordHashes &aWords);
void splitWords(const QString &s, tWordHashes &aWords);
// The same into words[count..]: the new count, at most tWordHashes::capacity.
int splitWords(QStringView s, quint32 *words, int count);

// The edit distance the heuristic allows between a (to translate) and b (a dictionary
// entry); 0 rejects b before any distance is computed.
int compareWords(const tSkyStr *a, const tSkyStr *b);

// Edit distance with unit costs over UTF-16 units, case-sensitive.
int levenshtein(const QString &a, const QString &b);
int levenshtein(QStringView a, QStringView b);
// The same distance when it is below limit; otherwise some value >= limit. Never allocates
// for texts of the cut comparison length.
int levenshteinBounded(QStringView a, QStringView b, int limit);
