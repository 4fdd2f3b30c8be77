#pragma once
// The word statistics as their rules read, walk for walk: the word-count list scanned from
// its start for every word, oneWordVocab walked in order for every question. Tests hold the
// program's indexed version against it.
#include "core/Lexm_typedef.h"

#include <QString>
#include <QStringList>
#include <vector>

bool naiveWordFree(quint32 srcHash, quint32 wordHash);
qint32 naiveCountWord(std::vector<rStrSearch> &list, const QString &word, qint32 inc, qint32 minLen,
                      quint32 srcHash);
qint32 naiveCountWordsInString(const QString &s, std::vector<rStrSearch> &list, quint32 srcHash);
void naiveListWords(QStringList &strings, const QString &s, qint32 max);
// What suggestWords reads from its sorted list, highest count first, before max applies.
std::vector<rStrSearch> naiveSuggestionRanking(const QString &word);
