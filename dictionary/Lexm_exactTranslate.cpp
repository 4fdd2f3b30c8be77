#include "dictionary/Lexm_exactTranslate.h"

#include "core/Lexm_fileNames.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_lineBreaks.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "core/Lexm_textAnalysis.h"
#include "core/Lexm_transScan.h"
#include "dictionary/Lexm_dictFiles.h"
#include "dictionary/Lexm_exactIndex.h"
#include "dictionary/Lexm_userDict.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// A blank source gets its fixed translation without a look-up. The hash alone is not enough:
// it is taken over the low byte of each unit, so "Р" (U+0420) hashes like " ".
bool translateBlank(tSkyStr *sk) {
  for (size_t k = 0; k < blankSourceHashes.size(); ++k) {
    const bool sameText = k == 0 ? sk->gS == QLatin1StringView(" ") : sk->gS.isEmpty();
    if (sk->hash == blankSourceHashes[k] && sameText) {
      sk->setTrans(QString(blankTranslations[k]));
      sk->LDResult = 0;
      sk->LDFound = 0;
      sk->sparams.include(sStrParam::translated);
      return true;
    }
  }
  return false;
}

// The status a string takes with an entry's translation.
void takeStatus(tSkyStr *sk, const tSkyStr *e) {
  if (e->has(sStrInternalParam::nTrans)) {
    sk->sInternalparams.include(sStrInternalParam::nTrans);
    sk->sparams.include(sStrParam::incompleteTrans);
  }
  if (e->has(sStrInternalParam::nTransUser)) {
    sk->sInternalparams.include(sStrInternalParam::nTransUser);
    sk->sInternalparams.exclude(sStrInternalParam::nTrans);
    sk->sparams.include(sStrParam::incompleteTrans);
  } else if (e->has(sStrParam::incompleteTrans)) {
    sk->sparams.include(sStrParam::incompleteTrans);
  }
  if (!sk->has(sStrParam::incompleteTrans))
    sk->sparams.include(sStrParam::translated);
  sk->LDResult = 0;
  sk->LDFound = 0;
}

void takeOwnSource(tSkyStr *sk) {
  sk->setTransToSource();
}

// What a string needs before a look-up: false when it is settled without one (a ruling, or a
// blank source).
bool prepareString(tSkyStr *sk) {
  if (sk->has(sStrInternalParam::pexNoTrans))
    return false;
  if (sk->has(sStrInternalParam::nTrans)) {
    sk->sInternalparams.exclude(sStrInternalParam::nTrans);
    sk->sInternalparams.exclude(sStrInternalParam::nTransUser);
    sk->sparams.exclude(sStrParam::incompleteTrans);
  }
  if (!sk->sparams.empty())
    return false;
  return !translateBlank(sk);
}

// Texts shorter than this are checked again for each string: a look-up in the cache costs more.
constexpr qsizetype scanOnceFrom = 256;

class tTaking {
public:
  tTaking(const tSkyStrList &dictionary, tSourceMatch match, const tOriginName &originName,
          const tSkyStrList &strings)
      : match(match), budget(dictionary, originName, strings) {}

  const tSourceMatch match;
  int notFound = 0;
  tTakeBudget budget;

  // sk, looked up, takes e's translation (or its own source when e is null).
  void apply(tSkyStr *sk, const tSkyStr *e) {
    sk->LDResult = 99.0f;
    // The text the string holds goes, whatever it takes.
    const qsizetype replaced = tTakeBudget::givenText(*sk);
    if (!e) {
      takeOwnSource(sk);
      budget.drop(replaced);
      ++notFound;
      return;
    }
    if (match == tSourceMatch::breaksAsCrLf) {
      applyWithBreaks(sk, e, replaced);
      return;
    }
    if (!budget.charge(*e, e->gTrans.size(), replaced))
      return leaveOut(sk, *e, replaced);
    takeStatus(sk, e);
    if (e->gTrans.size() < scanOnceFrom) {
      sk->setTransOf(*e);
      return;
    }
    rGiven &given = givenOf(e, QString());
    setTransShared(*sk, given.text, given.hash, given.scan);
  }

private:
  // One text as given: the entry's translation, or one copy of it with other line breaks.
  struct rGiven {
    QString text;
    quint32 hash = 0;
    rTransScan scan;
  };
  struct rKey {
    const tSkyStr *entry;
    QString lineBreak;
    bool operator==(const rKey &o) const { return entry == o.entry && lineBreak == o.lineBreak; }
  };
  struct rKeyHash {
    size_t operator()(const rKey &k) const noexcept {
      return std::hash<const void *>()(k.entry) ^ size_t(qHash(k.lineBreak));
    }
  };

  // The translation of e with the breaks lineBreak (none: as the entry holds it), made once.
  rGiven &givenOf(const tSkyStr *e, const QString &lineBreak) {
    auto [it, made] = given.try_emplace(rKey{e, lineBreak});
    if (made) {
      it->second.text = e->gTrans;
      it->second.hash = e->hashTrans;
      if (!lineBreak.isEmpty()) {
        if (QString text = withLineBreaks(e->gTrans, lineBreak); text != e->gTrans) {
          it->second.hash = strHash(text);
          it->second.text = std::move(text);
        }
      }
    }
    return it->second;
  }

  // The translation taken gets the breaks the string uses (lineBreaksLike).
  void applyWithBreaks(tSkyStr *sk, const tSkyStr *e, qsizetype replaced) {
    if (e->gTrans.size() < scanOnceFrom) {
      const QString text = lineBreaksLike(e->gTrans, sk->gTrans, sk->gS);
      if (!budget.charge(*e, text.size(), replaced))
        return leaveOut(sk, *e, replaced);
      takeStatus(sk, e);
      sk->setTransOf(*e);
      if (text != sk->gTrans)
        sk->setTrans(text);
      return;
    }
    QString lineBreak = lineBreakOf(sk->gTrans);
    if (lineBreak.isEmpty())
      lineBreak = lineBreakOf(sk->gS);
    if (lineBreak.isEmpty())
      lineBreak = QStringLiteral("\r\n");
    rGiven &taken = givenOf(e, lineBreak);
    if (!budget.charge(*e, taken.text.size(), replaced))
      return leaveOut(sk, *e, replaced);
    takeStatus(sk, e);
    setTransShared(*sk, taken.text, taken.hash, taken.scan);
  }

  void leaveOut(tSkyStr *sk, const tSkyStr &e, qsizetype replaced) {
    takeOwnSource(sk);
    budget.drop(replaced);
    ++notFound;
    budget.leaveOut(e);
  }

  std::unordered_map<rKey, rGiven, rKeyHash> given;
};

const tSkyStr *findSource(const tSkyStrList &dictionary, const tSkyStr *sk) {
  qsizetype index = 0;
  return findSorted(dictionary, cmpHashSource, sk, index, true) ? dictionary[size_t(index)].get() : nullptr;
}

// Matched as breaksAsCrLf asks, a source that holds a lone LF or CR is looked up with its
// breaks as CR LF (a binary search: such sources are few). False for any other source.
bool lookUpWithCrLf(const tSkyStrList &dictionary, tSkyStr *sk, tTaking &taking) {
  if (taking.match != tSourceMatch::breaksAsCrLf)
    return false;
  QString key = withCrLf(sk->gS);
  if (key == sk->gS)
    return false;
  const quint32 keyHash = strHash(key);
  const tSkyStr probe(rHashedText{std::move(key), keyHash}, rHashedText{QString(), strHash(QString())},
                      sk->listIndex, 0, 0, {}, {}, nullptr);
  taking.apply(sk, findSource(dictionary, &probe));
  return true;
}

// Few look-ups, or a small dictionary without an index: a binary search each.
void translateOneByOne(const tSkyStrList &dictionary, tSkyStrList &strings, tTaking &taking) {
  for (size_t i = 0; i < strings.size(); ++i) {
    stepProgress(int(i), progressInterval);
    tSkyStr *sk = strings[i].get();
    if (!prepareString(sk) || lookUpWithCrLf(dictionary, sk, taking))
      continue;
    taking.apply(sk, findSource(dictionary, sk));
  }
}

// Taking a text shares it: an atomic increment of the count in its block's header (which a
// text cut from a larger block shares with it). An atomic on a line that is not in the cache
// waits for it with nothing else in flight, so the header is asked for ahead, to be written.
void prefetchShared(const QString &s) {
  if (const QArrayData *header = const_cast<QString &>(s).data_ptr().d_ptr())
    __builtin_prefetch(header, 1);
  __builtin_prefetch(s.constData());
}

struct rCandidate {
  quint32 string; // index in the strings list
  quint32 pos;    // where the run of its hash may start in the dictionary
};

// Two passes in list order. The first settles every string the index alone can answer (no
// entry has its hash); the second reads the entries of the rest, each asked for some
// look-ups ahead along with the texts it compares and takes, so that the misses overlap.
void translateByIndex(const tSkyStrList &dictionary, const tExactIndex &index, tSkyStrList &strings,
                      tTaking &taking) {
  std::vector<rCandidate> found;
  // A string's entry is asked for well ahead of its hash's bucket, which is read from it.
  constexpr size_t stringAhead = 32;
  constexpr size_t indexAhead = 16;
  for (size_t i = 0; i < strings.size(); ++i) {
    stepProgress(int(i), progressInterval);
    if (i + stringAhead < strings.size())
      __builtin_prefetch(strings[i + stringAhead].get());
    if (i + indexAhead < strings.size()) {
      const tSkyStr *ahead = strings[i + indexAhead].get();
      index.prefetch(ahead->hash);
      prefetchShared(ahead->gS);
    }
    tSkyStr *sk = strings[i].get();
    if (!prepareString(sk) || lookUpWithCrLf(dictionary, sk, taking))
      continue;
    const quint32 pos = index.candidate(sk->hash);
    if (pos == tExactIndex::none)
      taking.apply(sk, nullptr);
    else
      found.push_back({quint32(i), pos});
  }

  // Each read depends on the one before: the list's pointer, the entry, then its texts.
  constexpr size_t slotAhead = 48;
  constexpr size_t entryAhead = 24;
  constexpr size_t textAhead = 8;
  for (size_t k = 0; k < found.size(); ++k) {
    if (k + slotAhead < found.size())
      __builtin_prefetch(&dictionary[found[k + slotAhead].pos]);
    if (k + entryAhead < found.size())
      __builtin_prefetch(dictionary[found[k + entryAhead].pos].get());
    if (k + textAhead < found.size()) {
      const tSkyStr *e = dictionary[found[k + textAhead].pos].get();
      __builtin_prefetch(e->gS.constData());
      prefetchShared(e->gTrans);
      __builtin_prefetch(strings[found[k + textAhead].string]->gS.constData());
    }
    tSkyStr *sk = strings[found[k].string].get();
    taking.apply(sk, index.matchFrom(dictionary, found[k].pos, sk));
  }
}

} // namespace

int exactTranslateList(const tSkyStrList &dictionary, tSkyStrList &strings, tSourceMatch match,
                       const tOriginName &originName) {
  host().setProgressMax(int(strings.size()));
  if (sameLanguages()) {
    for (size_t i = 0; i < strings.size(); ++i) {
      stepProgress(int(i), progressInterval);
      tSkyStr *sk = strings[i].get();
      if (sk->has(sStrInternalParam::pexNoTrans))
        continue;
      takeOwnSource(sk);
      sk->LDResult = 0;
      sk->LDFound = 0;
      sk->sparams.include(sStrParam::translated);
    }
    return 0;
  }
  tTaking taking(dictionary, match, originName, strings);
  // The loaded dictionaries keep their index. Any other list (an applied user dictionary)
  // gets one for this call when that pass over its entries pays for itself.
  if (const std::shared_ptr<const tExactIndex> kept = exactIndexOf(dictionary))
    translateByIndex(dictionary, *kept, strings, taking);
  else if (strings.size() < 64 || dictionary.size() < 1024)
    translateOneByOne(dictionary, strings, taking);
  else
    translateByIndex(dictionary, tExactIndex(dictionary), strings, taking);
  taking.budget.report();
  return taking.notFound;
}

// ---- what translations given may make the strings stand for ------------------------------

qsizetype tTakeBudget::givenText(const tSkyStr &sk) {
  // A string given its own source shares its text; a translation typed or given equal to it
  // stands for no more than the file's own text either.
  if (sk.gTrans.constData() == sk.gS.constData() && sk.gTrans.size() == sk.gS.size())
    return 0;
  if (sk.hashTrans == sk.hash && sk.gTrans == sk.gS)
    return 0;
  return sk.gTrans.size();
}

bool tTakeBudget::charge(const tSkyStr &e, qsizetype chars, qsizetype replaced) {
  if (!heldMeasured)
    measureHeld();
  if (chars <= replaced) {
    held -= replaced - chars;
    return true;
  }
  // Only what the take adds to the file is counted.
  chars -= replaced;
  const qint64 floorLeft = floorChars - held;
  if (floorLeft >= chars) {
    held += chars;
    return true;
  }
  if (!measured)
    measureOrigins();
  const auto it = room.find(e.pNode);
  if (it == room.end() || it->second.chars - *it->second.pastFloor < chars)
    return false;
  *it->second.pastFloor += chars;
  held += chars;
  return true;
}

void tTakeBudget::drop(qsizetype chars) {
  // Before the first take the file is measured as it is then.
  if (heldMeasured)
    held -= chars;
}

void tTakeBudget::measureHeld() {
  heldMeasured = true;
  const auto add = [this](const tSkyStrList &list) {
    for (const std::unique_ptr<tSkyStr> &sk : list)
      held += givenText(*sk);
  };
  for (const tSkyStrList &list : stringLists)
    add(list);
  if (std::none_of(stringLists.begin(), stringLists.end(),
                   [this](const tSkyStrList &l) { return &l == &strings; }))
    add(strings);
  // What a source gave past the floor may be held no more (a reset, or other translations in
  // its place): none of it can be held past what the file holds past the floor.
  const qint64 pastFloorHeld = std::max<qint64>(0, held - floorChars);
  for (auto &[name, given] : takenTexts.pastFloor)
    given = std::min(given, pastFloorHeld);
}

void tTakeBudget::measureOrigins() {
  measured = true;
  tTreeNode last = nullptr;
  rRoom *lastRoom = nullptr;
  for (const std::unique_ptr<tSkyStr> &e : dictionary) {
    if (!lastRoom || e->pNode != last) {
      last = e->pNode;
      lastRoom = &room[last];
      if (!lastRoom->pastFloor)
        lastRoom->pastFloor = &takenTexts.pastFloor[originName ? originName(last) : QString()];
    }
    lastRoom->chars += originRatio * (e->gS.size() + e->gTrans.size());
  }
}

void tTakeBudget::leaveOut(const tSkyStr &e) {
  auto it = std::find_if(leftOut.begin(), leftOut.end(), [&e](const rCut &c) { return c.origin == e.pNode; });
  if (it == leftOut.end())
    leftOut.push_back({e.pNode, 1});
  else
    ++it->count;
}

void tTakeBudget::report() const {
  for (const rCut &cut : leftOut) {
    const QString name = originName ? originName(cut.origin) : QString();
    // A source is named once while the file stays loaded: a later pass over the same strings
    // (the dictionaries loaded after the add-on's own was applied, a repeated import) leaves
    // them out for the reason already given.
    if (takenTexts.named.contains(name))
      continue;
    takenTexts.named.insert(name);
    addLog(getResFmt(QStringLiteral("Fbk_TransTooMuchText"), {name, cut.count}), true, mbOk);
  }
}

QString loadedDictionaryFile(tTreeNode origin) {
  // The loaded dictionaries' entries point at their row of the vocabulary tree.
  const auto *f = static_cast<const tSkyFolder *>(origin);
  if (!f)
    return QString();
  return f->fparams.contains(sFdrParam::fdrUser) ? userDictFileOf(f->s)
                                                 : QFileInfo(cacheFileName(f->s)).fileName();
}

void exactTranslateAll(tDictJobHooks &hooks) {
  tDictJobGuard job(hooks, getRes(QStringLiteral("Fbk_DirectTrans")));
  qint32 totalNotFound = 0;
  qint32 totalStrings = 0;
  for (int t = 0; t < 3; ++t) {
    const int n = exactTranslateList(vocabLists[size_t(t)], stringLists[size_t(t)], tSourceMatch::exact,
                                     loadedDictionaryFile);
    const qint32 count = qint32(stringLists[size_t(t)].size());
    totalNotFound += n;
    totalStrings += count;
    addLog(getResFmt(QStringLiteral("Fbk_TransResult"),
                     {QString(stringTableExts[size_t(t)]), n, count, ratio(n, count) * 100.0}));
    hooks.tableTranslated(t);
  }
  addLog(getResFmt(QStringLiteral("Fbk_TransResult"),
                   {getRes(QStringLiteral("All")), totalNotFound, totalStrings,
                    ratio(totalNotFound, totalStrings) * 100.0}));
}
